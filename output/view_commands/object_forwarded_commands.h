#pragma once
// Older command forms turned into object commands: equation tests go to the page's current
// equation (TEST, WALD, ...: DEFAULTEQ.TEST), group statistics to a temporary group of the listed
// series (COV X Y: a group of X and Y, .COV), series procedures to the named series (HIST X:
// X.HIST), SOLVE to a model and SYS to a system. They run (DO) in a program and show when typed.
#include <string>
#include <vector>

class ExecutionHandler;
struct CommandParts;

// "(" and each option followed by ",", then ")" (empty without options).
std::string forwarded_options(const std::vector<std::string>& options);
// The words of a COINT rest: the series before any "@ ", with the whole numbers set aside and
// put in front of the text from "@ " on.
void split_coint_words(const std::string& rest, std::vector<std::string>& series, std::string& kept);

void equation_form_command(ExecutionHandler& handler, const CommandParts& parts);
void group_form_command(ExecutionHandler& handler, const CommandParts& parts);
void series_form_command(ExecutionHandler& handler, const CommandParts& parts);
void solve_command(ExecutionHandler& handler, const CommandParts& parts);
void sys_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_forwarded_commands();
