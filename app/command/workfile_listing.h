#pragma once
// WFDIR: the objects of a workfile page as a list, the terminal's form of the workfile window's
// plain list view.
class ExecutionHandler;
struct CommandParts;

// WFDIR [workfile] [(out=name, nohead)]: the objects of the current page (after making the named
// open workfile current) by name with their type, on the command output; with out= the list is
// also kept as a table object of that name, with a header row unless nohead.
void wfdir_command(ExecutionHandler& handler, const CommandParts& parts);
