#pragma once
// The program loader: reads a program file (and the files it INCLUDEs) into the program lines
// and statement records that the execution handler runs, matches the blocks of IF, FOR, WHILE
// and SUBROUTINE statements, resolves GOTO labels and lists the subroutines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/command/node.h"
#include "platform/tabrixcommon/vstring.h"

enum StatementKind : int16_t {
  kStmtNone = 0,
  kStmtExitloop = 1,
  kStmtCall = 2,
  kStmtReturnFromCall = 3,
  kStmtElse = 4,
  kStmtEndif = 5,
  kStmtEndsub = 6,
  kStmtFor = 7,
  kStmtGoto = 8,
  kStmtGotoSub = 9,
  kStmtIf = 10,
  kStmtNext = 11,
  kStmtRepeat = 12,
  kStmtReturn = 13,
  kStmtStop = 14,
  kStmtForString = 15,
  kStmtSubroutine = 16,
  kStmtUntil = 17,
  kStmtWend = 18,
  kStmtWhile = 19,
};

// The program's own name of a statement kind ("For", "Return from call", ...); empty for none.
const char* statement_kind_name(int kind);

inline constexpr int kMaxRoutines = 4000;

// Raises a loader or control-flow error naming name. Where the message table has no text for
// the code yet, the program's own text travels as the detail, so the message is never bare.
void raise_program_error(int32_t code, const vstring& name);

// Control statements: where to go on (line numbers are 1-based program lines).
struct StatementRecord {
  int32_t target = 0;   // the line to continue at (exit line of a block)
  int32_t second = 0;   // body line of a block
  int32_t related = 0;  // NEXT, WEND: the line of their FOR or WHILE
  int16_t kind = kStmtNone;
  int32_t end = 0;      // the line that closes the block; 0 while it has none
  vstring callee;       // CALL: the routine named
};

enum LineKind : int32_t { kLineStatement = 1, kLineCommand = 2, kLineSubroutineHeader = 3 };
enum LinePrefix : int16_t { kPrefixNone = 0, kPrefixDo = 1, kPrefixGenr = 2, kPrefixNew = 3 };

struct ProgramLine {
  std::unique_ptr<Node> node;                  // the parsed statement, none until parsed
  std::unique_ptr<StatementRecord> statement;  // control statements only
  vstring text;                                // comments stripped, continuation lines joined
  std::string file;                            // the file that holds the line, empty for typed text
  int32_t lineNumber = 1;                      // source line number for messages
  int32_t kind = kLineStatement;
  bool classified = false;
  bool reparse = false;                        // holds braces: parsed again each time it runs
  int16_t prefix = kPrefixNone;
  bool raw = false;
};

struct RoutineEntry {
  vstring name;       // upper case
  int32_t first = 0;  // first line of the body (the SUBROUTINE line is first - 1)
  int32_t last = 0;   // the ENDSUB line
  bool local = false;
};

struct LoadedProgram {
  std::vector<ProgramLine> lines;  // line n is lines[n - 1]
  std::vector<RoutineEntry> routines;
  std::vector<std::string> files;  // the program file, then the included ones

  ProgramLine* Line(int n) { return n >= 1 && n <= static_cast<int>(lines.size()) ? &lines[n - 1] : nullptr; }
  int LineCount() const { return static_cast<int>(lines.size()); }
  // Index (1-based) of the routine of that name, from the last entry backwards; 0 when none.
  int FindRoutine(const vstring& name) const;
};

// Strips a comment (an apostrophe outside double quotes starts one) and trailing blanks.
std::string strip_program_comment(const std::string& line);
// The first word of a text, upper-cased, up to a blank, "(", "=", "." or the end; separator
// receives the character that ended it (0 at the end).
std::string first_program_word(const std::string& text, char* separator = nullptr);

// The position of a failed line for the error message: the text in quotes, and its line
// number and file when it comes from a file.
std::string program_error_context(const std::string& text, int lineNumber, const std::string& file);

// Loads a program text (file names the source for messages and included files, may be empty).
// On failure an error stays pending, named by the line that failed.
bool load_program_text(const std::string& text, const std::string& file, LoadedProgram& program);
// Loads a program file: a bare name without extension gets ".prg".
bool load_program_file(const std::string& path, LoadedProgram& program);
