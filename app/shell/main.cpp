// The tabrix program: reads its command line, does the job of a switch and ends, or loads the
// settings and runs the start-up command (a program file) through the command executor; commands
// piped in on standard input run one line at a time. The command window with line editing comes
// with the application.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/settings/settings_services.h"
#include "app/settings/tabrix_ini.h"
#include "app/shell/command_line.h"
#include "app/shell/command_line_actions.h"
#include "app/shell/console_runner.h"
#include "app/shell/subsystem_startup.h"
#include "core/base/interface_thread.h"
#include "platform/settings/registry_store.h"

int main(int argc, char** argv) {
  StartConsoleInterfaceThread();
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
    return CarryOutSwitch(plan, TABRIX_VERSION, registry, std::cout, std::cerr);
  }

  TTabrixIni& settings = TabrixIni();
  settings.Load();
  InstallSettingsServices(settings);
  StartSubsystems();

  const bool piped = !isatty(STDIN_FILENO);
  if (plan.startupCommand.empty() && !piped) return 0;
  std::istream* commands = piped && !plan.exitAfterStartup ? &std::cin : nullptr;
  return run_console_session(plan.startupCommand, commands, std::cout, std::cerr);
}
