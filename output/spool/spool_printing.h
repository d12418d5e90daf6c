#pragma once
// Printing a spool: its members go to the printer one after another in list order, child spools
// printing their own members in place. How a single member reaches the printer (the terminal
// writes its text view; the output redirection may take it instead) belongs to the program,
// which installs a member printer at start-up.
#include <functional>
#include <string>
#include <vector>

class nobject;
class SpoolViewObject;

// Prints one member that is not a spool; false with the error pending.
using SpoolMemberPrinter = std::function<bool(nobject& member)>;
void set_spool_member_printer(SpoolMemberPrinter printer);  // an empty one removes it

// Prints every member in order (a spool without members prints nothing). Members added while
// printing (a redirection into this very spool) are not printed again. False with the error
// pending when a member failed; the walk stops there.
bool PrintSpool(SpoolViewObject& spool);
// PRINT: each path names a member, printed in the order given; error 2004 without paths, 1548
// for a path that does not resolve (members before it are printed).
bool ProcPrint(SpoolViewObject& spool, const std::vector<std::string>& paths);
