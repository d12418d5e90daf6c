// The HPF, BPF and SMOOTH procedures of a series on a small quarterly page: option words, output
// names and objects, samples with gaps, the equivalent commands and the failures. The filtered
// values themselves are checked in the numerics tests; here the HP trend is compared once with
// the numpy solve of (I + 1600 D'D) t = y to show the procedure feeds the filter the sample.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/series_procs/bandpass_proc.h"
#include "analysis/series_procs/hp_filter_proc.h"
#include "analysis/series_procs/series_filter_views.h"
#include "analysis/series_procs/smooth_proc.h"
#include "core/errors/error_state.h"
#include "core/objects/object.h"
#include "core/objects/object_method.h"
#include "core/objects/object_view_hooks.h"
#include "core/options/command_options.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/graph/core/graph.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Each test drives a procedure the way a command would: Run turns option words into
// CommandOptions, calls the procedure on X and owns the view it returns, while output series and
// matrices stay on the page and are looked up by name. A failure shows as a null result plus an
// error code. The page, its sample mask and the error state are shared by all runs within a test,
// so outputs and exclusions from one run are still there for the next.
const std::vector<double> kSeasonal = {10.2, 12.1, 14.8, 11.0, 11.5, 13.4, 16.1, 12.2, 12.9, 14.6,
                                       17.5, 13.1, 13.8, 15.9, 18.7, 14.4, 15.0, 17.2, 20.1, 15.3};

class SeriesFilterProcs : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    ASSERT_TRUE(page_.InitializeDated(12, "1990Q1", 20));
    x_ = AddSeries("X", kSeasonal);
  }
  void TearDown() override { ClearError(); }

  // The page takes ownership, so the raw pointer is taken before the move and stays usable only as
  // long as the page holds the series.
  series* AddSeries(const std::string& name, const std::vector<double>& values) {
    auto owned = std::make_unique<series>(page_);
    series* s = owned.get();
    s->SetName(vstring(name), false);
    for (size_t t = 0; t < values.size(); ++t) s->SetValue(static_cast<int>(t), values[t]);
    page_.AddObject(std::move(owned));
    return s;
  }
  // Null means either that the name is free or that it belongs to an object that is not a series.
  series* Find(const std::string& name) { return dynamic_cast<series*>(page_.FindObject(vstring(name), 0, false)); }
  // Clears the mask of the current sample in place, both ends included. Repeated calls add up
  // until SetAll restores the sample.
  void Exclude(int from, int to) {
    uint8_t* mask = page_.CurrentSample()->MutableMask();
    for (int t = from; t <= to; ++t) mask[t] = 0;
  }
  using Procedure = object* (*)(series&, const CommandOptions&, const vstring&, vstring*);
  // The procedure with its options filled as the object command fills them.
  std::unique_ptr<object> Run(Procedure proc, const std::string& options, const std::string& text,
                              vstring* echo = nullptr) {
    // Any procedure other than these two gets the band-pass table, so a new procedure needs its
    // own branch here.
    const OptionTable& table =
        proc == hpf_proc ? kHpfOptions : proc == smooth_procedure ? kSmoothOptions : kBandPassOptions;
    CommandOptions filled;
    // A word the table rejects ends the run before the procedure is called, so a null result with
    // an error code can come from either stage.
    if (!filled.Fill(Words(options), table, "PROC")) return nullptr;
    return std::unique_ptr<object>(proc(*x_, filled, vstring(text), echo));
  }
  // Wraps the options in a dummy call so that the command's own splitter separates the words; the
  // method name it returns is dropped.
  static std::vector<std::string> Words(const std::string& options) {
    std::string method;
    std::vector<std::string> words;
    split_method_call("PROC(" + options + ")", method, words);
    return words;
  }

  // Declared before scope_, so the page exists when the scope takes its address and is destroyed
  // after the scope ends.
  workfile page_;
  CurrentWorkfileScope scope_{&page_};
  series* x_ = nullptr;
};

// The name before @ receives the trend and the one after it the cycle. The returned view is
// destroyed at the end of the statement, but the two series live on the page.
TEST_F(SeriesFilterProcs, HodrickPrescottStoresTrendAndCycle) {
  vstring echo;
  ASSERT_TRUE(Run(hpf_proc, "", "xt @ xc", &echo)) << ErrorCode();
  series* trend = Find("XT");
  series* cycle = Find("XC");
  ASSERT_TRUE(trend && cycle);
  EXPECT_NEAR(trend->Value(0), 11.531580339986672, 1e-10);
  EXPECT_NEAR(trend->Value(19), 17.401596666247876, 1e-10);
  EXPECT_NEAR(trend->Value(5) + cycle->Value(5), kSeasonal[5], 1e-12);
  EXPECT_EQ(echo.str(), "x.hpf xt @ xc");

  // Without names the trend takes the first free HPTREND name and no cycle is stored.
  ASSERT_TRUE(Run(hpf_proc, "M=3", ""));
  EXPECT_TRUE(Find("HPTREND01"));
  // HPTREND01 from the previous run is still on the page, so the next free number is 02.
  ASSERT_TRUE(Run(hpf_proc, "", ""));
  EXPECT_TRUE(Find("HPTREND02"));
}

