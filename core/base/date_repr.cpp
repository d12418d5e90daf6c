/*
 * Maps representation names to kind numbers and builds dates from numbers of a kind. A name is
 * trimmed and upper-cased, then read piece by piece by kind_of_name, where the number of arguments
 * selects among the kinds that one name can denote.
 */
#include "core/base/date_repr.h"

#include <string>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

namespace cal = tabrix::cal;

namespace {

// Moves i past word only on a match, so a failed try leaves the position for the next one. i must
// not exceed s.size(), or compare throws.
bool eat(const std::string& s, size_t& i, const char* word) {
  size_t n = std::char_traits<char>::length(word);
  if (s.compare(i, n, word) != 0) return false;
  i += n;
  return true;
}

// Kind by argument count 1..3.
int pick(int count, int one, int two, int three) {
  return count == 1 ? one : (count == 2 ? two : (count == 3 ? three : cal::kReprInvalid));
}

// The kind of a recognised name, or -1 when the name does not read.
int kind_of_name(const std::string& s, int count, bool& time_name) {
  size_t i = 0;
  time_name = false;
  // "YYYY" must be tried first: "YY" would also match its start and leave a stray "YY" that no
  // later test accepts.
  if (eat(s, i, "YYYY") || eat(s, i, "YY")) {
    char sep = 0;
    if (i < s.size() && (s[i] == ' ' || s[i] == '.')) sep = s[i++];
    const std::string rest = s.substr(i);
    if (rest.empty()) return sep ? -1 : pick(count, 11, 43, 43);
    if (rest == "MM") return pick(count, sep == 0 ? 12 : (sep == '.' ? 27 : 43), 11, 43);
    if (rest == "MMDD" || (rest == "MM DD" && sep != '.')) {
      const bool blank = rest.size() == 5;
      // With one argument, "YYYYMMDD" gives 13 and "YYYYMM DD" gives 12, since the blank splits
      // the day off.
      int one = sep ? 43 : (blank ? 12 : 13);
      return pick(count, one, sep == '.' ? 27 : 43, sep != '.' ? 11 : 43);
    }
    if (rest == "DDD") return pick(count, sep == '.' ? 26 : 10, sep == '.' ? 43 : 9, 43);
    if (rest == "Q") return pick(count, sep == '.' ? 28 : 25, sep == '.' ? 43 : 24, 43);
    if (rest == "S") return pick(count, sep == '.' ? 29 : 23, sep == '.' ? 43 : 22, 43);
    return -1;
  }
  if (s == "MMDDYY" || s == "MMDDYYYY") return pick(count, 15, 43, 43);
  if (s == "DDMMYY" || s == "DDMMYYYY") return pick(count, 14, 43, 43);
  if (eat(s, i, "HH")) {
    time_name = true;
    if (i == s.size()) return pick(count, 36, 43, 43);
    if (i < s.size() && s[i] == ' ') ++i;
    if (!eat(s, i, "MI")) return -1;
    if (i == s.size()) return pick(count, 37, 36, 43);
    if (i < s.size() && s[i] == ' ') ++i;
    if (!eat(s, i, "SS") || i != s.size()) return -1;
    // Each argument fewer packs more into one number: three give 36, the kind of a plain "HH", two
    // give 37 and one gives 38.
    return pick(count, 38, 37, 36);
  }
  if (s == "SECS") return pick(count, 43, 34, 43);
  if (s == "DAYS") return pick(count, 43, 7, 43);
  return -1;
}

}  // namespace

bool date_from_number(DatePair& date, int kind, double x, double a, double b) {
  cal::ReprPolicy p;
  p.pivot = CurrentDateSettings().twoDigitYearPivot;
  return cal::date_from_number(date, kind, x, a, b, p);
}

int date_repr_from_name(const char* name, int argument_count, int& default_argument) {
  const std::string s = tabrix::common::upper_ascii(tabrix::common::trim_spaces(name ? name : ""));
  bool time_name;
  int kind = kind_of_name(s, argument_count, time_name);
  // Months and days start at 1, clock parts at 0. This is set even when the name is not
  // recognised.
  default_argument = time_name ? 0 : 1;
  if (kind < 0) {
    if (ErrorCode() == 0) SetErrorText(kErrBadDateFormat, vstring(), vstring("'" + std::string(name ? name : "") + "'"));
    return cal::kReprInvalid;
  }
  return kind;
}
