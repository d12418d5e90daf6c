#pragma once
// Runs program texts through an execution handler over a fresh context, with the messages of
// reported errors recorded by the UI host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/errors/interface_thread.h"
#include "lang/command/execution_handler.h"
#include "lang/command/recording_command_host.h"
#include "platform/ui/ui_host.h"

// The recording UI host, which also keeps the program line each message was shown for.
class RecordingMessageBox : public RecordingUiHost {
public:
  int ShowMessageBox(const MessageBoxRequest& request) override {
    messages.push_back(request.text);
    lines.push_back(ErrorLineText().str());
    return RecordingUiHost::ShowMessageBox(request);
  }
  std::vector<std::string> messages;
  std::vector<std::string> lines;
};

class ProgramRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    start_interface_thread();
    ClearError();
    ErrorLog::Get().maxErrors = 1;
    SetUiHost(&box);
  }
  void TearDown() override {
    SetUiHost(nullptr);
    ErrorLog::Get().maxErrors = 1;
    ClearError();
  }
  // Loads and runs the text; true when the run did not stop on an error.
  bool RunText(const std::string& text, const std::vector<std::string>& arguments = {}) {
    ExecutionHandler handler(context, true);
    if (!handler.LoadText(text, arguments)) {
      loadError = ErrorCode();
      ReportError();
      return false;
    }
    return handler.Run();
  }

  RecordingCommandHost session;
  ExecutionContext context{session};
  RecordingMessageBox box;
  int loadError = 0;
};
