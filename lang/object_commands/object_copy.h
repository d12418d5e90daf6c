#pragma once
// COPY: copies objects by name or wildcard pattern within a page or to another page or open
// workfile. Every copy is made before any existing object is replaced, so a destination name that
// is itself a source never loses its data before that source was copied; a copy that cannot take
// its name is dropped and the object that held the name stays.
#include <cstdint>
#include <string>

#include "core/options/option_table.h"
#include "data/workfile/series/link_spec.h"

class ExecutionHandler;
struct CommandParts;

// The options of COPY: how a copy meets an object of its name, whether copies between pages of
// one workfile stay links, NOERR, DROPEMPTY, and the link specification's words, which a copy
// between pages reads. LEGACY keeps a copy from opening a workfile file named as its container;
// this build's copy opens none, so the word asks for what happens anyway. The group expansion
// (G=) and the database storage words have no reader here and are refused.
inline constexpr OptionSpec kObjectCopyOptionSpecs[] = {
    {.name = "o", .spellings = "overwrite"},
    {.name = "m", .spellings = "merge"},
    {.name = "p", .spellings = "protect"},
    {.name = "link"},
    {.name = "noerr"},
    {.name = "dropempty"},
    {.name = "legacy"},
};
inline constexpr const OptionTable* kObjectCopyIncludes[] = {&kLinkSpecOptions};
inline constexpr OptionTable kObjectCopyOptions{kObjectCopyOptionSpecs, kObjectCopyIncludes};

// Name-conflict modes of the options: O(VERWRITE), M(ERGE), P(ROTECT); protect wins over merge,
// merge over overwrite.
enum class CopyMode { None = 0, Overwrite = 1, Merge = 2, Protect = 3 };
CopyMode copy_mode_of(const CommandParts& parts);

void copy_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_copy_commands();
