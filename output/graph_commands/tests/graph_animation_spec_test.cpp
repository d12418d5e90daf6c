#include "output/graph_commands/graph_animation_spec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

constexpr int kAnnual = 10, kSemiAnnual = 11, kMonthly = 13, kNineYear = 2;

// A page of n periods numbered from base (years on an annual page).
AnimationCalendar calendar(int n, int frequency, int base = 1990) {
  AnimationCalendar c;
  c.count = n;
  c.frequencyCode = frequency;
  c.text = [base](int i) { return std::to_string(base + i); };
  c.position = [base](const std::string& t) {
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end && *end == 0 && !t.empty() ? static_cast<int>(v - base) : -1;
  };
  return c;
}

// A specification over the whole page, as a save over the full sample makes it.
AnimationSampleSpec whole_page(int n, int frequency) {
  return AnimationSampleSpec(calendar(n, frequency), AnimationPositions{0, n - 1, 0, n - 1, 0, n - 1});
}

// The data and axis ranges of every distinct frame, from the first to the one whose step
// reports the end.
std::vector<std::vector<int>> frames(AnimationSampleSpec& spec) {
  std::vector<std::vector<int>> out;
  spec.FirstFrame();
  bool ended = false;
  while (!ended) {
    const AnimationPositions& p = spec.Positions();
    out.push_back({p.dataStart, p.dataEnd, p.axisStart, p.axisEnd});
    spec.NextFrame(&ended);
  }
  return out;
}

class AnimationSpecTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(AnimationSpecTest, IncrementsFollowThePageFrequency) {
  struct Case {
    int n, frequency, axisInc, axisStartInc;
  } cases[] = {
      {120, kMonthly, 12, 12},    // a year of months
      {8, kMonthly, 1, 1},        // a step wider than the sample falls back to 1
      {30, kAnnual, 10, 10},
      {2, kSemiAnnual, 1, 1},     // by width: 1 below three positions, else 2
      {3, kSemiAnnual, 2, 2},
      {40, kNineYear, 8, 2},      // a share of the page: n / 5 and n / 20
      {4, kNineYear, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " periods of frequency " + std::to_string(c.frequency));
    AnimationSampleSpec spec = whole_page(c.n, c.frequency);
    EXPECT_EQ(spec.AxisInc(), c.axisInc);
    spec.SetKind(kAnimCustom);
    EXPECT_EQ(spec.AxisStartInc(), c.axisStartInc);
    EXPECT_EQ(spec.AxisEndInc(), c.axisStartInc);
    EXPECT_EQ(spec.DataInc(), 1);
  }
}

TEST_F(AnimationSpecTest, KindsStepTheirRanges) {
  using Frames = std::vector<std::vector<int>>;
  struct Case {
    int kind, n;
    Frames want;  // data start, data end, axis start, axis end per frame
  } cases[] = {
      // Fixed axis over all 4 years, the data revealed one year per frame.
      {kAnimExpanding, 4, {{0, 0, 0, 3}, {0, 1, 0, 3}, {0, 2, 0, 3}, {0, 3, 0, 3}}},
      // A ten-year window jumping by ten years over 30 years.
      {kAnimMoving, 30, {{0, 9, 0, 9}, {10, 19, 10, 19}, {20, 29, 20, 29}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    AnimationSampleSpec spec = whole_page(c.n, kAnnual);
    spec.SetKind(c.kind);
    EXPECT_EQ(frames(spec), c.want);
  }
  // Expanding with a moving axis: the data grow to the window's end, then the window moves on
  // by ten years and the data start again from its start.
  AnimationSampleSpec spec = whole_page(20, kAnnual);
  spec.SetKind(kAnimExpandingMoving);
  const Frames got = frames(spec);
  ASSERT_EQ(got.size(), 20u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], (std::vector<int>{0, i, 0, 9})) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[10 + i], (std::vector<int>{10, 10 + i, 10, 19})) << i;
}

TEST_F(AnimationSpecTest, FrameCountIsOneMoreThanTheDistinctFrames) {
  AnimationSampleSpec spec = whole_page(10, kAnnual);
  spec.SetKind(kAnimExpanding);
  EXPECT_EQ(spec.FrameCount(), 11);
  EXPECT_EQ(spec.Positions().dataEnd, 9) << "left on its last frame";
  // Two years of data per frame: 0 2 4 6 8 9, then the step that changes nothing.
  spec.SetDataInc(2);
  EXPECT_EQ(spec.FrameCount(), 7);
}

