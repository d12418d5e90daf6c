#pragma once
// An open workfile TESTWF of one undated page PAGE1 of five observations made current, the object
// commands registered, and a runner that executes one command line and answers the pending error code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/recording_command_host.h"
#include "lang/object_commands/object_command_registration.h"

class ObjectCommandFixture : public ::testing::Test {
protected:
  void SetUp() override {
    register_object_commands();
    page = AddWorkfile("TESTWF", "PAGE1");
    ClearError();
  }
  void TearDown() override {
    ClearError();
    close_all_workbooks();
  }

  // An open workfile of one undated page of five observations; the last one added is current.
  workfile* AddWorkfile(const char* name, const char* pageName) {
    auto first = std::make_unique<workfile>();
    first->InitializeUndated(5);
    workfile* raw = first.get();
    auto opened = std::make_unique<workbook>(std::move(first));
    opened->AssignPageName(*raw, vstring(pageName));
    book = add_open_workbook(std::move(opened), vstring(name));
    return raw;
  }

  // Runs one command line through the dispatch; the error stays for the test to read.
  int32_t Run(const std::string& line) {
    ClearError();
    session.presented.clear();
    session.text.clear();
    ExecutionHandler handler(context, false);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  std::string Message() { return ErrorMessage().str(); }

  template <typename T>
  T* Put(std::unique_ptr<T> obj, const char* name, workfile* where = nullptr) {
    ClearError();
    T* raw = obj.get();
    EXPECT_TRUE(raw->PlaceInPage(where ? where : page, vstring(name), true, true));
    obj.release();
    return raw;
  }
  series* PutSeries(const char* name, double first, workfile* where = nullptr) {
    auto s = std::make_unique<series>(where ? *where : *page);
    for (int t = 0; t < 5; ++t) s->SetValue(t, first + t);
    return Put(std::move(s), name, where);
  }
  Matrix* PutMatrix(const char* name, double fill) {
    auto m = std::make_unique<Matrix>(2, 2);
    m->Fill(fill);
    return Put(std::move(m), name);
  }
  nobject* Find(const char* name, workfile* where = nullptr) {
    return (where ? where : page)->FindObject(vstring(name));
  }

  workbook* book = nullptr;  // the current workfile
  workfile* page = nullptr;
  RecordingCommandHost session;
  ExecutionContext context{session};
};
