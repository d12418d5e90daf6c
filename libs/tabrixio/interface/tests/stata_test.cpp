// Stata files through the exported interface: files written by other programs, round trips of
// every written release read back by pandas, value labels, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "libs/tabrixio/interface/tests/stats_test_support.h"

namespace tabrixio_test {
namespace {

using rows_t = std::vector<text_row>;

// A strL column keeps a fixed-size reference in each row and the text itself in a separate section
// of the file. If the reader took a wrong width for that reference, n, x and when would shift, so
// entire rows are compared and not just the note column.
TEST(StataRead, LongStringsKeepTheLaterColumnsInPlace) {
  for (const char* file : {"pandas_strl_117.dta", "pandas_strl_118.dta"}) {
    read_table t;
    ASSERT_TRUE(read_table_named(sample_path(file), "", t)) << file << " " << last_error();
    EXPECT_EQ(t.names, (std::vector<std::string>{"note", "n", "x", "when"})) << file;
    EXPECT_EQ(t.rows, (rows_t{{"first long text", "1", "1.5", "2000-01-01"},
                              {"NA", "2", "NA", "1959-12-31"},
                              {"third", "3", "-2.25", "2026-12-19"}}))
        << file;
  }
  read_table car;
  ASSERT_TRUE(read_table_named(sample_path("statacar.dta"), "", car)) << last_error();
  ASSERT_EQ(car.rows.size(), 8u);
  // The model names are stored once as long text and once as fixed-width text, so each column
  // checks the other without the names being listed here.
  EXPECT_EQ(column_values(car, "modelStrL"), column_values(car, "model"));
  // 32740 and -32767 are the ends of Stata's two-byte integer range. Codes from 32741 up mean
  // missing, so the reader has to keep 32740 as a number while the sixth car reads NA.
  EXPECT_EQ(column_values(car, "hp"), (std::vector<std::string>{"150", "98", "45", "80", "180", "NA", "32740", "-32767"}));
  EXPECT_EQ(column_values(car, "mileage")[2], "NA");  // .a
  EXPECT_EQ(column_values(car, "ldatecal")[0], "2001-01-03");
  EXPECT_EQ(column_values(car, "ldate")[1], "247");  // %tb is no calendar date
}

TEST(StataRead, DatesByDisplayFormat) {
  read_table t;
  ASSERT_TRUE(read_table_named(sample_path("datetime.dta"), "", t)) << last_error();
  // Values checked against the file's own do-file and computed once with Python's datetime.
  EXPECT_EQ(column_values(t, "td"), (std::vector<std::string>{"2001-05-15", "1999-04-01", "1975-11-15", "1960-08-26", "1987-12-16"}));
  // Each display format has its own unit, and the result is the first day of the period. %ty holds
  // the year itself, %tm counts months from January 1960 (51 * 12 + 5 = 617 gives 2011-06-01) and
  // %tq counts quarters from 1960 (51 * 4 + 1 = 205 gives 2011-04-01).
  EXPECT_EQ(column_values(t, "ty"), (std::vector<std::string>{"2011-01-01", "2011-01-01", "2011-01-01", "2012-01-01", "2012-01-01"}));
  EXPECT_EQ(column_values(t, "tm")[0], "2011-06-01");
  EXPECT_EQ(column_values(t, "tm")[3], "2012-02-01");
  EXPECT_EQ(column_values(t, "tq")[0], "2011-04-01");
  EXPECT_EQ(column_values(t, "tq")[3], "2012-01-01");
  // The unit is milliseconds since 1960-01-01: this value is 18803 days and 18906 seconds, which
  // is 05:15:06 on 2011-06-25.
  EXPECT_EQ(column_values(t, "tc")[0], "1624598106000");  // %tc stays a number (as R readstata13 reads it)
}

// One file is held against literal rows and the other against the result of the first, so a fault
// in byte order shows either in the values or in the missing codes of the second row.
TEST(StataRead, BothByteOrdersAndEveryMissingCode) {
  read_table msf, lsf;
  ASSERT_TRUE(read_table_named(sample_path("missings_msf.dta"), "", msf)) << last_error();
  ASSERT_TRUE(read_table_named(sample_path("missings_lsf.dta"), "", lsf)) << last_error();
  EXPECT_EQ(msf.names, (std::vector<std::string>{"b", "i", "n", "s"}));
  EXPECT_EQ(msf.rows, (rows_t{{"1", "1", "1", "1"}, {"NA", "NA", "NA", "NA"}}));
  EXPECT_EQ(lsf.rows, msf.rows);
}

TEST(StataRead, ValueLabelTables) {
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 100, sample_path("statacar.dta").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  int count = 0;
  ASSERT_EQ(DsGetTableCount(h, &count), 0);
  char name[64], description[64];
  int kind = -1;
  std::vector<std::string> names;
  // Index 0 is left out: the tables from 1 on are the ones expected to report kind 1, that of
  // value labels.
  for (int i = 1; i < count; ++i) {
    ASSERT_EQ(DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, i), 0);
    EXPECT_EQ(kind, 1);
    names.push_back(name);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "type_en"), names.end());
  // A refused open must leave no table open, or the open of the data table two steps below would
  // fail with 1904 too.
  EXPECT_EQ(DsOpenTable(h, "no_such_labels", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1902);
  // The name is matched without regard to case or surrounding blanks; write_table uses the plain
  // form "<data table>".
  ASSERT_EQ(DsOpenTable(h, "  <DATA TABLE> ", 0, 0), 0);
  // The loop above found type_en, so the name is not the reason for this refusal: the data table
  // is still open, and a dataset handle takes one open table at a time.
  EXPECT_EQ(DsOpenTable(h, "type_en", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1904);
  DsCloseTable(h);
  DsCloseDataset(h);

  read_table labels;
  ASSERT_TRUE(read_table_named(sample_path("statacar.dta"), "type_en", labels)) << last_error();
  EXPECT_EQ(labels.names, (std::vector<std::string>{"Value", "Label"}));
  // -2147483647 and 2147483620 are the ends of Stata's four-byte integer range, so labels on the
  // extreme values must keep their numbers and not turn into NA.
  EXPECT_EQ(labels.rows, (rows_t{{"-2147483647", "min"}, {"1", "Off-Road"}, {"2", "Roadster"}, {"3", "City car"},
                                 {"4", "Family car"}, {"2147483620", "max"}}));
  read_table old;
  // The label table covers the value 1 alone, while the data also hold 1.2. The data table must
  // still give the plain numbers, with no label put in place of the 1.
  ASSERT_TRUE(read_table_named(sample_path("nonint.dta"), "v1", old)) << last_error();
  EXPECT_EQ(old.rows, (rows_t{{"1", "one"}}));
  ASSERT_TRUE(read_table_named(sample_path("nonint.dta"), "", old)) << last_error();
  EXPECT_EQ(old.rows, (rows_t{{"1"}, {"1.2"}}));
}

// One run of the round trip: the text passed as the version when the dataset is created, and the
// release number the file must then carry in its first byte.
struct release_case {
  const char* keyword;
  int release;
};

class StataWrite : public ::testing::TestWithParam<release_case> {};

// The values are given out of order on purpose of the check: the tests expect them back sorted as
// 1, 2, 3.
void write_labels(DsHandle h) { write_label_table(h, "sizes", {{3, "large"}, {1, "small"}, {2, "medium"}}); }

// Writes one table per release, then checks it in three ways: the first two bytes of the file, the
// rows and labels as read back through the interface, and the same data as pandas sees them.
TEST_P(StataWrite, ReadsBackHereAndInPandas) {
  const release_case c = GetParam();
  // The keywords that lead to release 114 share one file name. Within a process the tests run one
  // after another and each replaces the file before reading it, so they do not disturb each other.
  const std::string path = temp_path(std::string("written_") + std::to_string(c.release) + ".dta");
  // The third field is a width and matters for the text column only. "mid" names the label table
  // "sizes", which write_labels creates before the data table is opened, and type 26 lies in the
  // range that write_cell parses as a date.
  const std::vector<column_def> columns = {{"name", 2, 10, "The name"}, {"small", 7}, {"mid", 9, 0, "", "sizes"},
                                           {"big", 11}, {"x", 20}, {"day", 26}};
  // 70000 does not fit in two bytes, so "big" shows that the wide integer column is not narrowed;
  // 1959-12-31 lies one day before Stata's day zero and so is stored as a negative count.
  const rows_t rows = {{"alpha", "1", "2", "70000", "1.5", "2000-01-01"},
                       {"NA", "NA", "NA", "NA", "NA", "NA"},
                       {"omega", "-100", "-2", "-70000", "-0.25", "1959-12-31"}};
  ASSERT_TRUE(write_table(100, path, c.keyword, columns, rows, write_labels)) << last_error();
  const std::string bytes = read_file(path);
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.release);
  EXPECT_EQ(bytes[1], 2);  // least significant byte first
  read_table t;
  ASSERT_TRUE(read_table_named(path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"name", "small", "mid", "big", "x", "day"}));
  EXPECT_EQ(t.rows, rows);
  read_table labels;
  ASSERT_TRUE(read_table_named(path, "sizes", labels)) << last_error();
  if (c.release >= 108) EXPECT_EQ(labels.rows, (rows_t{{"1", "small"}, {"2", "medium"}, {"3", "large"}}));
  else EXPECT_EQ(labels.rows, (rows_t{{"1", "small"}, {"2", "medium"}, {"3", "large"}}));

