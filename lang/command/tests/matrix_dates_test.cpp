// Date and time functions of the matrix language. Reference values: calendar facts (Python's
// datetime, computed once) and the round trips the functions promise.
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

class MatrixDatesTest : public MatrixEvalTest {
protected:
  std::vector<double> Elements(const std::string& expression) {
    ObjectRef r = Eval(expression);
    EXPECT_EQ(ErrorCode(), 0) << expression;
    std::vector<double> out;
    if (const BaseMatrix* m = as_matrix(r.obj)) {
      for (int i = 0; i < m->Rows(); ++i) out.push_back(m->Value(0, i));
    }
    return out;
  }
  int ErrorOf(const std::string& expression) {
    ClearError();
    Eval(expression);
    const int code = ErrorCode();
    ClearError();
    return code;
  }
  // The ISO form of a date-number expression.
  std::string Iso(const std::string& expression) { return Text("@datestr(" + expression + ", \"YYYY-MM-DD\")"); }
};

TEST_F(MatrixDatesTest, CalendarArithmetic) {
  // datetime: date(2024,3,1) - date(2024,1,15) = 46 days; 2024 is a leap year.
  EXPECT_EQ(Number("@datediff(@dateval(\"2024-03-01\"), @dateval(\"2024-01-15\"), \"d\")"), 46);
  EXPECT_EQ(Number("@datediff(@dateval(\"2024-01-01\"), @dateval(\"2023-01-01\"), \"d\")"), 365);
  EXPECT_EQ(Number("@datediff(@dateval(\"2023-01-15\"), @dateval(\"2024-03-01\"), \"m\")"), -13);
  // A month added to 31 January clips to the last day of February.
  EXPECT_EQ(Iso("@dateadd(@dateval(\"2024-01-31\"), 1, \"m\")"), "2024-02-29");
  EXPECT_EQ(Iso("@dateadd(@dateval(\"2024-05-17\"), -2, \"y\")"), "2022-05-17");
  EXPECT_EQ(Iso("@dateadd(@dateval(\"2024-05-17\"), 10, \"d\", 0)"), "2024-05-27");
  EXPECT_EQ(Iso("@datefloor(@dateval(\"2024-05-17\"), \"q\")"), "2024-04-01");
  EXPECT_EQ(Iso("@dateceil(@dateval(\"2024-05-17\"), \"q\")"), "2024-06-30");
  EXPECT_EQ(Iso("@datefloor(@dateval(\"2024-05-17\"), \"m\", 2)"), "2024-05-01");
  // The start of a period moves to the start of the next one.
  EXPECT_EQ(Iso("@datenext(@dateval(\"2024-05-01\"), \"m\")"), "2024-06-01");
  EXPECT_EQ(Iso("@datenext(@dateval(\"2024-12-31\"), \"y\")"), "2025-01-01");
  // A step below 1 is NA without an error.
  EXPECT_TRUE(IsNA(Number("@datefloor(@dateval(\"2024-05-17\"), \"m\", 0)")));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(Number("@dateadd(na, 1, \"d\")")));
}

TEST_F(MatrixDatesTest, ElementWiseOverVectorsAndUnitLists) {
  Run("vector(3) dates");
  Run("dates(1) = @dateval(\"2024-01-31\")");
  Run("dates(2) = @dateval(\"2024-03-15\")");
  Run("dates(3) = na");
  ASSERT_EQ(ErrorCode(), 0);
  const std::vector<double> months = Elements("@datediff(dates, @dateval(\"2023-12-01\"), \"m\")");
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(months[0], 1);
  EXPECT_EQ(months[1], 3);
  EXPECT_TRUE(IsNA(months[2]));
  // One date, a list of units: days and whole months from 2023-12-31 to 2024-03-01.
  EXPECT_EQ(Elements("@datediff(@dateval(\"2024-03-01\"), @dateval(\"2023-12-31\"), @wsplit(\"d m\"))"),
            (std::vector<double>{61, 2}));
}

