/*
 * Writes dates as text by a pattern, reads them back by the same pattern language, and picks
 * single parts of a date by a code. next_token cuts the pattern for both directions, with a flag
 * for the places where they differ. format_date derives the calendar parts once and appends them
 * through Out. scan_date moves a Scanner over the text, collects the parts and builds the date
 * only at the end, because they may come in any order. default_date_text chooses patterns for
 * format_date by the room in the buffer.
 */
#include "libs/common/calendar/date_text.h"

#include <cstring>

#include "libs/common/calendar/date_parse.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::cal {
namespace {

// kBad and kMalformed are both errors but end differently: the first as kBadPattern, the second as
// kNoMatch, in either direction.
enum class Tok {
  kLiteral, kBracket, kBad, kMalformed,
  kYear4, kYear2, kMonthNum, kMonthAbbr, kMonthFull, kMonthInitial, kDayOfMonth, kDayOfYear,
  kDayOrdinal, kHour, kHour12, kMinute, kSecond, kHalf, kQuarter, kQuarterRoman, kPeriod,
  kWeekdayNum, kWeek, kWeekdayAbbr, kWeekdayFull, kBusinessDay, kAmPm, kAmPmLetter, kFreqLetter,
  kAnyChar, kSkipPunct, kZone
};

struct Token {
  Tok kind = Tok::kLiteral;
  // Pattern characters to step over, not the width of the output: SS.SSS has len 6 and digits 3.
  int len = 1;
  bool lower = false;    // no padding; skips blanks when scanning
  int case_flags = 0;    // names: 1 upper, 2 lower, 4 capitalised
  int digits = 0;        // width / at most this many digits
  bool scan_skips = false;
};

bool starts(const char* p, const char* word) { return std::strncmp(p, word, std::strlen(word)) == 0; }

Token make(Tok k, int len, bool lower, int digits = 0, int case_flags = 0) {
  Token t;
  t.kind = k;
  t.len = len;
  t.lower = lower;
  t.digits = digits;
  t.case_flags = case_flags;
  // Lower-case tokens skip blanks before reading; WW and BBB switch this on for themselves in
  // upper case too.
  t.scan_skips = lower;
  return t;
}

// The longest token at p. scanning changes the readings that differ between directions.
Token next_token(const char* p, bool scanning) {
  // Within a letter the longer words are tested first, because starts matches prefixes: with MON
  // ahead of MONTH, the TH would be left over as pattern text.
  const char c = *p;
  switch (c) {
    case 'Y':
      if (starts(p, "YYYY") || starts(p, "YEAR")) return make(Tok::kYear4, 4, false, 4);
      if (starts(p, "YY")) return make(Tok::kYear2, 2, false, 2);
      return make(Tok::kMalformed, 1, false);
    case 'y':
      if (starts(p, "yyyy") || starts(p, "year")) return make(Tok::kYear4, 4, true, 4);
      if (starts(p, "yy")) return make(Tok::kYear2, 2, true, 2);
      return make(Tok::kMalformed, 1, true);
    case 'M':
      if (starts(p, "MONTH")) return make(Tok::kMonthFull, 5, false, 0, 1);
      if (starts(p, "Month")) return make(Tok::kMonthFull, 5, false, 0, 4);
      if (starts(p, "MON")) return make(Tok::kMonthAbbr, 3, false, 0, 1);
      if (starts(p, "Mon")) return make(Tok::kMonthAbbr, 3, false, 0, 4);
      if (starts(p, "MI")) return make(Tok::kMinute, 2, false, 2);
      if (starts(p, "MM")) return make(Tok::kMonthNum, 2, false, 2);
      // A lone M is a month initial only when writing. It cannot be read back, as J would fit
      // January, June and July.
      return scanning ? make(Tok::kBad, 1, false) : make(Tok::kMonthInitial, 1, false, 0, 1);
    case 'm':
      if (starts(p, "month")) return make(Tok::kMonthFull, 5, true, 0, 2);
      if (starts(p, "mon")) return make(Tok::kMonthAbbr, 3, true, 0, 2);
      if (starts(p, "mi")) return make(Tok::kMinute, 2, true, 2);
      if (starts(p, "mm")) return make(Tok::kMonthNum, 2, true, 2);
      return scanning ? make(Tok::kBad, 1, true) : make(Tok::kMonthInitial, 1, true, 0, 2);
    case 'D':
      if (starts(p, "DDD")) return make(Tok::kDayOfYear, 3, false, 3);
      if (starts(p, "DD")) return make(Tok::kDayOfMonth, 2, false, 2);
      return make(Tok::kMalformed, 1, false);
    case 'd':
      if (starts(p, "ddd")) return make(Tok::kDayOfYear, 3, true, 3);
      if (starts(p, "day")) return make(Tok::kDayOrdinal, 3, false, 2);
      if (starts(p, "dd")) return make(Tok::kDayOfMonth, 2, true, 2);
      return make(Tok::kMalformed, 1, true);
    case 'H':
      if (starts(p, "HH")) return make(Tok::kHour, 2, false, 2);
      if (starts(p, "HM")) return make(Tok::kHour12, 2, false, 2);
      return make(Tok::kBad, 1, false);
    case 'h':
      if (starts(p, "hh")) return make(Tok::kHour, 2, true, 2);
      if (starts(p, "hm")) return make(Tok::kHour12, 2, true, 2);
      return make(Tok::kBad, 1, true);
    case 'S':
    case 's': {
      const bool lower = c == 's';
      const char* two = lower ? "ss" : "SS";
      // The number of s after the point sets the fraction digits, longest form first. A single S
      // is not a second but the half of the year.
      if (starts(p, two)) {
        const char* f3 = lower ? "ss.sss" : "SS.SSS";
        const char* f2 = lower ? "ss.ss" : "SS.SS";
        const char* f1 = lower ? "ss.s" : "SS.S";
        if (starts(p, f3)) return make(Tok::kSecond, 6, lower, 3);
        if (starts(p, f2)) return make(Tok::kSecond, 5, lower, 2);
        if (starts(p, f1)) return make(Tok::kSecond, 4, lower, 1);
        return make(Tok::kSecond, 2, lower, 0);
      }
      return make(Tok::kHalf, 1, lower, 1);
    }
    case 'Q':
    case 'q': {
      const bool lower = c == 'q';
      // The case of the R, not of the Q, sets the case of the numeral: QR writes IV and Qr writes
      // iv.
      if (p[1] == 'R' || p[1] == 'r') return make(Tok::kQuarterRoman, 2, lower, 0, p[1] == 'R' ? 1 : 2);
      if (p[1] == c) return make(Tok::kQuarter, 2, lower, 2);
      return make(Tok::kQuarter, 1, lower, 1);
    }
    case 'P':
    case 'p': {
      // At most three are taken, so PPPP is read as PPP followed by P.
      int n = 1;
      while (n < 3 && p[n] == c) ++n;
      return make(Tok::kPeriod, n, c == 'p', n);
    }
    case 'W':
      if (starts(p, "WEEKDAY")) return make(Tok::kWeekdayFull, 7, false, 0, 1);
      if (starts(p, "Weekday")) return make(Tok::kWeekdayFull, 7, false, 0, 4);
      if (starts(p, "WDY")) return make(Tok::kWeekdayAbbr, 3, false, 0, 1);
      if (starts(p, "Wdy")) return make(Tok::kWeekdayAbbr, 3, false, 0, 4);
      if (starts(p, "WW")) {
        Token t = make(Tok::kWeek, 2, false, 2);
        t.scan_skips = true;
        return t;
      }
      return make(Tok::kWeekdayNum, 1, false, 1);
    case 'w':
      if (starts(p, "weekday")) return make(Tok::kWeekdayFull, 7, true, 0, 2);
      if (starts(p, "wdy")) return make(Tok::kWeekdayAbbr, 3, true, 0, 2);
      if (starts(p, "ww")) return make(Tok::kWeek, 2, true, 2);
      return make(Tok::kWeekdayNum, 1, true, 1);
    case 'B':
    case 'b': {
      // p[1] is tested before p[2], so a pattern that ends after one letter is not read past its
      // NUL.
      if (p[1] == c && p[2] == c) {
        Token t = make(Tok::kBusinessDay, 3, c == 'b', 3);
        t.scan_skips = true;
        return t;
      }
      return make(Tok::kMalformed, 1, c == 'b');
    }
    case 'A':
      if (p[1] == 'M') return make(Tok::kAmPm, 2, false, 0, 1);
      // The mixed case is one token only when writing; when scanning, A stands alone and the m
      // starts the next token.
      if (p[1] == 'm' && !scanning) return make(Tok::kAmPm, 2, false, 0, 1);
      return make(Tok::kAmPmLetter, 1, false, 0, 1);
    case 'a':
      if (p[1] == 'm') return make(Tok::kAmPm, 2, true, 0, 2);
      if (p[1] == 'M' && !scanning) return make(Tok::kAmPm, 2, true, 0, 2);
      return make(Tok::kAmPmLetter, 1, true, 0, 2);
    case 'F':
    case 'f': return make(Tok::kFreqLetter, 1, false, 0, c == 'f' ? 2 : 1);
    case '?': return make(Tok::kAnyChar, 1, false);
    case '*': return make(Tok::kSkipPunct, 1, false);
    case 'T':
    case 't':
      // T is not a literal, so the separator between date and time has to be written as [T]; a T
      // outside TZI is a bad pattern.
      if ((p[1] == 'Z' || p[1] == 'z') && (p[2] == 'I' || p[2] == 'i')) return make(Tok::kZone, 3, false);
      return make(Tok::kBad, 1, false);
    case '[': {
      // An unclosed bracket runs to the end of the pattern, and len then includes no closing
      // character.
      int n = 1;
      while (p[n] && p[n] != ']') ++n;
      return make(Tok::kBracket, p[n] == ']' ? n + 1 : n, false);
    }
    default:
      // Letters outside the pattern language are refused and need brackets; digits, blanks and
      // punctuation stand for themselves.
      if (is_alpha(c)) return make(Tok::kBad, 1, false);
      return make(Tok::kLiteral, 1, false);
  }
}

struct Parts {
  int year = 1, doy = 1, month = 1, dom = 1, weekday = 1, week = 1, quarter = 1, half = 1;
  int hour = 0, minute = 0, second = 0, millis = 0;
};

// Needs a day of 0 or more; both callers deal with a missing date before they get here.
Parts derive(int day, int ms) {
  Parts p;
  year_and_day_of_year(day, p.year, p.doy);
  month_and_day(p.year, p.doy, p.month, p.dom);
  p.weekday = weekday_of(day);
  p.week = (p.doy - 1) / 7 + 1;
  // Month 8 gives quarter 7 / 3 + 1 = 3 and, on the next line, half 7 / 6 + 1 = 2.
  p.quarter = (p.month - 1) / 3 + 1;
  p.half = (p.month - 1) / 6 + 1;
  ms_to_hms(ms, p.hour, p.minute, p.second);
  p.millis = ms >= 0 ? ms % 1000 : 0;
  return p;
}

const char* roman_quarter(int q) {
  static constexpr const char* kRoman[5] = {"", "I", "II", "III", "IV"};
  return q >= 1 && q <= 4 ? kRoman[q] : "";
}

// Appends text to the output; false when it does not fit.
struct Out {
  // The buffer belongs to the caller. len is its full size, so a terminator needs one of those
  // bytes as well.
  char* buf;
  int len;
  int pos = 0;
  bool put(const char* s, int n) {
    // Text goes in whole or not at all, so a failed put leaves pos where it was.
    if (pos + n > len) return false;
    std::memcpy(buf + pos, s, n);
    pos += n;
    return true;
  }
  bool put_char(char c) { return put(&c, 1); }
  bool put_number(int64_t v, int width, bool pad) {
    int n = format_uint(buf + pos, len - pos, v, width, pad ? kPadZero : 0);
    pos += n;
    // No characters written is taken as a number that did not fit.
    return n > 0;
  }
  bool put_name(const char* name, int n, int flags) {
    if (pos + n > len) return false;
    copy_with_case(buf + pos, name, n, flags);
    pos += n;
    return true;
  }
  void terminate() {
    // Text that fills the buffer exactly gets no NUL, so the caller must then go by the used
    // count.
    if (pos < len) buf[pos] = 0;
  }
};

bool write_signed(Out& o, int64_t v) {
  if (v < 0) {
    if (!o.put_char('-')) return false;
    v = -v;
  }
  return o.put_number(v, 0, false);
}

}  // namespace

