// The correlogram. Reference values from numpy and scipy: autocorrelations as sums of products of
// deviations over the available pairs divided by the sum of squares, Ljung-Box Q with chi2.sf,
// and partial autocorrelations by the Durbin-Levinson recursion on the autocorrelations (the code
// uses a Cholesky factor of the autocovariance matrix instead).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/series_tests/correlogram.h"
#include "analysis/series_tests/correlogram_views.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "core/objects/object_view_hooks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Thirty values with an upward trend and a small zigzag, so the autocorrelations are high and fall
// off slowly. Several tests share them, and their reference numbers hold for exactly this list.
const std::vector<double> kLevels = {1.2, 0.5, 2.3, 1.9, 3.1, 2.2, 2.8, 3.9, 3.1, 4.2, 3.7, 4.9, 4.1, 5.3, 4.8,
                                     5.9, 5.2, 6.4, 5.7, 6.8, 6.1, 7.2, 6.9, 7.7, 7.1, 8.3, 7.9, 8.8, 8.2, 9.4};

// The braces in the tests fill the lists in this order; entry j - 1 belongs to lag j.
struct Reference {
  std::vector<double> ac, pac, q, prob;
};

// Correlations get an absolute tolerance, as they lie between -1 and 1. Q and the probabilities
// get relative ones, because their sizes differ widely. The added 1e-15 takes over for the tiniest
// probabilities: at 5.6e-16 the relative part is only 5.6e-24.
void ExpectValues(const CorrelogramValues& got, const Reference& want) {
  // A failed ASSERT leaves only this helper, not the test that called it, but it keeps the loop
  // from reading past a shorter list.
  ASSERT_EQ(got.ac.size(), want.ac.size());
  for (size_t j = 0; j < want.ac.size(); ++j) {
    SCOPED_TRACE("lag " + std::to_string(j + 1));
    EXPECT_NEAR(got.ac[j], want.ac[j], 1e-12);
    EXPECT_NEAR(got.pac[j], want.pac[j], 1e-12);
    EXPECT_NEAR(got.q[j], want.q[j], 1e-10 * want.q[j]);
    EXPECT_NEAR(got.prob[j], want.prob[j], 1e-8 * want.prob[j] + 1e-15);
  }
}

// The error state outlives a single test, and the functions under test return at once when an
// error is pending. Clearing it before and after each test keeps one case from spoiling the next.
class Correlogram : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  // A page of n undated observations, all in the sample.
  std::unique_ptr<workfile> Page(int n) {
    auto page = std::make_unique<workfile>();
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(page->InitializeUndated(n));
    return page;
  }
  // Finds the first row whose column 0 begins with prefix; rfind from position 0 can match only at
  // the start. The -1 for no match is also used as proof that a footnote is absent.
  static int RowOf(DenseTable& t, const std::string& prefix) {
    for (int r = 0; r < t.Rows(); ++r)
      if (t.CellText(0, r, false).rfind(prefix, 0) == 0) return r;
    return -1;
  }
  // Column 0 as one text, wrapped lines joined by blanks.
  static std::string FirstColumn(DenseTable& t) {
    std::string all;
    for (int r = 0; r < t.Rows(); ++r) {
      // Splitting into words and joining them with single blanks lets a test search for a note as
      // one phrase, wherever the table wrapped it.
      std::istringstream words(t.CellText(0, r, false));
      for (std::string w; words >> w;) all += w + " ";
    }
    return all;
  }
  // The number of rows above the titles depends on the header and the notes, so tests find this
  // row first and reach lag j at title + 1 + j.
  static int TitleRow(DenseTable& t) {
    for (int r = 0; r < t.Rows(); ++r)
      if (t.CellText(0, r, false) == "Autocorrelation") return r;
    return -1;
  }
};

