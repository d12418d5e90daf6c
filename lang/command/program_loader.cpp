/*
 * Turns program text into a flat list of lines with jump records, in two passes over one shared
 * LoadedProgram. Read strips comments, joins continued lines and calls itself through Include, so
 * that the lines of an included file stand where the INCLUDE was. Match then walks the finished
 * list with a stack of open blocks, fills in where each block continues, collects the routines and
 * resolves the labels last. Jump targets are positions in the merged list, so Match must come
 * after Read, and inserting or removing lines later would make them wrong. Either pass stops at
 * its first error and returns false.
 */
#include "lang/command/program_loader.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/name_environment.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// The continuation mark: " _" or a tab and "_" at the end of a line.
bool strip_continuation(std::string& line) {
  // The blank or tab is required so that a name ending in an underscore is not taken for a
  // continued line: "x _" continues, "x_" does not.
  if (line.size() >= 2 && line.back() == '_' && (line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t')) {
    line.resize(line.size() - 2);
    return true;
  }
  return false;
}

// The word after the first one, up to a blank or "(".
std::string second_word(const std::string& text) {
  // Expects text without leading blanks, as Read stores it; otherwise the first word would be
  // returned. "CALL fit(x)" gives "fit", and a lone "CALL" gives an empty string.
  size_t i = 0;
  while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t j = i;
  while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '(') ++j;
  return text.substr(i, j - i);
}

// Reports the source line number and file kept in the line, not its position in the merged list.
// The upper-casing works on a copy, so the stored text keeps its case.
void fail_at(const ProgramLine& line, int32_t code, const std::string& name) {
  raise_program_error(code, vstring(name));
  std::string text = line.text.str();
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ErrorLineText() = vstring(program_error_context(text, line.lineNumber, line.file));
}

class Loader {
public:
  explicit Loader(LoadedProgram& program) : program_(program) {}

  bool Read(const std::string& text, const std::string& file);
  bool Match();

private:
  // A block still waiting for its closing statement. line and elseLine are 1-based positions in
  // the merged list, and elseLine stays 0 until an ELSE is met.
  struct Open {
    int16_t kind;
    int line;
    int elseLine = 0;
  };
  // Gives the line a fresh record, replacing an earlier one. The record is owned by the line
  // through a pointer, so the returned reference lasts until the line gets another record or is
  // destroyed.
  StatementRecord& Record(ProgramLine& line, int16_t kind) {
    line.statement = std::make_unique<StatementRecord>();
    line.statement->kind = kind;
    return *line.statement;
  }
  bool Include(const ProgramLine& at, const std::string& name, const std::string& file);

  LoadedProgram& program_;
  // Shared by the nested Read calls, so a routine begun in an included file still counts as open
  // when reading returns to the including file.
  bool inSubroutine_ = false;
};

bool Loader::Include(const ProgramLine& at, const std::string& name, const std::string& file) {
  std::string target = name;
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
  std::filesystem::path path(target);
  if (path.extension().empty()) path += ".prg";
  // A relative name is looked up beside the including file. Text without a file falls back to the
  // current directory.
  if (path.is_relative() && !file.empty()) path = std::filesystem::path(file).parent_path() / path;
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  // Names are compared in canonical form, so "a.prg" and "sub/../a.prg" count as the same file.
  // The list covers the whole load: a file may be included once in total, not once per including
  // file.
  for (const std::string& seen : program_.files)
    if (seen == canonical.string()) {
      fail_at(at, kErrIncludedTwice, target);
      return false;
    }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail_at(at, kErrNotFound, "Include file " + target);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  // Listed before its text is read, so a file that includes itself, directly or through another,
  // is refused instead of recursing without end.
  program_.files.push_back(canonical.string());
  return Read(all.str(), canonical.string());
}

bool Loader::Read(const std::string& text, const std::string& file) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const int firstNumber = number;
    // The comment goes first, since a mark followed by a comment, as in "x = 1 + _ ' note", is at
    // the end of the line only once the comment is gone.
    std::string joined = strip_program_comment(raw);
    // The mark is removed before the next line is asked for, so a mark on the last line of the
    // text simply disappears.
    while (strip_continuation(joined) && std::getline(in, raw)) {
      ++number;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      joined += " " + strip_program_comment(raw);
    }
    joined = trim_white_space(joined);
    // Blank and comment lines take no place in the list, which is why each line carries its own
    // source number.
    if (joined.empty()) continue;
    ProgramLine line;
    line.text = vstring(joined);
    line.file = file;
    line.lineNumber = firstNumber;
    line.reparse = joined.find('{') != std::string::npos;
    const std::string word = first_program_word(joined);
    if (word == "SUBROUTINE") inSubroutine_ = true;
    if (word == "ENDSUB") inSubroutine_ = false;
    if (word == "INCLUDE") {
      if (inSubroutine_) {
        fail_at(line, kErrNotInSubroutine, "INCLUDE");
        return false;
      }
      if (!Include(line, trim_white_space(joined.substr(7)), file)) return false;
      continue;
    }
    program_.lines.push_back(std::move(line));
  }
  return true;
}

