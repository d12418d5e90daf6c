#pragma once
// Registers what the terminal command window brings: the TEXT object kind, the log commands,
// the command-processor state commands and the process commands.
void register_command_window_commands();