TEST_F(Correlogram, DefaultAndEffectiveLagCounts) {
  // The pairs 29 and 30 sit on either side of a step of the default. 80 observations reach 36
  // exactly, 100 would give 44 and are capped, and 10 are held to 9 by the observation count, as
  // is the request for 100 lags with 60.
  const struct {
    int observations, requested, lags;
  } cases[] = {{25, 0, 12}, {29, 0, 12}, {30, 0, 16}, {39, 0, 16}, {100, 0, 36}, {80, 0, 36}, {10, 0, 9},
               {60, 100, 59}, {60, 24, 24}, {5, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.observations) + " observations, " + std::to_string(c.requested) + " asked");
    auto page = Page(c.observations);
    sample all(page.get());
    EXPECT_EQ(correlogram_lag_count(c.requested, all), c.lags);
    EXPECT_EQ(ErrorCode(), 0);
  }
  // One observation allows no lag at all: the count still comes back as 1, and only the error
  // tells the caller.
  auto page = Page(1);
  sample one(page.get());
  EXPECT_EQ(correlogram_lag_count(0, one), 1);
  EXPECT_EQ(ErrorCode(), kErrTooFewObservations);
}

TEST_F(Correlogram, StatisticsOfALevelSeries) {
  auto page = Page(30);
  sample all(page.get());
  CorrelogramValues c;
  // No ARMA terms, so the probability at lag j has j degrees of freedom. The first partial
  // autocorrelation must equal the first autocorrelation.
  ASSERT_TRUE(compute_correlogram(kLevels, all, page.get(), 8, 0, c)) << ErrorCode();
  EXPECT_EQ(c.observations, 30);
  ExpectValues(c, {{0.8222782988716025, 0.7666891329872453, 0.627200295271642, 0.5793459626149728,
                    0.4616173611166833, 0.3986383804992339, 0.28266696621760773, 0.242435135185735},
                   {0.8222782988716025, 0.2795898837714016, -0.1904918842613672, 0.10484668748811693,
                    -0.11454843995539331, -0.03027063849430794, -0.10596020063807218, 0.060100029619713884},
                   {22.382618509081706, 42.536180565335435, 56.52303249027179, 68.91595843728481, 77.0986370197231,
                    83.45513935600519, 86.790121496833, 89.35483981417957},
                   {2.2338656759088007e-06, 5.799435859815606e-10, 3.248788884552891e-12, 3.8441803015070514e-14,
                    3.3917143056240368e-15, 6.895582398867722e-16, 5.635611231983301e-16,
                    6.286799671108282e-16}});
}

TEST_F(Correlogram, MissingValuesDropOutOfEverySum) {
  std::vector<double> values = kLevels;
  // Each gap removes the pairs on both sides of it, and 10 and 11 are neighbours. Lag 1 therefore
  // keeps 20 of its 29 pairs, while n falls to 25 in the Q-statistic: 25 * 27 * 0.5267 / 24 =
  // 14.81.
  for (int t : {3, 10, 11, 17, 25}) values[t] = dNA;
  auto page = Page(30);
  sample all(page.get());
  CorrelogramValues c;
  ASSERT_TRUE(compute_correlogram(values, all, page.get(), 6, 0, c)) << ErrorCode();
  EXPECT_EQ(c.observations, 25);
  ExpectValues(c, {{0.7257094047934507, 0.5296462137827216, 0.4600655138780044, 0.4646407730863125,
                    0.43697215378283444, 0.3609659068485118},
                   {0.7257094047934507, 0.006321114920825836, 0.15536538842809997, 0.16577404704671128,
                    0.03460211603922006, -0.036874609193017965},
                   {14.812147693284315, 23.044949886662632, 29.539072023725666, 36.47842713846929, 42.9228095208486,
                    47.551760072806694},
                   {0.00011876798727597615, 9.904959731130456e-06, 1.725162348665705e-06, 2.3067339540015623e-07,
                    3.830608206896848e-08, 1.4521169841123588e-08}});
}

