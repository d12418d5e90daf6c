/*
 * Evaluates the opcodes that relate an expression's row to dates on its page. Two entry points
 * share the work: one returns shares of a period, the other translates between observation numbers
 * and labels. String arguments arrive as doubles that refer to slots of a string stack. They are
 * copied out and popped before the page is consulted, and text results go back by pushing a new
 * slot. Pages with a date grid are answered by the calendar routines, and pages without one by
 * comparing row numbers.
 */
#include "lang/expr/rpn_fn_page_dates.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "libs/common/calendar/freq_shares.h"
#include "libs/common/holidays/holiday_shares.h"
#include "lang/expr/rpn_interpret.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int32_t kIsPeriod = 25155;
constexpr int32_t kDtoo = 25159;
constexpr int32_t kOtod = 25160;
constexpr int32_t kOtods = 25161;

// Takes the text of a string argument and frees its slot.
std::string TakeText(double v) {
  // The copy must come before the pop, which gives up the slot. The pop takes whatever is on top,
  // so a caller with two string arguments has to take the last one first.
  std::string text = string_of_value(v);
  if (string_slot_of_value(v) >= 0) string_stack_pop();
  return text;
}

double TextResult(const std::string& text) {
  // The slot pushed here stays on the stack after the return; whoever consumes the returned value
  // has to pop it.
  const int slot = string_stack_push();
  string_stack_slot(slot) = text;
  return string_value_of_slot(slot);
}

// The 0-based row that a 1-based observation number names, or -1.
long RowOfNumber(double n, long count) {
  // With a count of 10, 3 gives row 2, while 0, 2.5, 11 and NA all give -1. The range test comes
  // before the cast, so the cast sees only numbers that fit.
  if (IsNA(n) || n != std::floor(n) || n < 1 || n > static_cast<double>(count)) return -1;
  return static_cast<long>(n) - 1;
}

constexpr int32_t kDayCountAll = 25056;
constexpr int32_t kDayCount = 25156;
constexpr int32_t kEvent = 25157;
constexpr int32_t kAfter = 25186;
constexpr int32_t kBefore = 25187;
constexpr int32_t kDuring = 25188;
constexpr int32_t kEventSpan = 25337;

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      // Upper case lets the words match the weekday names: "mon-fri, sat" becomes "MON-FRI" and
      // "SAT".
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  // The last word has no separator after it, so the loop has not stored it yet.
  if (!word.empty()) out.push_back(word);
  return out;
}

// A weekday word ("MON", "MONDAY") or number (1 = Monday); 0 when it is neither.
int Weekday(const std::string& word) {
  static const char* const kNames[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  if (word.size() == 1 && word[0] >= '1' && word[0] <= '7') return word[0] - '0';
  for (int d = 0; d < 7; ++d) {
    // Only the first three letters are compared, which is how "MON" and "MONDAY" both give 1.
    if (word.size() >= 3 && word.compare(0, 3, kNames[d]) == 0) return d + 1;
  }
  return 0;
}

// Days of the period that fall in a day set: weekdays and ranges of them ("MON-FRI SAT"),
// every day when the set is empty; NA (with error 39) for a word that is not a weekday.
double DaysInSet(const tabrix::cal::FreqGrid& grid, int index, const std::string& set) {
  const std::vector<std::string> words = Words(set);
  if (words.empty()) return tabrix::cal::grid_active_days(grid, index, 1, 7);
  double days = 0;
  for (const std::string& w : words) {
    const size_t dash = w.find('-');
    // Without a dash the find result is npos and substr takes the whole word, so "SAT" gives 6 to
    // 6 and "MON-FRI" gives 1 to 5. A dash with nothing after it leaves an empty word, which
    // counts as no weekday.
    const int first = Weekday(w.substr(0, dash));
    const int last = dash == std::string::npos ? first : Weekday(w.substr(dash + 1));
    if (first == 0 || last == 0) {
      SetErrorText(kErrIllegalDate, vstring(), vstring(set));
      return dNA;
    }
    days += tabrix::cal::grid_active_days(grid, index, first, last);
  }
  return days;
}

// The span a text names: "d1 d2" from the start of d1 to the end of d2, or one date's period.
bool SpanOfText(const ExprPage& page, const std::string& text, DatePair& start, DatePair& end) {
  const std::vector<std::string> words = Words(text);
  // Only a text of exactly two words is split; any other text is read whole as both ends, so the
  // period it names supplies its own start and end.
  std::string first = text;
  std::string last = text;
  if (words.size() == 2) {
    first = words[0];
    last = words[1];
  }
  start = page.DateOfText(first, false);
  end = page.DateOfText(last, true);
  return !start.IsMissing() && !end.IsMissing();
}

// Observation numbers on undated pages: 1 when the row is at or after (before, inside) the
// rows the text names.
double UndatedTest(int32_t op, const ExprPage& page, int row, const std::string& text) {
  const std::vector<std::string> words = Words(text);
  const int first = page.ObsOfText(words.empty() ? text : words.front());
  const int last = page.ObsOfText(words.size() == 2 ? words.back() : (words.empty() ? text : words.front()));
  if (first < 0 || last < 0) {
    SetErrorText(kErrIllegalDate, vstring(), vstring(text));
    return dNA;
  }
  // After includes the first row and before excludes it, so exactly one of them is 1 for any row.
  // With first 4 and last 7, row 4 is after and during, and row 8 is after only.
  if (op == kAfter) return row >= first ? 1.0 : 0.0;
  if (op == kBefore) return row < first ? 1.0 : 0.0;
  return row >= first && row <= last ? 1.0 : 0.0;
}

}  // namespace