TEST_F(SeriesFilterProcs, HodrickPrescottSamples) {
  // An excluded stretch: only the last continuous part is filtered.
  Exclude(8, 9);
  // The exclusion splits the page into 0 to 7 and 10 to 19. Only the later part gets values, so 7,
  // just before the gap, is missing.
  ASSERT_TRUE(Run(hpf_proc, "", "xt"));
  EXPECT_TRUE(IsNA(Find("XT")->Value(7)));
  EXPECT_FALSE(IsNA(Find("XT")->Value(10)));
  // An interior missing value is kept and leaves the whole output missing.
  x_->SetValue(14, dNA);
  ASSERT_TRUE(Run(hpf_proc, "", "xt"));
  EXPECT_TRUE(IsNA(Find("XT")->Value(12)));
  // Three observations left after the cut, or three in all.
  Exclude(10, 16);
  // With 8 and 9 still excluded, the sample is now 0 to 7 and 17 to 19, and the last part has only
  // three observations. Code 1056 reports that a gap shortened the sample; a sample that is merely
  // short gives 29 below.
  EXPECT_FALSE(Run(hpf_proc, "", "xt"));
  EXPECT_EQ(ErrorCode(), 1056);
  ClearError();
  // Both exclusions must be undone first, so that the missing values from 3 on are the only thing
  // shortening the sample.
  page_.CurrentSample()->SetAll();
  for (int t = 3; t < 20; ++t) x_->SetValue(t, dNA);
  EXPECT_FALSE(Run(hpf_proc, "", "xt"));
  EXPECT_EQ(ErrorCode(), 29);
}

TEST_F(SeriesFilterProcs, OutputNameChecks) {
  // A matrix occupies the name M, so that storing a series there meets an object of another type.
  auto m = std::make_unique<Matrix>(2, 2);
  m->SetName(vstring("M"), false);
  page_.AddObject(std::move(m));
  struct Case {
    Procedure proc;
    const char* options;
    const char* text;
    // The same clash gives different codes. Writing a series output over the input X is 1166 for
    // the two filters and 451 for smoothing, while w=x is 72 because X is not a matrix. The fifth
    // word of the positional smoothing form fails because its table has positions 0 to 3 only.
    // Cycle lengths of 0 and 1000 are both out of range.
    int error;
  } cases[] = {
      {hpf_proc, "", "x", 1166},
      {hpf_proc, "", "xt @ m", 72},
      {hpf_proc, "", "1abc", 17},
      {hpf_proc, "bogus", "xt", 1014},
      {hpf_proc, "lambda=x", "xt", 1014},
      {hpf_proc, "m=0", "xt", 1014},
      {smooth_procedure, "s, .3, .1, .2, 5", "xs", 1014},
      {bandpass_view, "noncyc=x", "xb", 1166},
      {bandpass_view, "w=x", "xb", 72},
      {bandpass_view, "type=cfffix", "xb", 1014},
      {bandpass_view, "low=a", "xb", 1014},
      {bandpass_view, "ma=nothing", "xb", 182},
      {smooth_procedure, "alpha=e", "x", 451},
      {smooth_procedure, "type=hwadd", "xs 0", 825},
      {smooth_procedure, "type=hwadd", "xs 1000", 825},
      {smooth_procedure, "", "m", 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.text);
    ClearError();
    EXPECT_FALSE(Run(c.proc, c.options, c.text));
    EXPECT_EQ(ErrorCode(), c.error);
  }
}

