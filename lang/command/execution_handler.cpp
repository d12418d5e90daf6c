/*
 * Runs program lines one at a time, whether they come from a file, a text or one typed command.
 * Load or LoadText fills program_, or Classify appends a single line to it; Run then steps
 * currentLine_ through the lines until they end, a stop is requested or the error log demands one.
 * ExecuteLine sends each line down one of three paths: ExecuteStatement, run_command, or parsing
 * into a node that is evaluated. Live handlers form a stack through current_handler and outer_, so
 * they must be destroyed in reverse order of creation. Errors stay pending in shared state, which
 * is why most steps test ErrorCode() before going on.
 */
#include "lang/command/execution_handler.h"

#include <filesystem>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_echo.h"
#include "lang/command/command_entry.h"
#include "lang/command/command_processor.h"
#include "lang/command/keyword_lookup.h"
#include "lang/command/keyword_tables.h"
#include "lang/command/output_redirect.h"
#include "lang/command/status_progress.h"
#include "lang/command/token_types.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

ExecutionHandler* current_handler = nullptr;

// The three hooks read current_handler at each call, so the same functions serve whichever handler
// is innermost. With no handler left they answer false or do nothing, so the destructor need not
// uninstall them.
bool hook_in_program() { return ExecutionHandler::ProgramRunning(); }
bool hook_has_handler() { return current_handler != nullptr; }
void hook_record_line(int line) {
  if (current_handler && current_handler->InProgram()) current_handler->SetErrorContext(line);
}

// Control words that a typed line may not begin with.
bool is_flow_word(const std::string& w) {
  static const char* const words[] = {"CALL",  "ELSE",       "ENDIF", "ENDSUB", "FOR",  "GOTO", "IF",
                                      "INCLUDE", "NEXT", "STOP", "SUBROUTINE", "WHILE", "WEND", "RETURN",
                                      "EXITLOOP"};
  for (const char* f : words)
    if (w == f) return true;
  return false;
}

// A declaration word (MATRIX, SCALAR, ...), by the statement keyword table.
bool is_declaration_word(const std::string& w) {
  int id = 0;
  return find_keyword(kStatementKeywords, vstring(w), &id) == kTokDeclType;
}

// When the program lines last looked for a user break (steady-clock milliseconds): every line
// looks, at most twice a second, so that any loop of a program can be stopped.
int64_t last_line_break_poll = 0;

}  // namespace

ExecutionHandler* ExecutionHandler::Current() { return current_handler; }

// Walks the whole chain, because the innermost handler may be running a typed command while a
// program further out is still in progress.
bool ExecutionHandler::ProgramRunning() {
  for (ExecutionHandler* h = current_handler; h; h = h->Outer())
    if (h->InProgram() && h->Running()) return true;
  return false;
}

// outer_ takes the old current_handler in the initializer list, before the body replaces it.
// symbols_ is declared ahead of scanner_ because the scanner is built on it.
ExecutionHandler::ExecutionHandler(ExecutionContext& context, bool inProgram, bool clearRunState)
    : context_(context),
      outer_(current_handler),
      inProgram_(inProgram),
      clearRunState_(clearRunState),
      symbols_(context, inProgram ? SymbolTable::kProgramBuckets : SymbolTable::kCommandBuckets),
      scanner_(std::make_unique<MyScan>(symbols_, 32768)),
      parser_(std::make_unique<StatementParser>()) {
  current_handler = this;
  set_program_run_hooks({hook_in_program, hook_has_handler, hook_record_line});
  set_evaluator_host(&context_);
  if (clearRunState_) ErrorLog::ResetCount();
}

ExecutionHandler::~ExecutionHandler() {
  flow_.Clear();
  // Calls still open are unwound innermost first. Each owns a symbol scope and a page frame, so
  // all three stacks must shrink together.
  while (calls_.Count()) {
    symbols_.LeaveCall();
    context_.Page().PopFrame();
    calls_.Pop();
  }
  // Nodes are released while this handler is still current and its context is still the evaluator
  // host; both pass to the outer handler just below.
  for (ProgramLine& line : program_.lines) line.node.reset();
  current_handler = outer_;
  set_evaluator_host(outer_ ? &outer_->context_ : nullptr);
}

