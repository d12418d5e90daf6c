#include "app/shell/console_runner.h"

#include <istream>
#include <ostream>

#include "core/base/error_state.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler_context.h"
#include "platform/ui/message_box.h"

namespace {

// Error messages go to the error stream with the program line that failed.
class ConsoleErrorBox : public MessageBoxService {
public:
  explicit ConsoleErrorBox(std::ostream& err) : err_(err) {}
  int ShowMessage(void*, int, const char*, const char* text) override {
    err_ << "Error: " << (text ? text : "");
    if (!ErrorLineText().isNull()) err_ << " in " << ErrorLineText().str();
    err_ << "\n";
    err_.flush();
    ++shown;
    return 1;
  }
  void Beep() override {}
  int shown = 0;

private:
  std::ostream& err_;
};

}  // namespace

int run_console_session(const std::string& startupCommand, std::istream* commands, std::ostream& out,
                        std::ostream& err) {
  ConsoleErrorBox box(err);
  SetMessageBoxService(&box);
  {
    ExecutionContext context(out, err);
    if (!startupCommand.empty()) execute_command_line(context, vstring(startupCommand), false);
    if (commands) {
      std::string line;
      while (std::getline(*commands, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        execute_command_line(context, vstring(line), true);
      }
    }
    out.flush();
  }
  SetMessageBoxService(nullptr);
  return box.shown ? 1 : 0;
}