  const std::string out = run_python(
      "d = pd.read_stata('" + path + "', convert_categoricals=False)\n"
      "print(list(d.columns))\n"
      "print(d['name'].tolist(), d['small'].tolist(), d['big'].tolist())\n"
      "print(d['x'].tolist(), [str(v)[:10] for v in d['day']])\n"
      "v = pd.io.stata.StataReader('" + path + "').value_labels().get('sizes')\n"
      "print(sorted(v.items()) if v else 'pandas reads no labels of this release')\n");
  // The skip stands after the checks of the interface's own reader, so those still run on a
  // machine without pandas.
  if (out == "SKIP\n") GTEST_SKIP() << "pandas is not installed";
  if (c.release == 110) return;  // a release pandas does not read
  // Stata has no missing code for fixed-width text, so the NA of "name" is stored as an empty
  // text. pandas shows it as '', while cell_text turns the missing state of the same cell into NA.
  EXPECT_EQ(out,
            "['name', 'small', 'mid', 'big', 'x', 'day']\n"
            "['alpha', '', 'omega'] [1.0, nan, -100.0] [70000.0, nan, -70000.0]\n"
            "[1.5, nan, -0.25] ['2000-01-01', 'NaT', '1959-12-31']\n"
            + std::string(c.release > 108 ? "[(1, 'small'), (2, 'medium'), (3, 'large')]" : "pandas reads no labels of this release") + "\n")
      << c.keyword;
}

