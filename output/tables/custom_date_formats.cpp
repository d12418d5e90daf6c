/*
 * Reads a date, time or period pattern by searching it for known tokens and turns what was found,
 * and in which order, into a 16-bit display code. ParseCustomDateFormat looks up one token of each
 * class, checks that tokens and separators account for the full length, and then tries four shapes
 * in turn: date with time, date, time, period. The shape gives the kind, while spelling and order
 * of the tokens give the subtype. The installer at the end connects the parser to the base layer's
 * reader, and must run before that reader can use these patterns.
 */
#include "output/tables/custom_date_formats.h"

#include "core/base/display_format_text.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// In these lists order is priority: a longer form must stand before a shorter one it contains.
// With Mon ahead of Month, the text Month would match as Mon and leave two letters unaccounted
// for; the same holds for yyyy and yy, or [Q]Q and Q.
const std::vector<std::string> kMonth = {"mm", "MM", "Month", "Mon"};
const std::vector<std::string> kDay = {"dd", "DD"};
const std::vector<std::string> kYear = {"yyyy", "YYYY", "yy", "YY"};
const std::vector<std::string> kHour = {"HH", "hh", "hm"};
const std::vector<std::string> kMinute = {"MI", "mi"};
const std::vector<std::string> kSecond = {"SS", "ss"};
const std::vector<std::string> kFraction = {"SSS", "sss"};
const std::vector<std::string> kPeriod = {"[S]S", "S", "[Q]Q", "[q]Q", "[q]q", "Q", "q", "[M]MM", "[m]MM",
                                          "MM", "Mon", "WF", "wf"};

struct Token {
  bool found = false;
  std::string text;
  size_t pos = 0;
  size_t end() const { return pos + text.size(); }
  // Equal extents count as inside, so the MM of YYYY-MM, found once as month and once as period,
  // is recognised as a single token. A token that was not found never lies inside another.
  bool Inside(const Token& other) const { return found && other.found && pos >= other.pos && end() <= other.end(); }
};

Token find(const std::vector<std::string>& list, const std::string& text) {
  Token t;
  int index = -1;
  if (FindFirstToken(list, text, t.pos, index)) {
    t.found = true;
    // Both spellings have two letters, so end() still fits the text after this change.
    t.text = list[index] == "wf" ? "WF" : list[index];
  }
  return t;
}

bool invalid(const std::string& text) {
  SetErrorText(kErrInvalidDisplayFormat, vstring(""), vstring(text));
  return false;
}

// The mask keeps no bit of a 16-bit value, so the old code is replaced entirely and the flags
// passed in must be complete. The result is always true, which lets callers return it directly.
bool set_code(uint16_t& code, uint16_t kind, int subtype, uint16_t flags) {
  code = static_cast<uint16_t>((code & ~0xFFFFu) | kind | (subtype & 0xF) | flags);
  return true;
}

}  // namespace