DateTextStatus format_date(int day, int ms, const char* pattern, char* buffer, int length, int* used,
                           const FreqGrid* spec, bool freq_delimiter) {
  if (used) *used = 0;
  if (!buffer || length < 0) return DateTextStatus::kBufferFull;
  Out o{buffer, length};
  if (day < 0) {
    // Without a day the pattern plays no part: ms of -1 is written as a question mark, other
    // values as a plain number.
    bool ok = ms == -1 ? o.put_char('?') : write_signed(o, undated_number(CalDate{day, ms}));
    // Takes back a minus sign whose digits did not fit.
    if (!ok) o.pos = 0;
    o.terminate();
    if (used) *used = o.pos;
    return ok ? DateTextStatus::kOk : DateTextStatus::kBufferFull;
  }
  if (!pattern) pattern = "";
  const Parts v = derive(day, ms);
  // Length up to the end of the last complete field; a failure cuts the output back to it.
  // YYYY-MM-DD into 8 bytes first writes 2024-03- and then has no room for the day, so the buffer
  // ends as 2024-03 with a NUL and the status is kBufferFull.
  int committed = 0;
  DateTextStatus status = DateTextStatus::kOk;
  const char* p = pattern;
  while (*p && status == DateTextStatus::kOk) {
    Token t = next_token(p, false);
    bool ok = true, field = true;
    // The case of the pattern decides the padding: MM writes 03 and mm writes 3.
    const bool pad = !t.lower;
    switch (t.kind) {
      case Tok::kLiteral: ok = o.put_char(*p); field = false; break;
      case Tok::kBracket: {
        // Leaves out the brackets: [at] has len 4 and gives 2, and an unclosed [at has len 3 and
        // also gives 2.
        int n = t.len - 1 - (p[t.len - 1] == ']' ? 1 : 0);
        ok = n > 0 && o.put(p + 1, n);
        field = false;
        break;
      }
      // continue goes to the loop test, which sees the new status and stops before anything is
      // committed.
      case Tok::kBad: status = DateTextStatus::kBadPattern; continue;
      case Tok::kMalformed: status = DateTextStatus::kNoMatch; continue;
      case Tok::kYear4: ok = o.put_number(v.year, pad ? 4 : 0, pad); break;
      case Tok::kYear2: ok = o.put_number(v.year % 100, pad ? 2 : 0, pad); break;
      case Tok::kMonthNum: ok = o.put_number(v.month, pad ? 2 : 0, pad); break;
      case Tok::kMonthAbbr: ok = o.put_name(month_name(v.month), 3, t.case_flags); break;
      case Tok::kMonthFull: {
        const char* n = month_name(v.month);
        ok = o.put_name(n, static_cast<int>(std::strlen(n)), t.case_flags);
        break;
      }
      case Tok::kMonthInitial: ok = o.put_name(month_name(v.month), 1, t.case_flags); break;
      case Tok::kDayOfMonth: ok = o.put_number(v.dom, pad ? 2 : 0, pad); break;
      case Tok::kDayOfYear: ok = o.put_number(v.doy, pad ? 3 : 0, pad); break;
      case Tok::kDayOrdinal: ok = o.put_number(v.dom, 0, false) && o.put(ordinal_suffix(v.dom), 2); break;
      case Tok::kHour: ok = o.put_number(v.hour, pad ? 2 : 0, pad); break;
      case Tok::kHour12: {
        // Hours 0 and 12 are both written as 12, and hour 13 as 1.
        int h = v.hour % 12 == 0 ? 12 : v.hour % 12;
        ok = o.put_number(h, pad ? 2 : 0, pad);
        break;
      }
      case Tok::kMinute: ok = o.put_number(v.minute, pad ? 2 : 0, pad); break;
      case Tok::kSecond: {
        ok = o.put_number(v.second, pad ? 2 : 0, pad);
        if (ok && t.digits > 0) {
          // 987 ms is written as 9, 98 or 987. Cutting instead of rounding means the seconds
          // already written never need a carry.
          static constexpr int kDiv[4] = {0, 100, 10, 1};
          ok = o.put_char('.') && o.put_number(v.millis / kDiv[t.digits], t.digits, true);
        }
        break;
      }
      case Tok::kHalf: ok = o.put_number(v.half, 0, false); break;
      case Tok::kQuarter: ok = o.put_number(v.quarter, 0, false); break;
      case Tok::kQuarterRoman: {
        const char* r = roman_quarter(v.quarter);
        ok = o.put_name(r, static_cast<int>(std::strlen(r)), t.case_flags);
        break;
      }
      case Tok::kPeriod: {
        // A period number has a meaning only within a frequency, so the caller must supply one.
        if (!spec) {
          status = DateTextStatus::kNeedsFreq;
          continue;
        }
        int y, per;
        freq_year_period(*spec, CalDate{day, ms}, false, y, per);
        ok = per >= 0 && o.put_number(per, pad ? t.digits : 0, pad);
        break;
      }
      case Tok::kWeekdayNum: ok = o.put_number(v.weekday, 0, false); break;
      case Tok::kWeek: ok = o.put_number(v.week, pad ? 2 : 0, pad); break;
      case Tok::kWeekdayAbbr: ok = o.put_name(weekday_name(v.weekday), 3, t.case_flags); break;
      case Tok::kWeekdayFull: {
        const char* n = weekday_name(v.weekday);
        ok = o.put_name(n, static_cast<int>(std::strlen(n)), t.case_flags);
        break;
      }
      case Tok::kBusinessDay: ok = o.put_number(business_day_of(v.doy, v.weekday), pad ? 3 : 0, pad); break;
      case Tok::kAmPm: {
        char s[2] = {v.hour < 12 ? 'A' : 'P', 'M'};
        ok = o.put_name(s, 2, t.case_flags);
        break;
      }
      case Tok::kAmPmLetter: {
        char s = v.hour < 12 ? 'A' : 'P';
        ok = o.put_name(&s, 1, t.case_flags);
        break;
      }
      case Tok::kFreqLetter: {
        // Without a frequency, or when the caller does not ask for its letter, a colon takes its
        // place.
        char s = (spec && freq_delimiter) ? freq_letter(spec->unit) : ':';
        if (t.case_flags == 2) s = common::char_lower(s);
        ok = o.put_char(s);
        break;
      }
      // The two wildcards for scanning are written as themselves and, like literals, are cut off
      // if the next field fails.
      case Tok::kAnyChar: ok = o.put_char('?'); field = false; break;
      case Tok::kSkipPunct: ok = o.put_char('*'); field = false; break;
      // A zone can be read but not written, since the day and ms pair holds no offset.
      case Tok::kZone: status = DateTextStatus::kBadPattern; continue;
    }
    if (!ok) {
      status = DateTextStatus::kBufferFull;
      break;
    }
    if (field) committed = o.pos;
    p += t.len;
  }
  if (status != DateTextStatus::kOk) o.pos = committed;
  o.terminate();
  if (used) *used = o.pos;
  return status;
}

