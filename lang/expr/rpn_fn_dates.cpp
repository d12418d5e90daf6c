#include "lang/expr/rpn_fn_dates.h"

#include <mutex>
#include <string>

#include "core/base/calendar_arith.h"
#include "core/base/date_format.h"
#include "core/base/date_pair.h"
#include "core/base/date_parse.h"
#include "core/base/date_repr.h"
#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "core/base/time_zones.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

constexpr double kMsPerDayD = 86400000.0;

double DateNumber(const DatePair& d) {
  if (d.day < 0 || d.ms < 0) return dNA;
  return d.day + d.ms / kMsPerDayD;
}

DatePair Split(double x) { return DatePair(date_split_ms(x)); }

void BadDateFormat(const std::string& text) {
  if (ErrorCode() == 0) SetErrorText(kErrBadDateFormat, vstring(), vstring("'" + text + "'"));
}

// The frequency unit a text names; 0 (with error 1083) when it names none.
int ReadUnit(const std::string& text) {
  const int unit = freq_from_name(text.c_str(), static_cast<int>(text.size()));
  if (unit == 0) BadDateFormat(text);
  return unit;
}

// A step of periods: 1 to 2147483647, cut to an integer.
bool ValidStep(double v, int& step) {
  if (IsNA(v) || v < 1 || v > 2147483647.0) return false;
  step = static_cast<int>(v);
  return true;
}

// The grid of unit periods of the given step with the library's default origin.
FreqSpec Grid(int unit, int step) {
  FreqSpec spec;
  spec.Init(unit, step, kDefaultDatedOrigin, 0, true);
  return spec;
}

// The start (or with end the last millisecond) of the step of periods that contains x.
double RoundToPeriod(double x, const std::string& freq, double stepArg, bool end) {
  const int unit = ReadUnit(freq);
  int step = 0;
  if (unit == 0 || !ValidStep(stepArg, step)) return dNA;
  const DatePair d = Split(x);
  if (d.IsMissing()) return dNA;
  DatePair out;
  freq_round_date(Grid(unit, step), out, d, false, end, nullptr);
  return DateNumber(out);
}

// The start of the step after the one that contains x: the step that holds the millisecond
// after the end of x's step (steps of unequal length, such as months, differ).
double NextPeriod(double x, const std::string& freq, double stepArg) {
  const int unit = ReadUnit(freq);
  int step = 0;
  if (unit == 0 || !ValidStep(stepArg, step)) return dNA;
  const DatePair d = Split(x);
  if (d.IsMissing()) return dNA;
  const FreqSpec grid = Grid(unit, step);
  DatePair end;
  freq_round_date(grid, end, d, false, true, nullptr);
  if (end.day < 0 || end.ms < 0) return dNA;
  DatePair after(end.day, end.ms + 1);
  if (after.ms == static_cast<int32_t>(kMsPerDayD)) after = DatePair(end.day + 1, 0);
  DatePair out;
  freq_round_date(grid, out, after, false, false, nullptr);
  return DateNumber(out);
}

double AddPeriods(double x, double n, const std::string& freq, bool align) {
  const int unit = ReadUnit(freq);
  if (unit == 0 || IsNA(n)) return dNA;
  DatePair d = Split(x);
  if (d.IsMissing()) return dNA;
  // A month shift onto a shorter month clips to its last day (reported by false, not a failure).
  date_shift(d, unit, static_cast<int64_t>(n), align);
  return DateNumber(d);
}

// Whole periods elapsed from y to x (negative when x is earlier), counted toward zero.
double DiffPeriods(double x, double y, const std::string& freq, bool align) {
  const int unit = ReadUnit(freq);
  if (unit == 0) return dNA;
  const DatePair first = Split(x);
  const DatePair second = Split(y);
  if (first.IsMissing() || second.IsMissing()) return dNA;
  int64_t count = 0;
  if (!date_diff64(count, first, second, unit, tabrix::cal::kRoundTowardZero, nullptr, align)) return dNA;
  return static_cast<double>(count);
}

// Free-form date text, day and month ordered by the user's date-order setting.
double ParseDate(const std::string& text) {
  const int hints = DateHintFromOrder(CurrentDateSettings().dateOrder);
  int day = -1;
  int ms = -1;
  if (!date_parse(&day, &ms, text.c_str(), static_cast<int>(text.size()), nullptr, true, false, nullptr, hints)) {
    return dNA;
  }
  return DateNumber(DatePair(day, ms));
}

// Time-zone conversions (an empty zone name is the local zone). The zone list remembers the
// zones it was asked for, so lookups from parallel evaluation are serialised. A local time that
// occurs twice is read as standard time.
enum class ZoneConversion { kToUtc, kToZone, kBetween };
double ConvertZone(double x, ZoneConversion kind, const std::string& from, const std::string& to) {
  constexpr int kPreferStandard = -1;
  const DatePair d = Split(x);
  if (d.IsMissing()) return dNA;
  static std::mutex zoneMutex;
  std::lock_guard<std::mutex> lock(zoneMutex);
  TimeZoneList& zones = program_time_zones();
  switch (kind) {
    case ZoneConversion::kToUtc: return DateNumber(zones.ToUTC(d, kPreferStandard, from));
    case ZoneConversion::kToZone: return DateNumber(zones.ToLocal(d, nullptr, to));
    default: return DateNumber(zones.Convert(d, kPreferStandard, nullptr, from, to));
  }
}

