#pragma once
// The options of the object commands (COPY and COPYATTR keep theirs beside them). SERIES, ALPHA,
// FRML, FORMULA, DATA and PARAM take none: kNoOptions.
#include <string_view>

#include "core/options/option_table.h"

// DELETE(d=db, noerr, force, noprompt, cmdcapture) names: d= names a database, noerr passes over
// missing names, force lifts protection, cmdcapture records the command. Deleting never asks
// here, so noprompt changes nothing.
inline constexpr OptionSpec kDeleteOptionSpecs[] = {
    {.name = "d", .form = OptionForm::Value}, {.name = "noerr"},      {.name = "force"},
    {.name = "noprompt"},                     {.name = "cmdcapture"},
};
inline constexpr OptionTable kDeleteOptions{kDeleteOptionSpecs};

// RENAME(d=db) old new.
inline constexpr OptionSpec kRenameOptionSpecs[] = {{.name = "d", .form = OptionForm::Value}};
inline constexpr OptionTable kRenameOptions{kRenameOptionSpecs};

// GENR(r, sample) y = expression: r runs from the last observation back; the one other word is the
// sample.
inline constexpr OptionSpec kGenrOptionSpecs[] = {
    {.name = "r"},
    {.name = "sample", .form = OptionForm::Positional, .position = kAnyPlace},
};
inline constexpr OptionTable kGenrOptions{kGenrOptionSpecs};

// STOM(source, target, sample) and STOMNA(...): the names by place, as the words after the
// command may give them too.
inline constexpr OptionSpec kStomOptionSpecs[] = {
    {.name = "source", .form = OptionForm::Positional, .position = 0},
    {.name = "target", .form = OptionForm::Positional, .position = 1},
    {.name = "third", .form = OptionForm::Positional, .position = 2},
};
inline constexpr OptionTable kStomOptions{kStomOptionSpecs};

// MTOS(source, target, sample, prefix): a fourth place for the names' prefix.
inline constexpr OptionSpec kMtosOptionSpecs[] = {{.name = "fourth", .form = OptionForm::Positional, .position = 3}};
inline constexpr const OptionTable* kMtosIncludes[] = {&kStomOptions};
inline constexpr OptionTable kMtosOptions{kMtosOptionSpecs, kMtosIncludes};

// NEW and the declaration words hand their options to the kind they declare (a table's size, a
// series' own options), which reads them.
inline bool declared_kind_option_word(std::string_view) { return true; }
inline constexpr OptionTable kDeclarationOptions{.accepts = declared_kind_option_word};
