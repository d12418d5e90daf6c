#pragma once
// A small stand-in for the workfile side of the symbol layer, and renderers that write token
// streams and node trees as short texts for table-driven tests.
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "lang/command/name_environment.h"
#include "lang/command/node.h"
#include "lang/command/program_symbols.h"
#include "lang/command/scanner.h"
#include "lang/command/statement_parser.h"

class FakeEnvironment : public NameEnvironment {
public:
  bool workfile = true;
  std::map<std::string, NamedObjectInfo> objects;           // upper-case names
  std::map<std::string, int> members;                        // "OBJECT.MEMBER" -> class
  std::map<std::string, std::string> braceValues;            // "{NAME}" -> replacement
  int braceError = 0;                                        // raised by every substitution
  int valuesMade = 0;

  void AddObject(const std::string& name, int typeCode, int subtype = 0, bool column = true) {
    NamedObjectInfo info;
    info.found = true;
    info.typeCode = typeCode;
    info.subtypeCode = subtype;
    info.columnVector = column;
    objects[name] = info;
  }

  bool HasWorkfile() const override { return workfile; }
  NamedObjectInfo FindObject(const vstring& name) const override {
    auto it = objects.find(name.str());
    return it == objects.end() ? NamedObjectInfo{} : it->second;
  }
  int MemberClass(const vstring& objectName, const vstring& member) const override {
    auto it = members.find(objectName.str() + "." + member.str());
    return it == members.end() ? 0 : it->second;
  }
  void SubstituteBraces(vstring& text) const override {
    if (braceError) {
      SetErrorText(braceError, "\"" + text + "\"", "");
      return;
    }
    for (const auto& [ref, value] : braceValues) text.replace(ref.c_str(), value.c_str());
  }
  object* NewVariableValue(int32_t) override {
    ++valuesMade;
    return nullptr;
  }
};

// One statement scanner and parser over a fake workfile, as an execution handler holds them.
class LanguageTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  FakeEnvironment env;
  ProgramSymbols symbols{env, SymbolTable::kProgramBuckets};
  MyScan scanner{symbols, 32768};
  StatementParser parser;

  // The tokens of a statement, e.g. "NAME(X) = NUM(1) EOL END"; prepare as for a program line.
  std::string Tokens(const std::string& text, bool prepare = false);
  // The node tree of a statement, e.g. "(61 X* 1)", or "FAIL" when the parse failed.
  std::string Tree(const std::string& text, bool prepare = false);
};

std::string token_text(int token, const TokenValue& value);
std::string node_text(const Node& node);
