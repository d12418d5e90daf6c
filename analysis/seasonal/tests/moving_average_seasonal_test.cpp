// The moving-average seasonal adjustment: factors and adjusted values against an independent
// numpy computation of the centred moving averages (the additive factors also agree with
// statsmodels seasonal_decompose), the length and sign rules, and the SEAS procedure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/seasonal/moving_average_seasonal.h"
#include "analysis/seasonal/seasonal_views.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Five years of quarterly values from a third quarter.
const std::vector<double> kQuarterly{112, 98,  130, 145, 120, 105, 139, 152, 126, 110,
                                     147, 160, 133, 118, 151, 171, 140, 122, 160, 178};
// Index 0 is the first quarter, although the data start in a third quarter. The four values sum to
// exactly 0.
const std::vector<double> kAdditive{8.7421875, 22.3671875, -6.5703125, -24.5390625};
const std::vector<double> kRatio{1.073294543908, 1.173998032022, 0.958320238324, 0.828138641447};

// SEAS's options as the object command fills them.
CommandOptions Options(const std::vector<std::string>& words) {
  // A failed Fill is reported but does not stop the test, since a helper that returns a value
  // cannot use ASSERT.
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kSeasonalOptions, "SEAS"));
  return options;
}

// The first observation gives (2 + 0) % 4 + 1 = 3, followed by 4, 1, 2 and so on.
std::vector<int> quarters_from_third(size_t n) {
  std::vector<int> p;
  for (size_t i = 0; i < n; ++i) p.push_back(static_cast<int>((2 + i) % 4 + 1));
  return p;
}

TEST(SeasonalFactors, RatioAndDifferenceMethods) {
  ClearError();
  for (bool additive : {true, false}) {
    std::vector<double> F;
    ASSERT_TRUE(seasonal_factors(kQuarterly, quarters_from_third(kQuarterly.size()), 4, additive, F));
    const std::vector<double>& want = additive ? kAdditive : kRatio;
    double sum = 0, product = 1;
    for (int p = 0; p < 4; ++p) {
      EXPECT_NEAR(F[p], want[p], 1e-10) << additive << " period " << p + 1;
      sum += F[p];
      product *= F[p];
    }
    // The tolerance is tighter than for the single factors because normalisation holds to
    // rounding, whatever digits the reference values carry.
    EXPECT_NEAR(additive ? sum : product, additive ? 0.0 : 1.0, 1e-12);
  }
}

// The cases sit on both sides of each limit: 16 observations are just enough for a cycle of 4 and
// 15 are not.
TEST(SeasonalFactors, LengthAndSignRules) {
  struct Case {
    const char* what;
    std::vector<double> y;
    bool additive;
    int error;
  } cases[] = {
      {"sixteen quarters", std::vector<double>(kQuarterly.begin(), kQuarterly.begin() + 16), false, 0},
      {"fifteen quarters", std::vector<double>(kQuarterly.begin(), kQuarterly.begin() + 15), false,
       kErrSeasTooShort},
      {"a zero inside the windows", {}, false, kErrSeasNotPositive},
      {"the same under the difference method", {}, true, 0},
      {"a negative value among the first two", {}, false, 0},
  };
  cases[2].y = cases[3].y = kQuarterly;
  // With 20 values and a half cycle of 2, positions 2 to 17 have complete windows, so a zero at
  // position 5 is divided by its average under the ratio method and meets the sign rule.
  cases[2].y[5] = cases[3].y[5] = 0;
  cases[4].y = kQuarterly;
  // Position 1 is never divided by an average itself. It still enters the averages at positions 2
  // and 3, which stay positive at 97 and 111.5.
  cases[4].y[1] = -3;
  for (const Case& c : cases) {
    ClearError();
    std::vector<double> F;
    // The return value and the error code are checked separately, so a failure that sets no error
    // would show up as well.
    EXPECT_EQ(seasonal_factors(c.y, quarters_from_third(c.y.size()), 4, c.additive, F), c.error == 0) << c.what;
    EXPECT_EQ(ErrorCode(), c.error) << c.what;
  }
  ClearError();
}

