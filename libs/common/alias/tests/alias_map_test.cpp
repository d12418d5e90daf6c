/*
 * Exercises the alias map through its public calls: pairs entered and removed from either side,
 * bucket growth, and exchange with files and text buffers. The fixture gives each test its own
 * empty map and a scratch folder, so tests share no pairs or files. File tests compare exact
 * bytes, which fixes the line endings and blank lines of the output as well as the pairs. Failures
 * are checked by error code.
 */
#include "libs/common/alias/alias_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libs/common/messages/error_message.h"
#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

work_string ws(const std::string& s) { return work_string(std::string_view(s)); }

class AliasMap : public testing::Test {
 protected:
  scratch_folder dir;
  // Built from dir, so it has to be declared after it.
  std::string file = dir.file("alias.ini");
  alias_map map;
};

TEST_F(AliasMap, InsertFindRemoveBothSides) {
  map.insert("gdp", "GDP_Q");
  // With 24 characters this key takes the heap form, while "gdp" stays inline.
  map.insert("a_very_long_name_over_16", "x");
  EXPECT_EQ(map.find(0, "gdp")->rhs.text(), "GDP_Q");
  EXPECT_EQ(map.find(1, "x")->lhs.text(), "a_very_long_name_over_16");
  EXPECT_EQ(map.find(0, "GDP"), nullptr);  // case matters
  EXPECT_EQ(error_code_of([&] { map.insert("gdp", "other"); }), 1300);
  EXPECT_EQ(error_code_of([&] { map.insert("new", "GDP_Q"); }), 1300);
  try {
    map.remove_by_lhs("missing");
    FAIL();
  } catch (const db_exception& e) {
    EXPECT_EQ(error_message(e).str(), "couldn't find entry matching 'missing'");
  }
  // Removing by the right name must also free the left one, which the next line checks.
  map.remove_by_rhs("GDP_Q");
  EXPECT_EQ(map.find(0, "gdp"), nullptr);
  EXPECT_EQ(map.count(), 1);
}

TEST_F(AliasMap, GrowsAndShrinksItsBuckets) {
  for (int i = 0; i < 100; ++i) map.insert("l" + std::to_string(i), "r" + std::to_string(i));
  // The buckets double from 8 at 8, 16, 32 and 64 entries, so the 65th insert brings 128.
  EXPECT_EQ(map.bucket_count(), 128u);
  for (int i = 0; i < 100; ++i) EXPECT_NE(map.find(1, "r" + std::to_string(i)), nullptr) << i;
  for (int i = 0; i < 95; ++i) map.remove_by_lhs("l" + std::to_string(i));
  // Five pairs remain. The buckets halve when the count reaches 31, 15 and 7, which ends at 16;
  // the next halving would need a count of 3.
  EXPECT_LE(map.bucket_count(), 16u);
  EXPECT_EQ(map.find(0, "l99")->rhs.text(), "r99");
}

TEST_F(AliasMap, LoadsTheSectionAskedForWithoutCase) {
  // Mixes blanks inside headers, both comment marks, an empty line, tabs around '=' and a line
  // ending in LF alone.
  write_bytes(file, "x=y\r\n[  Other ]\r\na=b\r\n[ MyDb ]\r\n; comment\r\n' also\r\n\r\n lhs1 = rhs1\r\nlhs2\t=\trhs2\n[Next]\r\nz=w\r\n");
  ASSERT_TRUE(map.load(ws(file), work_string("MYDB")));
  EXPECT_EQ(map.count(), 2);
  EXPECT_EQ(map.find(0, "lhs2")->rhs.text(), "rhs2");
  EXPECT_FALSE(map.load(ws(file), work_string("absent")));
  EXPECT_EQ(map.count(), 0);
  // A missing file is an error, unlike a missing section, which returns false.
  EXPECT_EQ(error_code_of([&] { map.load(ws(dir.file("none.ini")), work_string("x")); }), 104);
  write_bytes(file, "[s]\r\nbroken line\r\n");
  EXPECT_EQ(error_code_of([&] { map.load(ws(file), work_string("s")); }), 1302);
}

TEST_F(AliasMap, SaveReplacesRenamesAppendsAndDrops) {
  write_bytes(file, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n");
  map.insert("p", "q");
  map.save(ws(file), work_string("a"), work_string(""));
  EXPECT_EQ(read_bytes(file), "[a]\r\np=q\r\n\r\n[b]\r\ny=2\r\n");
  map.save(ws(file), work_string("a"), work_string("renamed"));
  EXPECT_EQ(read_bytes(file), "[renamed]\r\np=q\r\n\r\n[b]\r\ny=2\r\n");
  // No section "c" exists yet, so it goes after the last line.
  map.save(ws(file), work_string("c"), work_string(""));
  EXPECT_EQ(read_bytes(file), "[renamed]\r\np=q\r\n\r\n[b]\r\ny=2\r\n[c]\r\np=q\r\n\r\n");
  alias_map empty;
  empty.save(ws(file), work_string("b"), work_string(""));
  EXPECT_EQ(read_bytes(file), "[renamed]\r\np=q\r\n\r\n[c]\r\np=q\r\n\r\n");
  map.save(ws(dir.file("new.ini")), work_string("s"), work_string(""));
  EXPECT_EQ(read_bytes(dir.file("new.ini")), "[s]\r\np=q\r\n\r\n");
}

TEST_F(AliasMap, BuffersRoundTripAndReportTheSizeNeeded) {
  const char text[] = "a=1\r\nbb = 22\r\n[stop]\r\nc=3\r\n";
  // The array's closing NUL is left out of the length. Reading stops at "[stop]", so c=3 is not
  // counted.
  map.read_from_buffer(text, static_cast<int32_t>(sizeof text - 1));
  EXPECT_EQ(map.count(), 2);
  // Filled beforehand so that the check below proves the NUL was written although no pair fits.
  char small[4] = "zzz";
  int32_t needed = 0;
  map.write_to_buffer(small, 4, &needed);
  EXPECT_EQ(small[0], '\0');
  // "a=1" and "bb=22" take 5 and 7 bytes with CR and LF, and the NUL takes one more.
  EXPECT_EQ(needed, 5 + 7 + 1);
  char big[64];
  map.write_to_buffer(big, 64, &needed);
  alias_map back;
  back.read_from_buffer(big, static_cast<int32_t>(std::strlen(big)));
  EXPECT_EQ(back.find(0, "bb")->rhs.text(), "22");
  EXPECT_EQ(back.count(), 2);
}

}  // namespace
}  // namespace tabrix::common
