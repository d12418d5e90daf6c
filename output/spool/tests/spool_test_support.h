#pragma once
// A workfile page holding the spool OUT, with helpers to fill spools and to run spool procs as
// the command layer runs them (the proc word gives the code, HandleCommand the rest).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/page.h"
#include "output/spool/spool_object.h"
#include "output/tables/dense_sheet.h"

// A 2 x 2 sheet whose first cell holds its name.
inline std::unique_ptr<nobject> named_sheet(const char* name) {
  auto t = std::make_unique<DenseSheet>(2, 2);
  t->PutString(0, 0, name, 0);
  t->SetName(vstring(name), false);
  return t;
}

class SpoolOnPage : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(3);
    auto s = std::make_unique<SpoolViewObject>("OUT");
    s->SetName(vstring("OUT"), false);
    spool = s.get();
    ASSERT_TRUE(page.AddObject(std::move(s)));
  }
  void TearDown() override { ClearError(); }

  static void Add(SpoolViewObject& s, std::unique_ptr<nobject> o) { ASSERT_TRUE(s.AddMember(o)); }

  // A child spool named name holding the given members.
  SpoolViewObject* AddChild(SpoolViewObject& holder, const char* name, std::vector<std::unique_ptr<nobject>> members) {
    auto child = std::make_unique<SpoolViewObject>(name);
    child->SetName(vstring(name), false);
    for (auto& m : members) Add(*child, std::move(m));
    SpoolViewObject* raw = child.get();
    std::unique_ptr<nobject> o = std::move(child);
    EXPECT_TRUE(holder.AddMember(o));
    return raw;
  }

  // The proc's error code (0 on success); message keeps its text.
  int Run(const char* word, const char* options, const char* arguments) {
    ClearError();
    int code = spool->ViewCodeByName(vstring(word));
    std::string method;
    std::vector<std::string> words;
    split_method_call(std::string(word) + "(" + options + ")", method, words);
    if (ErrorCode() == 0) run_object_method(*spool, code, method, words, vstring(arguments));
    message = ErrorMessage().str();
    const int error = ErrorCode();
    ClearError();
    return error;
  }

  workfile page;
  SpoolViewObject* spool = nullptr;
  std::string message;
};
