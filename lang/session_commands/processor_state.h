#pragma once
// The command processor's state as the session sees it: whether the current command comes
// from a running program (then nothing prompts, asks or is captured), and how programs show
// their progress (MODE quiet or verbose). CLEARERRS and MODE live here.

// Non-zero while a program runs, or while the session forces program mode (an exit that
// must not prompt).
int processor_in_program();
// Forces program mode on (non-zero) or back to what the running handlers say (0).
void set_processor_in_program(int value);

// Programs show each command line on the status line while they run (verbose) or run quietly.
bool program_display_verbose();
void set_program_display_verbose(bool verbose);

void register_processor_state_commands();