// Keywords are matched without regard to case or surrounding blanks, as " v8 " and "v7/se" show.
// An unknown or empty keyword falls back to release 114.
INSTANTIATE_TEST_SUITE_P(Releases, StataWrite,
                         ::testing::Values(release_case{"V10", 114}, release_case{" v8 ", 113}, release_case{"v7/se", 111},
                                           release_case{"V7", 110}, release_case{"V6", 108}, release_case{"V5", 105},
                                           release_case{"other", 114}, release_case{"", 114}));

TEST(StataWrite, ValuesBeyondTheTypeAreMissingNotWrapped) {
  const std::string path = temp_path("range.dta");
  // 100 is the largest value of Stata's one-byte integer, so the two rows stand on either side of
  // the limit.
  ASSERT_TRUE(write_table(100, path, "V10", {{"b", 7}, {"s", 2, 3}}, {{"101", "abcdef"}, {"100", "xy"}})) << last_error();
  const std::string bytes = read_file(path);
  read_table t;
  ASSERT_TRUE(read_table_named(path, "", t)) << last_error();
  // 101 would be Stata's .a; the long text keeps the column's three bytes.
  EXPECT_EQ(t.rows, (rows_t{{"NA", "abc"}, {"100", "xy"}}));
}

// Refused are reserved words (_n, if), a leading digit, a blank and names that are too long: 33
// characters where V10 takes 32, and 9 where V6 takes 8. BYTE passes because reserved words are
// compared with their case.
TEST(StataWrite, ColumnNameRules) {
  const std::string path = temp_path("names.dta");
  struct name_case {
    const char* keyword;
    const char* name;
    bool legal;
  };
  const name_case cases[] = {{"V10", "_n", false}, {"V10", "if", false}, {"V10", "2x", false}, {"V10", "a b", false},
                             {"V10", "abcdefghijklmnopqrstuvwxyz1234567", false}, {"V6", "abcdefghi", false},
                             {"V10", "BYTE", true}, {"V10", "_a1", true}, {"V6", "abcdefgh", true}};
  for (const name_case& c : cases) {
    const bool ok = write_table(100, path, c.keyword, {{c.name, 20}}, {{"1"}});
    EXPECT_EQ(ok, c.legal) << c.name;
    if (!c.legal) {
      // write_table has closed the dataset by now, so the error number has to survive
      // DsCloseDataset.
      EXPECT_EQ(DsGetErrno(), 1908) << c.name;
    }
  }
}

