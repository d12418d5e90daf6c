// Display transformations of series values and storing values typed into a transformed view.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "core/base/display_format.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series_values.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Eight quarters from 1990Q1 to 1991Q4, so a year's change looks back four observations and has no
// value before observation 4.
class SeriesValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // Date settings are shared by the whole process. Resetting them keeps the expected date texts
    // independent of whatever ran earlier.
    CurrentDateSettings() = DateSettings{};
    page.InitializeDated(12, "1990Q1", 8);
    x = std::make_unique<series>(page);
    const double v[] = {100, 102, 103, 101, 105, 106, 104, 108};
    for (int i = 0; i < 8; ++i) x->SetValue(i, v[i]);
  }
  // The page is declared before x because members are destroyed in reverse order, so the series
  // goes before the page it was built on.
  workfile page;
  std::unique_ptr<series> x;
};

// The observation read is obs plus the offset. The year difference at 4 is 105 - 100 = 5, and the
// percent change at 1 is 100 (102 / 100 - 1) = 2.
TEST_F(SeriesValuesTest, TransformedValues) {
  struct Case {
    int code, obs;
    double expected;
  } cases[] = {
      {kTransformLevel, 3, 101},
      {kTransformDiff, 1, 2},
      {kTransformYearDiff, 4, 5},
      {kTransformPctChange, 1, 2},
      {kTransformPctChangeAnnual, 1, 8.243216},  // 100 (1.02^4 - 1)
      {kTransformYearPctChange, 4, 5},
      {kTransformLog, 0, 4.605170185988092},
      {kTransformLogDiff, 1, 0.0198026272961797},  // ln 1.02
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_NEAR(series_transformed_value(*x, c.obs, 0, c.code), c.expected, 1e-9);
  }
  // Both need an observation before the start of the page: -1 for the first difference at 0, and
  // again -1 for the year difference at 3.
  EXPECT_TRUE(IsNA(series_transformed_value(*x, 0, 0, kTransformDiff)));
  EXPECT_TRUE(IsNA(series_transformed_value(*x, 3, 0, kTransformYearDiff)));
  EXPECT_EQ(series_transformed_value(*x, 2, 2, kTransformDiff), 4.0);  // base 2, offset 2: obs 4
  x->SetValue(2, -1);
  EXPECT_TRUE(IsNA(series_transformed_value(*x, 2, 0, kTransformLog)));
}

// The last argument of transformation_expression is the page's frequency code. It decides whether
// a year difference can be written with a lag of four, D(X,0,4), or falls back to D(X). An unknown
// code gives an empty name, not a null pointer.
TEST_F(SeriesValuesTest, NamesAndExpressions) {
  EXPECT_STREQ(transformation_name(4), "% Change (Annual Rate)");
  EXPECT_STREQ(transformation_name(9), "");
  EXPECT_EQ(transformation_expression(2, "X", 12).str(), "D(X,0,4)");
  EXPECT_EQ(transformation_expression(2, "X", 10).str(), "D(X)");
  EXPECT_EQ(transformation_expression(0, "X", 12).str(), "X");
  EXPECT_EQ(transformation_expression(7, "X", 12).str(), "DLOG(X)");
  EXPECT_STREQ(transformation_suffix(16), " (% ch. a.r.)");
}

// A difference of 5 at observation 1 stores 100 + 5 = 105 in place of 102. The later levels move
// up by the same 3, so 103 becomes 106 and their own differences stay as they were.
TEST_F(SeriesValuesTest, StoringADifferenceRelevelsLaterObservations) {
  std::vector<double> before;
  for (int t = 2; t < 8; ++t) before.push_back(series_transformed_value(*x, t, 0, kTransformDiff));
  series_store_transformed(*x, 5, 1, 0, kTransformDiff);
  EXPECT_EQ(x->Value(1), 105);
  EXPECT_EQ(x->Value(2), 106);
  EXPECT_EQ(x->Value(0), 100);
  EXPECT_EQ(series_transformed_value(*x, 1, 0, kTransformDiff), 5);
  for (int t = 2; t < 8; ++t) EXPECT_DOUBLE_EQ(series_transformed_value(*x, t, 0, kTransformDiff), before[t - 2]);
}