TEST_F(Correlogram, PanelProductsStayInsideCrossSections) {
  workfile panel;
  ASSERT_TRUE(panel.InitializeDated(10, "2000", 12));
  auto id = std::make_unique<series>(panel);
  id->SetName("DATEID", false);
  panel.AddObject(std::move(id));
  ASSERT_TRUE(panel.MakePanelIds(2));  // sections of rows 0..5 and 6..11
  sample all(&panel);
  all.SetAll();
  // The default follows the longest cross-section (6 observations), not the 12 in all.
  EXPECT_EQ(correlogram_default_lags(all), 5);
  CorrelogramValues c;
  // Row 6 must not be paired with row 5 at lag 1. The ten pairs inside the sections sum to 3.444,
  // and 3.444 / 69.667 = 0.0494; the pair across the border would add 0.194. The mean and n are
  // still taken over all 12 rows.
  ASSERT_TRUE(compute_correlogram({1, 3, 2, 5, 4, 6, 5, 8, 2, 7, 6, 9}, all, &panel, 3, 0, c)) << ErrorCode();
  ExpectValues(c, {{0.04944178628389152, 0.36204146730462516, -0.145933014354067},
                   {0.04944178628389152, 0.3604781624201872, -0.20186351061596594},
                   {0.03733403261802333, 2.2393776366258678, 2.6369112706238687},
                   {0.8467865459940243, 0.32638134271912045, 0.45105523939277037}});
}

TEST_F(Correlogram, ConstantSeriesHasNoVariation) {
  auto page = Page(10);
  sample all(page.get());
  CorrelogramValues c;
  // The mean is exactly 3, so each deviation and the sum of squares are 0, below the limit checked
  // at lag 0.
  EXPECT_FALSE(compute_correlogram(std::vector<double>(10, 3.0), all, page.get(), 4, 0, c));
  EXPECT_EQ(ErrorCode(), kErrCorrelogramNoVariation);
  // Without this the next call would return null because of the error still pending, and the check
  // would pass without reaching the statistics.
  ClearError();
  EXPECT_FALSE(make_correlogram_table("K", std::vector<double>(10, 3.0), all, 0, {}));
  EXPECT_EQ(ErrorCode(), kErrCorrelogramNoVariation);
}

TEST_F(Correlogram, TableRowsAndBars) {
  auto page = Page(30);
  sample all(page.get());
  std::unique_ptr<DenseTable> t = make_correlogram_table("X", kLevels, all, 8, {});
  ASSERT_TRUE(t) << ErrorCode();
  const int title = TitleRow(*t);
  ASSERT_GT(title, 0);
  EXPECT_EQ(t->CellText(6, title, false), " Prob");
  // The blank step between titles and lags is the row that carries the line flag, hence title + 1
  // + j.
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(t->CellText(2, title + 1 + j, false), std::to_string(j));
  EXPECT_EQ(t->CellText(3, title + 2, false), "0.822");
  EXPECT_EQ(t->CellText(4, title + 4, false), "-0.190");
  // A positive correlation is drawn right of the zero line, a negative one left of it.
  const std::string up = t->CellText(0, title + 2, false), down = t->CellText(1, title + 4, false);
  // find gives the first '|', which is the zero line at character 7; the right edge comes later.
  // The lag 1 value 0.822 puts stars on 8 to 12, and -0.190 puts one on 6.
  EXPECT_GT(up.find('*'), up.find('|'));
  EXPECT_LT(down.find('*'), down.find('|'));
  EXPECT_LT(RowOf(*t, "*Probabilities"), 0);
}