TEST_F(AnimationSpecTest, OptionsSetTheRangesAndBadOnesAreRefused) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    int code;             // 0: accepted by the options and by the validation
    std::string message;  // of a failed validation
  } cases[] = {
      {{{"ANS", "1995"}, {"ANE", "2005"}}, 0, ""},
      {{{"ANIMSTART", "1980"}}, kErrAnimationStart, ""},
      {{{"ANS", "soon"}}, kErrAnimationStart, ""},
      {{{"ANE", "2030"}}, kErrAnimationEnd, ""},
      {{{"DS", "1990"}, {"DE", "1995"}, {"AXS", "1990"}, {"AXE", "1990"}}, kErrNamedMessage,
       "Data start must proceed axis end"},
      {{{"DS", "1992"}, {"DE", "1991"}, {"AXS", "1990"}, {"AXE", "2000"}}, kErrNamedMessage,
       "Data end cannot be less than data start"},
      {{{"DS", "1990"}, {"DE", "2001"}, {"AXS", "1990"}, {"AXE", "2000"}}, kErrNamedMessage,
       "Data end cannot exceed axis end"},
      {{{"DS", "1990"}, {"DE", "1991"}, {"AXS", "1991"}, {"AXE", "2000"}}, kErrNamedMessage,
       "Data start cannot proceed axis start"},
      {{{"AXS", "2001"}, {"AXE", "2000"}}, kErrNamedMessage, "Axis end cannot be less than axis start"},
      {{{"ANS", "1995"}, {"ANE", "2005"}, {"AXS", "1993"}}, kErrNamedMessage,
       "Animation start cannot exceed axis start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front().first + "=" + c.options.front().second);
    ClearError();
    AnimationOptions o;
    o.kind = kAnimCustom;
    for (const auto& [key, value] : c.options) EXPECT_TRUE(o.Read(key, value));
    AnimationSampleSpec spec = whole_page(20, kAnnual);
    const bool ok = o.ApplyTo(spec) && spec.ValidateRanges(spec.Kind());
    EXPECT_EQ(ok, c.code == 0);
    EXPECT_EQ(ErrorCode(), c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(CurrentErrorState().name.str(), c.message);
    }
  }
}

TEST_F(AnimationSpecTest, PresetChecksAndRangeOptions) {
  AnimationOptions o;
  EXPECT_FALSE(o.Read("T", "GIF"));
  ASSERT_TRUE(o.Read("FPS", "500"));
  ASSERT_TRUE(o.Read("AXISRANGE", "4"));
  ASSERT_TRUE(o.Read("AI", "5"));
  o.kind = kAnimMoving;
  AnimationSampleSpec spec = whole_page(20, kAnnual);
  ASSERT_TRUE(o.ApplyTo(spec));
  EXPECT_EQ(spec.FramesPerSecond(), 100) << "the frame rate is held to 1 ... 100";
  EXPECT_TRUE(spec.ValidateRanges(kAnimMoving));
  // A five-year window moving by five: 0-4, 5-9, 10-14, 15-19.
  EXPECT_EQ(spec.FrameCount(), 5);

  struct Preset {
    int kind;
    const char* key;
    const char* message;
  } presets[] = {{kAnimMoving, "AI", "Invalid axis increment value"},
                 {kAnimExpanding, "DI", "Invalid data increment value"},
                 {kAnimExpandingMoving, "DI", "Invalid data increment value"}};
  for (const Preset& p : presets) {
    SCOPED_TRACE(p.key);
    ClearError();
    AnimationOptions zero;
    zero.kind = p.kind;
    ASSERT_TRUE(zero.Read(p.key, "0"));
    AnimationSampleSpec s = whole_page(20, kAnnual);
    ASSERT_TRUE(zero.ApplyTo(s));
    EXPECT_FALSE(s.ValidateRanges(p.kind));
    EXPECT_EQ(CurrentErrorState().name.str(), p.message);
  }
  // Four positions on a 9-year page give no axis step at all, so the first moving window is
  // empty (it ends before it starts) and is refused.
  ClearError();
  AnimationSampleSpec few = whole_page(4, kNineYear);
  EXPECT_EQ(few.AxisInc(), 0);
  EXPECT_FALSE(few.ValidateRanges(kAnimMoving));
  EXPECT_EQ(CurrentErrorState().name.str(), "Axis end cannot be less than axis start");
}

TEST_F(AnimationSpecTest, KindWords) {
  const std::pair<const char*, int> words[] = {{"EXP", 0}, {"EXPANDING", 0}, {"MOV", 1}, {"MOVING", 1},
                                               {"EXPMOV", 2}, {"EXPANDINGMOVING", 2}, {"CUS", 3}, {"CUSTOM", 3},
                                               {"exp", -1}, {"SLIDE", -1}};
  for (const auto& [word, kind] : words) EXPECT_EQ(animation_kind_of_word(word), kind) << word;
}

}  // namespace
