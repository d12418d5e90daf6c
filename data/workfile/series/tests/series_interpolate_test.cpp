// Interpolation: the gap-filling methods, the option words and command text, and the procedure
// over a page's sample. Spline values were computed independently (scipy CubicSpline with
// natural ends; CubicHermiteSpline with the cardinal slopes).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/gap_fill.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_interpolate.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The procedure's options, filled as the object command fills them.
CommandOptions Filled(const std::vector<std::string>& words) {
  CommandOptions options;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(options.Fill(words, kInterpolationOptions, "IPOLATE")) << ErrorCode();
  return options;
}

// Words outside the vocabulary are refused before anything is read.
TEST(InterpolationSettings, RefusedOptions) {
  struct Case {
    const char* word;
    int code;
  } cases[] = {{"method=cr", kErrUnknownOption}, {"f=zero", kErrInvalidOption}, {"log", kErrUnknownOption}};
  // An unknown name and a known name with a bad value give different codes: "f" is in the
  // vocabulary but "zero" is not one of its values.
  for (const Case& c : cases) {
    ClearError();
    CommandOptions options;
    EXPECT_FALSE(options.Fill({c.word}, kInterpolationOptions, "IPOLATE")) << c.word;
    EXPECT_EQ(ErrorCode(), c.code) << c.word;
  }
  ClearError();
}

const double na = dNA;

void expect_values(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  // The loop indexes got by the size of want, so a mismatch has to stop here. The assertion leaves
  // just this helper; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (IsNA(want[i]))
      EXPECT_TRUE(IsNA(got[i])) << what << " at " << i << ": " << got[i];
    else
      EXPECT_NEAR(got[i], want[i], 1e-6) << what << " at " << i;
  }
}

TEST(GapFill, MethodsAgainstIndependentValues) {
  // Known points at 0, 1, 3, 4, 6: 1, 3, 2, 5, 4; gaps at 2 and 5.
  const std::vector<double> knots{1, 3, na, 2, 5, na, 4};
  struct Case {
    const char* what;
    std::vector<double> y;
    GapFillMethod method;
    // The log form interpolates magnitudes and needs both neighbours nonzero and of one sign: 2
    // and 8 give 4, -4 and -8 give -sqrt(32), while the gap between 2 and -4 stays NA.
    bool logForm;
    double tension;
    std::vector<double> want;
  } cases[] = {
      {"linear", {1, na, na, 4}, GapFillMethod::Linear, false, na, {1, 2, 3, 4}},
      {"linear keeps the ends", {na, 1, na, 3, na}, GapFillMethod::Linear, false, na, {na, 1, 2, 3, na}},
      {"cubic keeps the ends", {na, 1, na, 3, na}, GapFillMethod::Cubic, false, na, {na, 1, 2, 3, na}},
      {"cardinal keeps the ends", {na, 1, na, 3, na}, GapFillMethod::Cardinal, false, na, {na, 1, 2, 3, na}},
      {"log-linear", {2, na, 8}, GapFillMethod::Linear, true, na, {2, 4, 8}},
      {"log across a change of sign", {2, na, -4, na, -8}, GapFillMethod::Linear, true, na,
       {2, na, -4, -5.656854249, -8}},
      {"log next to a zero", {4, na, 0, na, 1}, GapFillMethod::Linear, true, na, {4, na, 0, na, 1}},
      {"natural cubic", knots, GapFillMethod::Cubic, false, na, {1, 3, 2.17338710, 2, 5, 5.61290323, 4}},
      {"Catmull-Rom", knots, GapFillMethod::Cardinal, false, na, {1, 3, 2.41666667, 2, 5, 4.9375, 4}},
      {"tension 0 is Catmull-Rom", knots, GapFillMethod::Cardinal, false, 0.0, {1, 3, 2.41666667, 2, 5, 4.9375, 4}},
      {"tension 0.5", knots, GapFillMethod::Cardinal, false, 0.5, {1, 3, 2.45833333, 2, 5, 4.8125, 4}},
      {"tension 1: flat inner slopes", knots, GapFillMethod::Cardinal, false, 1.0, {1, 3, 2.5, 2, 5, 4.6875, 4}},
      {"log cubic", knots, GapFillMethod::Cubic, true, na, {1, 3, 2.4290888, 2, 5, 6.28557106, 4}},
      {"log cardinal", knots, GapFillMethod::Cardinal, true, 0.1, {1, 3, 2.4832144, 2, 5, 5.04140398, 4}},
      {"two points: the secant", {0, na, na, 3}, GapFillMethod::Cardinal, false, na, {0, 1, 2, 3}},
      {"one point fills nothing", {na, 5, na}, GapFillMethod::Cubic, false, na, {na, 5, na}},
  };
  // Not const, since fill_gaps writes its results into c.y.
  for (Case& c : cases) {
    fill_gaps(c.y.data(), c.y.size(), c.method, c.logForm, c.tension);
    expect_values(c.y, c.want, c.what);
  }
}