TEST_F(Correlogram, EquationAdjustmentsInTheTable) {
  auto page = Page(30);
  sample all(page.get());
  // The cases cover the singular and plural forms and the joined note. The validity flag is set by
  // hand, as the table does not derive it from the counts.
  const struct {
    CorrelogramAdjustments adjust;
    const char* note;
  } cases[] = {
      {{1, 0, true}, "Q-statistic probabilities adjusted for 1 ARMA term"},
      {{0, 1, false}, "Q-statistic probabilities adjusted for 1 dynamic regressor"},
      {{2, 2, false}, "Q-statistic probabilities adjusted for 2 ARMA terms and 2 dynamic regressors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    std::unique_ptr<DenseTable> t = make_correlogram_table("Residuals", kLevels, all, 4, c.adjust);
    ASSERT_TRUE(t) << ErrorCode();
    EXPECT_NE(FirstColumn(*t).find(c.note), std::string::npos);
    // Looked up anew for each case, since the note pushes the titles down.
    const int title = TitleRow(*t);
    ASSERT_GT(title, 0);
    EXPECT_EQ(t->CellText(6, title, false), c.adjust.probabilitiesValid ? " Prob" : " Prob*");
    // No probability up to the ARMA terms; the degrees of freedom start after them.
    for (int j = 1; j <= 4; ++j)
      EXPECT_EQ(t->CellText(6, title + 1 + j, false).empty(), j <= c.adjust.armaTerms) << j;
    EXPECT_EQ(RowOf(*t, "*Probabilities may not be valid") >= 0, !c.adjust.probabilitiesValid);
  }
}

TEST_F(Correlogram, CommandOptionsSetLagsAndDifferencing) {
  const struct {
    std::vector<std::string> options;
    int lags, differences;
  } cases[] = {{{"24"}, 24, 0}, {{"d=1"}, 7, 1}, {{"24", "d=1"}, 24, 1}, {{}, 7, 0}, {{"D=2"}, 7, 2}};
  for (const auto& c : cases) {
    // Both start at values that the defaults would not give: without options lags must stay 7,
    // while differences must fall from 1 to 0.
    int lags = 7, differences = 1;
    CommandOptions options;
    ASSERT_TRUE(options.Fill(c.options, kCorrelogramOptions, "CORREL"));
    correlogram_options(options, lags, differences);
    EXPECT_EQ(lags, c.lags);
    EXPECT_EQ(differences, c.differences);
  }
}

// The view keeps its settings in the series' header bytes (the differenced forms need the
// expression layer and are covered end to end).
TEST_F(Correlogram, SeriesViewThroughTheObjectDispatch) {
  // The dispatch finds the view only after this call; repeating it in another test would be
  // harmless, as it registers once.
  register_correlogram_views();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(30));
  CurrentWorkfileScope scope(&page);
  auto owned = std::make_unique<series>(page);
  // The page takes over the series below, so a plain pointer is kept for the checks.
  series* x = owned.get();
  x->SetName("X", false);
  for (int t = 0; t < 30; ++t) x->SetValue(t, kLevels[t]);
  page.AddObject(std::move(owned));
  x->SetFlagByte(2, 3 + 7);  // first differences, and a residue of another view that is kept
  int code = 4;
  // The returned view belongs to the caller; the unique_ptr holds it while t only looks at it.
  std::unique_ptr<object> view(run_object_method(*x, code, "CORREL", {"4"}, vstring()));
  auto* t = dynamic_cast<DenseTable*>(view.get());
  ASSERT_TRUE(t) << ErrorCode();
  // The plain name, not D(X), shows that the first differences stored earlier were not applied to
  // a command without d=.
  EXPECT_EQ(t->Title(), "Correlogram of X");
  EXPECT_EQ(x->GetFlagByte(1), 4);
  // The mode byte goes from 10 to 10 % 7 + 7 * 0 = 3: the order is reset and the residue survives.
  EXPECT_EQ(x->GetFlagByte(2), 3);
  EXPECT_GE(RowOf(*t, "Included observations: 30"), 0);
  const int title = TitleRow(*t);
  ASSERT_GT(title, 0);
  // Lag 4 is the last row with a number; the row after it only carries the closing line.
  EXPECT_EQ(t->CellText(2, title + 5, false), "4");
  EXPECT_TRUE(t->CellText(2, title + 6, false).empty());
}

}  // namespace
