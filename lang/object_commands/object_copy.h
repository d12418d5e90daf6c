#pragma once
// COPY: copies objects by name or wildcard pattern within a page or to another page or open
// workfile. Every copy is made before any existing object is replaced, so a destination name that
// is itself a source never loses its data before that source was copied; a copy that cannot take
// its name is dropped and the object that held the name stays.
#include <cstdint>
#include <string>

class ExecutionHandler;
struct CommandParts;

// Name-conflict modes of the options: O(VERWRITE), M(ERGE), P(ROTECT); protect wins over merge,
// merge over overwrite.
enum class CopyMode { None = 0, Overwrite = 1, Merge = 2, Protect = 3 };
CopyMode copy_mode_of(const CommandParts& parts);

void copy_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_copy_commands();
