#pragma once
// DELETE (D) and RENAME (R): remove or rename objects by name or wildcard pattern, in the current
// page or in a page named by an object location. An object that others use is never removed; a
// rename checks every new name before it renames anything, so a failure leaves all old names.
class ExecutionHandler;
struct CommandParts;

void delete_command(ExecutionHandler& handler, const CommandParts& parts);
void rename_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_delete_rename_commands();