// The first variable's label and the data label of the data table of a Stata file.
std::pair<std::string, std::string> stata_labels(const std::string& path) {
  DsHandle h = nullptr;
  // The marker keeps a file that fails to open apart from one whose label is simply empty.
  if (DsOpenDataset(&h, 100, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0) != 0) return {"<unreadable>", ""};
  char name[64] = {}, label[400] = {}, map[64] = {}, data_label[400] = {};
  value_spec spec;
  int stamp = 0;
  // The first failing call stops the chain. The label is then emptied, as DsGetVar may already
  // have filled it, and both closes below run either way.
  if (DsOpenTable(h, "", 0, 0) != 0 || DsGetVar(h, 0, name, sizeof name, label, sizeof label, map, sizeof map, &spec) != 0 ||
      DsGetOpenTableInfo(h, data_label, sizeof data_label, &stamp) != 0)
    label[0] = 0;
  DsCloseTable(h);
  DsCloseDataset(h);
  return {label, data_label};
}

// Texts of releases up to 117 are code page 1252 (pandas writes them in Latin-1, a subset of
// it), from 118 on UTF-8: the three files read as the same UTF-8 texts.
TEST(StataRead, OldReleasesHoldCodePage1252Texts) {
  for (const char* file : {"pandas_accents_114.dta", "pandas_accents_117.dta", "pandas_accents_118.dta"}) {
    SCOPED_TRACE(file);
    read_table t;
    ASSERT_TRUE(read_table_named(sample_path(file), "", t)) << last_error();
    EXPECT_EQ(column_values(t, "city"), (std::vector<std::string>{"Z\xC3\xBCrich", "S\xC3\xA3o Paulo", "NA"}));
    read_table labels;
    ASSERT_TRUE(read_table_named(sample_path(file), "place", labels)) << last_error();
    EXPECT_EQ(labels.rows, (rows_t{{"0", "Gen\xC3\xA8ve"}, {"1", "Z\xC3\xBCrich"}}));
    // The literal is split before the "e" because a hex escape takes every hex digit that follows:
    // "\x9Fe" would be read as one escape that is too large for a char.
    EXPECT_EQ(stata_labels(sample_path(file)),
              std::make_pair(std::string("Gr\xC3\xB6\xC3\x9F" "e der Stadt"), std::string("Daten f\xC3\xBCr Z\xC3\xBCrich")));
  }
}

