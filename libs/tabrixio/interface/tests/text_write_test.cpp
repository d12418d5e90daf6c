// Writing text tables through the exported interface, and reading them back.
#include <gtest/gtest.h>

#include <filesystem>

#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {
namespace {

// The written bytes, read once with pandas (read_csv with parse_dates=["day"]) as:
//   label=['plain', 'a, b', 'say "x"', 'two\nlines'], x=[1.5, nan, -2.0, 1e+20],
//   day=[2024-01-31, 2024-02-29, NaT, 1999-12-31]
TEST(TextWrite, CsvRoundTrip) {
  const std::string path = temp_path("written.csv");
  // The label is declared 20 wide, enough for the longest sample text, while the number and date
  // columns leave their width unset.
  DsHandle h = open_table_for_writing(-1, path, "", {{"label", 2, 20}, {"x", 20}, {"day", 30}});
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(DsCommitHeader(h), 0) << last_error();
  // Day numbers of 2024-01-31, 2024-02-29 and 1999-12-31 counted from 0001-01-01 (Python ordinals - 1).
  const double days[] = {738915, 738944, 0, 730118};
  const char* labels[] = {"plain", "a, b", "say \"x\"", "two\nlines"};
  const double xs[] = {1.5, 0, -2, 1e20};
  for (int r = 0; r < 4; ++r) {
    put_text(h, 0, labels[r]);
    // The state decides, not the value: row 1 passes 0 with state 1 and the file gets NA. The date
    // of row 2 is handled the same way.
    put_number(h, 1, xs[r], r == 1 ? 1 : 0);
    put_number(h, 2, days[r], r == 2 ? 1 : 0, 30);
    ASSERT_EQ(DsWriteRow(h, -1), 0) << last_error();
  }
  // Both closes come before the bytes are read, so that the comparison sees the finished file.
  ASSERT_EQ(DsCloseTable(h), 0) << last_error();
  ASSERT_EQ(DsCloseDataset(h), 0);
  // Only texts with a comma, a quote or a line break are quoted, and inner quotes are doubled. The
  // line break inside a text stays a bare LF although the lines themselves end in CR LF.
  EXPECT_EQ(read_file(path),
            "label,x,day\r\n"
            "plain,1.5,2024-01-31\r\n"
            "\"a, b\",NA,2024-02-29\r\n"
            "\"say \"\"x\"\"\",-2,NA\r\n"
            "\"two\nlines\",1e+20,1999-12-31\r\n");
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"label", "x", "day"}));
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"plain", "1.5", "2024-01-31"},
                                                          {"a, b", "NA", "2024-02-29"},
                                                          {"say \"x\"", "-2", "NA"},
                                                          {"two\nlines", "1e+20", "1999-12-31"}}));
}

TEST(TextWrite, HeadingAttributeRowsRoundTrip) {
  const std::string path = temp_path("attributes.txt");
  // A file left by an earlier run is removed, so the bytes compared below can only come from this
  // run.
  std::filesystem::remove(path);
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 113, path.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  ASSERT_EQ(DsOpenTable(h, "", 1, 0), 0);
  ASSERT_EQ(DsSetVarCount(h, 2), 0);
  // One heading row holds the names and the second holds attribute 1; the count has to be set
  // before the attributes, which are checked against it.
  ASSERT_EQ(DsSetColHeadRowCount(h, 2), 0);
  value_spec number;
  number.type = 20;
  ASSERT_EQ(DsSetVar(h, 0, "gdp", "", "", &number), 0);
  ASSERT_EQ(DsSetVar(h, 1, "cpi", "", "", &number), 0);
  EXPECT_EQ(DsSetVarAtt(h, 0, 1, "Units", "bn"), 0);
  EXPECT_EQ(DsSetVarAtt(h, 1, 1, "Units", "index"), 0);
  EXPECT_EQ(DsSetVarAtt(h, 1, 5, "Beyond", "x"), 1);  // outside the heading rows: refused silently
  ASSERT_EQ(DsCommitHeader(h), 0) << last_error();
  for (double v : {1.5, 2.5}) {
    put_number(h, 0, v, 0);
    put_number(h, 1, v * 10, 0);
    ASSERT_EQ(DsWriteRow(h, -1), 0);
  }
  // The table is not closed separately here; closing the dataset has to finish the file as well.
  ASSERT_EQ(DsCloseDataset(h), 0);
  // Tab-separated text ends its lines with LF; the comma-separated file above keeps CR LF.
  EXPECT_EQ(read_file(path), "gdp\tcpi\nbn\tindex\n1.5\t15\n2.5\t25\n");

  ASSERT_EQ(DsOpenDataset(&h, 113, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0);
  // The file stores only the attribute values bn and index, not the word Units, so the names of
  // the heading rows have to be given again for reading.
  ASSERT_EQ(DsOpenTable(h, "colhead=2, colheadnames=(Name, Units)", 0, 0), 0) << last_error();
  char name[32], value[32];
  ASSERT_EQ(DsGetVarAtt(h, 1, 1, name, sizeof name, value, sizeof value), 0);
  EXPECT_STREQ(name, "Units");
  EXPECT_STREQ(value, "index");
  // Text outputs that are not wanted are passed as a null pointer with size 0.
  ASSERT_EQ(DsGetVar(h, 1, name, sizeof name, nullptr, 0, nullptr, 0, &number), 0);
  EXPECT_STREQ(name, "cpi");
  DsCloseDataset(h);
}

TEST(TextWrite, FailedWriteKeepsTheOldFile) {
  const std::string path = temp_path("keep.csv");
  // The old content is there to be lost: opening for writing must not empty the file before a
  // header has been committed.
  write_file(path, "old\r\n");
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, -1, path.c_str(), 0, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  ASSERT_EQ(DsOpenTable(h, "", 1, 0), 0);
  ASSERT_EQ(DsSetVarCount(h, 1), 0);
  // A spec without a type cannot define a column, so DsSetVar refuses it. The one declared column
  // then stays undefined and the commit fails too.
  value_spec untyped;
  EXPECT_EQ(DsSetVar(h, 0, "v", "", "", &untyped), 1);
  EXPECT_EQ(DsGetErrno(), 1911);
  EXPECT_EQ(DsCommitHeader(h), 1);
  DsCloseDataset(h);
  EXPECT_EQ(read_file(path), "old\r\n");
}

TEST(TextWrite, CreateNewRefusesAnExistingFile) {
  const std::string path = temp_path("exists.csv");
  write_file(path, "a\n");
  DsHandle h = nullptr;
  // The 1 after the path asks for a new file, so an existing one is an error and nothing is opened
  // that would need closing.
  EXPECT_EQ(DsOpenDataset(&h, -1, path.c_str(), 1, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 106);
}

}  // namespace
}  // namespace tabrixio_test