namespace {

struct Scanner {
  const char* text;
  int limit;  // characters that may be read (the NUL counts as one when the length was -1)
  int pos = 0;
  // Gives 0 past the limit, so looking ahead needs no bounds check. A NUL inside the limit also
  // gives 0, which is why callers test both left() and the character.
  char at(int i) const { return pos + i < limit ? text[pos + i] : 0; }
  int left() const { return limit - pos; }
  void skip_blanks() {
    while (pos < limit && text[pos] == ' ') ++pos;
  }
  bool digits(int max, int& value) {
    int n = parse_digits(text + pos, left(), max, value);
    pos += n;
    return n > 0;
  }
};

// Takes the whole run of I, V and X and adds it up from the right, subtracting a letter smaller
// than the largest seen so far: IV is 5 - 1 = 4 and VI is 1 + 5 = 6. Returns -1 when there is no
// such letter; the caller checks the range.
int parse_roman(const char* s, int len, int& used) {
  int total = 0, prev = 0;
  int n = 0;
  while (n < len && (common::char_upper(s[n]) == 'I' || common::char_upper(s[n]) == 'V' || common::char_upper(s[n]) == 'X')) ++n;
  for (int i = n - 1; i >= 0; --i) {
    char c = common::char_upper(s[i]);
    int v = c == 'I' ? 1 : (c == 'V' ? 5 : 10);
    total += v < prev ? -v : v;
    if (v > prev) prev = v;
  }
  used = n;
  return n > 0 ? total : -1;
}

}  // namespace

