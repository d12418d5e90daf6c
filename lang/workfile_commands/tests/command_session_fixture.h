#pragma once
// Commands run as the program runs them, against the current page, with helpers that read its
// series back. A fixture that sets inProgram runs them as lines of a program file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"

class CommandSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_object_commands();
    register_workfile_commands();
    ClearError();
  }
  void TearDown() override {
    close_all_workbooks();
    ClearError();
  }
  int32_t Run(const std::string& line) {
    ClearError();
    ExecutionHandler handler(context, inProgram);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  series* Series(const char* name) {
    return dynamic_cast<series*>(current_workfile()->FindObject(vstring(name), 0, false));
  }
  std::vector<double> Values(const char* name) {
    const series* s = Series(name);
    std::vector<double> out;
    for (int t = 0; s && t < current_workfile()->ObsCount(); ++t) out.push_back(s->Value(t));
    return out;
  }

  bool inProgram = false;
  RecordingCommandHost session;
  ExecutionContext context{session};
};
