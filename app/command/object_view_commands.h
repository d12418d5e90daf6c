#pragma once
// DO, DO_, SHOW, PRINT, FREEZE and FIX: run a view or procedure of an object and decide what
// becomes of the result. In the terminal a shown or printed view is written as plain text on
// the standard output (a printed one goes where OUTPUT redirects it); a frozen view becomes a
// new table object.
#include <cstdint>
#include <memory>
#include <string>

class ExecutionHandler;
class nobject;
class ObjectHolder;
struct CommandParts;

// Writes the object's default view as text on the command output; false with the error set.
bool write_object_view(ExecutionHandler& handler, nobject& obj);
// An object that has no name: its view is written out; an equation stays as the page's untitled
// object (the current equation), anything else goes.
void present_untitled_object(ExecutionHandler& handler, std::unique_ptr<nobject> obj);

void do_command(ExecutionHandler& handler, const CommandParts& parts);
// An object command written without a command word ("eq1.resids"): as DO, and a view it returns
// is written out when the command was typed (a program's views stay unshown: it has no windows).
void typed_object_command(ExecutionHandler& handler, const CommandParts& parts);
void show_command(ExecutionHandler& handler, const CommandParts& parts);
void print_command(ExecutionHandler& handler, const CommandParts& parts);
void freeze_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_view_commands();
