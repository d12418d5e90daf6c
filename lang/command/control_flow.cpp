// The control statements of a running program: blocks, loops, EXITLOOP, CALL, RETURN and ENDSUB.
#include <cctype>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler.h"
#include "platform/tabrixcommon/na.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Words separated by blanks; a double-quoted word keeps its blanks (quotes removed).
std::vector<vstring> split_words(const std::string& text) {
  // Quotes count only at the start of a word: a "b c" d gives three words, but ab"c d" splits at
  // the blank. An empty pair of quotes gives an empty word, and an unclosed quote takes the rest
  // of the text.
  std::vector<vstring> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') word += text[i++];
      ++i;
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
    }
    words.emplace_back(word);
  }
  return words;
}

// One declared parameter of a subroutine header, as BindArguments matches it by position with a
// call's argument.
struct Parameter {
  std::string type;  // upper case, empty when none
  std::string name;  // upper case
};

// The parameters of "SUBROUTINE [LOCAL|GLOBAL] name(type p, ...)".
std::vector<Parameter> routine_parameters(const std::string& header) {
  std::vector<Parameter> params;
  // The list runs from the first "(" to the last ")", so LOCAL or GLOBAL before the name is never
  // read as a type. A header without parentheses has no parameters.
  const size_t open = header.find('(');
  const size_t close = header.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return params;
  std::stringstream list(header.substr(open + 1, close - open - 1));
  std::string item;
  while (std::getline(list, item, ',')) {
    std::vector<vstring> words = split_words(item);
    if (words.empty()) continue;
    Parameter p;
    // The last word is the name and the first the type: "series y" gives SERIES and Y, while "%s"
    // alone leaves the type empty.
    if (words.size() >= 2) p.type = upper_ascii(words[0].str());
    p.name = upper_ascii(words.back().str());
    params.push_back(p);
  }
  return params;
}

// The declared class a parameter type word stands for.
int32_t parameter_class(const std::string& type) {
  static const std::pair<const char*, int32_t> table[] = {
      {"SCALAR", kSymScalar}, {"STRING", kSymString}, {"MATRIX", kSymMatrix}, {"VECTOR", kSymVector},
      {"ROWVECTOR", kSymRowVector}, {"SYM", kSymSym}, {"COEF", kSymCoef}, {"SERIES", kSymSeries},
      {"ALPHA", kSymAlpha}, {"GROUP", kSymGroup}, {"EQUATION", kSymEquation}, {"TABLE", kSymTable},
      {"SAMPLE", kSymSample}, {"SVECTOR", kSymSVector}, {"GRAPH", kSymGraph}, {"MODEL", kSymModel},
      {"SYSTEM", kSymSystem}, {"VAR", kSymVar}, {"TEXT", kSymText}, {"SPOOL", kSymSpool}};
  for (const auto& [word, cls] : table)
    if (type == word) return cls;
  // 0 means no known class, and BindArguments then skips the class comparison.
  return 0;
}

int32_t argument_class(const object* obj) {
  if (!obj) return 0;
  if (obj->TypeCode() == kObjStringObj) return kSymString;
  NamedObjectInfo info;
  info.found = true;
  // A row vector is passed as a vector with columnVector false, so that symbol_class_of_type can
  // tell the two apart. String objects are answered above without it.
  info.typeCode = obj->TypeCode() == kObjRowVector ? kObjVector : obj->TypeCode();
  info.columnVector = obj->TypeCode() != kObjRowVector;
  info.subtypeCode = obj->SubtypeCode();
  return symbol_class_of_type(info);
}

// The two string classes are interchangeable as arguments, so BindArguments accepts either for the
// other.
bool is_string_class(int32_t c) { return c == kSymString || c == kSymTextVariable; }

}  // namespace

// Drops the parsed trees of lines first to last, both included and counted from 1. The text and
// statement records stay, and users of a node call ParseLine again when it is gone.
void ExecutionHandler::FreeNodes(int first, int last) {
  if (first < 1 || last > program_.LineCount() || first > last) {
    SetError(kErrInternal);
    return;
  }
  for (int n = first; n <= last; ++n) program_.Line(n)->node.reset();
}

