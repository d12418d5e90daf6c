#include "app/shell/console_runner.h"

#include <istream>
#include <ostream>

#include "app/command/command_editor.h"
#include "app/command/log_commands.h"
#include "app/command/message_log.h"
#include "app/shell/idle_processing.h"
#include "core/errors/error_state.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/interface_requests.h"
#include "platform/ui/break_source.h"
#include "platform/ui/message_box.h"
#include "platform/ui/status_sink.h"

namespace {

// Error messages go to the error stream with the program line that failed.
class ConsoleErrorBox : public MessageBoxService {
public:
  explicit ConsoleErrorBox(std::ostream& err) : err_(err) {}
  int ShowMessage(void*, int, const char*, const char* text) override {
    std::string message = text ? text : "";
    if (!ErrorLineText().isNull()) message += " in " + ErrorLineText().str();
    log_error_message(message);
    ++shown;
    err_ << "Error: " << message << "\n";
    err_.flush();
    return 1;
  }
  void Beep() override {}
  int shown = 0;

private:
  std::ostream& err_;
};

// While a session runs, every break poll (the running command's, and the key reader's at the
// prompt) also serves what worker threads handed to the interface thread.
class ServingBreakSource final : public BreakSource {
public:
  ServingBreakSource() : inner_(break_source()) {
    SetBreakSource(this);
    set_interface_requests_served(true);
  }
  ~ServingBreakSource() {
    set_interface_requests_served(false);
    SetBreakSource(inner_);
  }
  ServingBreakSource(const ServingBreakSource&) = delete;
  ServingBreakSource& operator=(const ServingBreakSource&) = delete;
  bool Poll(int allowedMessage, bool inProgram) override {
    serve_interface_requests();
    return inner_ && inner_->Poll(allowedMessage, inProgram);
  }

private:
  BreakSource* inner_;
};

// Error boxes on err, breaks served and the program log on out while `run_commands` works
// through the session after the startup command; 1 when an error box was shown.
template <class RunCommands>
int run_session(const std::string& startupCommand, std::ostream& out, std::ostream& err, RunCommands run_commands) {
  ConsoleErrorBox box(err);
  SetMessageBoxService(&box);
  ServingBreakSource breaks;
  program_log().Show(&out);
  {
    ExecutionContext context(out, err);
    if (!startupCommand.empty()) execute_command_line(context, vstring(startupCommand), false);
    run_commands(context);
    out.flush();
  }
  program_log().Show(nullptr);
  SetMessageBoxService(nullptr);
  return box.shown ? 1 : 0;
}

}  // namespace

int run_console_session(const std::string& startupCommand, std::istream* commands, std::ostream& out,
                        std::ostream& err) {
  return run_session(startupCommand, out, err, [&](ExecutionContext& context) {
    if (!commands) return;
    std::string line;
    while (std::getline(*commands, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      execute_command_line(context, vstring(line), true);
      if (run_idle_work()) break;
    }
  });
}

int run_terminal_session(const std::string& startupCommand, LineEditor& editor, std::ostream& out, std::ostream& err) {
  return run_session(startupCommand, out, err, [&](ExecutionContext& context) {
    static ExecutionContext* session = nullptr;
    session = &context;
    set_idle_command_runner([](const std::string& line) { execute_command_line(*session, vstring(line), false); });
    CommandEditor commands(
        editor,
        [&](const std::string& line) {
          note_activity();
          // A Ctrl+C pressed at the prompt must not break the command typed after it.
          if (BreakSource* breaks = break_source()) breaks->Poll(0, false);
          execute_command_line(context, vstring(line), true);
          out.flush();
          // The prompt starts on a clean line.
          if (StatusSink* status = status_sink()) status->SetText("", true);
        },
        err);
    commands.Run([] { return run_idle_work(); });
    set_idle_command_runner(nullptr);
    session = nullptr;
  });
}
