#pragma once
// DO, DO_, SHOW, PRINT, FREEZE and FIX: run a view or procedure of an object and decide what
// becomes of the result. A shown or printed view goes to the session host (a printed one into
// the frozen table or spool that OUTPUT redirects printing to, if so); a frozen view becomes a
// new table object.
#include <cstdint>
#include <memory>
#include <string>

#include "lang/command/command_host.h"

class ExecutionHandler;
class nobject;
class ObjectHolder;
struct CommandParts;

void do_command(ExecutionHandler& handler, const CommandParts& parts);
// An object command written without a command word ("eq1.resids"): as DO, and a view it returns
// is presented when the command was typed (a program's views stay unshown: it has no windows).
void typed_object_command(ExecutionHandler& handler, const CommandParts& parts);
void show_command(ExecutionHandler& handler, const CommandParts& parts);
void print_command(ExecutionHandler& handler, const CommandParts& parts);
void freeze_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_view_commands();
