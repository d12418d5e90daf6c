// The tabrix program: reads its command line, does the job of a switch and ends, or loads the
// settings and picks the host that runs the start-up command (a program file) and the session:
// the console host, at a terminal or with commands piped in.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/console/console_runner.h"
#include "app/console/console_ui_host.h"
#include "app/shell/command_line.h"
#include "app/shell/command_line_actions.h"
#include "app/shell/console_connection.h"
#include "app/shell/settings_services.h"
#include "app/shell/subsystem_startup.h"
#include "core/errors/interface_thread.h"
#include "core/settings/feature_switches.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/matrix_functions.h"
#include "lang/session_commands/processor_state.h"
#include "platform/settings/registry_store.h"

namespace {

int run_program(const std::vector<std::string>& args, const std::string& programName, ConsoleUiHost& ui) {
  CommandLineContext context;
  context.programName = programName;
  context.version = TABRIX_VERSION;
  std::error_code ec;
  context.currentFolder = std::filesystem::current_path(ec).string();
  context.defaultProgramFolder = [] {
    return tabrix_ini().ReadString(IniSection::Position, IniKey::PathV14);
  };
  context.runProgramOnStartup = [] { return tabrix_ini().options.runProgramOnStartup != 0; };

  const CommandLinePlan plan = parse_command_line(args, context);
  if (plan.exitNow) {
    RegistryStore registry;
    ConsoleLogStream console(std::cout, tabrix_ini().Folders().settings);
    return carry_out_switch(plan, TABRIX_VERSION, registry, console, std::cerr);
  }

  TTabrixIni& settings = tabrix_ini();
  settings.Load();
  install_settings_services(settings);
  {
    ProgramFacts facts;
    facts.buildDate = build_date_string;
    facts.programFolder = [] { return tabrix_ini().Folders().program; };
    facts.tempFolder = [] { return tabrix_ini().Folders().work; };
    facts.paneAndTabMode = [] { return tabrix_ini().update.paneAndTabMode; };
    set_program_facts(facts);
  }
  {
    RegistryStore registry;
    set_feature_switches(read_feature_switches(registry, settings.Folders().program, geteuid() == 0));
  }
  start_subsystems();
  // Programs show their lines on the status line unless the settings or the command line say
  // quiet.
  set_program_display_verbose(plan.programEchoMode != 0 ? plan.programEchoMode < 0
                                                         : settings.options.verbosePrograms != 0);

  return run_console(ui, plan.startupCommand, plan.exitAfterStartup);
}

}  // namespace

int main(int argc, char** argv) {
  start_interface_thread();
  set_program_version(TABRIX_VERSION);
  // The desktop host is not built yet: the console host serves every run.
  ConsoleUiHost ui(std::cerr);
  SetUiHost(&ui);
  const int status = run_program(std::vector<std::string>(argv + 1, argv + argc),
                                 std::filesystem::path(argv[0]).filename().string(), ui);
  SetUiHost(nullptr);
  return status;
}