TEST_F(MatrixDatesTest, PartsAndMadeDates) {
  EXPECT_EQ(Number("@datepart(@dateval(\"2024-05-17\"), \"yyyy\")"), 2024);
  EXPECT_EQ(Number("@datepart(@dateval(\"2024-05-17\"), \"mm\")"), 5);
  EXPECT_EQ(Number("@datepart(@dateval(\"2024-05-17\"), \"dd\")"), 17);
  EXPECT_EQ(Iso("@makedate(2024, 5, 17, \"yyyy mm dd\")"), "2024-05-17");
  EXPECT_EQ(Iso("@makedate(20240517, \"yyyymmdd\")"), "2024-05-17");
  EXPECT_EQ(Iso("@makedate(2024, 3, \"yyyy mm\")"), "2024-03-01");
}

TEST_F(MatrixDatesTest, TextsAndParsing) {
  EXPECT_EQ(Iso("@dateval(\"2024-05-01\")"), "2024-05-01");
  EXPECT_TRUE(IsNA(Number("@dateval(\"2024-02-30\")")));
  EXPECT_TRUE(IsNA(Number("@dateval(\"17 May\", \"YYYY-MM-DD\")")));
  EXPECT_EQ(Iso("@dateval(\"17/05/2024\", \"DD/MM/YYYY\")"), "2024-05-17");
  EXPECT_EQ(Text("@datestr(na, \"YYYY\")"), "");
  // @now: today's day number plus the time of day.
  const double now = Number("@now");
  EXPECT_EQ(std::floor(now), Number("@dateval(@strnow(\"YYYY-MM-DD\"))"));
  EXPECT_LT(now - std::floor(now), 1.0);
  const std::string time = Text("@time");
  ASSERT_EQ(time.size(), 5u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(Text("@date").size(), 8u);
}

TEST_F(MatrixDatesTest, TimeZones) {
  EXPECT_TRUE(IsNA(Number("@utc(na)")));
  const double d = Number("@dateval(\"2024-05-17 10:30\")");
  EXPECT_DOUBLE_EQ(Number("@tz(@dateval(\"2024-05-17 10:30\"), \"UTC\", \"UTC\")"), d);
  // The local time of a universal time, taken back to universal time.
  EXPECT_NEAR(Number("@utc(@localt(@dateval(\"2024-05-17 10:30\")))"), d, 1e-9);
  EXPECT_EQ(Text("@tzspec(\"\")"), "");
  EXPECT_EQ(Text("@tzspec(\"no_such_zone_anywhere\")"), "");
  // New York keeps daylight saving time: its rules text names a change of offset.
  EXPECT_NE(Text("@tzspec(\"new_york\")"), "");
  const std::string zones = Text("@tzlist");
  EXPECT_NE(zones.find("New_York"), std::string::npos) << zones.substr(0, 200);
}

TEST_F(MatrixDatesTest, Errors) {
  struct Case {
    const char* expression;
    int code;
  } cases[] = {
      {"@datediff(1, 2, \"fortnights\")", 1083},
      {"@dateadd(1, 2)", 2111},
      {"@datepart(1)", 215},
      {"@datepart(1, \"dd\", 3)", 216},
      {"@makedate(\"x\")", 215},
      {"@makedate(1, 2, 3, 4, \"yyyy\")", 216},
      {"@makedate(\"a\", \"yyyy\")", 194},
      {"@strnow(\"a\", \"b\")", 216},
      {"@utc(1, \"UTC\", 2)", 216},
      {"@tz(1, \"UTC\")", 215},
      {"@tzspec(\"a\", \"b\")", 216},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.expression), c.code) << c.expression;
  ClearError();
  Eval("@datediff(1, 2, \"fortnights\")");
  EXPECT_NE(CurrentErrorState().detail.str().find("'fortnights'"), std::string::npos);
  ClearError();
}

}  // namespace
