#pragma once
// WINCLOSE in the terminal. Objects have no windows here; a workfile's window is the open
// workfile itself, so closing it closes the workfile.
class ExecutionHandler;
struct CommandParts;

// WINCLOSE @ALL | @WF | @OBJECTS | @OBJ | @PRG | @DB | name[.ext] ...: @ALL and @WF close every
// open workfile; the other classes have no window in the terminal. A name closes the open
// workfile of that name unless, without an extension, it names an object of the current page
// (whose window would be meant). A name that matches no open window is passed over.
void winclose_command(ExecutionHandler& handler, const CommandParts& parts);

void register_window_close_command();