bool Loader::Match() {
  std::vector<Open> open;
  std::vector<std::pair<int, std::string>> gotos;
  std::vector<std::pair<std::string, int>> labels;
  int routineStart = 0;
  // Height of the block stack when the current routine began. Closing statements look only above
  // it, so a NEXT inside a routine cannot close a FOR opened before the SUBROUTINE line.
  size_t openAtRoutine = 0;
  const int count = program_.LineCount();
  for (int n = 1; n <= count; ++n) {
    ProgramLine& line = *program_.Line(n);
    const std::string text = line.text.str();
    const std::string word = first_program_word(text);
    auto unmatched = [&](const char* what) {
      fail_at(line, kErrOutsideBlock, what);
      return false;
    };
    // A label is a colon followed by exactly one word: ":again" is one, while ":a b" is not,
    // because its first word is shorter than the rest of the line.
    if (text.size() > 1 && text[0] == ':' && first_program_word(text.substr(1)).size() == trim_white_space(text.substr(1)).size()) {
      labels.emplace_back(upper_ascii(trim_white_space(text.substr(1))), n);
      line.kind = kLineStatement;
      line.classified = true;
      Record(line, kStmtNone);
    } else if (word == "IF") {
      StatementRecord& r = Record(line, kStmtIf);
      r.second = n + 1;
      open.push_back({kStmtIf, n});
    } else if (word == "ELSE") {
      // A nonzero elseLine also refuses a second ELSE for the same IF.
      if (open.size() <= openAtRoutine || open.back().kind != kStmtIf || open.back().elseLine) return unmatched("ELSE");
      open.back().elseLine = n;
      program_.Line(open.back().line)->statement->target = n + 1;
      Record(line, kStmtElse);
    } else if (word == "ENDIF") {
      if (open.size() <= openAtRoutine || open.back().kind != kStmtIf) return unmatched("ENDIF");
      StatementRecord& ifRecord = *program_.Line(open.back().line)->statement;
      if (!open.back().elseLine) ifRecord.target = n;
      else program_.Line(open.back().elseLine)->statement->target = n;
      ifRecord.end = n;
      Record(line, kStmtEndif).target = n + 1;
      open.pop_back();
    } else if (word == "FOR" || word == "WHILE") {
      const int16_t kind = word == "FOR" ? kStmtFor : kStmtWhile;
      Record(line, kind).second = n + 1;
      open.push_back({kind, n});
    } else if (word == "NEXT" || word == "WEND") {
      const int16_t opener = word == "NEXT" ? kStmtFor : kStmtWhile;
      // Only the innermost open block may be closed, so blocks nest and never cross: an IF left
      // open inside a loop makes the NEXT fail.
      if (open.size() <= openAtRoutine || open.back().kind != opener) return unmatched(word == "NEXT" ? "NEXT" : "WEND");
      StatementRecord& head = *program_.Line(open.back().line)->statement;
      head.target = n + 1;
      head.end = n;
      StatementRecord& r = Record(line, opener == kStmtFor ? kStmtNext : kStmtWend);
      r.related = open.back().line;
      r.target = n + 1;
      open.pop_back();
    } else if (word == "EXITLOOP") {
      Record(line, kStmtExitloop);
    } else if (word == "SUBROUTINE") {
      if (routineStart) {
        fail_at(line, kErrNestedSubroutine, "");
        return false;
      }
      std::string rest = trim_white_space(text.substr(10));
      RoutineEntry routine;
      // A leading LOCAL or GLOBAL is read as the scope, not the name: "SUBROUTINE LOCAL fit(x)"
      // defines a local routine FIT. Without either word the routine is not local.
      const std::string scope = first_program_word(rest);
      if (scope == "LOCAL" || scope == "GLOBAL") {
        routine.local = scope == "LOCAL";
        rest = trim_white_space(rest.substr(scope.size()));
      }
      routine.name = vstring(first_program_word(rest));
      routine.first = n + 1;
      if (routine.name.isNull()) {
        fail_at(line, kErrSyntax, "");
        return false;
      }
      if (static_cast<int>(program_.routines.size()) >= kMaxRoutines) {
        fail_at(line, kErrTooManyRoutines, "");
        return false;
      }
      program_.routines.push_back(routine);
      line.kind = kLineSubroutineHeader;
      line.classified = true;
      Record(line, kStmtGotoSub);
      routineStart = n;
      openAtRoutine = open.size();
    } else if (word == "ENDSUB") {
      if (!routineStart) {
        fail_at(line, kErrEndsubOutside, "");
        return false;
      }
      // Blocks left open inside the routine stay without an end: running them is error 212.
      open.resize(openAtRoutine);
      // Routines cannot nest, so the last entry is the one being closed. The header's target
      // becomes the line after ENDSUB, past the body.
      program_.routines.back().last = n;
      program_.Line(routineStart)->statement->target = n + 1;
      Record(line, kStmtEndsub);
      routineStart = 0;
    } else if (word == "RETURN") {
      Record(line, kStmtReturn);
    } else if (word == "STOP") {
      // One past the last line, a position for which Line returns null.
      Record(line, kStmtStop).target = count + 1;
    } else if (word == "CALL") {
      StatementRecord& r = Record(line, kStmtCall);
      r.target = n + 1;
      // The name is not looked up here, so a CALL may stand before its routine.
      r.callee = vstring(second_word(text));
    } else if (word == "GOTO") {
      Record(line, kStmtGoto);
      gotos.emplace_back(n, upper_ascii(second_word(text)));
    } else {
      // Other lines keep classified false and get no record.
      continue;
    }
    line.classified = true;
  }
  if (routineStart) {
    const ProgramLine& header = *program_.Line(routineStart);
    fail_at(header, kErrUnendedAtEof, "SUBROUTINE " + program_.routines.back().name.str());
    return false;
  }
  // Labels are resolved after the walk so that a GOTO can jump forward. The inner search does not
  // stop at a match, so the last of several equal labels wins; 0 can mean "not found" because
  // lines start at 1.
  for (const auto& [n, label] : gotos) {
    int target = 0;
    for (const auto& [name, at] : labels)
      if (name == label) target = at;
    if (!target) {
      fail_at(*program_.Line(n), kErrNotFound, "Label " + label);
      return false;
    }
    program_.Line(n)->statement->target = target;
  }
  return true;
}

}  // namespace

