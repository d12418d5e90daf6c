// SPSS portable files through the exported interface: files PSPP wrote, what we write read back
// by PSPP, label tables, line ends and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "libs/tabrixio/interface/tests/stats_test_support.h"

namespace tabrixio_test {
namespace {

using rows_t = std::vector<text_row>;

TEST(PorRead, FilesPsppWrote) {
  read_table t;
  ASSERT_TRUE(read_table_named(sample_path("dates.por"), "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"ID", "NAME", "BORN", "X"}));
  // DATE11 carries the format code 20 as in system files; -2.25 is a missing code of X.
  EXPECT_EQ(t.rows, (rows_t{{"1", "alpha", "2000-01-01", "1.5"}, {"2", "beta", "1582-10-15", "NA"}, {"3", "NA", "NA", "NA"}}));
  read_table labels;
  ASSERT_TRUE(read_table_named(sample_path("dates.por"), "label1", labels)) << last_error();
  EXPECT_EQ(labels.rows, (rows_t{{"1", "one"}, {"2", "two"}}));

  // Both samples must give the same rows, so the system file reader supplies the expected values
  // for the portable one. Only rows are compared, not names.
  read_table por, sav;
  ASSERT_TRUE(read_table_named(sample_path("electric.por"), "", por)) << last_error();
  ASSERT_TRUE(read_table_named(sample_path("electric.sav"), "", sav)) << last_error();
  EXPECT_EQ(por.rows, sav.rows);
}

TEST(PorRead, LineFeedsAloneReadAlike) {
  std::string bytes = read_file(sample_path("dates.por"));
  std::string lf;
  // Without CR each line is one byte shorter, so a reader that steps by a fixed 82 bytes per line
  // would lose its place.
  for (char c : bytes)
    if (c != '\r') lf.push_back(c);
  const std::string path = temp_path("lf.por");
  write_file(path, lf);
  read_table a, b;
  ASSERT_TRUE(read_table_named(path, "", a)) << last_error();
  ASSERT_TRUE(read_table_named(sample_path("dates.por"), "", b));
  EXPECT_EQ(a.rows, b.rows);
}

// Passed to write_table as its last argument. The name "kinds" has to match the one that the kind
// column gives in its column_def.
void por_labels(DsHandle h) { write_label_table(h, "kinds", {{1, "first"}, {2, "second"}}); }

TEST(PorWrite, ReadsBackHereAndInPspp) {
  const std::string path = temp_path("written.por");
  const std::vector<column_def> columns = {{"name", 2, 12}, {"kind", 11, 0, "", "kinds"}, {"x", 20, 0, "The x"}, {"day", 26}};
  const rows_t rows = {{"alpha", "1", "1.5", "2000-01-01"},
                       {"NA", "NA", "NA", "NA"},
                       {"a longer one", "2", "0.1", "1960-01-01"},
                       {"z", "2", "-2.25e+10", "1582-10-15"}};
  ASSERT_TRUE(write_table(102, path, "", columns, rows, por_labels)) << last_error();
  const std::string bytes = read_file(path);
  // A line is 80 characters plus CR LF, 82 bytes. The last line is filled up with Z, so the size
  // divides evenly.
  ASSERT_EQ(bytes.size() % 82, 0u);
  EXPECT_EQ(bytes.substr(40, 20), "ASCII SPSS PORT FILE");
  EXPECT_EQ(bytes.substr(80, 2), "\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "ZZ\r\n");
  read_table t;
  ASSERT_TRUE(read_table_named(path, "", t)) << last_error();
  // The missing text comes back as NA here, while the system file test in spss_test.cpp gets an
  // empty text.
  EXPECT_EQ(t.rows, rows);
  read_table labels;
  // The set was written as "kinds" but is opened as label1, the same name that the sample file
  // uses.
  ASSERT_TRUE(read_table_named(path, "label1", labels)) << last_error();
  EXPECT_EQ(labels.rows, (rows_t{{"1", "first"}, {"2", "second"}}));

  if (!have_pspp()) GTEST_SKIP() << "PSPP is not installed";
  const std::string csv = temp_path("written_por.csv");
  // A CSV left by an earlier run would otherwise pass the comparison even if the converter failed.
  std::filesystem::remove(csv);
  run_command("pspp-convert " + path + " " + csv + " 2>&1");
  EXPECT_EQ(read_file(csv),
            "NAME,KIND,X,DAY\n"
            "alpha,1,1.5,01/01/2000\n"
            ", , , \n"
            "a longer one,2,0.1,01/01/1960\n"
            "z,2,-22500000000,10/15/1582\n");
}

TEST(PorRead, MalformedFilesFailCleanly) {
  const std::string good = read_file(sample_path("dates.por"));
  const std::string path = temp_path("bad.por");
  struct bad_case {
    std::string bytes;
    int error;
  };
  std::string table = good;
  // The offset counts line ends too: with 82-byte lines, three CR LF pairs lie before byte 270,
  // which makes it character 264 of the text.
  table[200 + 70] = '!';  // a digit of the character table
  std::string number = good;
  // The replacement has the same seven characters, so all later bytes keep their places. If the
  // text were not in the sample, replace would throw on npos.
  number.replace(number.find("I1OC+3/"), 7, "Z000000");
  const bad_case cases[] = {{table, 1500}, {good.substr(0, 300), 103}, {std::string(200, ' '), 103}};
  for (const auto& c : cases) {
    write_file(path, c.bytes);
    DsHandle h = nullptr;
    EXPECT_EQ(DsOpenDataset(&h, 102, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
    EXPECT_NE(DsGetErrno(), 0);
    // h is reset to null for each case, so this closes a handle only when the failed open handed
    // one back.
    if (h) DsCloseDataset(h);
  }
  // The damaged number is checked through a whole table read, not through the open alone as the
  // cases above are.
  write_file(path, number);
  read_table t;
  EXPECT_FALSE(read_table_named(path, "", t));
  EXPECT_EQ(DsGetErrno(), 1515);
  // The first prefix is the empty file. As 7 and 82 share no factor, successive cuts move through
  // all columns of an 82-byte line, including the gap between CR and LF.
  for (size_t n = 0; n < good.size(); n += 7) {
    write_file(path, good.substr(0, n));
    read_table_named(path, "", t);  // an error or fewer rows, never a crash
  }
}

TEST(PorWrite, NameRules) {
  const std::string path = temp_path("names.por");
  // A reserved word, a leading digit and an embedded blank.
  for (const char* name : {"AND", "2x", "a b"}) {
    EXPECT_FALSE(write_table(102, path, "", {{name, 20}}, {{"1"}})) << name;
    EXPECT_EQ(DsGetErrno(), 1908) << name;
  }
}

}  // namespace
}  // namespace tabrixio_test