DateTextStatus scan_date(CalDate& out, const char* pattern, const char* text, int length, int* used,
                         const FreqGrid* spec, int pivot) {
  // out stays the missing date until the last step, so no failure leaves a half-built date behind.
  out = kMissingDate;
  if (used) *used = 0;
  if (!text) return DateTextStatus::kNoMatch;
  const bool to_nul = length < 0;
  Scanner s{text, to_nul ? static_cast<int>(std::strlen(text)) + 1 : length};
  // Parts the pattern does not set keep these values, so YYYY-MM gives midnight on the first of
  // the month.
  int year = 1, month = 1, dom = 1, hour = 0, minute = 0, second = 0, millis = -1;
  // -1 marks a part that was not read. The zone uses kIntNA instead, because a negative offset is
  // a real value.
  int period = -1, quarter = -1, half = -1, doy = -1, bday = -1, ampm = 0, zone = kIntNA;
  const char* p = pattern ? pattern : "";
  bool stop = !to_nul && length == 0;
  while (*p && !stop) {
    Token t = next_token(p, true);
    if (t.kind == Tok::kBad) return DateTextStatus::kBadPattern;
    if (t.kind == Tok::kMalformed) return DateTextStatus::kNoMatch;
    if (t.scan_skips) s.skip_blanks();
    int v = 0, n = 0;
    bool ok = true;
    switch (t.kind) {
      case Tok::kLiteral:
        // Blanks ahead of a literal are skipped, so the text 2024 -03 matches YYYY-MM. A blank in
        // the pattern has to be met by a blank of its own.
        if (*p != ' ') s.skip_blanks();
        ok = s.left() > 0 && s.at(0) == *p && s.at(0) != 0;
        if (ok) ++s.pos;
        break;
      case Tok::kBracket: {
        int n_lit = t.len - 1 - (p[t.len - 1] == ']' ? 1 : 0);
        // The position advances only after a match, and inside brackets blanks and case must agree
        // exactly.
        for (int i = 0; ok && i < n_lit; ++i) ok = s.at(0) == p[1 + i] && s.left() > 0 && (++s.pos, true);
        break;
      }
      case Tok::kYear4:
      case Tok::kYear2: {
        int start = s.pos;
        ok = s.digits(t.digits, v);
        // The number of digits read decides, not the value: for YYYY, 99 goes through the pivot
        // while 0099 is the year 99.
        if (ok) year = (s.pos - start) <= 2 ? window_year(v, pivot) : v;
        break;
      }
      case Tok::kMonthNum: ok = s.digits(2, month); break;
      case Tok::kMonthAbbr:
      case Tok::kMonthFull: {
        s.skip_blanks();
        // An abbreviation token looks at three characters only, so for the text March it takes Mar
        // and leaves ch to the rest of the pattern.
        int lim = t.kind == Tok::kMonthAbbr ? (s.left() < 3 ? s.left() : 3) : s.left();
        int m = parse_month_name(s.text + s.pos, lim, n);
        ok = m > 0;
        if (ok) {
          month = m;
          s.pos += n;
        }
        break;
      }
      case Tok::kDayOfMonth: ok = s.digits(2, dom); break;
      case Tok::kDayOfYear: ok = s.digits(3, doy); break;
      case Tok::kDayOrdinal: {
        ok = s.digits(2, dom);
        if (ok) {
          const char* suf = ordinal_suffix(dom);
          // The suffix is optional and its case is ignored, but only the one belonging to the
          // number is skipped; another one stays in the text.
          for (int i = 0; i < 2 && common::char_lower(s.at(0)) == suf[i] && s.left() > 0; ++i) ++s.pos;
        }
        break;
      }
      case Tok::kHour: ok = s.digits(2, hour); break;
      case Tok::kHour12: ok = s.digits(2, hour) && hour >= 1 && hour <= 12; break;
      case Tok::kMinute: ok = s.digits(2, minute); break;
      case Tok::kSecond:
        ok = s.digits(2, second);
        // The fraction may be absent even when the pattern asks for it; millis then stays -1.
        if (ok && t.digits > 0 && s.at(0) == '.' && s.left() > 1) {
          ++s.pos;
          int start = s.pos;
          if (s.digits(t.digits, v)) {
            static constexpr int kScale[4] = {1, 100, 10, 1};
            // Scaled by the digits found: .5 is 5 * 100 = 500 ms, .25 is 25 * 10 = 250 ms and .007
            // is 7 ms.
            millis = v * kScale[s.pos - start];
          }
        }
        break;
      case Tok::kHalf: ok = s.digits(1, half); break;
      case Tok::kQuarter: ok = s.digits(t.digits, quarter); break;
      case Tok::kQuarterRoman:
        quarter = parse_roman(s.text + s.pos, s.left(), n);
        ok = quarter > 0;
        s.pos += n;
        break;
      case Tok::kPeriod:
        if (!spec) return DateTextStatus::kNeedsFreq;
        ok = s.digits(t.digits, period);
        break;
      // A weekday number can be written but not read, so it fails the match.
      case Tok::kWeekdayNum: ok = false; break;
      case Tok::kWeek:
        if (!spec) return DateTextStatus::kNeedsFreq;
        period = parse_week_number(s.text + s.pos, s.left(), n);
        ok = period > 0;
        s.pos += n;
        break;
      case Tok::kWeekdayAbbr:
      case Tok::kWeekdayFull: {
        s.skip_blanks();
        int lim = t.kind == Tok::kWeekdayAbbr ? (s.left() < 3 ? s.left() : 3) : s.left();
        int w = parse_weekday_name(s.text + s.pos, lim, n);
        // The full-name token demands the whole name. The weekday is checked only for being a name
        // and is not compared with the date, so Monday in front of a Tuesday's date passes.
        ok = w > 0 && (t.kind == Tok::kWeekdayAbbr || n == static_cast<int>(std::strlen(weekday_name(w))));
        if (ok) s.pos += n;
        break;
      }
      case Tok::kBusinessDay: ok = s.digits(3, bday); break;
      case Tok::kAmPm:
      case Tok::kAmPmLetter: {
        if (t.lower) s.skip_blanks();
        char c = common::char_upper(s.at(0));
        ok = s.left() > 0 && (c == 'A' || c == 'P');
        if (ok && t.kind == Tok::kAmPm) ok = s.left() > 1 && common::char_upper(s.at(1)) == 'M';
        if (ok) {
          // Only noted here, since the hour may come later in the pattern. After the scan, P adds
          // 12 to hours below 12 and A turns 12 into 0.
          ampm = c == 'A' ? 1 : 2;
          s.pos += t.kind == Tok::kAmPm ? 2 : 1;
        }
        break;
      }
      case Tok::kFreqLetter:
      case Tok::kAnyChar:
        // Takes one character whatever it is; a frequency letter is not compared with spec.
        ok = s.left() > 0 && s.at(0) != 0;
        if (ok) ++s.pos;
        break;
      case Tok::kSkipPunct:
        while (s.left() > 0 && s.at(0) != 0 && !is_alpha(s.at(0)) && !is_digit(s.at(0))) ++s.pos;
        // Text that ends in the skipped punctuation ends the pattern too, so YYYY*MM accepts 2024
        // alone and gives January.
        if (s.left() <= 0 || s.at(0) == 0) stop = true;
        break;
      case Tok::kZone: {
        s.skip_blanks();
        zone = parse_zone_designator(s.text + s.pos, s.left(), n, true);
        ok = zone != kIntNA;
        s.pos += n;
        break;
      }
      default: ok = false; break;
    }
    if (!ok) return DateTextStatus::kNoMatch;
    p += t.len;
    // Counted text may end before the pattern does: 2024-03 with length 7 matches YYYY-MM-DD and
    // gives the first of March. With length -1 the same text fails, because the second hyphen
    // meets the NUL.
    if (!to_nul && s.pos >= length) stop = true;
  }
  // Trailing input.
  if (used) {
    *used = s.pos;
  } else {
    // Without used the caller could not learn of leftovers, so anything but blanks up to the end
    // or a NUL fails the match.
    for (int i = s.pos; i < s.limit && text[i] != 0; ++i)
      if (text[i] != ' ') return DateTextStatus::kNoMatch;
  }
  // The date.
  CalDate d{-1, 0};
  bool ok;
  // When several kinds of parts were read, the first in this chain wins and the others are
  // ignored: period, half, quarter, day of the year, business day, then month and day.
  if (period >= 0) {
    // spec cannot be null here, since the tokens that set period return kNeedsFreq without it.
    ok = grid_date_from_year_period(*spec, d, year, period, false, kNoWindow, false);
  } else if (half >= 0) {
    ok = half >= 1 && half <= 2 && date_from_ymd(d, year, 6 * half - 5, 1, kNoWindow);
  } else if (quarter >= 0) {
    ok = quarter >= 1 && quarter <= 4 && date_from_ymd(d, year, 3 * quarter - 2, 1, kNoWindow);
  } else if (doy >= 0) {
    // The range of the day is not checked while scanning; a negative result here means the year
    // has no such day.
    d.day = date_from_ydoy(year, doy);
    ok = d.day >= 0;
  } else if (bday >= 0) {
    ok = date_from_business_day(d, year, bday);
  } else {
    ok = date_from_ymd(d, year, month, dom, kNoWindow);
  }
  if (!ok || d.day < 0) {
    if (used) *used = 0;
    return DateTextStatus::kNoMatch;
  }
  // The time.
  if (ampm == 2 && hour < 12) hour += 12;
  else if (ampm == 1 && hour == 12) hour = 0;
  int tms;
  if (!hms_to_ms(tms, hour, minute, second, 0)) {
    if (used) *used = 0;
    return DateTextStatus::kNoMatch;
  }
  // The fraction is put in afterwards, as the conversion above was given 0 ms: 5000 with millis
  // 250 becomes 5250.
  if (millis >= 0) tms = (tms / 1000) * 1000 + millis;
  // A date built from a period keeps the ms it was given there unless a time other than midnight
  // was read.
  if (period < 0 || tms != 0) d.ms = tms;
  // The zone is in minutes and is subtracted to reach UTC: 10:00 with an offset of 60 becomes
  // 09:00, and the day may change with it.
  if (zone != kIntNA && !date_shift(d, FreqMinutely, -static_cast<int64_t>(zone), false)) {
    if (used) *used = 0;
    return DateTextStatus::kNoMatch;
  }
  out = d;
  return DateTextStatus::kOk;
}