double Component(double x, const std::string& code) {
  const DatePair d = Split(x);
  if (d.IsMissing()) return dNA;
  const int v = date_component(d, code.c_str(), nullptr);
  return v == -1 ? dNA : static_cast<double>(v);
}

double MakeDate(const std::string& name, int count, double a, double b, double c) {
  int defaultArgument = 0;
  const int kind = date_repr_from_name(name.c_str(), count, defaultArgument);
  if (kind == kReprInvalid) return dNA;
  if (IsNA(a) || (count > 1 && IsNA(b)) || (count > 2 && IsNA(c))) return dNA;
  DatePair d;
  if (!date_from_number(d, kind, a, count > 1 ? b : defaultArgument, count > 2 ? c : defaultArgument)) return dNA;
  return DateNumber(d);
}

double StringResult(const std::string& text) {
  const int slot = string_stack_push();
  string_stack_slot(slot) = text;
  return string_value_of_slot(slot);
}

}  // namespace

bool rpn_is_date_opcode(int32_t op) {
  switch (op) {
    case 25190: case 25191: case 25338: case 25339: case 25441:
    case 25053: case 25152: case 25154: case 25414: case 25470:
    case 25153: case 25290: case 25291: case 25292: case 25293: case 25294: case 25295: case 25296:
    case 25413: case 25415: case 25416: case 25417: case 25418: case 25450: case 25469:
      return true;
    default:
      return false;
  }
}

double rpn_date_value(int32_t op, const double* a) {
  const int n = rpn_argument_count(op);
  // The texts of the arguments; their slots are released before the result is made.
  std::string t[4];
  for (int i = 0; i < n; ++i) t[i] = string_of_value(a[i]);
  for (int i = 0; i < n; ++i) {
    if (string_slot_of_value(a[i]) >= 0) string_stack_pop();
  }
  switch (op) {
    case 25413: return AddPeriods(a[0], a[1], t[2], true);
    case 25469: return IsNA(a[3]) ? dNA : AddPeriods(a[0], a[1], t[2], a[3] == 0.0);
    case 25294: return RoundToPeriod(a[0], t[1], 1, false);
    case 25295: return RoundToPeriod(a[0], t[1], 1, true);
    case 25296: return NextPeriod(a[0], t[1], 1);
    case 25416: return RoundToPeriod(a[0], t[1], a[2], false);
    case 25417: return RoundToPeriod(a[0], t[1], a[2], true);
    case 25418: return NextPeriod(a[0], t[1], a[2]);
    case 25414: return DiffPeriods(a[0], a[1], t[2], true);
    case 25470: return IsNA(a[3]) ? dNA : DiffPeriods(a[0], a[1], t[2], a[3] == 0.0);
    case 25152: return ParseDate(t[0]);
    case 25053: return DateNumber(DatePair(tabrix::cal::clock_now(false)));
    case 25154: return StringResult(date_to_string(DatePair(tabrix::cal::clock_now(false)), t[0].c_str()).str());
    case 25290: return Component(a[0], t[1]);
    case 25190: return ConvertZone(a[0], ZoneConversion::kToUtc, "", "");
    case 25338: return ConvertZone(a[0], ZoneConversion::kToUtc, t[1], "");
    case 25191: return ConvertZone(a[0], ZoneConversion::kToZone, "", "");
    case 25339: return ConvertZone(a[0], ZoneConversion::kToZone, "", t[1]);
    case 25441: return ConvertZone(a[0], ZoneConversion::kBetween, t[1], t[2]);
    case 25291: {
      int day = -1;
      int ms = -1;
      if (!date_scan(&day, &ms, t[1].c_str(), t[0].c_str(), static_cast<int>(t[0].size()), nullptr, nullptr)) {
        return dNA;
      }
      return DateNumber(DatePair(day, ms));
    }
    case 25153: return StringResult(date_to_string(Split(a[0])).str());
    case 25292: return StringResult(date_to_string(Split(a[0]), t[1].c_str()).str());
    case 25293: return MakeDate(t[1], 1, a[0], dNA, dNA);
    case 25415: return MakeDate(t[2], 2, a[0], a[1], dNA);
    case 25450: return MakeDate(t[3], 3, a[0], a[1], a[2]);
    default: return dNA;
  }
}

double rpn_observation_date_value(int32_t op, const ExprPage& page, int row) {
  static constexpr const char* kCodes[] = {"YYYY", "Q", "MM", "DD", "W", "", "", "HH", "MI", "SS"};
  const DatePair d = page.ObsDate(row, op == 25025);
  switch (op) {
    case 25024: case 25025: return DateNumber(d);
    case 25029: return d.day == -1 ? -1.0 : d.ms / 3600000.0;
    default: return static_cast<double>(date_component(d, kCodes[op - 25019], nullptr));
  }
}

double rpn_observation_date_text_value(int32_t op, const ExprPage* page, int row, double format) {
  const std::string f = string_of_value(format);
  if (string_slot_of_value(format) >= 0) string_stack_pop();
  if (op == 25150) return StringResult(page ? date_to_string(page->ObsDate(row, false), f.c_str()).str() : std::string());
  if (!page) return dNA;
  const int v = date_component(page->ObsDate(row, false), f.c_str(), nullptr);
  return v == -1 ? dNA : static_cast<double>(v);
}
