/*
 * Checks the folder test, the date hint, the growing text and the string array, mostly at their
 * edges: null or empty input, cuts beyond the end and removal of a missing element.
 */
#include "platform/tabrixcommon/common_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tabrixcommon/string_spool.h"
#include "platform/tabrixcommon/vstring_array.h"

TEST(CommonServices, CheckDirExists) {
  const auto tmp = std::filesystem::temp_directory_path();
  EXPECT_TRUE(CheckDirExists(tmp.c_str()));
  EXPECT_FALSE(CheckDirExists((tmp / "no-such-folder-tabrix").c_str()));
  EXPECT_FALSE(CheckDirExists(""));
  EXPECT_FALSE(CheckDirExists(nullptr));
}

// The first check relies on no earlier code in the process having set the hint; the last line
// restores the default for later tests.
TEST(CommonServices, DateHint) {
  EXPECT_EQ(CommonDateHint(), kDateHintMonthFirst);
  SetCommonDateHint(kDateHintDayFirst);
  EXPECT_EQ(CommonDateHint(), 0x4000024);
  SetCommonDateHint(kDateHintMonthFirst);
}

TEST(StringSpool, GrowsAndCuts) {
  StringSpool s;
  EXPECT_EQ(s.last(), '\0');
  s.cat("ab").cat(vstring("cd"));
  s += 'e';
  s += "f";
  EXPECT_STREQ(s.optr(), "abcdef");
  EXPECT_EQ(s.len(), 6);
  EXPECT_EQ(s.last(), 'f');
  s.trunc(2);
  EXPECT_STREQ(s.optr(), "ab");
  // Cutting beyond the end does not lengthen the text.
  s.trunc(10);
  EXPECT_EQ(s.len(), 2);
  s.clear();
  EXPECT_EQ(s.len(), 0);
}

// add returns the index of the new element, and remove closes the gap, so z moves from 2 to 1.
// Elements gained by resize are null strings; a negative size empties the array.
TEST(VstringArray, AddRemoveResize) {
  vstringArray a;
  EXPECT_EQ(a.add("x"), 0);
  EXPECT_EQ(a.add("y"), 1);
  EXPECT_EQ(a.add("z"), 2);
  a.remove(1);
  ASSERT_EQ(a.Size(), 2);
  EXPECT_EQ(a[1], "z");
  a.remove(5);
  EXPECT_EQ(a.Size(), 2);
  a.resize(4);
  EXPECT_EQ(a.Size(), 4);
  EXPECT_TRUE(a[3].isNull());
  a.resize(-1);
  EXPECT_EQ(a.Size(), 0);
}