class SeasProcedureTest : public ::testing::Test {
protected:
  // The error state outlives a single test, and a code left behind would make
  // series_seasonal_adjust return null at once.
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // A page of 24 quarters from 2000Q1 whose series lacks the first and the last two values, so
  // the working sample runs 2000Q3 to 2005Q2.
  series* MakeQuarterly(const char* name) {
    page.InitializeDated(12, "2000Q1", 24);
    auto s = std::make_unique<series>(page);
    // The offset of 2 puts the 20 values at positions 2 to 21 of the 24 on the page.
    for (size_t i = 0; i < kQuarterly.size(); ++i) s->SetValue(static_cast<int>(i) + 2, kQuarterly[i]);
    s->SetName(vstring(name), false);
    // The pointer is taken before the move, because the page owns the series afterwards.
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  series* Find(const char* name) { return dynamic_cast<series*>(page.FindObject(vstring(name), 0, false)); }
  workfile page;
};

TEST_F(SeasProcedureTest, WritesAdjustedAndFactorSeries) {
  series* x = MakeQuarterly("SALESDATA");
  std::string command;
  // Empty text exercises the default output name.
  std::unique_ptr<DenseTable> table(series_seasonal_adjust(*x, Options({"m"}), "", &command));
  ASSERT_TRUE(table) << ErrorCode();
  EXPECT_EQ(command, "salesdata.seas(m) salesdasa");
  series* sa = Find("SALESDASA");
  ASSERT_TRUE(sa);
  // Positions 1 and 22 lie just outside the working sample, so they must stay missing while 2 and
  // 21 are filled.
  EXPECT_TRUE(IsNA(sa->Value(1)));
  // Position 2 is a third quarter: 112 / 0.958320238324 = 116.871.
  EXPECT_NEAR(sa->Value(2), 116.87116218678041, 1e-9);
  EXPECT_NEAR(sa->Value(21), 151.6186527957254, 1e-9);
  EXPECT_TRUE(IsNA(sa->Value(22)));

  table.reset(series_seasonal_adjust(*x, Options({"a"}), "xsa xf", &command));
  ASSERT_TRUE(table) << ErrorCode();
  EXPECT_EQ(command, "salesdata.seas(a) xsa xf");
  // The same observation under the difference method: 112 + 6.5703125 = 118.5703125.
  EXPECT_NEAR(Find("XSA")->Value(2), 118.5703125, 1e-9);
  // The factors cover the whole page, the quarters outside the sample too.
  series* f = Find("XF");
  ASSERT_TRUE(f);
  // The page begins in a first quarter, so i % 4 indexes the factors directly.
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(f->Value(i), kAdditive[i % 4], 1e-9) << i;
}

TEST_F(SeasProcedureTest, Errors) {
  series* x = MakeQuarterly("X");
  auto text = std::make_unique<seriesAlpha>(page, 4);
  text->SetName(vstring("TXT"), false);
  page.AddObject(std::move(text));
  struct Case {
    const char* text;
    int error;
  } cases[] = {{"x", 451}, {"xsa xsa", 451}, {"txt", 83}, {"xsa txt", 83}};
  // The first two cases name one series twice, and the lower-case x shows that the comparison
  // ignores case. The last two point the adjusted and then the factor output at an object of
  // another type.
  for (const Case& c : cases) {
    EXPECT_EQ(series_seasonal_adjust(*x, Options({"m"}), c.text, nullptr), nullptr) << c.text;
    EXPECT_EQ(ErrorCode(), c.error) << c.text;
    // Without this the error of one case would end the next call before it reached its own check.
    ClearError();
  }
  x->SetValue(10, dNA);  // a missing value inside the data breaks the working sample
  EXPECT_EQ(series_seasonal_adjust(*x, Options({"m"}), "", nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), 99);
  ClearError();

  // The frequency is refused before any values are read, so the series can stay empty and unnamed.
  workfile annual;
  annual.InitializeDated(10, "1990", 30);
  series y(annual);
  EXPECT_EQ(series_seasonal_adjust(y, Options({}), "", nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), 403);
}

}  // namespace
