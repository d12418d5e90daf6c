// SPSS system files through the exported interface: files written by other programs, what we
// write read back by PSPP, value labels grouped into tables, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "libs/tabrixio/interface/tests/stats_test_support.h"

namespace tabrixio_test {
namespace {

using rows_t = std::vector<text_row>;

struct table_info {
  std::string name, description;
  int kind;
};

// Returns an empty list when the file does not open, so callers check the size before they index
// it.
std::vector<table_info> tables_of(const std::string& path, int code) {
  std::vector<table_info> out;
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, code, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return out;
  int count = 0;
  DsGetTableCount(h, &count);
  // Runs one step past the last table on purpose, to ask for an index that does not exist; that
  // answer is not stored. The buffers are cleared first, so a call that leaves them alone yields
  // empty texts.
  for (int i = 0; i <= count; ++i) {
    char name[256] = {}, description[512] = {};
    int kind = -1;
    DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, i);
    if (i < count) out.push_back({name, description, kind});
  }
  DsCloseDataset(h);
  return out;
}

TEST(SpssRead, FilesOfOtherPrograms) {
  read_table t;
  ASSERT_TRUE(read_table_named(sample_path("testdata.sav"), "", t)) << last_error();
  ASSERT_EQ(t.rows.size(), 5u);
  // As PSPP lists the file, with the file's own missing values (1 to 2, 99, "a") read as missing.
  EXPECT_EQ(column_values(t, "numeric"), (std::vector<std::string>{"1", "2", "3", "NA", "3"}));
  EXPECT_EQ(column_values(t, "numeric_long_label")[0], "NA");
  EXPECT_EQ(column_values(t, "numeric_long_label")[2], "3.33333");
  EXPECT_EQ(column_values(t, "factor_n_coded_miss"), (std::vector<std::string>{"1", "2", "NA", "5", "NA"}));
  EXPECT_EQ(column_values(t, "date"), (std::vector<std::string>{"1983-12-11", "2018-07-01", "2017-10-23", "NA", "NA"}));
  const std::vector<std::string> long_text = column_values(t, "string_500");
  // The column is 500 wide, but the text comes back without trailing blanks. System files hold
  // such long texts in several segments, and checking the last 30 characters (463 + 30 = 493)
  // shows that the pieces were joined in the right places.
  EXPECT_EQ(long_text[0].size(), 493u);
  EXPECT_EQ(long_text[0].substr(463), "was a greater artist than now.");
  EXPECT_EQ(long_text[2].size(), 397u);
  // Here "c" is an ordinary value; "a" is the one the file declares missing.
  EXPECT_EQ(column_values(t, "string_miss")[1], "c");

  read_table electric;
  ASSERT_TRUE(read_table_named(sample_path("electric.sav"), "", electric)) << last_error();
  ASSERT_EQ(electric.rows.size(), 240u);
  // dayofwk 9 is a missing code of the file.
  EXPECT_EQ(electric.rows[0], (text_row{"13", "3", "40", "70", "16", "321", "0", "68.8", "190", "NA", "0", "Y", "1"}));
}

TEST(SpssRead, EqualLabelSetsShareOneTable) {
  const auto tables = tables_of(sample_path("testdata.sav"), 101);
  ASSERT_GE(tables.size(), 3u);
  EXPECT_EQ(tables[0].name, "<data table>");
  // Label tables are looked up by their description, because their names do not tell which column
  // they belong to.
  std::string factor_table;
  for (const auto& t : tables)
    if (t.description == "Labels for factor_numeric") factor_table = t.name;
  ASSERT_FALSE(factor_table.empty());
  read_table labels;
  ASSERT_TRUE(read_table_named(sample_path("testdata.sav"), factor_table, labels)) << last_error();
  EXPECT_EQ(labels.rows, (rows_t{{"1", "strongly disagree"}, {"2", "disagree"}, {"3", "neither agree nor disagree"},
                                 {"4", "agree"}, {"5", "strongly agree"}}));
  read_table data;
  ASSERT_TRUE(read_table_named(sample_path("testdata.sav"), "", data));
  EXPECT_TRUE(tables_of(sample_path("electric.sav"), 101).size() >= 1);
}

// Creates the one label set of the test. Two columns refer to it, one as "grades" and one as
// "GRADES".
void spss_labels(DsHandle h) {
  write_label_table(h, "grades", {{1, "low"}, {2, "high"}});
}

TEST(SpssWrite, ReadsBackHereAndInPspp) {
  const std::string path = temp_path("written.sav");
  // Longer than 255 characters, so the writer has to split the column into segments and the reader
  // has to join them again.
  const std::string long_text(300, 'x');
  const std::vector<column_def> columns = {{"name", 2, 10, "The name"}, {"grade", 11, 0, "", "grades"}, {"score", 20},
                                           {"day", 26}, {"long_text_column", 2, 300}, {"also_graded", 9, 0, "", "GRADES"}};
  // The rows cover a normal case, a row with everything missing, and extremes. 1582-10-14 lies in
  // the ten days dropped when the Gregorian calendar was introduced, so it survives only if both
  // sides count that calendar backwards past its start.
  const rows_t rows = {{"alpha", "1", "1.5", "2000-01-01", long_text, "2"},
                       {"NA", "NA", "NA", "NA", "NA", "NA"},
                       {"omega", "2", "-1e+300", "1582-10-14", "short", "1"}};
  ASSERT_TRUE(write_table(101, path, "", columns, rows, spss_labels)) << last_error();
  read_table t;
  ASSERT_TRUE(read_table_named(path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"name", "grade", "score", "day", "long_text_column", "also_graded"}));
  // Numbers keep every digit; a missing text reads back empty.
  rows_t expected = rows;
  expected[1][0] = expected[1][4] = "";
  EXPECT_EQ(t.rows, expected);
  const auto tables = tables_of(path, 101);
  // The data table and one label table: the two spellings of the set's name led to a single table,
  // whose description names both columns.
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[1].description, "Labels for grade and also_graded");

  if (!have_pspp()) GTEST_SKIP() << "PSPP is not installed";
  const std::string csv = temp_path("written_sav.csv");
  // Removed first, so that a failed conversion cannot be hidden by an older result.
  std::filesystem::remove(csv);
  run_command("pspp-convert " + path + " " + csv + " 2>&1");
  const std::string text = read_file(csv);
  // In the row of missing values PSPP prints a blank for each number and date and nothing for the
  // two texts, hence the two adjacent commas near the end. In the portable file the missing text
  // prints as a blank too.
  EXPECT_EQ(text,
            "name,grade,score,day,long_text_column,also_graded\n"
            "alpha,1,1.5,01/01/2000," + long_text + ",2\n"
            ", , , ,, \n"
            "omega,2,-1e+300,10/14/1582,short,1\n");
  // The CSV shows codes and no labels, so a second PSPP run lists the dictionary entry of grade to
  // prove that the labels were written.
  const std::string script = temp_path("labels.sps");
  write_file(script, "GET FILE='" + path + "'.\nDISPLAY DICTIONARY /VARIABLES=grade.\n");
  const std::string listing = run_command("pspp -O format=csv " + script + " 2>&1");
  EXPECT_NE(listing.find("1,low"), std::string::npos) << listing;
  EXPECT_NE(listing.find("2,high"), std::string::npos) << listing;
}

