#pragma once
// Recording fakes of the host ports and a fixture that gives each test a clean error protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_state.h"
#include "platform/ui/break_source.h"
#include "platform/ui/message_box.h"
#include "platform/ui/status_sink.h"

struct ShownMessage {
  int dialogId;
  std::string caption;
  std::string text;
};

class RecordingMessageBox : public MessageBoxService {
public:
  int ShowMessage(void*, int dialogId, const char* caption, const char* text) override {
    shown.push_back({dialogId, caption, text});
    return 1;
  }
  void Beep() override { ++beeps; }
  std::vector<ShownMessage> shown;
  int beeps = 0;
};

class RecordingStatusSink : public StatusSink {
public:
  void SetText(const char* text, bool immediate) override { texts.push_back({text, immediate}); }
  std::vector<std::pair<std::string, bool>> texts;
};

class ScriptedBreakSource : public BreakSource {
public:
  bool Poll(int allowed, bool) override {
    ++polls;
    lastAllowed = allowed;
    const bool b = breakNext;
    breakNext = false;
    return b;
  }
  bool breakNext = false;
  int polls = 0;
  int lastAllowed = -1;
};

class ErrorProtocolTest : public ::testing::Test {
protected:
  void SetUp() override {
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
    SetMessageBoxService(&box);
    SetStatusSink(&status);
    SetBreakSource(&breaks);
    SetProgramRunHooks({});
  }
  void TearDown() override {
    CurrentErrorState().code = 0;
    ClearError();
    SetMessageBoxService(nullptr);
    SetStatusSink(nullptr);
    SetBreakSource(nullptr);
    SetProgramRunHooks({});
    CurrentThreadContext().isInterfaceThread = 0;
  }

  RecordingMessageBox box;
  RecordingStatusSink status;
  ScriptedBreakSource breaks;
};
