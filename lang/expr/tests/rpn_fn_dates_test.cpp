// Date functions of date numbers: moving by periods, period bounds, components, formatting,
// scanning and making dates, with the NA rules and the bad-frequency error. Day numbers count
// from Monday 0001-01-01 (day 0); 737561 is 2020-05-17.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/tests/eval_scalar.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// One millisecond as a fraction of a day. Taken from the midnight that starts the next period, it
// gives the last moment of the current one.
constexpr double kLastMs = 1.0 / 86400000.0;

// Clears the error state on both sides of each test, because several cases raise errors on purpose
// and a leftover code would leak into the next test.
class DateFunctionTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // Returns the raw double of the evaluation. For a text result that double only stands for the
  // text, and string_of_value turns it into characters.
  double Value(const std::string& text, int* error) {
    return EvalScalar(page, text, kCompileTargetByResult, error);
  }
  MemoryPage page{1};
};

TEST_F(DateFunctionTest, DateNumbers) {
  const double NA = dNA;
  // Each row holds the expression, the expected value and the expected error code. NA input or an
  // unreadable date gives NA with code 0, while an unknown frequency gives NA with 1083. Adding a
  // month keeps to the end of a shorter month: 31 January 2021 moves 28 days to 28 February.
  // Differences count whole periods, so 137 days are 19 weeks (133 days) and the remaining 4 are
  // dropped. The tolerance of 1e-9 days is below a tenth of a millisecond, so a result one
  // millisecond off still fails.
  ExpectScalarCases(page, kCompileTargetByResult, {
      {"@datefloor(737561.25, \"m\")", 737545, 0},          // 2020-05-01
      {"@datefloor(737561, \"q\")", 737515, 0},             // 2020-04-01
      {"@datefloor(737561, \"a\")", 737424, 0},             // 2020-01-01
      {"@dateceil(737561, \"m\")", 737576 - kLastMs, 0},    // the last millisecond of May
      {"@datenext(737561, \"m\")", 737576, 0},              // 2020-06-01
      {"@datenext(737561, \"q\")", 737606, 0},              // 2020-07-01
      {"@datenext(737545, \"m\")", 737576, 0},              // from May 1 as well
      {"@datenext(737576, \"m\")", 737606, 0},              // June (30 days) to 2020-07-01
      {"@datenext(737561, \"d\")", 737562, 0},
      {"@datefloor(737561, \"m\", 0)", NA, 0},
      {"@datefloor(737561, \"m\", na)", NA, 0},
      {"@datenext(737561, \"m\", na)", NA, 0},
      {"@datefloor(na, \"m\")", NA, 0},
      {"@datefloor(737561, \"zz\")", NA, 1083},
      {"@dateadd(737561, 2, \"d\")", 737563, 0},
      {"@dateadd(737561, -1, \"a\")", 737561 - 366, 0},     // 2019-05-17 (2020 is a leap year)
      {"@dateadd(737820, 1, \"m\")", 737848, 0},            // 2021-01-31 + 1 month: 2021-02-28
      {"@dateadd(737820, 1, \"m\", 1)", 737848, 0},
      {"@dateadd(na, 1, \"m\")", NA, 0},
      {"@dateadd(737561, na, \"m\")", NA, 0},
      {"@dateadd(737561, 1, \"zz\")", NA, 1083},
      {"@datediff(737561, 737545, \"d\")", 16, 0},
      {"@datediff(737545, 737561, \"d\")", -16, 0},
      {"@datediff(737561, 737424, \"m\")", 4, 0},          // 2020-01-01 to 2020-05-17
      {"@datediff(737561, 737424, \"w\", 1)", 19, 0},      // 137 days
      {"@datediff(na, 737424, \"m\")", NA, 0},
      {"@datediff(737561, 737424, \"zz\")", NA, 1083},
      {"@dateval(\"2020-05-17\")", 737561, 0},
      {"@dateval(\"17 May 2020 12:00\")", 737561.5, 0},
      {"@dateval(\"not a date\")", NA, 0},
      {"@utc(737561.5, \"UTC\")", 737561.5, 0},
      {"@utc(737561.5, \"-05:00\")", 737561.5 + 5.0 / 24, 0},
      {"@localt(737561.5, \"-05:00\")", 737561.5 - 5.0 / 24, 0},
      {"@tz(737561.5, \"-05:00\", \"+01:00\")", 737561.5 + 6.0 / 24, 0},
      {"@localt(@utc(737561.5))", 737561.5, 0},
      {"@utc(na, \"UTC\")", NA, 0},
      {"@datepart(737561, \"yyyy\")", 2020, 0},
      {"@datepart(737561, \"mm\")", 5, 0},
      {"@datepart(737561, \"dd\")", 17, 0},
      {"@datepart(737561.75, \"hh\")", 18, 0},
      {"@datepart(na, \"yyyy\")", NA, 0},
      {"@dateval(\"2020-05-17\", \"yyyy-mm-dd\")", 737561, 0},
      {"@dateval(\"17 May\", \"yyyy-mm-dd\")", NA, 0},
      {"@makedate(20200517, \"yyyymmdd\")", 737561, 0},
      {"@makedate(2020, 5, \"yyyy mm\")", 737545, 0},
      {"@makedate(2020, 5, 17, \"yyyy mm dd\")", 737561, 0},
      {"@makedate(na, \"yyyymmdd\")", NA, 0},
      {"@makedate(1, \"qq\")", NA, 1083},
  }, 1e-9);
  int error = 0;
  // Evaluated once more on its own, so that the detail text of this very error can be read
  // afterwards; it must quote the rejected frequency.
  Value("@dateadd(737561, 1, \"zz\")", &error);
  EXPECT_NE(CurrentErrorState().detail.str().find("'zz'"), std::string::npos);
}