void ExecutionHandler::SetArguments(const std::vector<std::string>& arguments) {
  // Arguments beyond kArgumentTexts are dropped, so the variables run from %0 to %49 at most.
  arguments_.assign(arguments.begin(), arguments.begin() + std::min<size_t>(arguments.size(), kArgumentTexts));
  for (size_t i = 0; i < arguments_.size(); ++i)
    SetStringVariable(vstring("%" + std::to_string(i)), vstring(arguments_[i]));
}

void ExecutionHandler::SetOptionWords(const std::vector<std::string>& options) {
  constexpr size_t kMaxOptionWords = 50;
  options_.assign(options.begin(), options.begin() + std::min(options.size(), kMaxOptionWords));
  for (std::string& word : options_) word = tabrix::common::upper_ascii(word);
}

std::string ExecutionHandler::CurrentLineFile() {
  const ProgramLine* line = program_.Line(currentLine_);
  return line ? line->file : std::string();
}

bool ExecutionHandler::Load(const std::string& path, const std::vector<std::string>& arguments) {
  if (!load_program_file(path, program_)) return false;
  // A program that runs another may not run itself again, however deep the chain.
  for (const ExecutionHandler* h = outer_; h; h = h->Outer())
    if (!h->program_.files.empty() && h->program_.files.front() == program_.files.front()) {
      SetErrorText(kErrProgramInUse, vstring(path), vstring());
      return false;
    }
  // Arguments are bound only once the chain check has passed, so a refused program creates no
  // variables. An error while binding them also makes the load fail.
  SetArguments(arguments);
  return !ErrorCode();
}

bool ExecutionHandler::LoadText(const std::string& text, const std::vector<std::string>& arguments) {
  if (!load_program_text(text, "", program_)) return false;
  SetArguments(arguments);
  return !ErrorCode();
}

// A first word followed by '.' or '=' makes a statement even if the word also names a command. A
// flow word is refused before the line is appended, so nothing runs. lineText_ keeps the text for
// LineText to return where program_ has no such line.
void ExecutionHandler::Classify(const vstring& text) {
  lineText_ = text;
  char separator = 0;
  const std::string word = first_program_word(text.str(), &separator);
  ProgramLine line;
  line.text = text;
  line.reparse = text.str().find('{') != std::string::npos;
  if (separator == '.' || separator == '=' || names_command(word)) {
    line.kind = separator == '.' || separator == '=' ? kLineStatement : kLineCommand;
  } else if (is_flow_word(word)) {
    SetErrorText(kErrFlowFromCommandLine, vstring(), vstring());
  }
  if (!ErrorCode()) {
    program_.lines.push_back(std::move(line));
    Run();
  }
  ReportError();
  // A break typed while the command ran without looking for one is taken now.
  if (CheckBreak() != 0) ReportError();
  // The count is reset last, after both reports, so errors of this typed line do not count against
  // the next one.
  ErrorLog::ResetCount();
  lineText_ = vstring();
}

bool ExecutionHandler::Run() {
  if (ErrorCode()) return false;
  if (!scanner_ || !parser_ || !scanner_->Usable()) {
    SetErrorText(kErrInternalProgram, vstring(), vstring(" - missing parser"));
    return false;
  }
  running_ = true;
  stopped_ = false;
  currentLine_ = 1;
  currentRoutine_ = 0;
  bool stoppedOnError = false;
  while (!stopped_ && currentLine_ >= 1 && currentLine_ <= program_.LineCount()) {
    // ExecuteLine moves currentLine_ on, so the number of the running line is kept here for the
    // error text.
    const int n = currentLine_;
    ExecuteLine(n);
    if (ErrorCode()) {
      // A context recorded while the line ran is kept; the line's own position is filled in only
      // when none was set.
      if (inProgram_ && ErrorLineText().isNull()) SetErrorContext(n);
      ReportError();
      // Without a stop code the error has merely been reported, and the loop goes on with the line
      // currentLine_ now names.
      if (ErrorLog::Get().stopCode) {
        stoppedOnError = true;
        break;
      }
    }
  }
  flow_.Clear();
  while (calls_.Count()) {
    // Routine numbers in call records count from 1, hence the subtraction. This unwinding is
    // needed because a stop can come inside a subroutine.
    const RoutineEntry& r = program_.routines[static_cast<size_t>(calls_.Top()->routine - 1)];
    FreeNodes(r.first - 1, r.last);
    symbols_.LeaveCall();
    context_.Page().PopFrame();
    calls_.Pop();
  }
  running_ = false;
  // This value lies past the last line and means that no line is running; SetErrorContext with a
  // negative number then falls back to the last line.
  currentLine_ = 2147483647;
  if (clearRunState_) ErrorLog::ResetCount();
  return !stoppedOnError;
}