TEST(SpssWrite, Refusals) {
  const std::string path = temp_path("names.sav");
  // Reserved words are refused in either case, as "WITH" and "and" show, next to a leading digit
  // and an embedded blank.
  for (const char* name : {"WITH", "1abc", "a b", "and"}) {
    EXPECT_FALSE(write_table(101, path, "", {{name, 20}}, {{"1"}})) << name;
    EXPECT_EQ(DsGetErrno(), 1908) << name;
  }
  // One character more than the 64 that SPSS allows in a name.
  EXPECT_FALSE(write_table(101, path, "", {{std::string(65, 'a'), 20}}, {{"1"}}));
  EXPECT_EQ(DsGetErrno(), 1908);
  // The counterpart to the refusals: these signs are accepted after a leading letter.
  EXPECT_TRUE(write_table(101, path, "", {{"a_@#$.", 20}}, {{"1"}})) << last_error();

  DsHandle h = nullptr;
  EXPECT_EQ(DsOpenDataset(&h, 101, temp_path("missing.sav").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 104);
  // The file exists and is not short, so the error is 1500 for its content, not 104 for a missing
  // file.
  write_file(temp_path("garbage.sav"), std::string(300, 'g'));
  EXPECT_EQ(DsOpenDataset(&h, 101, temp_path("garbage.sav").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1500);

  ASSERT_EQ(DsOpenDataset(&h, 101, sample_path("testdata.sav").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0);
  ASSERT_EQ(DsOpenTable(h, "<data table>", 0, 0), 0);
  // A handle holds one open table at a time. With the data table still open, a second open fails
  // with 1904 until DsCloseTable is called.
  EXPECT_EQ(DsOpenTable(h, "label1", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1904);
  DsCloseTable(h);
  int count = 0;
  for (const char* name : {"label0", "label99", "nothing"}) {
    // Opening accepts names that match no table; the lookup happens at the next call that needs
    // the table, which fails with 1905. The loop also shows that such a failure does not block the
    // next open, since no DsCloseTable comes between.
    EXPECT_EQ(DsOpenTable(h, name, 0, 0), 0);
    EXPECT_EQ(DsGetVarCount(h, &count), 1) << name;
    EXPECT_EQ(DsGetErrno(), 1905);
  }
  // Table names match without regard to case. A label table has two columns, the value and its
  // label.
  EXPECT_EQ(DsOpenTable(h, "LABEL1", 0, 0), 0);
  EXPECT_EQ(DsGetVarCount(h, &count), 0);
  EXPECT_EQ(count, 2);
  DsCloseDataset(h);
}

TEST(SpssRead, MalformedFilesFailCleanly) {
  const std::string good = read_file(sample_path("testdata.sav"));
  const std::string path = temp_path("cut.sav");
  // Starts with the empty file and grows by 97 bytes. The result of each read is ignored, since a
  // cut may leave a file that still yields some rows.
  for (size_t n = 0; n < good.size(); n += 97) {
    write_file(path, good.substr(0, n));
    read_table t;
    read_table_named(path, "", t);  // an error or fewer rows, never a crash
  }
  std::string huge = good;
  // The length 16 has to be given, because the literal contains NUL bytes and would otherwise end
  // after the first byte.
  const std::string machine_info("\x07\0\0\0\x03\0\0\0\x04\0\0\0\x08\0\0\0", 16);
  const size_t at = huge.find(machine_info);
  ASSERT_NE(at, std::string::npos);
  // Overwrites the last of the four little-endian integers, changing 8 to 2147483647. The file
  // keeps its size, so the open has to notice that the stated length cannot fit.
  huge.replace(at + 12, 4, std::string("\xff\xff\xff\x7f", 4));  // a record longer than the file
  write_file(path, huge);
  DsHandle h = nullptr;
  EXPECT_EQ(DsOpenDataset(&h, 101, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1500);
}

}  // namespace
}  // namespace tabrixio_test
