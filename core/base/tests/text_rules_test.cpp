/*
 * Pins down which names are accepted, how numbers, dates and lists turn into text and back, and
 * how texts are sorted and grouped. Error state is shared between calls, so tests that read it
 * clear it first and again afterwards. Date settings and the expression writer are shared too and
 * are reset before their tests end.
 */
#include <gtest/gtest.h>

#include "core/matrix/tests/test_user_locale.h"

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/base/number_text.h"
#include "core/base/number_text_string_list.h"
#include "core/base/date_settings.h"
#include "core/base/text_sort.h"
#include "core/matrix/na.h"

TEST(NameRules, ObjectNames) {
  // An expected value of 1 means rejected. Reserved words are matched whole, so NOT fails while
  // NOTE passes; RESID and C are legal here and are caught by is_unusable_name instead.
  struct { const char* name; int expected; } cases[] = {
      {"_A1$", 0}, {"1ABC", 1}, {"ABc", 1}, {"A-B", 1}, {"NOT", 1}, {"UNTITLED", 1}, {"NOTE", 0},
      {"RESID", 0}, {"C", 0}, {"", 1}, {"$A", 1},
  };
  for (auto& c : cases) EXPECT_EQ(check_object_name(c.name, false), c.expected) << c.name;
  EXPECT_EQ(check_object_name(std::string(301, 'A').c_str(), false), 1);
  EXPECT_EQ(check_object_name(std::string(300, 'A').c_str(), false), 0);
  EXPECT_EQ(is_unusable_name("RESID"), 1);
  EXPECT_EQ(is_unusable_name("C"), 1);
  EXPECT_EQ(is_unusable_name("GDP"), 0);
  ClearError();
  check_object_name("  ", true);
  EXPECT_EQ(ErrorCode(), kErrIllegalName);
  EXPECT_EQ(CurrentErrorState().name.str(), "An empty string");
  ClearError();
}

TEST(NameRules, DeviceFileNames) {
  // The directory, quotes, extension and case are ignored, and the remaining stem must match in
  // full: com1 is reserved, com10 is not.
  EXPECT_EQ(is_reserved_file_name("c:\\data\\com1.wf1", false), 1);
  EXPECT_EQ(is_reserved_file_name("/home/x/Com1", false), 1);
  EXPECT_EQ(is_reserved_file_name("\"nul.txt\"", false), 1);
  EXPECT_EQ(is_reserved_file_name("/home/x/com10.wf1", false), 0);
  EXPECT_EQ(is_reserved_file_name("/home/x/console.wf1", false), 0);
  ClearError();
  EXPECT_EQ(is_reserved_file_name("aux.csv", true), 1);
  EXPECT_EQ(ErrorCode(), kErrReservedName);
  EXPECT_EQ(CurrentErrorState().name.str(), "\"AUX.CSV\"");
  ClearError();
}

TEST(TextSort, EmptyTextsKeepTogether) {
  const char* b = "b";
  const char* a = "a";
  // Flags 3 means descending with empty texts first, so its result is the exact reverse of flags
  // 0.
  for (int flags : {0, 3}) {
    std::vector<TextPair> p = {{b, 1}, {"", 0}, {a, 1}};
    EXPECT_EQ(SortSkipEmptyText(3, p.data(), flags), 1);
    if (flags == 0) {
      EXPECT_STREQ(p[0].text, "a");
      EXPECT_STREQ(p[1].text, "b");
      EXPECT_EQ(p[2].length, 0);
    } else {
      EXPECT_EQ(p[0].length, 0);
      EXPECT_STREQ(p[1].text, "b");
      EXPECT_STREQ(p[2].text, "a");
    }
  }
}

TEST(TextSort, CaseFollowsTheLocale) {
  TestUserLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no en_US.UTF-8 locale";
  std::vector<TextPair> p = {{"b", 1}, {"B", 1}, {"a", 1}, {"A", 1}};
  sort_text_pairs(4, p.data(), 0);
  // Only the letter is checked, not which case comes first. Byte order would give A, B, a, b and
  // fail at the second entry.
  EXPECT_EQ(std::tolower(p[0].text[0]), 'a');
  EXPECT_EQ(std::tolower(p[1].text[0]), 'a');
}