void ExecutionHandler::ExecuteLine(int n) {
  poll_break_interval(last_line_break_poll);
  if (ErrorCode()) return;
  ProgramLine& line = *program_.Line(n);
  // Advanced before the line runs, so a value that the line itself assigns to currentLine_ wins
  // over simply going to the next line.
  currentLine_ = n + 1;
  if (line.statement) {
    ExecuteStatement(n);
    return;
  }
  // Classification is normally done once per line. A reparse line, such as a typed one with '{',
  // is classified at every pass because its substituted first word may have changed.
  if (!line.classified || line.reparse) ClassifyLine(line, n);
  if (ErrorCode()) return;
  if (line.kind == kLineCommand) {
    // Works on a copy: the substitutions rewrite the text, while the stored line must keep its
    // braces and variables for the next pass of a loop.
    vstring text = line.text;
    redirect_output(text, inProgram_);
    if (ErrorCode()) return;
    if (inProgram_) {
      substitute_braces(text, 0);
      if (!ErrorCode()) substitute_program_variables(text);
      if (ErrorCode()) return;
      if (context_.ScreenUpdateAllowed()) status_echo_command_line(vstring(mask_command_secrets(text.str())), 2);
    } else {
      substitute_braces(text, 0);
      if (ErrorCode()) return;
    }
    // Indexed by line.prefix. With X an existing series, "X = Y+1" is dispatched as "GENR X =
    // Y+1", and "MATRIX(2,2)" alone as "NEW MATRIX(2,2)". Raw lines go out as written.
    static const char* const prefixes[] = {"", "DO_ ", "GENR ", "NEW "};
    if (!line.raw && line.prefix > 0 && line.prefix < 4) text = vstring(prefixes[line.prefix] + text.str());
    run_command(*this, text);
    return;
  }
  // The parsed node stays with the line, so a loop parses its body once. Reparse lines get a new
  // node each time and drop it after evaluation.
  if (!line.node || line.reparse) {
    if (!ParseLine(n)) return;
  }
  const bool display = line.node->kind == kNodeDisplay;
  if (display) context_.SetShowing(true);
  ObjectRef result = evaluate_node(*line.node);
  if (display) context_.SetShowing(false);
  object_ref_release(result);
  if (line.reparse) line.node.reset();
}