void raise_program_error(int32_t code, const vstring& name) { SetErrorText(code, name, vstring()); }

std::string program_error_context(const std::string& text, int lineNumber, const std::string& file) {
  std::string where = "\"" + text + "\"";
  if (!file.empty())
    where += " on line " + std::to_string(lineNumber) + " of " + std::filesystem::path(file).filename().string();
  return where;
}

const char* statement_kind_name(int kind) {
  // Indexed by the StatementKind value, so the order must follow that enum, and a new kind needs
  // both an entry here and a higher bound below.
  static const char* const names[] = {"",       "Exitloop", "Call",   "Return from call", "Else",
                                      "Endif",  "Endsub",   "For",    "Goto",             "Goto (sub)",
                                      "If",     "Next",     "Repeat", "Return",           "Stop",
                                      "For (string)", "Subroutine", "Until", "Wend",      "While"};
  return kind >= 0 && kind < 20 ? names[kind] : "";
}

int LoadedProgram::FindRoutine(const vstring& name) const {
  // Names may repeat in the list; searching backwards lets the latest definition win.
  for (int i = static_cast<int>(routines.size()); i >= 1; --i)
    if (routines[static_cast<size_t>(i - 1)].name == name) return i;
  return 0;
}

std::string strip_program_comment(const std::string& line) {
  bool quoted = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    // A doubled quote inside a string flips the state twice, so the string goes on and a later
    // apostrophe in it is kept.
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == '\'' && !quoted) {
      end = i;
      break;
    }
  }
  while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(0, end);
}

std::string first_program_word(const std::string& text, char* separator) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  size_t j = i;
  while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '(' && text[j] != '=' &&
         text[j] != '.')
    ++j;
  if (separator) {
    // Looks past blanks for "=" or "(": "x = 1" yields "=", not the blank. In "cd .." the dot does
    // not touch the word, so the blank is reported.
    size_t k = j;
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
    // A "." names a member only right after the word: "cd .." is a command with an argument.
    *separator = k < text.size() && (text[k] == '=' || (text[k] == '.' && k == j) || text[k] == '(') ? text[k]
                 : j < text.size()                                                   ? text[j]
                                                                                     : 0;
  }
  return upper_ascii(text.substr(i, j - i));
}

bool load_program_text(const std::string& text, const std::string& file, LoadedProgram& program) {
  // The program is not emptied first, and after a failure it keeps whatever was read until then.
  Loader loader(program);
  return loader.Read(text, file) && loader.Match();
}

bool load_program_file(const std::string& path, LoadedProgram& program) {
  std::filesystem::path p(path);
  // An existing file without an extension is opened under its own name; ".prg" is added only when
  // there is none.
  if (p.extension().empty() && !std::filesystem::exists(p)) p += ".prg";
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    SetErrorText(kErrNotFound, vstring("Program file " + p.string()), vstring());
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::error_code ec;
  const std::string canonical = std::filesystem::weakly_canonical(p, ec).string();
  // Entering the main file here makes an INCLUDE of it fail as a repeat.
  program.files.push_back(canonical);
  return load_program_text(all.str(), canonical, program);
}