void ExecutionHandler::ExecuteStatement(int n) {
  // The line must already have a statement record; there is no null test here.
  StatementRecord& s = *program_.Line(n)->statement;
  switch (s.kind) {
    case kStmtIf:
    case kStmtFor:
    case kStmtForString:
    case kStmtWhile:
      BeginBlock(n);
      break;
    case kStmtElse:
    case kStmtEndif:
    case kStmtGoto:
    case kStmtGotoSub:
      // These only move to the target line. ELSE and ENDIF have nothing to pop, because LoopTest
      // removes an IF entry as soon as it has picked the branch.
      currentLine_ = s.target;
      break;
    case kStmtNext:
      // The counter or words move on before the test, so LoopTest judges the coming pass. WEND has
      // nothing to advance and goes straight to the test.
      NextStep();
      if (!ErrorCode()) LoopTest();
      break;
    case kStmtWend:
      LoopTest();
      break;
    case kStmtExitloop:
      ExitLoop();
      break;
    case kStmtCall:
      Call(n);
      break;
    case kStmtReturn:
    case kStmtEndsub:
      EndSub(s.kind);
      break;
    case kStmtStop:
      currentLine_ = s.target;
      stopped_ = true;
      break;
    default:
      break;
  }
}

// Opens an IF, WHILE or FOR: it builds a FlowEntry with the lines to go to, pushes it and lets
// LoopTest decide on the first pass. Since the test comes before the body, a loop may run no pass
// at all. Every error return comes before the push, so a block that fails to open leaves no entry
// behind.
void ExecutionHandler::BeginBlock(int n) {
  ProgramLine& line = *program_.Line(n);
  StatementRecord& s = *line.statement;
  if (!s.end) {
    raise_program_error(kErrUnterminated, vstring(statement_kind_name(s.kind)));
    return;
  }
  if (!line.node && !ParseLine(n)) return;
  Node& node = *line.node;
  FlowEntry entry;
  entry.exitLine = s.target;
  entry.bodyLine = s.second;
  entry.statementLine = n;
  entry.kind = s.kind;
  if (s.kind == kStmtIf || s.kind == kStmtWhile) {
    flow_.Push(std::move(entry));
    LoopTest();
    return;
  }
  Node* control = node.Child(0);
  if (!control) {
    SetError(kErrSyntax);
    return;
  }
  if (control->kind == kNodeString) {
    // A string as control makes this a loop over words. The kind is changed in the statement
    // record too, and ExecuteStatement sends both FOR kinds here, so running the line again works
    // the same.
    s.kind = kStmtForString;
    entry.kind = kStmtForString;
    const vstring names = eval_arg_string(node, 0, true);
    const vstring words = eval_arg_string(node, 1, true);
    if (ErrorCode()) return;
    // Variable names are made upper case, while the words keep their case because they become
    // values.
    entry.names = split_words(upper_ascii(names.str()));
    entry.words = split_words(words.str());
    flow_.Push(std::move(entry));
    // The first words are assigned before the first test. With an empty list NextStep sets
    // wordsDone at once and the body is skipped.
    NextStep();
    if (!ErrorCode()) LoopTest();
    return;
  }
  // The loop itself gives the counter its value, so the flag is set before evaluate_node reads the
  // symbol, ahead of the SetValue below.
  if (control->symbol && control->symbol->symbolClass == kSymNumberVariable) control->symbol->flags |= kSymbolHasValue;
  ObjectRef value = evaluate_node(*control);
  if (ErrorCode()) return;
  // The counter must be a lasting scalar, since NextStep and LoopTest return to the same object
  // through entry.control. A result held in the scalar ring is therefore refused.
  if (object_ref_type(value) != kObjScalar || in_scalar_ring(value.obj)) {
    object_ref_release(value);
    SetError(kErrIllegalLoopCounter);
    return;
  }
  // Start, limit and step are evaluated once, so changing their variables in the body does not
  // change the loop. The step is 1 when the statement has no fourth child.
  const double start = eval_arg_double(node, 1, dNA, true);
  entry.limit = eval_arg_double(node, 2, dNA, true);
  entry.step = node.ChildCount() > 3 ? eval_arg_double(node, 3, 1.0, false) : 1.0;
  if (ErrorCode()) {
    object_ref_release(value);
    return;
  }
  // Set only after the limit and step are known, so an expression there that reads the counter
  // sees its old value.
  static_cast<Scalar*>(value.obj)->SetValue(start);
  entry.control = value;
  flow_.Push(std::move(entry));
  LoopTest();
}

