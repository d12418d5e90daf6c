#pragma once
// Fitting a page structured by identifier series to a start and an end: per cross-section the
// observations outside the range are removed and, as the balance options ask, periods are
// inserted before, inside or after it. The page changes in one reordering and one change of
// the observation count; only the identifier series receive values at inserted observations.
#include <vector>

#include "core/base/freq_spec.h"
#include "data/workfile/page_restructure_checks.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;

enum RangePointType : int {
  kPointAbsolute = 0,
  kPointFirst = 1,     // "@FIRST": each cross-section's first observation
  kPointLast = 2,      // "@LAST"
  kPointFirstAll = 3,  // "@FIRSTALL": the earliest period over all cross-sections
  kPointLastAll = 4,   // "@LASTALL"
};

struct RangePoint {
  int type = kPointFirst;
  int offset = 0;
};

struct RangeFlags {
  bool fillMiddle = false;
  bool extendStart = false;
  bool extendEnd = false;
  bool notRegular = true;
};

// A start or end text as a point; absolute dates need the frequency (null: error 1090).
bool parse_range_point(RangePoint& out, const vstring& text, const FreqSpec* freq, bool end);

// What a resize does: inserted and removed observations, cross-sections removed whole, gaps
// left, and the question text.
struct ResizePlan {
  int inserts = 0;
  int removals = 0;
  int sectionsRemoved = 0;
  int gaps = 0;
  int lowest = 0;
  int highest = 0;
  // The new order: old observation numbers, -1 - j for inserted observation j; removed
  // observations come last.
  std::vector<int> order;
  std::vector<int> insertSource;  // the cross-section's first observation with a period
  std::vector<int> insertPeriod;
};

vstring resize_by_ids_question(int inserts, int removals, int sectionsRemoved);

// Fits the page to start and end along the checked identifiers (observations already checked and
// ordered); freq is the date identifier's frequency or null. On success the page holds the new
// observations in identifier order, without any structure.
bool resize_by_ids(workfile& page, const CheckedIds& ids, const FreqSpec* freq, const vstring& start,
                   const vstring& end, const RangeFlags& flags, bool ask);