TEST_F(SeriesValuesTest, StoringAPercentChangeOrLog) {
  // The level becomes 100 * 1.10 = 110. Later levels are scaled by 110 / 102 instead of shifted,
  // which keeps the next change at 103 / 102.
  series_store_transformed(*x, 10, 1, 0, kTransformPctChange);
  EXPECT_DOUBLE_EQ(x->Value(1), 110);
  EXPECT_NEAR(series_transformed_value(*x, 2, 0, kTransformPctChange), 100.0 * (103.0 / 102.0 - 1), 1e-9);
  // A log is stored as its exponential, so the level at observation 3 becomes 50.
  series_store_transformed(*x, std::log(50.0), 3, 0, kTransformLog);
  EXPECT_DOUBLE_EQ(x->Value(3), 50);
  series_store_transformed(*x, 1, 0, 0, kTransformDiff);  // no earlier observation: nothing
  EXPECT_EQ(x->Value(0), 100);
}

// Cells of a mapped code series, a date series and an alpha series under the default code (values
// as stored), the level code (plain numbers) and a transform. Day 737424 is 2020-01-01
// (Python: date(2020, 1, 1).toordinal() - 1).
TEST_F(SeriesValuesTest, SpreadsheetCellsShowLabelsAndDates) {
  ValMap map;
  // 103 is left without a label so that a mapped cell can also be seen falling back to its number.
  ASSERT_TRUE(map.DefineLabels("101 low 105 high", false));
  x->SetValueMap(&map);
  series dates(page);
  dates.SetFormatCode(kFormatKindDay);
  dates.SetValue(0, 737424);
  dates.SetValue(1, 737425.5);
  seriesAlpha alpha(page, 8);
  alpha.SetText(0, "m");
  alpha.SetText(1, "f");
  ValMap sexes;
  ASSERT_TRUE(sexes.DefineLabels("m male", false));
  alpha.SetValueMap(&sexes);

  struct Case {
    const series* s;
    int obs, lag, code;
    // The two flags are independent: a date cell has text and still counts as a number, while a
    // labelled code has text and does not.
    bool hasText, number;
    const char* text;
    double value;
  } cases[] = {
      {x.get(), 3, 0, kTransformMapped, true, false, "low", 0},
      {x.get(), 2, 1, kTransformMapped, true, false, "low", 0},  // value 3 + 1
      {x.get(), 2, 0, kTransformMapped, false, true, "", 103},   // no label for 103
      {x.get(), 3, 0, kTransformLevel, false, true, "", 101},    // levels show no labels
      {x.get(), 4, 0, kTransformDiff, false, true, "", 4},       // 105 - 101
      {x.get(), 7, 1, kTransformMapped, true, false, "NA", 0},   // past the page: the map's NA label
      {x.get(), 7, 1, kTransformLevel, false, true, "", dNA},
      {&dates, 0, 0, kTransformMapped, true, true, "1/1/2020", 0},  // the default day format
      {&dates, 1, 0, kTransformLevel, true, true, "737425.5", 0},
      {&dates, 2, 0, kTransformMapped, false, true, "", dNA},
      {&alpha, 0, 0, kTransformMapped, true, false, "male", 0},
      {&alpha, 1, 0, kTransformMapped, true, false, "f", 0},
      {&alpha, 0, 0, kTransformLevel, true, false, "m", 0},
      {&alpha, 0, -1, kTransformMapped, true, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.obs << " " << c.lag << " " << c.code << " " << c.text);
    const SeriesCell cell = series_cell(*c.s, c.obs, c.lag, c.code);
    EXPECT_EQ(cell.hasText, c.hasText);
    EXPECT_EQ(cell.number, c.number);
    // The value is compared just for cells without text, so the 0 in the rows with text is a
    // filler. NA needs its own branch because a tolerance check cannot match it.
    if (c.hasText) EXPECT_EQ(cell.text.str(), c.text);
    else if (IsNA(c.value)) EXPECT_TRUE(IsNA(cell.value));
    else EXPECT_NEAR(cell.value, c.value, 1e-9 * std::fabs(c.value));
  }
  // The map is local to this test while x belongs to the fixture and lives longer, so x is
  // detached before the map goes.
  x->SetValueMap(nullptr);
}

// Blanking the first and last quarters moves the reported ends inward to 1990:2 and 1991:3. A
// series with no values stored has neither end and reports None.
TEST_F(SeriesValuesTest, FirstAndLastObservationsWithData) {
  x->SetValue(0, dNA);
  x->SetValue(7, dNA);
  EXPECT_EQ(series_first_last(*x, false).str(), "1990:2");
  EXPECT_EQ(series_first_last(*x, true).str(), "1991:3");
  series empty(page);
  EXPECT_EQ(series_first_last(empty, false).str(), "None");
}

}  // namespace
