/*
 * Finds the symbol behind a name and settles the name's class when it is first used. Lookups see
 * the innermost call's parameters, then either that call's locals or the handler's table, and
 * FindOrCreateSymbol adds what is missing. The class comes from the caller, the shape of the name
 * or the objects in the workfile. Failures travel through the shared pending error, so callers
 * have to check it as well as the result.
 */
#include "lang/command/program_symbols.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

// Only a reference to the environment is kept, so it must outlive this object.
ProgramSymbols::ProgramSymbols(NameEnvironment& environment, int buckets)
    : environment_(environment), handlerTable_(buckets) {}

// Each scope is held through a pointer, so the returned reference stays valid while nested calls
// make the vector grow. It ends with the LeaveCall that removes this scope.
ProgramSymbols::CallScope& ProgramSymbols::EnterCall(bool local) {
  auto scope = std::make_unique<CallScope>();
  if (local) scope->locals = std::make_unique<SymbolTable>(SymbolTable::kCallBuckets);
  calls_.push_back(std::move(scope));
  return *calls_.back();
}

void ProgramSymbols::LeaveCall() {
  if (!calls_.empty()) calls_.pop_back();
}

// Covers the outer calls too, although lookups cannot see them now: they become visible again as
// the inner calls return.
void ProgramSymbols::ClearBindingsInto(const void* page) {
  handlerTable_.ClearBindingsInto(page);
  for (auto& call : calls_) {
    call->parameters.ClearBindingsInto(page);
    if (call->locals) call->locals->ClearBindingsInto(page);
  }
}

SymbolRecord* ProgramSymbols::FindSymbol(const vstring& name) const {
  const vstring key = normalise_symbol_name(name);
  if (!calls_.empty()) {
    // Only the innermost call counts; the parameters of the calls around it are hidden until it
    // returns.
    const CallScope& call = *calls_.back();
    if (SymbolRecord* s = call.parameters.Find(key)) return s;
    // The handler's variables are not visible inside a local subroutine.
    if (call.locals) return call.locals->Find(key);
  }
  return handlerTable_.Find(key);
}

SymbolRecord* ProgramSymbols::FindOrCreateSymbol(const vstring& name, int32_t givenClass,
                                                 bool beforeEquals) {
  // Classifying may clear the errors of its own substitutions; it must not lose an earlier one.
  if (ErrorCode()) return nullptr;
  SymbolRecord* symbol = FindSymbol(name);
  int32_t referenced = 0;
  const int32_t symbolClass = NameClass(name, givenClass, symbol, &referenced, beforeEquals);
  // Checked before the insertion, so a name that is refused leaves no entry behind.
  if (ErrorCode()) return nullptr;
  if (!symbol) {
    // New names never enter the parameter table. In a routine that is not local they go to the
    // handler's table and so outlive the call.
    CallScope* call = InnermostCall();
    SymbolTable& table = call && call->locals ? *call->locals : handlerTable_;
    symbol = table.Insert(normalise_symbol_name(name), symbolClass);
    if (symbolClass == kSymNumberVariable || symbolClass == kSymTextVariable) {
      symbol->value = environment_.NewVariableValue(symbolClass);
    }
  } else if (symbol->symbolClass == kSymUndefined) {
    symbol->symbolClass = symbolClass;
  }
  if (symbolClass == kSymComputedName) symbol->referencedClass = referenced;
  return symbol;
}