bool rpn_is_page_calendar_opcode(int32_t op) {
  return op == kDayCountAll || op == kDayCount || op == kEvent || (op >= kAfter && op <= kDuring) || op == kEventSpan;
}

double rpn_page_calendar_value(int32_t op, ExprPage* page, int obs, int offset, double s, double u) {
  // Both texts are taken before any return so that the string stack stays balanced on every path.
  // The second argument lies above the first, so it is popped first. The opcode kDayCountAll has
  // no text, and s is left untouched for it.
  const std::string second = op == kEventSpan ? TakeText(u) : std::string();
  const std::string first = op == kDayCountAll ? std::string() : TakeText(s);
  if (!page || !page->HasObs(obs, offset)) return dNA;
  const int row = obs + offset;
  const tabrix::cal::FreqGrid* grid = page->DateGrid();
  // Without a date grid only the three comparisons have a meaning; the other opcodes give NA and
  // raise no error.
  if (!grid) return (op >= kAfter && op <= kDuring) ? UndatedTest(op, *page, row, first) : dNA;
  const int index = page->PeriodPosition(row);
  DatePair start;
  DatePair end;
  switch (op) {
    case kDayCountAll:
    case kDayCount:
      return DaysInSet(*grid, index, first);
    case kAfter:
    case kBefore:
      start = page->DateOfText(first, false);
      // Breaking out, rather than returning, leads to the shared error report below the switch.
      if (start.IsMissing()) break;
      return op == kAfter ? tabrix::cal::grid_fraction_after(*grid, index, start)
                          : tabrix::cal::grid_fraction_before(*grid, index, start);
    case kEventSpan:
      start = page->DateOfText(first, false);
      end = page->DateOfText(second, true);
      if (start.IsMissing() || end.IsMissing()) break;
      return tabrix::cal::grid_fraction_covered(*grid, index, start, end);
    default:
      // Handles kDuring and kEvent. The reading as dates is tried first, and only kEvent goes on
      // to the yearly day range when that fails.
      if (SpanOfText(*page, first, start, end)) return tabrix::cal::grid_fraction_covered(*grid, index, start, end);
      // An event may also be a day range read in each year ("Christmas", "Jul4").
      if (op == kEvent) {
        const double share = tabrix::cal::grid_fraction_in_day_range(*grid, index, first.c_str());
        if (!IsNA(share)) return share;
      }
      break;
  }
  // Reports the text that could not be read: for a two-text span that is the second one if the
  // first gave a date, and otherwise the first.
  SetErrorText(kErrIllegalDate, vstring(), vstring(op == kEventSpan && !start.IsMissing() ? second : first));
  return dNA;
}

bool rpn_is_page_date_opcode(int32_t op) { return op == kIsPeriod || (op >= kDtoo && op <= kOtods); }

double rpn_page_date_value(int32_t op, ExprPage* page, int obs, int offset, double arg) {
  switch (op) {
    case kIsPeriod: {
      const std::string text = TakeText(arg);
      if (!page || !page->HasObs(obs, offset)) return dNA;
      const int row = page->ObsOfText(text);
      return row >= 0 && row == obs + offset ? 1.0 : 0.0;
    }
    case kDtoo: {
      const std::string text = TakeText(arg);
      if (!page) return dNA;
      // Turns the 0-based row into a 1-based number, so a text that matches no row (-1) comes out
      // as 0.
      return page->ObsOfText(text) + 1.0;
    }
    case kOtod: {
      // Each path of the two label opcodes pushes exactly one text, empty on failure, so the
      // caller can count on a string value.
      if (!page) return TextResult(std::string());
      const long row = RowOfNumber(arg, page->ObsCount());
      return TextResult(row < 0 ? std::string() : page->ObsLabel(static_cast<int>(row)));
    }
    default: {
      if (!page) return TextResult(std::string());
      std::vector<uint8_t> mask;
      std::string normalised;
      if (!page->SampleRows(page->CurrentSampleSpec(), mask, normalised)) return TextResult(std::string());
      // Lists the included rows so that the argument counts within the sample. With a mask of 0 1
      // 1 0 1 the rows are 1, 2 and 4, and argument 3 gives the label of row 4.
      std::vector<int> rows;
      for (size_t t = 0; t < mask.size(); ++t) {
        if (mask[t]) rows.push_back(static_cast<int>(t));
      }
      const long k = RowOfNumber(arg, static_cast<long>(rows.size()));
      return TextResult(k < 0 ? std::string() : page->ObsLabel(rows[static_cast<size_t>(k)]));
    }
  }
}
