// The tabrix program: reads its command line, does the job of a switch and ends, or loads the
// settings and runs the start-up command (a program file) through the command executor; commands
// piped in on standard input run one line at a time; at a terminal the command window reads
// typed commands with line editing and recall.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command/command_capture.h"
#include "app/command/command_editor.h"
#include "app/command/processor_state.h"
#include "app/settings/settings_services.h"
#include "app/settings/tabrix_ini.h"
#include "app/shell/command_line.h"
#include "app/shell/command_line_actions.h"
#include "app/shell/console_runner.h"
#include "app/shell/console_connection.h"
#include "app/shell/startup_features.h"
#include "app/shell/subsystem_startup.h"
#include "core/errors/interface_thread.h"
#include "lang/command/command_entry.h"
#include "lang/command/matrix_functions.h"
#include "platform/settings/registry_store.h"
#include "platform/ui/line_editor.h"

int main(int argc, char** argv) {
  StartConsoleInterfaceThread();
  set_program_version(TABRIX_VERSION);
  const std::vector<std::string> args(argv + 1, argv + argc);

  CommandLineContext context;
  context.programName = std::filesystem::path(argv[0]).filename().string();
  context.version = TABRIX_VERSION;
  std::error_code ec;
  context.currentFolder = std::filesystem::current_path(ec).string();
  context.defaultProgramFolder = [] {
    return TabrixIni().ReadString(IniSection::Position, IniKey::PathV14);
  };
  context.runProgramOnStartup = [] { return TabrixIni().options.runProgramOnStartup != 0; };

  const CommandLinePlan plan = ParseCommandLine(args, context);
  if (plan.exitNow) {
    RegistryStore registry;
    ConsoleLogStream console(std::cout, TabrixIni().Folders().settings);
    return CarryOutSwitch(plan, TABRIX_VERSION, registry, console, std::cerr);
  }

  TTabrixIni& settings = TabrixIni();
  settings.Load();
  InstallSettingsServices(settings);
  {
    ProgramFacts facts;
    facts.buildDate = build_date_string;
    facts.programFolder = [] { return TabrixIni().Folders().program; };
    facts.tempFolder = [] { return TabrixIni().Folders().work; };
    facts.paneAndTabMode = [] { return TabrixIni().update.paneAndTabMode; };
    set_program_facts(facts);
  }
  {
    RegistryStore registry;
    set_feature_switches(read_feature_switches(registry, settings.Folders().program, geteuid() == 0));
  }
  StartSubsystems();
  // Programs show their lines on the status line unless the settings or the command line say
  // quiet.
  set_program_display_verbose(plan.programEchoMode != 0 ? plan.programEchoMode < 0
                                                         : settings.options.verbosePrograms != 0);

  const bool piped = !isatty(STDIN_FILENO);
  if (!piped && !plan.exitAfterStartup) {
    std::unique_ptr<LineEditor> editor = make_terminal_line_editor(kCommandHistoryCapacity);
    if (editor) {
      int status = 0;
      {
        ConsoleStatusLine statusLine(std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
        status = run_terminal_session(plan.startupCommand, *editor, std::cout, std::cerr);
      }
      // The capture window's file: the commands the executor captured in this session.
      for (const std::string& line : command_capture()) capture_store().AddCommand(line, false);
      if (settings.commandCapture.show && capture_store().Count() > 0) {
        std::string why;
        if (!capture_store().WriteFile(capture_file_path(settings.Folders().settings), &why))
          std::cerr << "The command capture could not be saved: " << why << "\n";
      }
      return status;
    }
  }
  if (plan.startupCommand.empty() && !piped) return 0;
  std::istream* commands = piped && !plan.exitAfterStartup ? &std::cin : nullptr;
  return run_console_session(plan.startupCommand, commands, std::cout, std::cerr);
}
