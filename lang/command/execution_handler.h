#pragma once
// ExecutionHandler: runs a sequence of program lines. A line is a command (run through the
// command dispatch) or a statement of the language (parsed and evaluated, or a control
// statement run on the flow and call stacks). A typed command is a program of one line.
// Handlers nest: one made while another is current keeps it as its outer handler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/command/control_flow.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/program_loader.h"
#include "lang/command/program_symbols.h"
#include "lang/command/scanner.h"
#include "lang/command/statement_parser.h"

inline constexpr int kArgumentTexts = 50;

class ExecutionHandler {
public:
  // inProgram: the lines come from a program file (program variables get 257 buckets and the
  // error count decides whether an error stops the run).
  ExecutionHandler(ExecutionContext& context, bool inProgram, bool clearRunState = true);
  ExecutionHandler(const ExecutionHandler&) = delete;
  ExecutionHandler& operator=(const ExecutionHandler&) = delete;
  virtual ~ExecutionHandler();

  static ExecutionHandler* Current();
  // A handler of the chain is running a program.
  static bool ProgramRunning();
  // The current handler's innermost subroutine call runs under a local sample (LOCAL SMPL):
  // commands that change workfiles or pages refuse to run (error 1988).
  static bool LocalSampleInForce();
  // LOCAL SMPL and GLOBAL SMPL: sample changes of the running subroutine stay local (the page's
  // sample is put back when it returns), or become global again.
  void LocalSmpl();
  void GlobalSmpl();
  ExecutionHandler* Outer() const { return outer_; }
  ExecutionContext& Context() const { return context_; }
  ProgramSymbols& Symbols() { return symbols_; }
  bool InProgram() const { return inProgram_; }
  bool Running() const { return running_; }
  // Ends the program after the line that runs (RUN of another program from inside this one).
  void StopAfterLine() { stopped_ = true; }

  // Runs one typed command line (flow statements are error 224).
  void Classify(const vstring& text);
  // Loads a program file and its arguments (%0, %1, ...); the error stays pending on failure.
  bool Load(const std::string& path, const std::vector<std::string>& arguments);
  // Loads a program given as text (for tests and typed blocks).
  bool LoadText(const std::string& text, const std::vector<std::string>& arguments);
  // Runs the lines from the first; errors are reported where they happen and the error log
  // decides whether the run stops. True when the run ended without a stop on an error.
  bool Run();

  // The text of a line for messages (upper-cased, comments stripped).
  vstring MessageText(int line) const;
  // Records the line's text and source position for the error message.
  void SetErrorContext(int line);
  // Assigns a "%" variable in the innermost scope, creating it when missing.
  void SetStringVariable(const vstring& name, const vstring& text);
  const std::vector<std::string>& ArgumentTexts() const { return arguments_; }
  // The option words the program was run with (RUN(options)), upper-cased, at most 50.
  const std::vector<std::string>& OptionWords() const { return options_; }
  void SetOptionWords(const std::vector<std::string>& options);
  // The file that holds the line running now; empty for typed lines.
  std::string CurrentLineFile();

private:
  void SetArguments(const std::vector<std::string>& arguments);
  void ExecuteLine(int n);
  void ClassifyLine(ProgramLine& line, int n);
  bool ParseLine(int n);
  void ExecuteStatement(int n);
  vstring LineText(int n) const;

  // Control flow.
  void BeginBlock(int n);
  void LoopTest();
  void NextStep();
  void ExitLoop();
  void Call(int n);
  void EndSub(int kind);
  bool BindArguments(int routine, CallRecord& call);
  void FreeNodes(int first, int last);

  ExecutionContext& context_;
  ExecutionHandler* outer_ = nullptr;
  bool inProgram_ = false;
  bool clearRunState_ = true;
  bool running_ = false;
  bool stopped_ = false;  // STOP, or RETURN in the main program
  ProgramSymbols symbols_;
  std::unique_ptr<MyScan> scanner_;
  std::unique_ptr<StatementParser> parser_;
  LoadedProgram program_;
  FlowStack flow_;
  CallStack calls_;
  int currentLine_ = 2147483647;
  int currentRoutine_ = 0;
  vstring lineText_;
  std::vector<std::string> arguments_;
  std::vector<std::string> options_;
};
