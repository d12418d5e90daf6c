// Date format patterns: writing, scanning, and round trips through every token.
#include "libs/common/calendar/date_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace cal = tabrix::cal;
using Status = cal::DateTextStatus;

namespace {

// The time is stored again after the conversion, so the result carries ms whatever date_from_ymd
// leaves in that field.
cal::CalDate ymd(int y, int m, int d, int ms = 0) {
  cal::CalDate out{-1, ms};
  cal::date_from_ymd(out, y, m, d, cal::kNoWindow);
  out.ms = ms;
  return out;
}

constexpr int kT140709250 = 14 * 3600000 + 7 * 60000 + 9 * 1000 + 250;

// Returns the text up to used even when formatting fails, so a cut-back result can be compared.
// format_date has to set used on failures too: left at -1, it would turn into a huge length and
// std::string would throw.
std::string fmt(cal::CalDate d, const char* pattern, const cal::FreqGrid* spec = nullptr, bool delim = false,
                Status* status = nullptr, int length = 64) {
  char buf[128];
  int used = -1;
  Status s = cal::format_date(d.day, d.ms, pattern, buf, length, &used, spec, delim);
  if (status) *status = s;
  return std::string(buf, used);
}

// A length of -1 reads the text to its terminator. The null argument asks for no count of used
// characters, which makes leftover text an error. The final 30 splits two-digit years: 29 reads as
// 2029, 30 as 1930.
cal::CalDate scan(const char* pattern, const char* text, int length = -1, Status* status = nullptr,
                  const cal::FreqGrid* spec = nullptr) {
  cal::CalDate d;
  Status s = cal::scan_date(d, pattern, text, length, nullptr, spec, 30);
  if (status) *status = s;
  return d;
}

cal::FreqGrid grid(int unit) {
  cal::FreqGrid g;
  cal::grid_set(g, unit, 1, nullptr, cal::kDefaultDatedOrigin, 2, false);
  return g;
}

TEST(DateText, FormatsByPattern) {
  const cal::CalDate d = ymd(2024, 3, 5, kT140709250);
  const cal::FreqGrid monthly = grid(cal::FreqMonthly);
  struct Case { const char* pattern; const char* text; };
  // Upper-case number tokens pad with zeros, lower-case ones do not. For am/pm the first letter
  // sets the case, so aM gives pm. 5 March 2024 is day 31 + 29 + 5 = 65; counted from Monday 1
  // January that is nine weeks and two days, so business day 9 * 5 + 2 = 47. A lone M is no token
  // and is copied as it stands.
  const Case cases[] = {
      {"YYYY-MM-DD HH:MI:SS.SSS", "2024-03-05 14:07:09.250"},
      {"Month day, yyyy hm:MI am", "March 5th, 2024 2:07 pm"},
      {"WDY dd-MON-YY", "TUE 5-MAR-24"},
      {"YYYY[Q]Q", "2024Q1"},
      {"YYYY:QR qr", "2024:I i"},
      {"mm/dd/yy", "3/5/24"},
      {"DDD ddd BBB bbb", "065 65 047 47"},
      {"WEEKDAY Weekday weekday Wdy wdy", "TUESDAY Tuesday tuesday Tue tue"},
      {"MONTH month Mon mon M m", "MARCH march Mar mar M m"},
      {"HM hm HH hh MI mi SS ss", "02 2 14 14 07 7 09 9"},
      {"SS.S ss.ss", "09.2 9.25"},
      {"W w WW ww S s", "2 2 10 10 1 1"},
      {"A a AM am Am aM", "P p PM pm PM pm"},
      {"YYYY? * -", "2024? * -"},
  };
  for (const Case& c : cases) {
    Status s;
    EXPECT_EQ(fmt(d, c.pattern, &monthly, false, &s), c.text) << c.pattern;
    EXPECT_EQ(s, Status::kOk) << c.pattern;
  }
  EXPECT_EQ(fmt(ymd(2024, 3, 11), "day"), "11th");
  EXPECT_EQ(fmt(ymd(2024, 3, 22), "day"), "22nd");
  // F writes the frequency letter when delim is true and a colon otherwise; f and p give a
  // lower-case letter and an unpadded number.
  EXPECT_EQ(fmt(ymd(2024, 3, 5), "YYYYFPP", &monthly, true), "2024M03");
  EXPECT_EQ(fmt(ymd(2024, 3, 5), "YYYYFPP", &monthly, false), "2024:03");
  EXPECT_EQ(fmt(ymd(2024, 3, 5), "YYYYfp", &monthly, true), "2024m3");
  EXPECT_EQ(fmt(ymd(2024, 3, 5, 0), "HM am"), "12 am");
}

TEST(DateText, FormatFailures) {
  const cal::CalDate d = ymd(2024, 3, 5, kT140709250);
  Status s;
  fmt(d, "YYYY-X", nullptr, false, &s);
  EXPECT_EQ(s, Status::kBadPattern);
  fmt(d, "TZI", nullptr, false, &s);
  EXPECT_EQ(s, Status::kBadPattern);
  fmt(d, "YYYY-PP", nullptr, false, &s);
  EXPECT_EQ(s, Status::kNeedsFreq);
  fmt(d, "YYYY[]", nullptr, false, &s);
  EXPECT_NE(s, Status::kOk);
  // A full buffer cuts the text back after the last complete field.
  EXPECT_EQ(fmt(d, "YYYY-MM-DD", nullptr, false, &s, 8), "2024-03");
  EXPECT_EQ(s, Status::kBufferFull);
  // Ten characters fill a length of 10 exactly, so no room is set aside for a terminator.
  EXPECT_EQ(fmt(d, "YYYY-MM-DD", nullptr, false, &s, 10), "2024-03-05");
  EXPECT_EQ(s, Status::kOk);
  EXPECT_EQ(fmt(cal::kMissingDate, "YYYY"), "?");
  // Day -1 marks an undated number held in ms. Larger numbers carry into lower days: {-2, 3} is
  // 86400000 + 3.
  EXPECT_EQ(fmt(cal::CalDate{-1, 12}, "YYYY"), "12");
  EXPECT_EQ(fmt(cal::CalDate{-2, 3}, "YYYY"), "86400003");
}

// Fields absent from the pattern take their first value, so a bare time lands on 1 January of year
// 1 and Q3 on 1 July.
TEST(DateText, Scans) {
  struct Case { const char* pattern; const char* text; cal::CalDate expected; };
  // 12:30 am is 30 minutes past midnight, while 12:30 pm stays 12:30. A fraction missing from the
  // text counts as 0. A star matches a run of separators, as in 2024--03..05. Times with a zone
  // are turned into UTC: 10:00 EST becomes 15:00 and 10:00 +01:00 becomes 09:00.
  const Case cases[] = {
      {"dd-Mon-yy", "5-Mar-24", ymd(2024, 3, 5)},
      {"dd/mm/YYYY", "15/07/1930", ymd(1930, 7, 15)},
      {"mm/dd/YY", "07/15/29", ymd(2029, 7, 15)},
      {"mm/dd/YY", "07/15/30", ymd(1930, 7, 15)},
      {"hh:MI am", "12:30 am", ymd(1, 1, 1, 30 * 60000)},
      {"hh:MI am", "12:30 pm", ymd(1, 1, 1, 12 * 3600000 + 30 * 60000)},
      {"YYYY-MM-DD HH:MI:SS.SSS", "2024-03-05 14:07:09.250", ymd(2024, 3, 5, kT140709250)},
      {"YYYY-MM-DD HH:MI:SS.SSS", "2024-03-05 14:07:09", ymd(2024, 3, 5, kT140709250 - 250)},
      {"YYYY[Q]Q", "2024Q3", ymd(2024, 7, 1)},
      {"YYYY:QR", "2024:IV", ymd(2024, 10, 1)},
      {"YYYY S", "2024 2", ymd(2024, 7, 1)},
      {"YYYY DDD", "2024 065", ymd(2024, 3, 5)},
      {"YYYY BBB", "2024 47", ymd(2024, 3, 5)},
      {"Month day, yyyy", "march 5th, 2024", ymd(2024, 3, 5)},
      {"Wdy dd Mon YYYY", "Tue 05 Mar 2024", ymd(2024, 3, 5)},
      {"YYYY*MM*DD", "2024--03..05", ymd(2024, 3, 5)},
      {"YYYY-MM-DD hh:MI TZI", "2024-03-05 10:00 EST", ymd(2024, 3, 5, 15 * 3600000)},
      {"YYYY-MM-DD hh:MI TZI", "2024-03-05 10:00 +01:00", ymd(2024, 3, 5, 9 * 3600000)},
      {"MMDD", "0305", ymd(1, 3, 5)},
  };
  for (const Case& c : cases) {
    Status s;
    EXPECT_EQ(scan(c.pattern, c.text, -1, &s), c.expected) << c.pattern << " <- " << c.text;
    EXPECT_EQ(s, Status::kOk) << c.pattern << " <- " << c.text;
  }
}

TEST(DateText, ScanLengthsAndFailures) {
  Status s;
  // An explicit length lets the text end before the pattern does, and the remaining fields take
  // their defaults, even for an empty text. With -1 the same 2020 has to satisfy the whole
  // pattern, so it fails and gives the missing date.
  EXPECT_EQ(scan("YYYY-MM-DD", "2020", 4, &s), ymd(2020, 1, 1));
  EXPECT_EQ(s, Status::kOk);
  EXPECT_EQ(scan("YYYY-MM-DD", "2020-05", 7, &s), ymd(2020, 5, 1));
  EXPECT_EQ(scan("YYYY-MM-DD", "2020", -1, &s), cal::kMissingDate);
  EXPECT_EQ(s, Status::kNoMatch);
  EXPECT_EQ(scan("YYYY-MM-DD", "", 0, &s), ymd(1, 1, 1));
  EXPECT_EQ(s, Status::kOk);
  scan("YYYY-MM-DD", "2020-13-01", -1, &s);
  EXPECT_EQ(s, Status::kNoMatch);
  scan("YYYY-MM-DD", "2020/01/01", -1, &s);
  EXPECT_EQ(s, Status::kNoMatch);
  scan("HM", "13", -1, &s);
  EXPECT_EQ(s, Status::kNoMatch);
  scan("YYYY-X", "2020-1", -1, &s);
  EXPECT_EQ(s, Status::kBadPattern);
  // An am/pm mark in a pattern without an hour counts against the pattern, not the text.
  scan("mm/dd Am", "3/5 AM", -1, &s);
  EXPECT_EQ(s, Status::kBadPattern);
  scan("YYYY PP", "2020 03", -1, &s);
  EXPECT_EQ(s, Status::kNeedsFreq);
  scan("YYYY-MM-DD", "2023-02-29", -1, &s);
  EXPECT_EQ(s, Status::kNoMatch);
  EXPECT_EQ(scan("YYYY-MM-DD", "2024-03-05   ", -1, &s), ymd(2024, 3, 5));
  scan("YYYY-MM-DD", "2024-03-05x", -1, &s);
  EXPECT_EQ(s, Status::kNoMatch);
  cal::CalDate d;
  int used = 0;
  // Asking for used turns leftover text into a success: scanning stops after the 10 matched
  // characters and leaves the x to the caller.
  EXPECT_EQ(cal::scan_date(d, "YYYY-MM-DD", "2024-03-05x", -1, &used, nullptr, 30), Status::kOk);
  EXPECT_EQ(used, 10);
}

TEST(DateText, PeriodTokensUseTheGrid) {
  const cal::FreqGrid monthly = grid(cal::FreqMonthly);
  const cal::FreqGrid weekly = grid(cal::FreqWeekly);
  EXPECT_EQ(scan("YYYY:PP", "2024:11", -1, nullptr, &monthly), ymd(2024, 11, 1));
  EXPECT_EQ(scan("YYYY ww", "2024 2", -1, nullptr, &weekly), ymd(2024, 1, 8));
}

// Every pattern written and scanned back gives the same date.
TEST(DateText, RoundTripsThroughEveryPattern) {
  const char* patterns[] = {
      "YYYY-MM-DD",   "yyyy/mm/dd",      "DD.MM.YYYY",        "dd-Mon-yyyy",     "Month day, YYYY",
      "Wdy Mon dd YYYY", "WEEKDAY DD MONTH YYYY", "YYYYMMDD", "YYYY DDD", "yyyy ddd",
      "YYYY BBB",     "MM/DD/YYYY HH:MI:SS", "YYYY-MM-DD hm:MI am", "YYYY-MM-DD HH:MI:SS.SSS",
      "YYYY-MM-DD hh:mi:ss", "dd/mm/yyyy HH:MI"};
  for (const char* p : patterns) {
    // The range crosses a year end and the end of a leap February. A step of 3 shares no factor
    // with 7, so the weekdays vary.
    for (int day = ymd(1999, 12, 20).day; day < ymd(2000, 3, 10).day; day += 3) {
      // A weekend's business-day number is that of the following Monday.
      if (std::strstr(p, "BBB") && cal::weekday_of(day) > 5) continue;
      // Derives a varied but repeatable time from the day number. The largest possible sum is
      // 23:59:59.999, so it stays within the day.
      const int ms = (day % 24) * 3600000 + (day % 60) * 60000 + (day % 60) * 1000 + (day % 1000);
      char buf[64];
      int used;
      ASSERT_EQ(cal::format_date(day, ms, p, buf, sizeof buf, &used, nullptr, false), Status::kOk) << p;
      cal::CalDate back;
      ASSERT_EQ(cal::scan_date(back, p, buf, used, nullptr, nullptr, 30), Status::kOk) << p << " " << buf;
      ASSERT_EQ(back.day, day) << p << " " << buf;
      // The other patterns drop at least the milliseconds, so for them just the day is compared.
      if (std::strstr(p, "SS.SSS")) ASSERT_EQ(back.ms, ms) << p;
    }
  }
  // Period patterns with their grids.
  for (int unit : {cal::FreqQuarterly, cal::FreqMonthly, cal::FreqSemiAnnual}) {
    const cal::FreqGrid g = grid(unit);
    for (int i = -20; i < 20; ++i) {
      cal::CalDate start = cal::freq_date_of(g, i, false);
      char buf[32];
      int used;
      ASSERT_EQ(cal::format_date(start.day, start.ms, "YYYYFPP", buf, sizeof buf, &used, &g, true), Status::kOk);
      cal::CalDate back;
      ASSERT_EQ(cal::scan_date(back, "YYYYFPP", buf, used, nullptr, &g, 30), Status::kOk) << buf;
      ASSERT_EQ(back, start) << buf;
    }
  }
}

TEST(DateText, DefaultText) {
  char buf[32];
  int used;
  EXPECT_TRUE(cal::default_date_text(0, 45296789, buf, sizeof buf, &used));
  EXPECT_STREQ(buf, "12:34:56.789");
  // With room for 8 characters the day is left out rather than cut in half.
  EXPECT_TRUE(cal::default_date_text(ymd(2024, 1, 31).day, 0, buf, 8, &used));
  EXPECT_EQ(std::string(buf, used), "2024-01");
  // Zero seconds and milliseconds are left out, and the hour is not padded.
  EXPECT_TRUE(cal::default_date_text(ymd(2024, 3, 5).day, 6 * 3600000 + 30 * 60000, buf, 30, &used));
  EXPECT_STREQ(buf, "2024-03-05 6:30");
  EXPECT_TRUE(cal::default_date_text(0, 9 * 3600000 + 15 * 60000 + 30000, buf, 30, &used));
  EXPECT_STREQ(buf, "9:15:30");
  EXPECT_FALSE(cal::default_date_text(ymd(2024, 3, 5).day, 0, buf, 4, &used));
  EXPECT_TRUE(cal::default_date_text(-1, -1, buf, 4, &used));
  EXPECT_STREQ(buf, "?");
}

TEST(DateText, Components) {
  // A Sunday, so W is 7, and its ISO year is 2020 although YYYY is 2021. BBB is 2 because Friday 1
  // January is business day 1 and the weekend shares Monday's number. An unknown code, or P
  // without a grid, gives -1.
  const cal::CalDate d = ymd(2021, 1, 3, 12 * 3600000 + 30 * 60000);  // ISO week 53 of 2020
  struct Case { const char* code; int value; };
  for (Case c : {Case{"AM", 1}, Case{"a", 1}, Case{"YYYY", 2021}, Case{"yy", 21}, Case{"YYYI", 2020},
                 Case{"YI", 20}, Case{"WI", 53}, Case{"W", 7}, Case{"WW", 1}, Case{"MM", 1}, Case{"DD", 3},
                 Case{"DDD", 3}, Case{"HH", 12}, Case{"HM", 12}, Case{"MI", 30}, Case{"Q", 1}, Case{"S", 1},
                 Case{"  SS", 0}, Case{"BBB", 2}, Case{"X", -1}, Case{"P", -1}})
    EXPECT_EQ(cal::date_component_of(d, c.code, nullptr, nullptr), c.value) << c.code;
  bool trailing = false;
  EXPECT_EQ(cal::date_component_of(d, "MM x", nullptr, &trailing), 1);
  EXPECT_TRUE(trailing);
  EXPECT_EQ(cal::date_component_of(cal::kMissingDate, "MM", nullptr, nullptr), -1);
  const cal::FreqGrid q = grid(cal::FreqQuarterly);
  EXPECT_EQ(cal::date_component_of(ymd(2024, 8, 1), "P", &q, nullptr), 3);
}

}  // namespace
