#pragma once
// DO, DO_, SHOW, PRINT, FREEZE and FIX: run a view or procedure of an object and decide what
// becomes of the result. A shown or printed view goes to the session host (a printed one into
// the frozen table or spool that OUTPUT redirects printing to, if so); a frozen view becomes a
// new table object.
#include <cstdint>
#include <memory>
#include <string>

#include "lang/command/command_host.h"

class CommandOptions;
class ExecutionHandler;
class nobject;
class ObjectHolder;
struct CommandParts;

// FREEZE's options (kFreezeOptions, view_command_options.h): whether the mode asks to replace an
// existing object (false with error 1558 for another mode), and the name of the new object
// (upper case outside quotes; empty when none).
bool freeze_overwrites(const CommandOptions& options);
std::string freeze_name(const CommandOptions& options);

void do_command(ExecutionHandler& handler, const CommandParts& parts);
// An object command written without a command word ("eq1.resids"): as DO, and a view it returns
// is presented when the command was typed (a program's views stay unshown: it has no windows).
void typed_object_command(ExecutionHandler& handler, const CommandParts& parts);
void show_command(ExecutionHandler& handler, const CommandParts& parts);
void print_command(ExecutionHandler& handler, const CommandParts& parts);
void freeze_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_view_commands();