// The list decides before the text does: a token early in the list wins even when a later one
// stands further left in the text.
bool FindFirstToken(const std::vector<std::string>& tokens, const std::string& text, size_t& position, int& index) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const size_t at = text.find(tokens[i]);
    if (at != std::string::npos) {
      position = at;
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool ParseCustomDateFormat(const std::string& given, uint16_t& code) {
  std::string s = given;
  // A pattern of just two quotes becomes empty here and leaves by the silent return below, without
  // an error.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  if (s.empty()) return false;
  // The caller's value changes before the pattern has been checked, so a rejected pattern still
  // leaves these two bits cleared.
  code &= static_cast<uint16_t>(~0x2100u);
  size_t separators = 0;
  for (char c : s)
    if (c == ':' || c == ' ' || c == '-' || c == '.' || c == '/' || c == ',') ++separators;
  // Lower-case month turns into Month by the same replacement. The length stays the same, so the
  // check against s.size() is not affected.
  for (size_t at = s.find("mon"); at != std::string::npos; at = s.find("mon", at + 3)) s.replace(at, 3, "Mon");
  const size_t comma = s.find(',');
  const bool am = s.find("am") != std::string::npos;
  const size_t amPos = s.find("am");

  Token month = find(kMonth, s), day = find(kDay, s), year = find(kYear, s), hour = find(kHour, s),
        minute = find(kMinute, s), second = find(kSecond, s), fraction = find(kFraction, s), period = find(kPeriod, s);
  // A period token that is the month (or lies in it), the period "S" inside the seconds, and a
  // month "MM" inside a bracketed month period are one token, counted once.
  const auto period_is_shared = [&] {
    return (period.Inside(month)) || (period.text == "S" && period.Inside(second)) || period.Inside(fraction);
  };
  const auto month_in_period = [&] { return month.Inside(period) && (period.text == "[M]MM" || period.text == "[m]MM"); };
  size_t length = separators + (am ? 2 : 0);
  for (const Token* t : {&day, &year, &hour, &minute, &second, &fraction}) length += t->found ? t->text.size() : 0;
  if (month.found && !month_in_period()) length += month.text.size();
  if (period.found && !period_is_shared()) length += period.text.size();
  // A character that belongs to no token and is no separator makes the sums differ. YYYY-MM-DD
  // gives 2 separators + 2 + 4 + 2 = 10, its full length; a trailing x would make the text 11 long
  // and get it rejected.
  if (length != s.size()) return invalid(given);

  uint16_t flags = 0;
  // Exchanging the two lets one set of rules below serve both orders: dd/mm/yyyy is read as
  // mm/dd/yyyy and differs only by the flag. The total length is kept, so tokens after the pair
  // stay where they were and only month, day and period are searched again.
  if (day.found && month.found && day.pos < month.pos) {
    // The day is written first: read the pattern with the two exchanged.
    std::string swapped = s.substr(0, day.pos) + month.text + s.substr(day.end(), month.pos - day.end()) + day.text +
                          s.substr(month.end());
    s = swapped;
    month = find(kMonth, s);
    day = find(kDay, s);
    period = find(kPeriod, s);
    flags |= kFormatDayFirst;
  }
  if (year.found && (year.text == "yy" || year.text == "YY")) flags |= kFormatTwoDigitYear;
  // The two tests capture the tokens by reference, so after an exchange they judge the new
  // positions.
  const bool periodExtra = period.found && !period_is_shared() && !month_in_period();
  const size_t n = s.size();
  const auto last = [n](const Token& t) { return t.found && t.end() == n; };

  // Date with time.
  if (year.found && month.found && day.found && hour.found && minute.found && !am && !periodExtra) {
    const bool minutesLast = last(minute) && !second.found;
    const bool secondsLast = second.text == "SS" && second.pos > hour.pos && minute.pos < second.pos && last(second) && !fraction.found;
    const bool fractionLast = second.text == "SS" && fraction.text == "SSS" && fraction.pos > second.pos && last(fraction);
    // The step is the precision of the time part: 0 for minutes, 1 for seconds, 2 for fractions.
    // It is added to a base of 0, 3 or 6, so MM/dd/yyyy HH:MI:SS becomes 3 + 1 = 4.
    const int step = minutesLast ? 0 : secondsLast ? 1 : fractionLast ? 2 : -1;
    if (step < 0) return invalid(given);
    if (year.pos < month.pos) {
      if (month.text != "MM" || day.text != "DD") return invalid(given);
      return set_code(code, kFormatKindDateTime, 6 + step, flags);
    }
    if ((month.text == "MM" && day.text == "dd") || (month.text == "mm" && day.text == "DD"))
      return set_code(code, kFormatKindDateTime, 3 + step, flags);
    if (month.text == "mm" && day.text == "dd") return set_code(code, kFormatKindDateTime, step, flags);
    return invalid(given);
  }
  // Date.
  if (year.found && month.found && day.found && !hour.found && !minute.found && !second.found && !fraction.found && !am) {
    if (periodExtra && period.text != "MM" && period.text != "Mon") return invalid(given);
    if (year.pos < month.pos) {
      if (month.text == "Month") return set_code(code, kFormatKindDate, 9, flags);
      if (month.text == "Mon") return set_code(code, kFormatKindDate, 8, flags);
      if (month.text == "MM") return set_code(code, kFormatKindDate, 3, flags);
      return invalid(given);
    }
    if (year.pos > month.pos && year.pos > day.pos) {
      // A comma after the day selects the neighbouring subtype: Mon dd yyyy is 4, Mon dd, YYYY is
      // 5.
      const int comma_bonus = comma != std::string::npos && day.pos < comma ? 1 : 0;
      if (month.text == "mm") return set_code(code, kFormatKindDate, day.text == "dd" ? 0 : 1, flags);
      if (month.text == "MM") return set_code(code, kFormatKindDate, day.text == "DD" ? 2 : 1, flags);
      if (month.text == "Mon") return set_code(code, kFormatKindDate, 4 + comma_bonus, flags);
      if (month.text == "Month") return set_code(code, kFormatKindDate, 6 + comma_bonus, flags);
    }
    return invalid(given);
  }
  // Time.
  if (!year.found && !day.found && !month.found && minute.text == "MI" && hour.found &&
      !(periodExtra && !(second.found && period.pos == second.pos))) {
    const bool withSeconds = second.found && second.pos > hour.pos;
    const bool withFraction = withSeconds && fraction.found && fraction.pos > second.pos;
    if (second.found && !withSeconds) return invalid(given);
    if (fraction.found && !withFraction) return invalid(given);
    // Same steps as for date with time: hh starts at 0, HH at 3 and hm with am at 6, so HH:MI:SS
    // is 4.
    const int step = withFraction ? 2 : withSeconds ? 1 : 0;
    if (hour.text == "HH" && !am) return set_code(code, kFormatKindTime, 3 + step, flags);
    if (hour.text == "hh" && !am) return set_code(code, kFormatKindTime, step, flags);
    if (hour.text == "hm" && am && minute.pos < amPos && (!second.found || second.pos < amPos))
      return set_code(code, kFormatKindTime, 6 + step, flags);
    return invalid(given);
  }
  // Period.
  if (!hour.found && !day.found && !minute.found && !second.found && !fraction.found && !am) {
    if (year.found && (!period.found || year.pos < period.pos)) {
      if (!period.found) {
        if (year.pos == 0 && year.end() == n) return set_code(code, kFormatKindPeriod, 1, flags);
        return invalid(given);
      }
      // The period may follow the year directly, as in YYYY[Q]Q, or after a colon or hyphen; YYYY
      // Q with a space is refused.
      if (period.pos != year.end()) {
        const char before = s[period.pos - 1];
        if (before != ':' && before != '-') {
          SetError(kErrInvalidDisplayFormat);
          return false;
        }
      }
      if (!last(period)) return invalid(given);
      const std::string& p = period.text;
      int subtype = -1;
      if (p == "S") subtype = 2;
      else if (p == "[S]S") subtype = 3;
      else if (p == "Q" || p == "q") subtype = 4;
      else if (p == "[Q]Q" || p == "[q]Q" || p == "[q]q") subtype = 5;
      else if (p == "MM") subtype = 6;
      else if (p == "[M]MM" || p == "[m]MM") subtype = 7;
      else if (p == "Mon") subtype = s[period.pos - 1] == '-' ? 9 : 8;
      if (subtype < 0) return invalid(given);
      return set_code(code, kFormatKindPeriod, subtype, flags);
    }
    if (month.text == "Mon" && month.pos == 0 && year.found && last(year)) return set_code(code, kFormatKindPeriod, 10, flags);
    if (s.rfind("WF", 0) == 0 || s.rfind("wf", 0) == 0) return set_code(code, kFormatKindPeriod, 0, flags);
  }
  return invalid(given);
}

void install_custom_date_display_reader() {
  set_date_display_format_reader([](const char* text, FormatCode& code) {
    // Parsing works on a copy, so the reader's code keeps its old value when the pattern is
    // rejected. A null text counts as empty.
    uint16_t working = code;
    if (!ParseCustomDateFormat(text ? text : "", working)) return false;
    code = working;
    return true;
  });
}