void ExecutionHandler::NextStep() {
  FlowEntry* entry = flow_.Top();
  // The innermost entry must be a FOR: a NEXT met inside an open WHILE, or with nothing open, is
  // an error and changes no variable.
  if (!entry || (entry->kind != kStmtFor && entry->kind != kStmtForString)) {
    raise_program_error(kErrOutsideBlock, vstring("NEXT"));
    return;
  }
  if (entry->kind == kStmtForString) {
    // Without names nextWord would not advance, and a list with words would never end.
    if (entry->names.empty()) {
      SetError(kErrGeneric);
      return;
    }
    if (entry->nextWord >= entry->words.size()) {
      entry->wordsDone = true;
      return;
    }
    // Each pass takes one word per name, filling up with empty strings. Names A and B over x y z
    // give x, y and then z, empty; the next call finds nextWord at 3 and ends the loop.
    for (const vstring& name : entry->names) {
      const vstring word = entry->nextWord < entry->words.size() ? entry->words[entry->nextWord++] : vstring();
      SetStringVariable(name, word);
      if (ErrorCode()) return;
    }
    return;
  }
  auto* control = static_cast<Scalar*>(entry->control.obj);
  control->SetValue(control->Value() + entry->step);
}

// Decides where control goes for the innermost entry: to bodyLine for another pass or a true IF,
// else to exitLine. On an error it returns with currentLine_ and the entry unchanged.
void ExecutionHandler::LoopTest() {
  FlowEntry* entry = flow_.Top();
  if (!entry) return;
  ProgramLine& line = *program_.Line(entry->statementLine);
  bool done = true;
  if (entry->kind == kStmtForString) {
    done = entry->wordsDone;
  } else if (entry->kind == kStmtFor) {
    done = numeric_for_done(static_cast<Scalar*>(entry->control.obj)->Value(), entry->limit, entry->step);
    if (ErrorCode()) return;
  } else {
    // The tree may be gone by now, through the reset below or through FreeNodes when a subroutine
    // calls itself, so it is parsed again on demand.
    if (!line.node && !ParseLine(entry->statementLine)) return;
    const double v = eval_arg_double(*line.node, 0, dNA, true);
    if (ErrorCode()) return;
    // A missing value counts as false, so an NA condition skips an IF and ends a WHILE.
    done = v == 0 || IsNA(v);
  }
  const bool isIf = entry->kind == kStmtIf;
  currentLine_ = done ? entry->exitLine : entry->bodyLine;
  // An IF is tested once, so its entry goes either way; a loop's entry stays until the loop is
  // done.
  if (done || isIf) flow_.Pop();
  // Lines marked reparse lose their tree after the test, which makes the next use parse the text
  // afresh.
  if (line.reparse) line.node.reset();
}

void ExecutionHandler::ExitLoop() {
  while (flow_.Top() && flow_.Top()->kind == kStmtIf) flow_.Pop();
  FlowEntry* top = flow_.Top();
  // A CALL entry on top fails this test too, so EXITLOOP in a subroutine cannot leave a loop of
  // its caller.
  if (top && (top->kind == kStmtFor || top->kind == kStmtForString || top->kind == kStmtWhile)) {
    currentLine_ = top->exitLine;
    flow_.Pop();
    return;
  }
  SetError(kErrExitOutsideLoop);
}

