#pragma once
// Registers the commands that show, print and freeze the views of objects (DO, DO_, SHOW, PRINT,
// FREEZE, FIX), OUTPUT and the RTF echo of its redirection, the commands that run as a method of
// the current object (ADD, ARCHTEST, COINT, HIST, ...), the views of value maps and of groups'
// members, and the SPOOL kind of declarations. Start-up calls it before the graph commands, which
// take DO, SHOW, PRINT and FREEZE over for graph views.
void register_view_commands();
