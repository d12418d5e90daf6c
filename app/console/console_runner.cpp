#include "app/console/console_runner.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "app/console/command_editor.h"
#include "app/console/command_history_file.h"
#include "app/console/console_command_host.h"
#include "app/console/console_status_line.h"
#include "app/console/console_ui_host.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_capture.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/interface_requests.h"
#include "lang/session_commands/idle_processing.h"
#include "output/text_objects/message_log.h"
#include "platform/ui/line_editor.h"

namespace {

// The session on standard output: breaks served and the program log shown while `run_commands`
// works through the session after the start-up command; 1 when an error box was shown meanwhile.
template <class RunCommands>
int run_session(ConsoleUiHost& ui, const std::string& startupCommand, RunCommands run_commands) {
  const int errorsBefore = ui.ErrorsShown();
  ConsoleCommandHost host(std::cout);
  set_interface_requests_served(true);
  program_log().Show(&host);
  {
    ExecutionContext context(host);
    if (!startupCommand.empty()) execute_command_line(context, vstring(startupCommand), false);
    run_commands(context);
    std::cout.flush();
  }
  program_log().Show(nullptr);
  set_interface_requests_served(false);
  return ui.ErrorsShown() > errorsBefore ? 1 : 0;
}

int run_piped_session(ConsoleUiHost& ui, const std::string& startupCommand, std::istream* commands) {
  return run_session(ui, startupCommand, [&](ExecutionContext& context) {
    if (!commands) return;
    std::string line;
    while (std::getline(*commands, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      execute_command_line(context, vstring(line), true);
      if (run_idle_work()) break;
    }
  });
}

// The typed session: errors were shown to the user as they came, so they do not make the session
// fail; it ends with 0 at the end of input or on EXIT. The history of the command window is
// taken from the settings folder and written back after each command.
int run_terminal_session(ConsoleUiHost& ui, const std::string& startupCommand, LineEditor& editor) {
  ConsoleStatusLine statusLine(std::cout, std::cerr, isatty(STDERR_FILENO) != 0, [] {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? static_cast<int>(size.ws_col) : 0;
  });
  ui.SetStatusLine(&statusLine);
  const std::string historyPath = command_history_path(tabrix_ini().Folders().settings);
  run_session(ui, startupCommand, [&](ExecutionContext& context) {
    static ExecutionContext* session = nullptr;
    session = &context;
    set_idle_command_runner([](const std::string& line) { execute_command_line(*session, vstring(line), false); });
    bool historyWarned = false;
    CommandEditor commands(
        editor,
        [&](const std::string& line) {
          note_activity();
          // A Ctrl+C pressed at the prompt must not break the command typed after it.
          ui.PollBreak(0, false);
          execute_command_line(context, vstring(line), true);
          std::cout.flush();
          // The prompt starts on a clean line.
          statusLine.Wipe();
          std::string why;
          if (!write_command_history(commands.History(), historyPath, why) && !historyWarned) {
            historyWarned = true;
            std::cerr << "The command history could not be saved: " << why << "\n";
          }
        },
        std::cerr);
    commands.RestoreHistory(read_command_history(historyPath));
    commands.Run([] { return run_idle_work(); });
    set_idle_command_runner(nullptr);
    session = nullptr;
  });
  ui.SetStatusLine(nullptr);
  return 0;
}

// The capture window's file: the commands the executor captured in this session.
void save_command_capture() {
  const TTabrixIni& settings = tabrix_ini();
  for (const std::string& line : command_capture()) capture_store().AddCommand(line, false);
  if (!settings.commandCapture.show || capture_store().Count() == 0) return;
  std::string why;
  if (!capture_store().WriteFile(capture_file_path(settings.Folders().settings), &why))
    std::cerr << "The command capture could not be saved: " << why << "\n";
}

}  // namespace

int run_console(ConsoleUiHost& ui, const std::string& startupCommand, bool exitAfterStartup) {
  const bool piped = !isatty(STDIN_FILENO);
  if (!piped && !exitAfterStartup) {
    if (std::unique_ptr<LineEditor> editor = make_terminal_line_editor(kCommandHistoryCapacity)) {
      const int status = run_terminal_session(ui, startupCommand, *editor);
      save_command_capture();
      return status;
    }
  }
  if (startupCommand.empty() && !piped) return 0;
  return run_piped_session(ui, startupCommand, piped && !exitAfterStartup ? &std::cin : nullptr);
}