TEST(TextSort, GroupsRefine) {
  const char* texts[] = {"x", "y", "x", nullptr};
  StringColumn column{texts, 1, 4};
  std::vector<int> idx = {0, 1, 2, 3};
  std::vector<uint8_t> marks(4, 0);
  int empties = -1;
  // Sorted rows read x, x, y, null. A mark of 1 closes a group, so the marks become 0, 1, 1, 1 and
  // three groups are counted, the empty one included.
  EXPECT_EQ(sort_text_index_groups(4, idx.data(), marks.data(), column, 0, &empties), 3);
  EXPECT_EQ(empties, 1);
  EXPECT_EQ(column.At(idx[0]).EqualsText("x"), true);
  EXPECT_EQ(column.At(idx[1]).EqualsText("x"), true);
  EXPECT_EQ(column.At(idx[2]).EqualsText("y"), true);
  EXPECT_EQ(idx[3], 3);
  EXPECT_EQ(marks, (std::vector<uint8_t>{0, 1, 1, 1}));
}

TEST(NumberText, Conversions) {
  EXPECT_EQ(number_to_text(na_value(), nullptr).str(), "NA");
  EXPECT_EQ(number_to_text_wide(na_value(), nullptr).str(), "");
  EXPECT_EQ(number_to_text(1234.5, nullptr).str(), "1234.5");
  EXPECT_EQ(number_to_text(1.0 / 3.0, nullptr).str(), "0.3333333333");
  EXPECT_EQ(number_to_text(1e300, "f.2").str(), std::string(79, '#'));
  ClearError();
  EXPECT_EQ(number_to_text(1, "q.2x").str(), "");
  EXPECT_EQ(ErrorCode(), kErrBadNumberFormat);
  ClearError();
  EXPECT_EQ(format_int_padded(7, 3).str(), "007");
  EXPECT_EQ(format_int_padded(1234, 3).str(), "1234");
  EXPECT_EQ(format_int_padded(-7, 3).str(), "-7");
  EXPECT_EQ(blanks(0).str(), "");
  EXPECT_EQ(blanks(-3).str(), "");
  EXPECT_EQ(repeat_char('-', 3).str(), "---");
  EXPECT_TRUE(str_is_number_or_na("  na "));
  EXPECT_TRUE(str_is_number_or_na("1.5e3"));
  EXPECT_FALSE(str_is_number_or_na("abc"));
  vstring t("at 12:30 pm");
  // pop_int skips the leading text, takes 12 and also removes the colon after it, leaving the rest
  // in t.
  EXPECT_EQ(pop_int(t), 12);
  EXPECT_EQ(t.str(), "30 pm");
}

TEST(NumberText, PrintfFormatsAreChecked) {
  EXPECT_EQ(number_to_text_printf(2.5, "%6.2f").str(), "  2.50");
  EXPECT_EQ(number_to_text_printf(2.5, "%.1e%%").str(), "2.5e+00%");
  ClearError();
  // The argument is a double, so a format that reads a string or a second argument would be
  // undefined behaviour in printf; such formats must yield empty text.
  EXPECT_EQ(number_to_text_printf(2.5, "%s").str(), "");
  EXPECT_EQ(ErrorCode(), kErrBadNumberFormat);
  ClearError();
  EXPECT_EQ(number_to_text_printf(2.5, "%f %f").str(), "");
  ClearError();
}

TEST(NumberText, StampsFollowTheDateOrder) {
  std::tm tm{};
  // 5 March 2024, 14:07: tm_year counts from 1900 and tm_mon from 0. With tm_isdst at -1, mktime
  // works out daylight time itself.
  tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 5, tm.tm_hour = 14, tm.tm_min = 7, tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const int saved = CurrentDateSettings().dateOrder;
  CurrentDateSettings().dateOrder = 1;
  EXPECT_EQ(date_stamp(t).str(), "05/03/24");
  CurrentDateSettings().dateOrder = 0;
  EXPECT_EQ(date_stamp(t).str(), "03/05/24");
  EXPECT_EQ(date_time_stamp(t).str(), "Date: 03/05/24   Time: 14:07");
  EXPECT_EQ(time_stamp_hm(t).str(), "14:07");
  CurrentDateSettings().dateOrder = saved;
  const std::time_t back = parse_time_words("3 5 2024 14 7");
  // The parser's result lies one second past the given minute.
  EXPECT_EQ(back, t + 1);
  // Two-digit years as the stamps write them keep their century.
  EXPECT_EQ(parse_time_words("3 5 24 14 7"), t + 1);
  std::tm old = {};
  const std::time_t y1999 = parse_time_words("12 31 99 0 0");
  localtime_r(&y1999, &old);
  EXPECT_EQ(old.tm_year, 99);
}

