// Shares of an observation's period that dates, spans and weekday sets cover (@AFTER, @BEFORE,
// @DURING, @EVENT, @DAYCOUNT) on a dated page, and observation-number tests on an undated page.
// Expected values counted by hand on the 1990 calendar (1 January 1990 was a Monday).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/workfile_expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Runs the expression through a real assignment, "z = ...", then reads the result back row by row
// from the series Z. Deleting Z at the end lets the next case start from the same page.
std::vector<double> Evaluate(workfile& page, const std::string& expression, int* error) {
  ClearError();
  WorkfileExprPage view(page);
  RPNequation eq(&view);
  rpn_genr(eq, "z = " + expression, nullptr);
  *error = ErrorCode();
  // The code has to be copied out first, because this call wipes it.
  ClearError();
  std::vector<double> out;
  auto* z = static_cast<series*>(page.FindObject("Z", 0, false));
  // If the assignment left no Z, the loop does not run and the caller gets an empty vector.
  for (int t = 0; z && t < page.ObsCount(); ++t) out.push_back(z->Value(t));
  page.DeleteObject("Z", 0, false);
  return out;
}

TEST(CalendarShareTest, QuarterlyPage) {
  workfile page;
  ASSERT_TRUE(page.InitializeDated(12, "1990Q1", 4));  // quarterly
  struct Case {
    const char* expression;
    std::vector<double> expected;
  };
  // A named date counts as part of "after" but not of "before", and both ends of an event count.
  // From 16 August, 16 + 30 = 46 of 92 days remain, and 31 + 15 = 46 lie before. 15 February to 31
  // March is 14 + 31 = 45 of 90 days; 1 April to 15 May is 30 + 15 = 45 of 91. Weekday and weekend
  // counts add up to the whole quarter, as in 65 + 25 = 90.
  const Case cases[] = {
      {"@after(\"1990q3\")", {0, 0, 1, 1}},
      {"@before(\"1990q3\")", {1, 1, 0, 0}},
      {"@during(\"1990q2 1990q3\")", {0, 1, 1, 0}},
      {"@daycount", {90, 91, 92, 92}},
      {"@daycount(\"mon-fri\")", {65, 65, 65, 66}},
      {"@daycount(\"sat sun\")", {25, 26, 27, 26}},
      {"@event(\"1990-02-15 1990-05-15\")", {45.0 / 90, 45.0 / 91, 0, 0}},
      {"@event(\"1990-02-15\", \"1990-05-15\")", {45.0 / 90, 45.0 / 91, 0, 0}},
      {"@after(\"1990-08-16\")", {0, 0, 46.0 / 92, 1}},
      {"@before(\"1990-08-16\")", {1, 1, 46.0 / 92, 0}},
  };
  for (const Case& c : cases) {
    int error = 0;
    const std::vector<double> got = Evaluate(page, c.expression, &error);
    EXPECT_EQ(error, 0) << c.expression;
    // Stops the test on a length mismatch, since the loop below indexes both vectors by the same
    // t.
    ASSERT_EQ(got.size(), c.expected.size()) << c.expression;
    for (size_t t = 0; t < got.size(); ++t) {
      if (IsNA(c.expected[t])) EXPECT_TRUE(IsNA(got[t])) << c.expression << " row " << t;
      else EXPECT_NEAR(got[t], c.expected[t], 1e-12) << c.expression << " row " << t;
    }
  }
}

TEST(CalendarShareTest, BadTextsAreIllegalDates) {
  workfile page;
  ASSERT_TRUE(page.InitializeDated(12, "1990Q1", 4));
  for (const char* bad : {"@after(\"soon\")", "@daycount(\"noday\")", "@during(\"x y\")"}) {
    int error = 0;
    const std::vector<double> got = Evaluate(page, bad, &error);
    EXPECT_EQ(error, 39) << bad;
    for (double v : got) EXPECT_TRUE(IsNA(v)) << bad;
  }
}

TEST(CalendarShareTest, UndatedPageComparesObservationNumbers) {
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(5));
  int error = 0;
  // Observation numbers start at 1, so "3" is the third row; it belongs to "after" and not to
  // "before".
  EXPECT_EQ(Evaluate(page, "@after(\"3\")", &error), (std::vector<double>{0, 0, 1, 1, 1}));
  EXPECT_EQ(Evaluate(page, "@before(\"3\")", &error), (std::vector<double>{1, 1, 0, 0, 0}));
  EXPECT_EQ(Evaluate(page, "@during(\"2 4\")", &error), (std::vector<double>{0, 1, 1, 1, 0}));
  EXPECT_EQ(error, 0);
  // Without a calendar there are no days to count, so the rows are NA.
  const std::vector<double> days = Evaluate(page, "@daycount", &error);
  for (double v : days) EXPECT_TRUE(IsNA(v));
}

}  // namespace
