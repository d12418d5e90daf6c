#pragma once
// Numeric date representations (DateRepr kinds 0..45: day numbers, Julian days, spreadsheet
// serials, packed yyyymmdd, week dates, second counts, clock readings) and their names.
#include "core/base/date_pair.h"
#include "libs/common/calendar/date_repr.h"

using tabrix::cal::DateRepr;
using enum tabrix::cal::DateRepr;
using tabrix::cal::date_split_ms;
using tabrix::cal::date_to_double;
using tabrix::cal::date_to_number;

// Sets the pair from the double x (and a, b) of a kind; false when the pair comes out missing.
bool date_from_number(DatePair& date, int kind, double x, double a, double b);

// The kind that a representation name ("YYYYMMDD", "YYYY.MM", "HH MI SS", "DAYS" ...) denotes
// for a count of numeric arguments (1..3), and the default for arguments the caller lacks.
// An unknown name gives kReprInvalid and raises error 1083 unless an error is pending.
int date_repr_from_name(const char* name, int argument_count, int& default_argument);