TEST(StringList, LinesAndSearch) {
  vstrList l;
  l.FromLines("a\r\nb\rc\n");
  // CR LF is one break and a lone CR is another, while the final LF opens a fourth, empty line.
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Get(2).str(), "c");
  EXPECT_EQ(l.Get(3).str(), "");
  vstrList s;
  s.FromWords("A B BCD");
  int nearest = -1;
  // The entries are in ascending order, as a sorted search needs. BC matches the start of BCD at
  // index 2; BA matches nothing, and nearest reports B at index 1, the entry just before its
  // place.
  EXPECT_EQ(s.FindSorted("BC", -1, -1, &nearest), 2);
  EXPECT_EQ(s.FindSorted("BA", -1, -1, &nearest), -1);
  EXPECT_EQ(nearest, 1);
  EXPECT_EQ(s.FindSorted("B", -1, -1, nullptr), 1);
  EXPECT_EQ(s.Join(nullptr).str(), "A B BCD");
  s.DeleteAt(0);
  s.DeleteAt(7);
  EXPECT_EQ(s.Count(), 2);
}

TEST(AttributeTable, KeyAndValueColumns) {
  struct Page : IAttributeSeries {
    int Count() const override { return 4; }
    vstring Name(int i) const override { const char* n[] = {"ID", "RESID", "GDP_X", "NOTE"}; return n[i]; }
    vstring DisplayName(int i) const override { return i == 3 ? "_comment_" : ""; }
    bool IsAlpha(int i) const override { return i == 0 || i == 3; }
    StrnVector Texts(int) const override { return StrnVector(2, 4); }
    DblVector Values(int) const override { return DblVector(2); }
    int Rows() const override { return 2; }
  } page;
  // Display name _comment_ loses its underscores, ID becomes the key without regard to case, GDP*
  // is excluded and RESID is dropped, which leaves one column.
  AttributeTable t(page, "id", nullptr, "GDP*", "_", true);
  EXPECT_EQ(t.keyColumn, 0);
  ASSERT_EQ(t.columnNames.size(), 1u);
  EXPECT_EQ(t.columnNames[0].str(), "comment");
  EXPECT_TRUE(t.isAlpha[0]);
  AttributeTable none(page, "missing", nullptr, nullptr, nullptr, false);
  EXPECT_EQ(none.keyColumn, -1);
  EXPECT_EQ(none.columnNames.size(), 3u);  // ID, GDP_X and NOTE; RESID never
}

TEST(NumberText, Digits) {
  EXPECT_EQ(number_to_text_digits(3.14159, 2).str(), "3.14");
  EXPECT_EQ(number_to_text_digits(2.5, 0).str(), "3");
  EXPECT_EQ(number_to_text_digits(1234.5678, -6).str(), "1235.");  // six characters with the sign position
}

TEST(NumberText, MathExprTextGrowsTheScratchBuffer) {
  static const std::string big(200000, 'x');
  set_mathexpr_text_writer([](const void*, char* buffer, int capacity, int* needed, int) {
    *needed = static_cast<int>(big.size());
    // The text is copied only when it fits with its terminator; otherwise needed tells the caller
    // how much room to provide, so mathexpr_text has to call again.
    if (*needed < capacity) std::memcpy(buffer, big.c_str(), big.size() + 1);
  });
  int dummy = 0;
  EXPECT_EQ(mathexpr_text(&dummy, 0).str(), big);
  set_mathexpr_text_writer(nullptr);
  EXPECT_EQ(mathexpr_text(&dummy, 0).str(), "");
}