bool default_date_text(int day, int ms, char* buffer, int length, int* used) {
  if (used) *used = 0;
  if (day < 0) return format_date(day, ms, "", buffer, length, used, nullptr, false) == DateTextStatus::kOk;
  int pos = 0;
  // Day 0 stands for a time alone, so no date is written for it.
  if (day != 0) {
    // A short buffer gets a shorter date instead of a cut one; below 5 characters nothing is
    // written and the call fails.
    const char* pat = length >= 10 ? "YYYY-MM-DD" : (length >= 7 ? "YYYY-MM" : (length >= 5 ? "YY-MM" : nullptr));
    if (!pat) return false;
    if (format_date(day, ms, pat, buffer, length, &pos, nullptr, false) != DateTextStatus::kOk) return false;
  }
  int rest = length - pos;
  if ((ms != 0 || day == 0) && rest > 5) {
    const char* pat;
    // The limits count the blank and a one-digit hour: 9:05:07.250 is 11 characters and needs 12
    // with the blank. From hour 10 on it needs 13, and the check on need below decides.
    if (ms % 1000 != 0 && rest > 11) pat = "hh:MI:SS.SSS";
    else if (ms % 60000 != 0 && rest > 7) pat = "hh:MI:SS";
    else pat = "hh:MI";
    // Formatted on the side first, so a time that does not fit is dropped whole and the date stays
    // intact. The longest pattern gives 12 characters and a NUL.
    char tmp[16];
    int n = 0;
    if (format_date(day, ms < 0 ? 0 : ms, pat, tmp, sizeof tmp, &n, nullptr, false) == DateTextStatus::kOk) {
      int need = n + (pos > 0 ? 1 : 0);
      if (need <= rest) {
        if (pos > 0) buffer[pos++] = ' ';
        std::memcpy(buffer + pos, tmp, n);
        pos += n;
      }
    }
  }
  if (pos < length) buffer[pos] = 0;
  if (used) *used = pos;
  return true;
}

