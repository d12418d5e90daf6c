#pragma once
// SETTEXTCOLOR and SETFILLCOLOR: the colour maps of a series' or a group's spreadsheet, set from
// the procedure's options and map words.
#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class series;
class series_list;

// The kind of map: "t=" (or "type=") single, custom, posneg, range or hilo; the map words follow
// the options.
inline constexpr OptionSpec kColorMapOptionSpecs[] = {
    {.name = "t", .spellings = "type", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "single custom posneg range hilo"},
};
inline constexpr OptionTable kColorMapOptions{kColorMapOptionSpecs};
// A group's colours: "s=none" none, "s=series" each member's own map (another value is error
// 2937), no "s" a map of the group's own (the map options).
inline constexpr OptionSpec kGroupColorOptionSpecs[] = {{.name = "s", .form = OptionForm::Value}};
inline constexpr const OptionTable* kGroupColorIncludes[] = {&kColorMapOptions};
inline constexpr OptionTable kGroupColorOptions{kGroupColorOptionSpecs, kGroupColorIncludes};

// The series' text (or fill) map becomes the map the options (kColorMapOptions) and words
// describe.
void series_set_text_fill_color(series& s, const CommandOptions& options, const vstring& text, bool textColor);
// The group's source of text (or fill) colours, from options filled against kGroupColorOptions.
void group_set_color_source(series_list& group, const CommandOptions& options, const vstring& text, bool textColor);