int32_t ProgramSymbols::NameClass(const vstring& name, int32_t givenClass,
                                  const SymbolRecord* symbol, int32_t* referencedOut,
                                  bool beforeEquals) const {
  if (givenClass) return givenClass;
  const std::string& s = name.str();
  // The search starts at the second character because a leading "!" or "%" only marks a variable:
  // "!x" is plain, while "!x!i" and "ser%n" are built from variables.
  const bool builtFromVariables = s.size() > 1 && s.find_first_of("!%", 1) != std::string::npos;
  if (!builtFromVariables) {
    if (!s.empty() && s[0] == '!') {
      return ValidVariableName(name, VariableNameKind::Number, false) ? kSymNumberVariable : 0;
    }
    if (!s.empty() && s[0] == '%') {
      return ValidVariableName(name, VariableNameKind::Text, false) ? kSymTextVariable : 0;
    }
    return ObjectNameClass(name, beforeEquals);
  }
  int32_t referenced;
  // A class settled earlier is reused without substituting again; an undefined one is worked out
  // anew each time.
  if (symbol && symbol->referencedClass && symbol->referencedClass != kSymUndefined) {
    referenced = symbol->referencedClass;
  } else {
    vstring resolved = name;
    environment_.SubstituteBraces(resolved);
    if (!ErrorCode()) environment_.SubstituteProgramVariables(resolved);
    // Failing to substitute is no error here: the class is left undefined and can be settled on a
    // later use. An error raised below by ObjectNameClass does stay pending.
    if (ErrorCode()) {
      ClearError();
      referenced = kSymUndefined;
    } else {
      resolved.uprnq();
      referenced = ObjectNameClass(resolved, beforeEquals);
    }
  }
  if (referencedOut) *referencedOut = referenced;
  return kSymComputedName;
}

int32_t ProgramSymbols::ObjectNameClass(const vstring& name, bool beforeEquals) const {
  // Without a workfile the name simply names no object.
  if (environment_.HasWorkfile()) {
    const NamedObjectInfo info = environment_.FindObject(name);
    if (info.found) return symbol_class_of_type(info);
  }
  // Tested before the length, so a long number is not refused as a bad name.
  if (name.isNumber()) return kSymNumberName;
  if (name.len() <= kMaxObjectNameLength) return kSymUndefined;
  SetErrorText(beforeEquals ? kErrIllegalName : kErrUnknownName, name, "");
  return 0;
}

bool ProgramSymbols::ValidVariableName(const vstring& name, VariableNameKind kind, bool quiet) const {
  if (ErrorCode()) return false;
  bool valid = name.len() <= kMaxObjectNameLength;
  if (valid && kind != VariableNameKind::Any) {
    if (name.isNull() || (kind == VariableNameKind::Number && name.at(0) != '!')) valid = false;
    // The first character is replaced by "X" because the object name rules are meant for the part
    // after the mark: "!x1" is checked as "Xx1". The length limit above counts the mark too.
    const vstring rest = "X" + vstring(name.isNull() ? std::string() : name.str().substr(1));
    if (valid) valid = environment_.IsValidObjectName(rest, kMaxObjectNameLength);
  }
  if (valid) return true;
  if (!quiet) SetErrorText(kErrIllegalName, name.isNull() ? vstring("An empty string") : name, "");
  return false;
}

int32_t symbol_class_of_type(const NamedObjectInfo& info) {
  // A code without a case of its own still gets a class, kSymOtherObject. Code 42 depends on
  // columnVector and code 45 on subtypeCode, so both fields must be filled in for them.
  switch (info.typeCode) {
    case 1: return kSymSample;
    case 2: return kSymSVector;
    case 3: return kSymEquation;
    case 4:
    case 19: return kSymGraph;
    case 5: return kSymTable;
    case 6: return kSymText;
    case 7: return kSymProgram;
    case 8: return kSymModel;
    case 9: return kSymSystem;
    case 10: return kSymVar;
    case 11: return kSymString;
    case 12: return kSymPool;
    case 13: return kSymSspace;
    case 14: return kSymLogl;
    case 15: return kSymAlpha;
    case 17: return kSymFactor;
    case 18: return kSymSpool;
    case 35: return kSymScalar;
    case 38: return kSymGroup;
    case 40: return kSymSym;
    case 41: return kSymMatrix;
    case 42: return info.columnVector ? kSymVector : kSymRowVector;
    case 43: return kSymCoef;
    case 44: return kSymSeries;
    case 45: return info.subtypeCode == 15 ? kSymAlpha : kSymSeries;
    case 49: return kSymRowVector;
    case 51: return kSymTextVariable;
    default: return kSymOtherObject;
  }
}
