/*
 * Checks that a frequency grid can be rebuilt from a code and the grid embedded beside it, and
 * that the current page's frequency comes from an installed hook. The code decides whether the
 * embedded grid counts at all: with kFreqCodeNone the copy is empty, whatever the grid holds. The
 * hook is shared by the whole program, so the last test starts and ends without one.
 */
#include "core/base/freq_spec.h"

#include <gtest/gtest.h>

#include "core/base/freq_spec_current_page.h"

namespace {

FreqSpec grid(int unit, int mult, int offset) {
  FreqSpec spec;
  spec.Init(unit, mult, kDefaultDatedOrigin, offset, false);
  return spec;
}

// Compares field by field, so a failure names the field that differs.
void expect_same_grid(const FreqSpec& a, const FreqSpec& b) {
  EXPECT_EQ(a.origin, b.origin);
  EXPECT_EQ(a.unit, b.unit);
  EXPECT_EQ(a.mult, b.mult);
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.inner_keep, b.inner_keep);
  EXPECT_EQ(a.inner_cycle, b.inner_cycle);
  EXPECT_EQ(a.outer_keep, b.outer_keep);
  EXPECT_EQ(a.outer_cycle, b.outer_cycle);
  EXPECT_EQ(a.alignment, b.alignment);
  EXPECT_EQ(a.anchored, b.anchored);
}

}  // namespace

TEST(FreqSpecFromBasedate, CopiesTheEmbeddedGrid) {
  FreqSpec weekdays = grid(tabrix::cal::FreqDaily7, 1, 3);
  // The bounds 1 to 5 fill the keep and cycle fields, so the copy is also tested with a filter in
  // place.
  ASSERT_TRUE(weekdays.SetBounds(1, 5, 0, 0, true, false));
  struct Case {
    const char* what;
    FreqSpec embedded;
  } cases[] = {
      {"quarterly shifted", grid(tabrix::cal::FreqQuarterly, 1, 17)},
      {"two-yearly", grid(tabrix::cal::FreqAnnual, 2, -4)},
      {"weekdays filter", weekdays},
      {"undated", grid(tabrix::cal::FreqUndated, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int code = c.embedded.GetCode(nullptr);
    // Without a real code FromBasedate would return an empty grid and the comparison below would
    // say nothing about copying.
    ASSERT_NE(code, kFreqCodeNone);
    expect_same_grid(FreqSpec::FromBasedate(code, c.embedded), c.embedded);
  }
}

TEST(FreqSpecFromBasedate, BaseWithoutFrequencyGivesEmptyGrid) {
  // A real monthly grid is passed on purpose: none of it may reach the result.
  const FreqSpec left_over = grid(tabrix::cal::FreqMonthly, 1, 9);
  const FreqSpec copy = FreqSpec::FromBasedate(kFreqCodeNone, left_over);
  EXPECT_TRUE(copy.IsEmpty());
  expect_same_grid(copy, FreqSpec());
}

namespace {

// The static object keeps one address, which the test compares with the pointer returned by the
// hook.
const FreqSpec& monthly_page() {
  static const FreqSpec spec = grid(tabrix::cal::FreqMonthly, 1, 0);
  return spec;
}

}  // namespace

TEST(CurrentPageFrequency, FollowsTheInstalledHook) {
  set_current_page_frequency_hook(nullptr);
  EXPECT_EQ(current_page_frequency(), nullptr);

  set_current_page_frequency_hook([]() -> const FreqSpec* { return &monthly_page(); });
  EXPECT_EQ(current_page_frequency(), &monthly_page());

  // A workfile without a page structure.
  set_current_page_frequency_hook([]() -> const FreqSpec* { return nullptr; });
  EXPECT_EQ(current_page_frequency(), nullptr);

  // Removing the hook brings back the null answer and leaves nothing installed for later tests.
  set_current_page_frequency_hook(nullptr);
  EXPECT_EQ(current_page_frequency(), nullptr);
}
