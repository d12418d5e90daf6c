#pragma once
// Text forms of frequency grids and day/time ranges ("Q", "2A", "A(Jul)", "W(Wed)", "F(Tue2)",
// "D5", "D(Mon-Fri)", "H(Mon-Fri,9:00-17:59:59)", "U"), the long unit names and the default
// date display patterns per unit, display style and date order.
#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

// Settings that reading an anchor date needs.
struct AnchorReading {
  int hints = 0x4000012;  // date hint flags of the free-form parser
  int pivot = kDefaultPivot;
};

// Sets g from its text form. end < 0: up to the NUL. out_end (may be null) receives the position
// after the frequency. anchor_text may be null, a separate text, or text itself (the anchor then
// follows the frequency). On failure g is left empty.
bool parse_freq_grid(FreqGrid& g, const char* text, int end, int* out_end, const char* anchor_text,
                     int alignment, bool normalize, const AnchorReading& reading);
bool grid_set_with_anchor_text(FreqGrid& g, int unit, int mult, const DayTimeRange* range,
                               const char* anchor_text, int alignment, bool normalize,
                               const AnchorReading& reading);
// Writes the text form; false (with the text so far, terminated when room remains) when the
// buffer is too short.
bool grid_to_text(const FreqGrid& g, char* buffer, int length, int* out_len, bool weekday_names,
                  bool with_alignment);

// Reads a frequency text and places it at date: a month or weekday alignment written in the text
// only moves the offset so that observation 0 holds date; otherwise the grid is set up anew with
// date as anchor and the given alignment.
bool grid_parse_at(FreqGrid& g, const char* text, CalDate date, int alignment, bool normalize);

bool parse_day_time_range(DayTimeRange& out, const char* text, int end, int* out_end);
bool day_time_range_to_text(const DayTimeRange& r, char* buffer, int length, int* out_len, bool weekday_names);
bool day_time_range_from_texts(DayTimeRange& out, int first_day, int last_day, const char* first_time,
                               const char* last_time, int pivot);

const char* freq_display_name(int unit);  // "Quarterly", "Daily" ...; "" for units without one
// Default display pattern; year_style 0 four digits, 1 two digits, 2 none; part_style 0 full
// date, 1 year only, 2 month and year; date_order 0 month first, 1 day first, 2 year first.
const char* grid_default_format(const FreqGrid& g, int year_style, int part_style, int date_order);
// The same by display style 0..7.
const char* freq_default_format(const FreqGrid& g, int style, int date_order);

}  // namespace tabrix::cal