int date_component_of(CalDate date, const char* code, const FreqGrid* spec, bool* trailing) {
  if (trailing) *trailing = false;
  if (!code) return -1;
  while (*code == ' ') ++code;
  struct Code { const char* name; int id; };
  // The first match wins, so longer codes stand ahead of their own prefixes: with W before WW, the
  // code WW would give the weekday and report a trailing W.
  static constexpr Code kCodes[] = {
      {"YYYI", 1}, {"YYYY", 2}, {"YY", 3}, {"YI", 4}, {"AM", 5}, {"A", 5}, {"BBB", 6},
      {"DDD", 7}, {"DD", 8}, {"HH", 9}, {"HM", 10}, {"MM", 11}, {"MI", 12}, {"PPP", 13},
      {"PP", 13}, {"P", 13}, {"Q", 14}, {"SS", 15}, {"S", 16}, {"WW", 17}, {"WI", 18}, {"W", 19}};
  int id = 0, len = 0;
  for (const Code& c : kCodes) {
    int n = static_cast<int>(std::strlen(c.name)), i = 0;
    while (i < n && common::char_upper(code[i]) == c.name[i]) ++i;
    if (i == n) {
      id = c.id;
      len = n;
      break;
    }
  }
  if (id == 0) return -1;
  // Runs before the check for a missing date, so trailing is set in that case too. Text after the
  // code does not stop the result.
  for (const char* t = code + len; *t; ++t)
    if (*t != ' ' && trailing) *trailing = true;
  if (date.day < 0) return -1;
  const Parts v = derive(date.day, date.ms);
  int iy, iw;
  switch (id) {
    // The year that owns the ISO week, which can differ from the calendar year: 2021-01-01 gives
    // 2020.
    case 1: iso_week_of(date.day, iy, iw); return iy;
    case 2: return v.year;
    case 3: return v.year % 100;
    case 4: iso_week_of(date.day, iy, iw); return iy % 100;
    case 5: return v.hour >= 12 ? 1 : 0;
    case 6: return business_day_of(v.doy, v.weekday);
    case 7: return v.doy;
    case 8: return v.dom;
    case 9: return v.hour;
    case 10: return v.hour % 12 == 0 ? 12 : v.hour % 12;
    case 11: return v.month;
    case 12: return v.minute;
    case 13: {
      // -1 serves as no value here, as it does for an unknown code or a missing date.
      if (!spec) return -1;
      int y, per;
      freq_year_period(*spec, date, false, y, per);
      return per;
    }
    case 14: return v.quarter;
    case 15: return v.second;
    case 16: return v.half;
    case 17: return v.week;
    case 18: iso_week_of(date.day, iy, iw); return iw;
    default: return v.weekday;
  }
}

}  // namespace tabrix::cal
