// SETCONVERT: method words read in order, the backslash split, and the procedure's errors.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/page.h"

namespace {

// A small method table in the manner of the application's: two high-to-low methods (one with an
// NA-propagating form) and two low-to-high methods.
int fake_reader(std::string_view word, int code) {
  const std::string w(word);
  if (w == "AVG") return (code & 0x1F00) | 1;
  if (w == "AVGNA") return (code & 0x1F00) | 1 | 0x80;
  if (w == "SUM") return (code & 0x1F00) | 2;
  if (w == "LINEAR") return (code & 0x8F) | 0x300;
  if (w == "CONSTANT") return (code & 0x8F) | 0x100;
  return code;
}

class SeriesConversionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_freq_method_word_reader(fake_reader);
    page.InitializeUndated(4);
  }
  void TearDown() override {
    ClearError();
    set_freq_method_word_reader(nullptr);
  }
  workfile page;
};

TEST_F(SeriesConversionTest, MethodWordsSetTheirHalves) {
  struct Case {
    const char* text;
    int start;
    int expected;
  } cases[] = {
      {"", 0, 0},
      {"avg", 0, 0x001},
      {"avgna", 0, 0x081},
      {"avg\\linear", 0, 0x301},
      {"\\linear", 0, 0x300},
      {"sum\\", 0, 0x002},
      {"avg sum", 0, 0x002},          // later words override earlier ones
      {"bogus avg", 0, 0x001},        // unknown words change nothing
      {"linear avgna sum", 0, 0x302},  // a plain down method drops the NA bit
      {"constant", 0x081, 0x181},      // an up method keeps the down half and its NA bit
      {"sum\\avg", 0, 0x001},          // both parts are read the same way
  };
  for (const Case& c : cases) EXPECT_EQ(parse_freq_method(vstring(c.text), c.start), c.expected) << c.text;
}

TEST_F(SeriesConversionTest, SetConversionReplacesTheHeaderOrFails) {
  series x(page);
  ASSERT_TRUE(series_set_conversion(x, "avg\\linear"));
  EXPECT_EQ(x.ConversionMethods(), 0x301);
  // A text that names nothing is refused and leaves the methods alone.
  EXPECT_FALSE(series_set_conversion(x, "bogus"));
  EXPECT_EQ(ErrorCode(), kErrFreqConvOption);
  EXPECT_EQ(x.ConversionMethods(), 0x301);
  ClearError();
  // The empty text is "default" for both halves.
  ASSERT_TRUE(series_set_conversion(x, ""));
  EXPECT_EQ(x.ConversionMethods(), 0);
}

TEST_F(SeriesConversionTest, ReachedThroughTheSeriesKeywordTable) {
  series x(page);
  int code = x.ViewCodeByName("setconvert");
  ASSERT_EQ(code, 206);
  run_object_method(x, code, "METHOD", {}, vstring("sum \\ constant"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(x.ConversionMethods(), 0x102);
}

}  // namespace
