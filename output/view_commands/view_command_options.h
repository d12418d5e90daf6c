#pragma once
// The options of the view commands. DO and DO_ take none (kNoOptions): the options of the view
// or procedure they run are written after its name.
#include <string_view>

#include "core/options/option_table.h"

// SHOW(max|min|normal|restore): the state of the window the object opens in. The terminal
// presents views without windows, so the state changes nothing here.
inline constexpr OptionSpec kShowOptionSpecs[] = {{.name = "max"}, {.name = "min"}, {.name = "normal"}, {.name = "restore"}};
inline constexpr OptionTable kShowOptions{kShowOptionSpecs};

// PRINT(p|l): portrait or landscape for this print only. Printing here writes the view as text,
// which has no page orientation.
inline constexpr OptionSpec kPrintOptionSpecs[] = {{.name = "p"}, {.name = "l"}};
inline constexpr OptionTable kPrintOptions{kPrintOptionSpecs};

// FREEZE(mode=overwrite, name) view: the mode's value is checked by the command (1558 names a bad
// one), and the one word no entry names is the new object's name.
inline constexpr OptionSpec kFreezeOptionSpecs[] = {
    {.name = "mode", .form = OptionForm::Value},
    {.name = "name", .form = OptionForm::Positional, .position = kAnyPlace},
};
inline constexpr OptionTable kFreezeOptions{kFreezeOptionSpecs};

// OUTPUT(t|v|r|x|m|s|f, i, c) name: a text, CSV, RTF, LaTeX, Markdown, spool or frozen-object
// destination, and the interactive and clear-first switches; they act in the order written.
inline constexpr OptionSpec kOutputOptionSpecs[] = {{.name = "t"}, {.name = "v"}, {.name = "r"},
                                                    {.name = "x"}, {.name = "m"}, {.name = "s"},
                                                    {.name = "f"}, {.name = "i"}, {.name = "c"}};
inline constexpr OptionTable kOutputOptions{kOutputOptionSpecs};

// The commands that stand for a view or procedure of the default equation, a group, a series,
// a model (SOLVE) or a system (SYS) pass their options on to it, and its own table checks them
// there; SYS first takes its method letter off the front.
inline bool forwarded_option_word(std::string_view) { return true; }
inline constexpr OptionTable kForwardedOptions{.accepts = forwarded_option_word};
