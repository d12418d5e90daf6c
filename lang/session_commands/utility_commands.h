#pragma once
// Short session commands: COMMANDCAP (record a command without running it), GETSIZE and SETSIZE
// (the main window's size), and the run-time switches USEFILEBUFFER, USESMARTREFRESH and
// USELOCALWFSAVE.
#include <string>

class ExecutionHandler;
struct CommandParts;

// The size the main window was given (a terminal has no window; the frame takes it when shown).
struct MainWindowSize {
  int width = 1024;
  int height = 768;
};
MainWindowSize& main_window_size();
bool buffered_file_reader_enabled();

void commandcap_command(ExecutionHandler& handler, const CommandParts& parts);
void getsize_command(ExecutionHandler& handler, const CommandParts& parts);
void setsize_command(ExecutionHandler& handler, const CommandParts& parts);
void usefilebuffer_command(ExecutionHandler& handler, const CommandParts& parts);
void usesmartrefresh_command(ExecutionHandler& handler, const CommandParts& parts);

void register_utility_commands();