// A text can be longer in UTF-8 than the column's bytes ("S\xE3o Paulo" fills str9): read into
// a buffer of the column's width and its terminator, as the importer does, it is whole or
// reported as cut (result 7), so that the reader asks again with room.
TEST(StataRead, TextsLongerInUtf8AreReportedAsCut) {
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 100, sample_path("pandas_accents_114.dta").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0);
  ASSERT_EQ(DsOpenTable(h, "", 0, 0), 0);
  char name[64], label[100], map[64];
  value_spec column;
  ASSERT_EQ(DsGetVar(h, 0, name, sizeof name, label, sizeof label, map, sizeof map, &column), 0);
  // "S\xE3o Paulo" is 9 bytes in the file but 10 in UTF-8, where the accented letter takes two.
  // "Z\xC3\xBCrich" is 7 bytes and fits either way.
  EXPECT_EQ(column.width, 9);
  int more = 0;
  for (const char* want : {"Z\xC3\xBCrich", "S\xC3\xA3o Paulo"}) {
    ASSERT_EQ(DsReadRow(h, &more), 0);
    value_spec spec;
    spec.type = 2;
    spec.width = column.width + 1;
    std::string buffer(static_cast<size_t>(spec.width) + 1, '\0');
    int result = 0, state = 0;
    ASSERT_EQ(DsReadElem(h, &result, 0, &spec, buffer.data(), &state), 0);
    // With a width of 9 this cuts the tenth byte, so "S\xC3\xA3o Paulo" loses its last letter. The
    // comparison below then fails unless the read reported result 7.
    buffer[static_cast<size_t>(column.width)] = '\0';  // the importer ends the text there
    if (result != 7) EXPECT_EQ(std::string(buffer.c_str()), want);
  }
  DsCloseTable(h);
  DsCloseDataset(h);
}

void write_town_labels(DsHandle h) { write_label_table(h, "towns", {{1, "Gen\xC3\xA8ve"}}); }

// The written releases store code page 1252: other programs read the accented letters, and the
// file reads back here as the UTF-8 it was written from; a character the code page lacks is '?'.
TEST(StataWrite, TextsAreStoredInCodePage1252) {
  const std::string path = temp_path("accents.dta");
  // The euro sign is the byte 0x80 in code page 1252 and three bytes in UTF-8, so it also tells
  // this code page from Latin-1, which has no euro sign.
  const std::string size_label = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC";  // "Größe €"
  ASSERT_TRUE(write_table(100, path, "V10", {{"city", 2, 12, size_label, "towns"}},
                          {{"Z\xC3\xBCrich"}, {"\xE2\x82\xAC" "5 \xE4\xB8\xAD"}}, write_town_labels))
      << last_error();
  const std::string bytes = read_file(path);
  // The raw bytes are searched because a reader and a writer that shared the same wrong code page
  // would still agree with each other in the round trip below.
  EXPECT_NE(bytes.find("Z\xFCrich"), std::string::npos);
  EXPECT_NE(bytes.find("\x80" "5 ?"), std::string::npos);
  EXPECT_NE(bytes.find("Gr\xF6\xDF" "e \x80"), std::string::npos);
  EXPECT_NE(bytes.find("Gen\xE8ve"), std::string::npos);
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos);  // no UTF-8 lead byte anywhere
  read_table t;
  ASSERT_TRUE(read_table_named(path, "", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"Z\xC3\xBCrich"}, {"\xE2\x82\xAC" "5 ?"}}));
  read_table labels;
  ASSERT_TRUE(read_table_named(path, "towns", labels)) << last_error();
  EXPECT_EQ(labels.rows, (rows_t{{"1", "Gen\xC3\xA8ve"}}));
  EXPECT_EQ(stata_labels(path).first, size_label);

  // R haven decodes these releases as code page 1252, pandas as Latin-1 (the euro sign is left
  // out of its check).
  if (run_command("Rscript -e 'library(haven)' >/dev/null 2>&1 && echo yes") == "yes\n") {
    // cat joins the two cities and the column label with "|", so one string covers both the data
    // and the variable label.
    EXPECT_EQ(run_command("Rscript -e \"d <- haven::read_dta('" + path +
                          "'); cat(d[['city']], attr(d[['city']], 'label'), sep = '|')\" 2>&1"),
              "Z\xC3\xBCrich|\xE2\x82\xAC" "5 ?|" + size_label);
  }
  // The label is cut to six characters, the last of them the blank before the euro sign. With the
  // separator that print adds, this gives the two blanks before the label text in the expected
  // line.
  const std::string out = run_python("r = pd.io.stata.StataReader('" + path + "')\n"
                                     "d = r.read(convert_categoricals=False)\n"
                                     "print(d['city'][0], r.variable_labels()['city'][:6], r.value_labels()['towns'][1])\n");
  if (out == "SKIP\n") GTEST_SKIP() << "pandas is not installed";
  EXPECT_EQ(out, "Z\xC3\xBCrich Gr\xC3\xB6\xC3\x9F" "e  Gen\xC3\xA8ve\n");
}

