#pragma once
// COPYATTR: copies the custom attributes of one object to another (those the destination lacks,
// or all of them after clearing its own with OVERRIDE), and between data objects the
// frequency-conversion settings (FC), the display format (FORMAT) and the description.
#include <cstdint>

class ExecutionHandler;
struct CommandParts;

void copyattr_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_copyattr_commands();
