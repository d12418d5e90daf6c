/*
 * Resets the error state, log, break counters and program hooks before each test and marks the
 * test's thread as the interface thread. Afterwards the host is detached, because it is destroyed
 * with the fixture.
 */
#pragma once
// A fixture that gives each test a clean error protocol and a recording UI host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_state.h"
#include "platform/ui/ui_host.h"

class ErrorProtocolTest : public ::testing::Test {
protected:
  void SetUp() override {
    // ClearError leaves a sticky code in place, so the code is zeroed directly first.
    CurrentErrorState().code = 0;
    ClearError();
    ErrorLog& log = ErrorLog::Get();
    log.maxErrors = 1;
    log.errorCount = 0;
    log.stopCode = 0;
    log.lastErrorText = "";
    log.lastErrorCode = 0;
    BreakSkipCount = BreakDeferDepth = BreakPending = PumpGuard = 0;
    CurrentThreadContext().isInterfaceThread = 1;
    SetUiHost(&host);
    set_program_run_hooks({});
  }
  void TearDown() override {
    CurrentErrorState().code = 0;
    ClearError();
    SetUiHost(nullptr);
    set_program_run_hooks({});
    CurrentThreadContext().isInterfaceThread = 0;
  }

  RecordingUiHost host;
};