TEST(GapFill, MarkedMissingValueStaysMissing) {
  const double marked = std::bit_cast<double>(0xFFF80000000003E7ULL);  // low word 999
  std::vector<double> y{1, marked, na, 4};
  fill_gaps(y.data(), y.size(), GapFillMethod::Linear, false, na);
  // Compared as bits because a NaN never equals itself. The marked cell is no knot either: the
  // plain gap beside it is filled from 1 and 4, as 1 + 3 * 2/3 = 3.
  EXPECT_EQ(std::bit_cast<uint64_t>(y[1]), 0xFFF80000000003E7ULL);
  EXPECT_DOUBLE_EQ(y[2], 3);
}

// The command is rebuilt from the settings, not echoed: synonyms collapse to one spelling, and
// defaults such as linear or a tension of 0.1 are left out. Log-linear is a method of its own,
// whereas the log splines share Cardinal and Cubic and differ by the multiplicative flag.
TEST(InterpolationSettings, OptionsAndCommandText) {
  struct Case {
    std::vector<std::string> options;
    int method;
    bool multiplicative;
    const char* command;
  } cases[] = {
      {{}, InterpolationSettings::Linear, false, "x.ipolate y"},
      {{"TYPE=LOG"}, InterpolationSettings::LogLinear, true, "x.ipolate(type=log) y"},
      {{"TYPE=LOGLIN", "F=NA"}, InterpolationSettings::LogLinear, true, "x.ipolate(type=log, f=na) y"},
      {{"TYPE=CATMULL"}, InterpolationSettings::CatmullRom, false, "x.ipolate(type=cr) y"},
      {{"TYPE=LCS", "TENSION=0.5", "F=NA"}, InterpolationSettings::Cardinal, true,
       "x.ipolate(type=lcs, tension=0.5, f=na) y"},
      {{"TYPE=LCS", "TENSION=0.1", "f=na"}, InterpolationSettings::Cardinal, true, "x.ipolate(type=lcs, f=na) y"},
      {{"TYPE=CUBIC"}, InterpolationSettings::Cubic, false, "x.ipolate(type=cb) y"},
      {{"TYPE=LCB"}, InterpolationSettings::Cubic, true, "x.ipolate(type=lcb) y"},
      {{"F=NA"}, InterpolationSettings::Linear, false, "x.ipolate(f=na) y"},
  };
  for (const Case& c : cases) {
    InterpolationSettings s;
    s.outputName = "Y";
    s.ParseOptions(Filled(c.options));
    EXPECT_EQ(s.method, c.method) << c.command;
    EXPECT_EQ(s.multiplicative, c.multiplicative) << c.command;
    EXPECT_EQ(s.CommandText("X"), c.command);
  }
}

