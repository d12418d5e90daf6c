#pragma once
// The label of an observation date in its frequency's notation ("1990", "1990Q1" or "1990:1",
// "1990M03", "3/05/1990", an observation number on undated grids), as every observation label,
// sample text and range text of a page writes it.
#include "core/base/date_pair.h"
#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/vstring.h"

// style: the display style of the frequency's default pattern (0 the ordinary one); date_order:
// the date-order setting (0 month first, 1 day first, 2 year first); letter: write the frequency
// letter ("Q", "M", "S") instead of ":" between year and period. Empty text for a missing date.
vstring FormatObsDate(const FreqSpec& spec, DatePair date, int style, int date_order, bool letter);

// The same under the current date settings (order and frequency letter).
vstring FormatObsDate(const FreqSpec& spec, DatePair date);