// Runs CALL in two stages. Name, routine and arguments are settled first, while a failure can
// still return with both stacks untouched; then the flow marker, call record, symbol scope and
// page frame are pushed, and BindArguments ties the parameters to the values.
void ExecutionHandler::Call(int n) {
  ProgramLine& line = *program_.Line(n);
  StatementRecord& s = *line.statement;
  vstring name = s.callee;
  // A name wholly in braces is worked out at run time, so the routine can differ from one run of
  // the line to the next.
  if (name.len() > 2 && name.str().front() == '{' && name.str().back() == '}') {
    substitute_braces(name, 0);
    if (ErrorCode()) return;
  }
  name = vstring(upper_ascii(trim_white_space(name.str())));
  // Routine numbers count from 1, with 0 for not found, hence the routine - 1 wherever
  // program_.routines is indexed.
  const int routine = program_.FindRoutine(name);
  if (!routine) {
    raise_program_error(kErrUndefinedRoutine, name);
    return;
  }
  if (!line.node && !ParseLine(n)) return;
  std::vector<ObjectRef> values;
  for (int i = 0; i < line.node->ChildCount(); ++i) {
    ObjectRef v = evaluate_node(*line.node->Child(i));
    if (ErrorCode()) break;
    // A ring scalar is replaced by a Scalar of its own, because the argument has to last for the
    // whole call while further expressions are evaluated.
    if (in_scalar_ring(v.obj)) object_ref_set(v, new Scalar(object_ref_scalar(v)), 1);
    values.push_back(v);
  }
  if (ErrorCode()) {
    for (ObjectRef& v : values) object_ref_release(v);
    return;
  }
  // This entry marks where the call begins in flow_. EndSub unwinds down to it, which leaves the
  // caller's open loops in place.
  FlowEntry callEntry;
  callEntry.kind = kStmtCall;
  callEntry.statementLine = n;
  flow_.Push(std::move(callEntry));
  const RoutineEntry& entry = program_.routines[static_cast<size_t>(routine - 1)];
  CallRecord& call = calls_.Push();
  call.arguments = std::move(values);
  call.callerRoutine = currentRoutine_;
  call.returnLine = s.target;
  call.callLine = n;
  call.routine = routine;
  call.local = entry.local;
  // Arguments must be evaluated before this: in a recursive call the CALL line lies inside the
  // freed range and loses its own tree. Line first - 1 is the SUBROUTINE header.
  FreeNodes(entry.first - 1, entry.last);
  currentLine_ = entry.first;
  currentRoutine_ = routine;
  symbols_.EnterCall(entry.local);
  // The frame points at maps inside the call record, so the record must outlive it; EndSub pops
  // the frame before the record. Only a local routine gets a place for local objects.
  context_.Page().PushFrame({&call.aliases, entry.local ? &call.localObjects : nullptr});
  BindArguments(routine, call);
}