TEST(InterpolationSettings, ValidationErrors) {
  ClearError();
  struct Case {
    std::vector<std::string> options;
    const char* name;
    int error;
  } cases[] = {
      {{"TYPE=QUADRATIC"}, "Y", kErrInvalidInterpolationType},
      {{"TYPE=CS", "TENSION=abc"}, "Y", kErrInvalidTension},
      {{"TYPE=CR", "TENSION=abc"}, "Y", 0},  // only the cardinal spline reads the tension
      {{"TYPE=CS"}, "Y", 0},                 // an empty tension is 0.1
      {{}, "1BAD NAME", 17},
      {{}, "", 0},
  };
  for (const Case& c : cases) {
    InterpolationSettings s;
    s.outputName = c.name;
    // A bad type or tension passes through Fill and ParseOptions without an error; it is Validate
    // that refuses it.
    s.ParseOptions(Filled(c.options));
    // The quiet call comes first, so the zero code after it proves that Validate(false) reports
    // nothing. Validate(true) then gives the same answer and sets the code.
    EXPECT_EQ(s.Validate(false), c.error == 0) << c.name;
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(s.Validate(true), c.error == 0);
    EXPECT_EQ(ErrorCode(), c.error) << c.name;
    ClearError();
  }
}

class SeriesInterpolateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(8);
    auto s = std::make_unique<series>(page);
    // Indexes 2, 3 and 5 are gaps between known values; 0 and 7 have a known value on one side
    // only and so stay NA.
    const double v[] = {na, 1, na, na, 4, na, 9, na};
    for (int i = 0; i < 8; ++i) s->SetValue(i, v[i]);
    s->SetName(vstring("X"), false);
    // Taken before the move, after which s is null and the page owns the series.
    source = s.get();
    page.AddObject(std::move(s));
  }
  void TearDown() override { ClearError(); }
  std::vector<double> Output(const char* name) {
    auto* out = dynamic_cast<series*>(page.FindObject(vstring(name), 0, false));
    std::vector<double> v;
    // A missing object yields an empty vector, which expect_values then reports as a size
    // mismatch.
    if (out)
      for (int i = 0; i < out->Length(); ++i) v.push_back(out->Value(i));
    return v;
  }
  workfile page;
  series* source = nullptr;
};

TEST_F(SeriesInterpolateTest, SampleAndOutsideValues) {
  // Observations 1 to 5 are indexes 0 to 4. The 9 at index 6 is outside, so index 5 stays NA
  // instead of becoming 6.5.
  ASSERT_TRUE(page.CurrentSample()->Set(vstring("1 5"), 0, false));
  std::string command;
  ASSERT_TRUE(series_interpolate(*source, vstring("y"), Filled({}), &command)) << ErrorCode();
  EXPECT_EQ(command, "x.ipolate y");
  // Outside the sample the source values stay; the gap after 4 lies outside it.
  expect_values(Output("Y"), {na, 1, 2, 3, 4, na, 9, na}, "kept");
  // The null pointer asks for no command text. With F=NA the 9 at index 6 is blanked rather than
  // copied from the source.
  ASSERT_TRUE(series_interpolate(*source, vstring("z"), Filled({"F=NA"}), nullptr));
  expect_values(Output("Z"), {na, 1, 2, 3, 4, na, na, na}, "f=na");
  EXPECT_TRUE(IsNA(source->Value(2)));  // the source never changes
}

TEST_F(SeriesInterpolateTest, Errors) {
  // A sample with a break.
  ASSERT_TRUE(page.CurrentSample()->Set(vstring("1 3 6 8"), 0, false));
  EXPECT_FALSE(series_interpolate(*source, vstring("y"), Filled({}), nullptr));
  EXPECT_EQ(ErrorCode(), 99);
  // The refusal comes before any output object is added to the page.
  EXPECT_EQ(page.FindObject(vstring("Y"), 0, false), nullptr);
  ClearError();
  // An unbroken sample again, so that the next refusal is due to the type and not to the sample.
  ASSERT_TRUE(page.CurrentSample()->Set(vstring("1 8"), 0, false));
  EXPECT_FALSE(series_interpolate(*source, vstring("y"), Filled({"TYPE=SQUARE"}), nullptr));
  EXPECT_EQ(ErrorCode(), kErrInvalidInterpolationType);
  ClearError();
  // The options are valid again, so the panel structure is what the last call refuses.
  ASSERT_TRUE(page.MakePanelIds(2));
  EXPECT_FALSE(series_interpolate(*source, vstring("y"), Filled({}), nullptr));
  EXPECT_EQ(ErrorCode(), kErrPanelStructure);
}

}  // namespace