// A release outside the supported ones gives 1501 and damaged content gives 1500. Each input is
// written to the same path and must be refused when the dataset is opened, before any table is
// asked for.
TEST(StataRead, MalformedFilesFailCleanly) {
  const std::string good = read_file(sample_path("pandas_strl_118.dta"));
  const std::string path = temp_path("broken.dta");
  struct broken_case {
    std::string bytes;
    int error;
  };
  std::string release119 = good;
  // The first "118" is the one in the release tag near the start of the file, so the rest stays a
  // valid 118 file and the refusal comes from the number alone.
  release119.replace(release119.find("118"), 3, "119");
  std::string huge_count = read_file(sample_path("nonint.dta"));
  // In the older binary layout bytes 6 to 9 hold the number of observations. Three bytes of 0x7f
  // make it at least 8355711 in either byte order.
  huge_count[6] = huge_count[7] = huge_count[8] = '\x7f';  // N far beyond the file
  // The third case is a file of two bytes, a release number and a byte order with no header after
  // them; the explicit length sets its size. The last case ends halfway through a valid file.
  const broken_case cases[] = {{release119, 1501}, {"<stata_dtX><header>", 1500}, {std::string("\x70\x02", 2), 1500},
                               {huge_count, 1500}, {good.substr(0, good.size() / 2), 1500}};
  for (const broken_case& c : cases) {
    write_file(path, c.bytes);
    DsHandle h = nullptr;
    EXPECT_EQ(DsOpenDataset(&h, 100, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(DsGetErrno(), c.error) << c.bytes.substr(0, 20);
    // A failed open may still have set the handle, and it is then released here before the next
    // case.
    if (h) DsCloseDataset(h);
  }
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

TEST(StatsWrite, FailedSavesKeepTheOldFile) {
  struct format_case {
    int code;
    const char* file;
  };
  for (const format_case& c : {format_case{100, "kept.dta"}, format_case{101, "kept.sav"}, format_case{102, "kept.por"}}) {
    const std::string path = temp_path(c.file);
    ASSERT_TRUE(write_table(c.code, path, "V10", {{"x", 20}}, {{"1"}, {"2"}})) << last_error();
    const std::string before = read_file(path);
    // The path is opened for replacing before the bad column name is refused, so the save fails
    // halfway. The old bytes survive only if the new ones do not reach this path until the save
    // has succeeded.
    EXPECT_FALSE(write_table(c.code, path, "V10", {{"2bad", 20}}, {{"3"}}));
    EXPECT_EQ(read_file(path), before) << c.file;
  }
  // No temporary sibling is left behind.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(temp_path("x")).parent_path()))
    EXPECT_NE(e.path().filename().string().rfind("kept.", 0) == 0 && e.path().string().find(".tmp") != std::string::npos, true)
        << e.path();
}

}  // namespace
}  // namespace tabrixio_test