// Sets the kind and prefix that ExecuteLine uses, judging by the first word and the character
// after it. Anything not recognised as a command remains a statement.
void ExecutionHandler::ClassifyLine(ProgramLine& line, int n) {
  (void)n;
  char separator = 0;
  std::string word = first_program_word(line.text.str(), &separator);
  if (word.find('{') != std::string::npos) {
    vstring w(word);
    substitute_braces(w, 0);
    if (ErrorCode()) return;
    word = upper_ascii(w.str());
  }
  vstring substituted(word);
  substitute_program_variables(substituted);
  if (ErrorCode()) return;
  const std::string name = upper_ascii(substituted.str());
  line.kind = kLineStatement;
  line.prefix = kPrefixNone;
  if (separator == '.' && (static_cast<NameEnvironment&>(context_).IsValidObjectName(vstring(name), 300) || name.rfind("::", 0) == 0)) {
    line.kind = kLineCommand;
    line.prefix = kPrefixDo;
  } else if (separator == '=') {
    if (!name.empty()) {
      // Only an assignment to an existing series becomes a command; one to any other name is left
      // to the evaluator. A node from an earlier pass is dropped, since the line no longer runs
      // through it.
      nobject* obj = context_.Page().FindObject(vstring(name));
      if (obj && obj->IsSeries()) {
        line.kind = kLineCommand;
        line.prefix = kPrefixGenr;
        line.node.reset();
      }
    }
  } else if (names_command(word)) {
    line.kind = kLineCommand;
  } else if (is_declaration_word(word)) {
    const std::string rest = line.text.str().substr(line.text.str().find_first_not_of(" \t") + word.size());
    const size_t first = rest.find_first_not_of(" \t");
    bool alone = first == std::string::npos;
    // Finds the bracket that closes the first one, counting nested pairs. "MATRIX(2,3)" has
    // nothing after it and becomes a command, while "MATRIX(2,3) M" stays a statement. An unclosed
    // bracket also counts as not alone.
    if (!alone && rest[first] == '(') {
      int depth = 0;
      size_t i = first;
      for (; i < rest.size(); ++i) {
        if (rest[i] == '(') ++depth;
        if (rest[i] == ')' && --depth == 0) break;
      }
      alone = i < rest.size() && rest.find_first_not_of(" \t", i + 1) == std::string::npos;
    }
    if (alone) {
      line.kind = kLineCommand;
      line.prefix = kPrefixNew;
    }
  }
  // Reached only without an error, so a line whose substitution failed is classified afresh next
  // time.
  line.classified = true;
}

// The old node is dropped first, so a failed parse leaves none behind. False means that the caller
// must not evaluate the line.
bool ExecutionHandler::ParseLine(int n) {
  ProgramLine& line = *program_.Line(n);
  line.node.reset();
  scanner_->SetLine(line.text, true);
  scanner_->Reset();
  const int failed = parser_->Parse(scanner_.get());
  if (failed || ErrorCode() == kErrSyntax) {
    // A first word that is no keyword, program variable or object is named in the error.
    const std::string word = first_program_word(line.text.str());
    int id = 0;
    if ((!ErrorCode() || ErrorCode() == kErrSyntax) && !word.empty() && word[0] != '!' && word[0] != '%' &&
        word.find('{') == std::string::npos && !find_keyword(kStatementKeywords, vstring(word), &id) &&
        !context_.Page().FindObject(vstring(word))) {
      SetErrorText(kErrUndefinedCommand, vstring(word), vstring());
      return false;
    }
    if (!ErrorCode()) SetError(kErrSyntax);
    return false;
  }
  if (ErrorCode()) return false;
  line.node = parser_->TakeResult();
  return line.node != nullptr;
}

vstring ExecutionHandler::LineText(int n) const {
  const ProgramLine* line = const_cast<LoadedProgram&>(program_).Line(n);
  return line ? line->text : lineText_;
}

vstring ExecutionHandler::MessageText(int n) const {
  return vstring(tabrix::common::upper_ascii(strip_program_comment(LineText(n).str())));
}

void ExecutionHandler::SetErrorContext(int n) {
  if (n < 0) n = currentLine_ > program_.LineCount() ? program_.LineCount() : currentLine_ - 1;
  const ProgramLine* line = program_.Line(n);
  if (!line) return;
  ErrorLineText() =
      vstring(program_error_context(mask_command_secrets(MessageText(n).str()), line->lineNumber, line->file));
}

void ExecutionHandler::SetStringVariable(const vstring& name, const vstring& text) {
  SymbolRecord* symbol = symbols_.FindSymbol(name);
  if (!symbol) symbol = symbols_.FindOrCreateSymbol(name, kSymTextVariable, true);
  if (!symbol || ErrorCode()) return;
  // A symbol can exist without a value, so one is made before the text is stored. A value of
  // neither type below is left unchanged.
  if (!symbol->value) symbol->value = context_.NewVariableValue(kSymTextVariable);
  if (auto* value = dynamic_cast<vstring_tb*>(symbol->value)) value->Text() = text;
  else if (auto* str = dynamic_cast<StringObj*>(symbol->value)) str->SetText(text);
}
