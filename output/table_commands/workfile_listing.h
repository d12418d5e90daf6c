#pragma once
// WFDIR and WFDETAILS: the objects of a workfile page as a list, the terminal's form of the
// workfile window's plain list and details views.
class ExecutionHandler;
struct CommandParts;

// WFDIR [workfile] [(out=name, nohead)]: the objects of the current page (after making the named
// open workfile current) by name with their type, on the command output; with out= the list is
// also kept as a table object of that name, with a header row unless nohead.
void wfdir_command(ExecutionHandler& handler, const CommandParts& parts);

// WFDETAILS [workfile] [field ...] [@SORT [-]field] [(out=name, nohead)]: the same list with a
// column a detail field (an attribute of the objects: type, last_update, description, start,
// end, obs, freq, a user attribute ...; type, last_update and description when none is named)
// after the name, in the order of the sort field's texts (descending with "-"). A first word
// that is not an open workfile is a field.
void wfdetails_command(ExecutionHandler& handler, const CommandParts& parts);
