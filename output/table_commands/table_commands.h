#pragma once
// Registers what the table objects of commands bring: the TABLE kind of declarations, WFSTATS,
// WFDIR and WFDETAILS (workfiles described as tables), the table of the OUT option of SHELL and
// SPAWN, the table of the series an import read, and CTHEME with the colour theme that follows
// the settings OPTSET loads.
void register_table_commands();
