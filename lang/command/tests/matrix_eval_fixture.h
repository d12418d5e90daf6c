#pragma once
// A page of objects, the symbol and evaluator hooks over it, and helpers that parse a statement
// and evaluate it as an execution handler would.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "lang/command/matrix_eval.h"
#include "lang/command/name_environment.h"
#include "lang/command/program_symbols.h"
#include "lang/command/scanner.h"
#include "lang/command/statement_parser.h"

// A page that owns its objects.
class TestPage : public ObjectHolder {
public:
  ~TestPage() override;
  bool Contains(const nobject& obj) const override;
  nobject* FindObject(const vstring& name) override;
  bool InList(const nobject& obj, List) const override { return Contains(obj); }
  bool AddToList(nobject& obj, List) override;
  bool RemoveFromList(nobject& obj, List) override;
  void MarkChanged() override {}
  // Stores obj under name (the page owns it) and returns it.
  template <class T>
  T* Add(const std::string& name, T* obj) {
    obj->RenameIn(this, vstring(name), true, true);
    return obj;
  }

private:
  std::vector<nobject*> objects_;
};

class EvalNameEnvironment : public NameEnvironment {
public:
  explicit EvalNameEnvironment(TestPage& page) : page_(page) {}
  bool HasWorkfile() const override { return true; }
  NamedObjectInfo FindObject(const vstring& name) const override;
  object* NewVariableValue(int32_t symbolClass) override;

private:
  TestPage& page_;
};

class RecordingHost : public EvaluatorHost {
public:
  explicit RecordingHost(TestPage* page) : page_(page) {}
  ObjectHolder* CurrentPage() override { return page_; }
  bool PermissiveMathErrors() const override { return permissive; }
  void StatusLine(const vstring& text) override { status.push_back(text.str()); }
  void RefreshWindows() override { ++refreshes; }
  void SetPage(TestPage* page) { page_ = page; }

  bool permissive = false;
  std::vector<std::string> status;
  int refreshes = 0;

private:
  TestPage* page_;
};

class MatrixEvalTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_evaluator_host(&host);
  }
  void TearDown() override {
    for (ObjectRef& r : values) object_ref_release(r);
    set_evaluator_host(nullptr);
    ClearError();
  }

  // Parses one statement; the tree stays alive until the test ends.
  Node* Parse(const std::string& text);
  // Runs a statement (assignment, declaration, sizing); its pending error stays.
  void Run(const std::string& text);
  // The value of an expression (kept and released at the end of the test).
  ObjectRef Eval(const std::string& expression);
  // The number of a scalar-valued expression; NA with an error pending otherwise.
  double Number(const std::string& expression);
  std::string Text(const std::string& expression);

  Matrix* AddMatrix(const std::string& name, std::initializer_list<std::initializer_list<double>> rows);
  template <class T = nobject>
  T* Object(const std::string& name) {
    return dynamic_cast<T*>(page.FindObject(vstring(name)));
  }

  TestPage page;
  EvalNameEnvironment environment{page};
  RecordingHost host{&page};
  ProgramSymbols symbols{environment, SymbolTable::kProgramBuckets};
  MyScan scanner{symbols, 32768};
  StatementParser parser;
  std::vector<std::unique_ptr<Node>> trees;
  std::vector<ObjectRef> values;
};
