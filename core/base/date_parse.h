#pragma once
// Free-form date parsing of typed dates ("2024-03-05", "3/5/24", "5 Mar 2024", "2024Q1",
// "1990:2", "14:30", "2024-03-05 2:30pm EST", "@now"); the order of day and month in numeric
// dates comes from the hint flags (DateHintFromOrder of the date-order setting).
#include "core/base/date_pair.h"
#include "libs/common/calendar/date_parse.h"

struct FreqSpec;

using tabrix::cal::DateHint;
using enum tabrix::cal::DateHint;
using tabrix::cal::DateTokens;
using tabrix::cal::parse_zone_designator;
using tabrix::cal::tokenize_date;

// Parses text (length -1: up to the NUL) into (day, ms). With end_of_period the pair is moved
// to the last millisecond of the period the text names. used (may be null) as in DatePair::Parse.
bool date_parse(int* day, int* ms, const char* text, int length, int* used, bool blank, bool end_of_period,
                const FreqSpec* spec, int hints);
