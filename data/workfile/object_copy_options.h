#pragma once
// The options of COPY: how a copy meets an object of its name, whether copies between pages of
// one workfile stay links, NOERR, DROPEMPTY, and the link specification's words, which a copy
// between pages reads. LEGACY keeps a copy from opening a workfile file named as its container;
// this build's copy opens none, so the word asks for what happens anyway. The group expansion
// (G=) and the database storage words have no reader here and are refused.
#include "core/options/option_table.h"
#include "data/workfile/series/link_spec.h"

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
