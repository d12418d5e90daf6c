#pragma once
// The procedures that change a series' values in place (FILL, INSERTOBS, DELETEOBS, CLEAR), its
// spreadsheet sort order and value map, and the integer check over a sample.
#include "core/options/command_options.h"
#include "data/workfile/series/series.h"
#include "platform/tabrixcommon/vstring.h"

class sample;

// FILL: comma-separated values from the start observation on. Options, by first letter: L loops
// the list, S=name fills only the observations of a sample object (empty: the current sample),
// O=label starts at an observation; B (by rows or columns, which a series has not) is error 285.
inline constexpr OptionSpec kSeriesFillOptionSpecs[] = {
    {.name = "l", .match = OptionMatch::Initial},
    {.name = "b", .match = OptionMatch::Initial},
    {.name = "b", .form = OptionForm::Value, .match = OptionMatch::Initial},
    {.name = "s", .form = OptionForm::Value, .match = OptionMatch::Initial},
    {.name = "o", .form = OptionForm::Value, .match = OptionMatch::Initial},
};
inline constexpr OptionTable kSeriesFillOptions{kSeriesFillOptionSpecs};
bool series_fill(series& s, const vstring& text, const CommandOptions& options);
// INSERTOBS and DELETEOBS at the observation of a label, count observations (negative: the other
// way); CLEAR sets count observations from there to NA (alpha: empty). The label is the first
// option.
inline constexpr OptionSpec kSeriesObsOptionSpecs[] = {{.name = "obs", .form = OptionForm::Positional}};
inline constexpr OptionTable kSeriesObsOptions{kSeriesObsOptionSpecs};
bool series_insert_delete_obs(series& s, const vstring& label, const vstring& countText, bool remove);
bool series_clear_obs(series& s, const vstring& label, const vstring& countText);
// SORT(key): "obs", "-obs", "" and "-" (by value), "0", "1" and their negative forms.
inline constexpr OptionSpec kSeriesSortOptionSpecs[] = {{.name = "key", .form = OptionForm::Positional}};
inline constexpr OptionTable kSeriesSortOptions{kSeriesSortOptionSpecs};
bool series_set_sort_order(series& s, const vstring& word);
// Attaches the value map of that name (empty: detaches); error 6 "The ValMap NAME" when missing.
bool series_attach_value_map(series& s, const vstring& name, bool report);
// Whether the values at the sample's observations (shifted by shift) are whole numbers; outObs
// receives the first that is not. NA passes unless naFails.
bool series_all_integers(const series& s, const sample& smpl, int shift, int& outObs, bool naFails);
