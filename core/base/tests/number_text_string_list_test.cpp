#include "core/base/number_text_string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/base/number_text_scratch.h"

namespace {

vstrList list_of(const std::vector<const char*>& texts) {
  vstrList list;
  for (const char* t : texts) list.Add(vstring(t));
  return list;
}

// A proportional font: capitals W and M take three units, i and l one, every other character two.
int proportional_width(const vstring& text) {
  int width = 0;
  for (char c : text.str()) width += (c == 'W' || c == 'M') ? 3 : (c == 'i' || c == 'l') ? 1 : 2;
  return width;
}

}  // namespace

TEST(StringListWidest, ByMeasure) {
  struct Case {
    std::vector<const char*> texts;
    bool proportional;
    int index;
  } cases[] = {
      {{}, false, -1},
      {{"ab", "abcd", "xyz"}, false, 1},
      {{"abc", "xyz", "ab"}, false, 0},  // the first of equally wide strings
      {{"WWW", "illllll"}, false, 1},    // character count: 7 > 3
      {{"WWW", "illllll"}, true, 0},     // drawn: 9 > 7
      {{"", ""}, false, 0},
  };
  for (const Case& c : cases) {
    const vstrList list = list_of(c.texts);
    const TextWidthMeasure measure = c.proportional ? TextWidthMeasure(proportional_width) : nullptr;
    EXPECT_EQ(list.WidestIndex(measure), c.index) << c.texts.size();
    EXPECT_EQ(list.Widest(measure).str(), c.index < 0 ? "" : c.texts[static_cast<size_t>(c.index)]);
  }
}

TEST(SecondScratch, GrowsKeepingTheText) {
  ASSERT_GE(second_scratch_capacity(), kSecondScratchInitialCapacity);
  const int32_t start = second_scratch_capacity();
  std::strcpy(second_scratch_text(), "kept");

  struct Case {
    int32_t needed, grow;
    int32_t result;
    bool grows;
  } cases[] = {
      {start - 1, 0, 1, false},       // already fits
      {start, 0, 1, true},            // needs one byte more than it holds
      {64000000, 0, 0, false},        // cannot exceed the maximum
      {10, 1000000, 1, false},
  };
  for (const Case& c : cases) {
    const int32_t before = second_scratch_capacity();
    EXPECT_EQ(second_scratch_reserve(c.needed, c.grow), c.result) << c.needed;
    if (c.grows) {
      // At least a quarter of the old capacity more than needed.
      EXPECT_EQ(second_scratch_capacity(), c.needed + before / 4);
    } else {
      EXPECT_EQ(second_scratch_capacity(), before);
    }
    EXPECT_STREQ(second_scratch_text(), "kept");
  }
}

TEST(SecondScratch, EachThreadHasItsOwn) {
  std::strcpy(second_scratch_text(), "main");
  const char* mine = second_scratch_text();
  const char* theirs = nullptr;
  std::thread other([&theirs] {
    std::strcpy(second_scratch_text(), "other");
    theirs = second_scratch_text();
  });
  other.join();
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ(second_scratch_text(), "main");
}