TEST_F(DateFunctionTest, DateTexts) {
  int error = 0;
  EXPECT_EQ(string_of_value(Value("@datestr(737561, \"YYYY-MM-DD\")", &error)), "2020-05-17");
  EXPECT_EQ(error, 0);
  // In a format MI means minutes and MM the month; the fraction .5 is noon.
  EXPECT_EQ(string_of_value(Value("@datestr(737561.5, \"YYYY-MM-DD HH:MI\")", &error)), "2020-05-17 12:00");
  // The slot of the format text holds the result, so it can be joined on.
  EXPECT_EQ(string_of_value(Value("@datestr(737561, \"yyyy\") + \"!\"", &error)), "2020!");
  EXPECT_FALSE(string_of_value(Value("@datestr(737561)", &error)).empty());
  // The current year changes, so just the length of four digits can be checked.
  EXPECT_EQ(string_of_value(Value("@strnow(\"YYYY\")", &error)).size(), 4u);
  // The clock moves on, so the test sets a lower bound: 738000 is 737790 (2021-01-01) plus 210
  // days, which is 2021-07-30.
  EXPECT_GT(Value("@now", &error), 738000);  // after 2021
  EXPECT_EQ(error, 0);
}

TEST_F(DateFunctionTest, ArgumentTypesAreChecked) {
  int error = 0;
  // A number where the frequency text belongs gives 857; the next case, a text where a date number
  // belongs, gives 859.
  Value("@dateadd(737561, 1, 2)", &error);
  EXPECT_EQ(error, 857);
  Value("@datefloor(\"x\", \"m\")", &error);
  EXPECT_EQ(error, 859);
}

}  // namespace