bool ExecutionHandler::BindArguments(int routine, CallRecord& call) {
  const RoutineEntry& entry = program_.routines[static_cast<size_t>(routine - 1)];
  // Needs the scope and record that Call has just pushed. The header is the line before the
  // routine's first, and its text is read again for each call.
  const std::vector<Parameter> params = routine_parameters(program_.Line(entry.first - 1)->text.str());
  if (call.arguments.size() < params.size()) {
    SetError(kErrMoreArguments);
    return false;
  }
  if (call.arguments.size() > params.size()) {
    SetError(kErrTooManyArguments);
    return false;
  }
  ProgramSymbols::CallScope* scope = symbols_.InnermostCall();
  for (size_t i = 0; i < params.size(); ++i) {
    const Parameter& p = params[i];
    object* arg = call.arguments[i].obj;
    const bool percent = !p.name.empty() && p.name[0] == '%';
    const bool bang = !p.name.empty() && p.name[0] == '!';
    // A declared type decides. Without one, "%" asks for a string, "!" for a scalar, and a plain
    // name takes an argument of any class.
    const int32_t wanted = p.type.empty() ? (percent ? kSymString : bang ? kSymScalar : 0) : parameter_class(p.type);
    const int32_t given = argument_class(arg);
    if (wanted && wanted != given && !(is_string_class(wanted) && is_string_class(given))) {
      SetErrorText(kErrTypeMismatch, vstring(), vstring("at argument " + std::to_string(i + 1)));
      return false;
    }
    if (percent || bang) {
      // Tested again because a declared type can disagree with the prefix: "series %x" given a
      // series passes the class check and fails here.
      const int type = arg ? arg->TypeCode() : 0;
      if (percent && type != kObjString && type != kObjStringObj) {
        SetErrorText(kErrSyntax, vstring(), vstring("- % variables can only be used for strings"));
        return false;
      }
      if (bang && type != kObjScalar) {
        SetErrorText(kErrSyntax, vstring(), vstring("- ! variables can only be used for scalars"));
        return false;
      }
      const vstring key = normalise_symbol_name(vstring(p.name));
      SymbolRecord* symbol = scope->parameters.Find(key);
      if (!symbol) symbol = scope->parameters.Insert(key, percent ? kSymTextVariable : kSymNumberVariable);
      // A value the symbol got in another way is released before it is replaced. One bound as a
      // parameter is not, since it belongs to the call's arguments.
      if (symbol->value && !(symbol->flags & kSymbolBoundParameter)) release_object(symbol->value);
      symbol->value = arg;
      symbol->flags |= kSymbolBoundParameter;
      if (bang) symbol->flags |= kSymbolHasValue;
      continue;
    }
    if (!static_cast<NameEnvironment&>(context_).IsValidObjectName(vstring(p.name), 300)) {
      SetErrorText(kErrSyntax, vstring(p.name), vstring());
      return false;
    }
    // The name stands for the argument object itself, not a copy, so what the routine changes
    // through it changes the caller's object.
    call.aliases[p.name] = arg;
  }
  return true;
}

// Ends the innermost call. Blocks still open in the routine are dropped first, so RETURN works
// from inside loops. The call record is read for the return line and caller before it is popped,
// and the CALL marker goes last.
void ExecutionHandler::EndSub(int kind) {
  while (flow_.Top() && flow_.Top()->kind != kStmtCall) flow_.Pop();
  CallRecord* call = calls_.Top();
  if (!call) {
    // RETURN in the main program ends the program.
    if (kind == kStmtReturn) stopped_ = true;
    else if (!ErrorCode()) SetError(kErrInvalidReturn);
    return;
  }
  const RoutineEntry& entry = program_.routines[static_cast<size_t>(call->routine - 1)];
  FreeNodes(entry.first - 1, entry.last);
  currentRoutine_ = call->callerRoutine;
  currentLine_ = call->returnLine;
  symbols_.LeaveCall();
  context_.Page().PopFrame();
  calls_.Pop();
  if (flow_.Top() && flow_.Top()->kind == kStmtCall) flow_.Pop();
}

bool ExecutionHandler::LocalSampleInForce() {
  ExecutionHandler* h = Current();
  CallRecord* call = h ? h->calls_.Top() : nullptr;
  // samplePage doubles as the flag that LocalSmpl has saved a sample for this call.
  return call && call->samplePage;
}

void ExecutionHandler::LocalSmpl() {
  CallRecord* call = calls_.Top();
  workfile* page = current_workfile();
  if (!call) {
    SetError(kErrLocalOutsideSubroutine);
    return;
  }
  // A repeated request in one call keeps the first saved sample, which is the one to go back to.
  // Without a page or a current sample nothing is saved and no error is set.
  if (call->samplePage || !page || !page->CurrentSample()) return;
  call->samplePage = page;
  // The sample is kept as its specification text, not as a pointer to the sample object.
  call->savedSample = page->CurrentSample()->Spec().str();
}

void ExecutionHandler::GlobalSmpl() {
  CallRecord* call = calls_.Top();
  if (!call) {
    SetError(kErrLocalOutsideSubroutine);
    return;
  }
  // Only the innermost call's record is used, so samples saved by outer calls stay with them.
  restore_local_sample(*call);
}
