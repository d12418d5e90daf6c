#pragma once
// The checks made on identifier series before a page is structured by them: the date
// identifier resolved into one date series, NA and invalid dates, integer dates, NA and blank
// cross-section values, observations the user agrees to drop, nesting and uniqueness (with a
// CELLID identifier on request), the identifier order of the observations and the gaps a
// frequency leaves. Questions are asked only outside programs; in a program the options stand
// for the answers.
#include <vector>

#include "core/base/freq_spec.h"
#include "data/workfile/identifier_structure.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;
class series;

// What the checks need to know of the request: the question switch and the option answers.
struct IdCheckOptions {
  bool ask = true;  // questions other than the cross-section NA and blank ones
  bool dropNA = false;
  bool dropBad = false;
  bool createId = false;
};

// The identifiers after the checks: outermost first, the date identifier (when dated) last.
struct CheckedIds {
  std::vector<IdSeriesRef> ids;
  bool dated = false;
  // The observations in identifier order, and for each position whether it ends a cross-section
  // (the group of every identifier but the innermost).
  std::vector<int> order;
  std::vector<char> sectionEnd;
  // Per identifier, the rank of each observation's value (ascending; NA and blank last).
  std::vector<std::vector<int>> codes;
  std::vector<int> groupCounts;
};

// A Yes/No question that goes on without asking in a program (or with ask off); No is the silent
// error 999.
bool confirm_or_cancel(const vstring& question, bool ask);

// The date identifier text as the name of one date series of the page. "@DATE" gives a new
// series of the page's own observation dates; a single date series is itself; a lagged member
// ("D(-1)"), a day series and a time-of-day series, a series of years (with a series of months,
// and days), or an alpha series of date texts give a new series "DATEID" (made unique). created
// tells whether a series was made.
bool resolve_date_spec(workfile& page, vstring& text, bool& created);

// Parses and checks the identifier list (cross-section names, then the date series name when
// dated); may drop observations from the page after the user agrees.
bool check_id_series(workfile& page, const vstring& crossText, const vstring& dateName, const IdCheckOptions& options,
                     CheckedIds& out);

// Nesting, uniqueness (CELLID when asked or confirmed) and the identifier order of the
// observations. A CELLID identifier clears the date flag (the page becomes an undated panel).
bool check_panel_ids(workfile& page, const IdCheckOptions& options, CheckedIds& ids);

// With a date identifier: the frequency is detected when freq is empty, else the duplicates and
// gaps it leaves are counted; duplicate periods are error 1060; many gaps ask to continue.
bool check_date_frequency(workfile& page, const CheckedIds& ids, FreqSpec& freq, bool ask);

// Duplicated periods and gaps of the date values of an ordered observation list under a
// frequency, cross-section by cross-section; true when there are no duplicate periods.
bool count_date_gaps(int& duplicates, int& gaps, const std::vector<double>& dates, const std::vector<int>& order,
                     const std::vector<char>& sectionEnd, const FreqSpec& freq);

// The date number (day + fraction of the day) of a date, NA for the missing date.
double date_number(DatePair date);
DatePair date_of_value(double v);