namespace {

// A quarterly page of 2020 whose last row is dated 2020-10-01 06:30.
class DatedPage : public MemoryPage {
public:
  DatedPage() : MemoryPage(4, 1, 4) {}
  DatePair ObsDate(int row, bool end) const override {
    // First days of the four quarters plus 2021-01-01. The fifth entry is needed because the end
    // of a row is worked out from the start of the next, so row must stay within 0 to 3.
    static constexpr int kStarts[] = {737424, 737515, 737606, 737698, 737790};
    // The day before the next quarter at its last millisecond, 86400000 - 1.
    if (end) return DatePair(kStarts[row + 1] - 1, 86399999);
    // 23400000 ms is 6.5 hours, or 06:30. Only the last row has a time of day, so the hour and
    // minute functions have something other than zero to find.
    return DatePair(kStarts[row], row == 3 ? 23400000 : 0);
  }
};

class ObservationDateTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // The values of text at every row of the page.
  std::vector<double> Values(ExprPage& page, const std::string& text) {
    // The order matters: the text is compiled, then data is bound, and then the same equation is
    // evaluated at each row.
    RPNequation eq(&page);
    rpn_compile(eq, text, kCompileTargetByResult);
    // ASSERT_EQ cannot be used here, because it returns without a value and this method returns a
    // vector.
    EXPECT_EQ(ErrorCode(), 0) << text;
    eq.BindData(true);
    std::vector<double> out;
    for (int t = 0; t < page.ObsCount(); ++t) out.push_back(eq.EvalAt(t));
    return out;
  }
  DatedPage dated;
  MemoryPage undated{4};
};

TEST_F(ObservationDateTest, ComponentsOfTheObservationsDate) {
  const double NA = dNA;
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  // Weekdays run from Monday as 1, so Wednesday is 3. @date carries the time as a fraction of a
  // day, and @enddate is the next quarter's start less one millisecond. The -1 in @year(-1) looks
  // one row back, so the first row has nothing to read and is NA.
  const Case cases[] = {
      {"@year", {2020, 2020, 2020, 2020}},
      {"@quarter", {1, 2, 3, 4}},
      {"@month", {1, 4, 7, 10}},
      {"@day", {1, 1, 1, 1}},
      {"@weekday", {3, 3, 3, 4}},  // 2020-01-01 was a Wednesday, 2020-10-01 a Thursday
      {"@hour", {0, 0, 0, 6}},
      {"@minute", {0, 0, 0, 30}},
      {"@hourf", {0, 0, 0, 6.5}},
      {"@date", {737424, 737515, 737606, 737698.0 + 23400000.0 / 86400000.0}},
      {"@enddate", {737515 - kLastMs, 737606 - kLastMs, 737698 - kLastMs, 737790 - kLastMs}},
      {"@datepart(\"MM\")", {1, 4, 7, 10}},
      {"@year(-1)", {NA, 2020, 2020, 2020}},
  };
  for (const Case& c : cases) {
    const std::vector<double> v = Values(dated, c.text);
    ASSERT_EQ(v.size(), c.expected.size());
    for (size_t i = 0; i < v.size(); ++i) {
      if (IsNA(c.expected[i])) EXPECT_TRUE(IsNA(v[i])) << c.text << " row " << i;
      else EXPECT_NEAR(v[i], c.expected[i], 1e-9) << c.text << " row " << i;
    }
  }
}

TEST_F(ObservationDateTest, UndatedPages) {
  // On a page without dates the component functions answer -1, whereas @date and @datepart answer
  // NA.
  EXPECT_EQ(Values(undated, "@year"), std::vector<double>(4, -1.0));
  EXPECT_EQ(Values(undated, "@hourf"), std::vector<double>(4, -1.0));
  EXPECT_TRUE(IsNA(Values(undated, "@date")[0]));
  EXPECT_TRUE(IsNA(Values(undated, "@datepart(\"YYYY\")")[0]));
}

TEST_F(ObservationDateTest, FormattedObservationDate) {
  RPNequation eq(&dated);
  rpn_compile(eq, "@strdate(\"YYYY-MM-DD\")", kCompileTargetByResult);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(true);
  // Row 1 is the second quarter, whose start 737515 is 2020-04-01.
  EXPECT_EQ(string_of_value(eq.EvalAt(1)), "2020-04-01");
}

}  // namespace
