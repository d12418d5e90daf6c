#pragma once
// Runs program texts through an execution handler over a fresh context, with the messages of
// reported errors recorded in place of the console's message box.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/errors/interface_thread.h"
#include "lang/command/execution_handler.h"
#include "platform/ui/message_box.h"

class RecordingMessageBox : public MessageBoxService {
public:
  int ShowMessage(void*, int, const char*, const char* text) override {
    messages.push_back(text ? text : "");
    lines.push_back(ErrorLineText().str());
    return 1;
  }
  void Beep() override {}
  std::vector<std::string> messages;
  std::vector<std::string> lines;
};

class ProgramRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartConsoleInterfaceThread();
    ClearError();
    ErrorLog::Get().maxErrors = 1;
    SetMessageBoxService(&box);
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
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

  std::ostringstream out;
  std::ostringstream err;
  ExecutionContext context{out, err};
  RecordingMessageBox box;
  int loadError = 0;
};