// Works on HPFilterSpec directly, without running the filter, so the periods per year can differ
// from those of the quarterly page. The echo leaves out options that equal the default: lambda
// 1600 on quarterly data disappears even when typed. Option words come back in lower case.
TEST_F(SeriesFilterProcs, HodrickPrescottCommandText) {
  struct Case {
    const char* options;
    const char* text;
    int periods;
    const char* echo;
  } cases[] = {
      {"", "", 4, "x.hpf"},
      {"lambda=100", "t1", 4, "x.hpf(lambda=100) t1"},
      {"1600", "t1", 4, "x.hpf t1"},
      {"power=4", "t1 @ c1", 12, "x.hpf(power=4) t1 @ c1"},
      {"power=4", "", 4, "x.hpf"},  // quarterly: 1600 whatever the power
      {"power=0", "", 12, "x.hpf"},
      {"IC, M=5", "t1", 4, "x.hpf(ic,m=5) t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    HPFilterSpec spec;
    CommandOptions options;
    ASSERT_TRUE(options.Fill(Words(c.options), kHpfOptions, "HPF"));
    ASSERT_TRUE(spec.ParseOptions(options, c.text, c.periods));
    EXPECT_EQ(spec.CommandText("X", c.periods), c.echo);
  }
  HPFilterSpec spec;
  CommandOptions options;
  ASSERT_TRUE(options.Fill({"power=2"}, kHpfOptions, "HPF"));
  ASSERT_TRUE(spec.ParseOptions(options, "", 12));
  // The power rule is 1600 * (periods / 4) ^ power, here 1600 * 3 ^ 2 = 14400.
  EXPECT_DOUBLE_EQ(spec.EffectiveLambda(12), 14400);
}

// Unlike the HP command, the echo writes out the generated output name even though none was given.
TEST_F(SeriesFilterProcs, BandPassDefaultsOutputsAndEcho) {
  vstring echo;
  std::unique_ptr<object> view = Run(bandpass_view, "", "", &echo);
  ASSERT_TRUE(view) << ErrorCode();
  // Fixed-length filters show the frequency response beside the series graph.
  ASSERT_TRUE(dynamic_cast<Graph*>(view.get()));
  EXPECT_TRUE(dynamic_cast<Graph*>(view.get())->IsMultiple());
  // Quarterly: PL 6, PU 32, K 12 cut to 20 div 3 = 6.
  series* cycle = Find("BPFILTER01");
  ASSERT_TRUE(cycle);
  // A lag of 6 costs six values at each end of the twenty, so only 6 to 13 are filled.
  EXPECT_TRUE(IsNA(cycle->Value(5)));
  EXPECT_FALSE(IsNA(cycle->Value(6)));
  EXPECT_FALSE(IsNA(cycle->Value(13)));
  EXPECT_TRUE(IsNA(cycle->Value(14)));
  EXPECT_EQ(echo.str(), "x.bpf bpfilter01");

  view = Run(bandpass_view, "type=cfasym, noncyc=xn, w=wm, i1", "xb", &echo);
  ASSERT_TRUE(view) << ErrorCode();
  EXPECT_FALSE(dynamic_cast<Graph*>(view.get())->IsMultiple());
  // The echo has its own option order and spelling: i1 is written as iorder=1.
  EXPECT_EQ(echo.str(), "x.bpf(type=cfasym,iorder=1,noncyc=xn,w=wm) xb");
  auto* weights = dynamic_cast<Matrix*>(page_.FindObject(vstring("WM"), 0, false));
  ASSERT_TRUE(weights);
  // The full-sample filter has different weights for every observation, hence one row for each of
  // the 20 and no single frequency response to draw.
  EXPECT_EQ(weights->Rows(), 20);
  EXPECT_EQ(weights->Cols(), 20);
  EXPECT_NEAR(Find("XN")->Value(3) + Find("XB")->Value(3), kSeasonal[3], 1e-12);

  view = Run(bandpass_view, "lag=3, low=2, high=8, w=wk, nogain", "xb", &echo);
  ASSERT_TRUE(view);
  EXPECT_FALSE(dynamic_cast<Graph*>(view.get())->IsMultiple());
  // The options appear in the fixed order low, high, lag, although lag was typed first. The nogain
  // option removes the response graph that a fixed-length filter would otherwise show.
  EXPECT_EQ(echo.str(), "x.bpf(low=2,high=8,lag=3,nogain,w=wk) xb");
  weights = dynamic_cast<Matrix*>(page_.FindObject(vstring("WK"), 0, false));
  ASSERT_TRUE(weights);
  // A symmetric filter needs one weight per distance: 0 to 3 for lag 3, stored as a single column.
  EXPECT_EQ(weights->Rows(), 4);
  EXPECT_EQ(weights->Cols(), 1);
}

// An error of 0 means the run must succeed. A period of -1 leaves that side of the band open,
// which the default type accepts and cffix refuses. With twenty observations n div 2 is 10, so lag
// 9 passes and lag 10 fails.
TEST_F(SeriesFilterProcs, BandPassValidation) {
  struct Case {
    const char* options;
    int error;
  } cases[] = {
      {"low=-1, high=8", 0},               // high-pass Baxter-King
      {"type=cffix, low=-1, high=8", 1164},
      {"low=8, high=2", 1164},
      {"lag=0", 1165},
      {"lag=10", 29},                      // K must stay below n div 2
      {"lag=9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ClearError();
    std::unique_ptr<object> view = Run(bandpass_view, c.options, "xb");
    EXPECT_EQ(ErrorCode(), c.error);
    EXPECT_EQ(view != nullptr, c.error == 0);
  }
  ClearError();
  // Observations 6 to 19 would still be continuous, but this run fails, whereas the HP filter went
  // on with the last part. The exclusion stays in force, so this check comes last.
  Exclude(5, 5);
  EXPECT_FALSE(Run(bandpass_view, "", "xb"));
  EXPECT_EQ(ErrorCode(), 1056);
}

TEST_F(SeriesFilterProcs, SmoothOptionsAndTable) {
  vstring echo;
  // No arguments: Holt-Winters, both parameters estimated, output X_SM.
  std::unique_ptr<object> view = Run(smooth_procedure, "", "", &echo);
  ASSERT_TRUE(view) << ErrorCode();
  ASSERT_TRUE(Find("X_SM"));
  // Searching backwards from position 0 makes this a prefix test. The sample is the first option
  // written because the default method is left out.
  EXPECT_EQ(echo.str().rfind("X.smooth(smpl=\"", 0), 0u) << echo.str();

  // The positional form, method letter then alpha, is echoed in the keyed form, with .3 written as
  // 0.3. The fitted value is the one the recursion tests expect for single smoothing at 0.3.
  view = Run(smooth_procedure, "s, .3", "xs", &echo);
  ASSERT_TRUE(view);
  EXPECT_NEAR(Find("XS")->Value(19), 17.13695617011635, 1e-10);
  EXPECT_NE(echo.str().find("type=single,alpha=0.3,"), std::string::npos) << echo.str();
  auto* table = dynamic_cast<DenseTable*>(view.get());
  ASSERT_TRUE(table);
  bool method = false, level = false;
  // Rows are found by their label in column 0, so the test does not depend on the table's layout
  // above them. The final level 16.585869 is matched by its leading digits, which needs at least
  // five decimals in column 4.
  for (int r = 0; r < table->Rows(); ++r) {
    method = method || table->CellText(0, r, false) == "Method: Single Exponential";
    if (table->CellText(0, r, false) == "End of Period Levels:")
      level = table->CellText(4, r, false).find("16.5858") != std::string::npos;
  }
  EXPECT_TRUE(method);
  EXPECT_TRUE(level);

  view = Run(smooth_procedure, "type=hwadd, alpha=.3, beta=.1, gamma=.2", "xa 4", &echo);
  ASSERT_TRUE(view);
  EXPECT_NEAR(Find("XA")->Value(1), 12.17005, 1e-10);
  // The trailing 4 is the cycle length. It equals the quarterly default, so the echo ends after
  // the name.
  EXPECT_NE(echo.str().find(") xa"), std::string::npos) << echo.str();
  EXPECT_EQ(echo.str().find(") xa 4"), std::string::npos) << "default cycle is not written";
}

TEST_F(SeriesFilterProcs, SmoothFailureLeavesNoSeries) {
  x_->SetValue(6, 0.0);
  EXPECT_FALSE(Run(smooth_procedure, "type=hwmult", "xs 4"));
  // The zero at 6 stops the multiplicative method, and the output must not be created before that
  // is known.
  EXPECT_EQ(ErrorCode(), 419);
  EXPECT_FALSE(Find("XS"));
  ClearError();
  // A missing value leaves three observations after it: the detail says the sample was cut.
  x_->SetValue(6, 11.0);
  // Index 6 now holds a nonzero value again, so the only obstacle is the gap at 16, which leaves
  // 17 to 19.
  x_->SetValue(16, dNA);
  EXPECT_FALSE(Run(smooth_procedure, "", "xs"));
  // The code has to be read before GetAndClearErrorText, which empties the error state.
  EXPECT_EQ(ErrorCode(), 29);
  vstring message;
  GetAndClearErrorText(message);
  EXPECT_NE(message.str().find(" - Procedure requires continuous sample"), std::string::npos) << message.str();
}

// The hooks have to be registered before a view code can reach them. Empty options make each
// procedure use its defaults, and the text supplies only the output name.
TEST_F(SeriesFilterProcs, DispatchHook) {
  register_series_filter_views();
  struct Case {
    int code;
    const char* text;
    const char* stored;
  } cases[] = {{201, "hs", "HS"}, {204, "ht", "HT"}, {212, "hb", "HB"}};
  for (const Case& c : cases) {
    int code = c.code;
    // Tells whether a hook took the code at all, separately from whether it produced a view.
    bool handled = false;
    std::unique_ptr<object> view(object_view_from_hooks(*x_, code, CommandOptions(), vstring(c.text), &handled));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(view) << ErrorCode();
    EXPECT_TRUE(Find(c.stored));
  }
}

}  // namespace
