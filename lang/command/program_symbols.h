#pragma once
// The symbol tables visible to one execution handler: its own table and, while subroutines run,
// each call's parameter table and (for a local subroutine) its local table. Also the rules that
// decide what class a name has.
#include <cstdint>
#include <memory>
#include <vector>

#include "lang/command/name_environment.h"
#include "lang/command/symbol_table.h"

// Which kind of name valid_variable_name checks.
enum class VariableNameKind { Any = 0, Number = 1, Text = 2 };

class ProgramSymbols {
public:
  // buckets: SymbolTable::kProgramBuckets for a handler made while a program runs, else
  // SymbolTable::kCommandBuckets.
  ProgramSymbols(NameEnvironment& environment, int buckets);
  ProgramSymbols(const ProgramSymbols&) = delete;
  ProgramSymbols& operator=(const ProgramSymbols&) = delete;

  NameEnvironment& Environment() const { return environment_; }
  SymbolTable& HandlerTable() { return handlerTable_; }

  // A subroutine call's scopes: parameters always, locals for a local subroutine.
  struct CallScope {
    SymbolTable parameters{SymbolTable::kCallBuckets};
    std::unique_ptr<SymbolTable> locals;
  };
  CallScope& EnterCall(bool local);
  void LeaveCall();
  CallScope* InnermostCall() { return calls_.empty() ? nullptr : calls_.back().get(); }

  // Ends every symbol's reference to an object of that page (its workfile is closing).
  void ClearBindingsInto(const void* page);

  // Lookup in the visible tables (the name is normalised first).
  SymbolRecord* FindSymbol(const vstring& name) const;
  // Finds the symbol or creates it with its class (NameClass) in the innermost local table, else
  // the handler's; none when an error is pending before or after. beforeEquals chooses error 17
  // or 201 for a bad name.
  SymbolRecord* FindOrCreateSymbol(const vstring& name, int32_t givenClass, bool beforeEquals);

  // The class of a name: givenClass when non-zero, otherwise by the name's shape and the
  // workfile; for a name built from program variables kSymComputedName, with the class of what
  // it names in referencedOut.
  int32_t NameClass(const vstring& name, int32_t givenClass, const SymbolRecord* symbol,
                    int32_t* referencedOut, bool beforeEquals) const;
  // The class of an ordinary name (object of the current page, number, new name or error).
  int32_t ObjectNameClass(const vstring& name, bool beforeEquals) const;
  // 1 when the name is valid for its kind; otherwise error 17 (cleared again when quiet).
  bool ValidVariableName(const vstring& name, VariableNameKind kind, bool quiet) const;

private:
  NameEnvironment& environment_;
  SymbolTable handlerTable_;
  std::vector<std::unique_ptr<CallScope>> calls_;
};

// The symbol class for an object type code (vectors: the column flag picks VECTOR or ROWVECTOR;
// links: the subtype picks ALPHA or SERIES).
int32_t symbol_class_of_type(const NamedObjectInfo& info);
