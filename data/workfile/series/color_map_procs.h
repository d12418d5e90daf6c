#pragma once
// SETTEXTCOLOR and SETFILLCOLOR: the colour maps of a series' or a group's spreadsheet, set from
// the procedure's options and map words.
#include "platform/tabrixcommon/vstring.h"

class series;
class series_list;

// The series' text (or fill) map becomes the map the options and words describe.
void series_set_text_fill_color(series& s, const vstring& options, const vstring& text, bool textColor);
// The group's source of text (or fill) colours: option "S=NONE" none, "S=SERIES" each member's
// own map, no "S" a map of the group's own from the options and words (error 2937 otherwise).
void group_set_color_source(series_list& group, const vstring& options, const vstring& text, bool textColor);
