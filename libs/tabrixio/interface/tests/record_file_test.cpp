// Tables read and written through record formats: fixed-width files described by Fortran, C or
// format statements, binary record files, and fixed-width writing, through the exported interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {
namespace {

using rows_t = std::vector<std::vector<std::string>>;

// Written by Python as "%3d  %-10s%6.2f%6d" rows under a heading line; pandas.read_fwf with
// colspecs [(0,3),(5,15),(15,21),(21,27)] reads id=[1,2,3,4], name=[apple,pear,fig,kiwi],
// price=[1.25,12.5,0.75,-3.5], qty=[10,3,250,0].
const char* kFixedWidth =
    "id   name       price   qty\n"
    "  1  apple       1.25    10\n"
    "  2  pear       12.50     3\n"
    "  3  fig         0.75   250\n"
    "  4  kiwi       -3.50     0\n";
const rows_t kFixedRows = {{"1", "apple", "1.25", "10"}, {"2", "pear", "12.5", "3"}, {"3", "fig", "0.75", "250"},
                           {"4", "kiwi", "-3.5", "0"}};

TEST(RecordFormats, FixedWidthStatementsMatchReadFwf) {
  const std::string path = temp_path("fwf.txt");
  write_file(path, kFixedWidth);
  const char* options[] = {
      "fieldtype=fixed, colhead=1, fformat=(I3,2X,A10,F6.2,I6)",
      "fieldtype=fixed, colhead=1, format=(I3 X2 A10 F6.2 I6)",
      "fieldtype=fixed, colhead=1, cformat=%3d%*s",  // rejected: "*" widths
      "fieldtype=fixed, colhead=1, format=(T6,A10,T1,I3,T16,F6.2,I6)",
  };
  for (const char* o : options) {
    read_table t;
    const bool ok = read_text_table(path, o, t);
    if (std::strstr(o, "cformat")) {
      EXPECT_FALSE(ok);
      EXPECT_NE(last_error().find("width or precision of '*' not supported"), std::string::npos) << last_error();
      continue;
    }
    ASSERT_TRUE(ok) << o << " " << last_error();
    if (std::strstr(o, "T6")) {
      EXPECT_EQ(t.names, (std::vector<std::string>{"name", "id", "price", "qty"})) << o;
      EXPECT_EQ(t.rows[1], (std::vector<std::string>{"pear", "2", "12.5", "3"})) << o;
      continue;
    }
    EXPECT_EQ(t.names, (std::vector<std::string>{"id", "name", "price", "qty"})) << o;
    EXPECT_EQ(t.classes, (std::vector<int>{2, 1, 2, 2})) << o;
    EXPECT_EQ(t.rows, kFixedRows) << o;
  }
}

TEST(RecordFormats, BadFieldsAndShortLines) {
  const std::string path = temp_path("fwf_bad.txt");
  write_file(path, " 12abc\n   abc\n  7\n");
  read_table t;
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed, colhead=0, badfield=partial, format=(F6)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"12"}, {"NA"}, {"7"}}));
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed, colhead=0, format=(F6)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"NA"}, {"NA"}, {"7"}}));
  EXPECT_FALSE(read_text_table(path, "fieldtype=fixed, colhead=0, badfield=error, format=(F6)", t));
  EXPECT_NE(last_error().find("bad data field '12abc' (line 1, col 1)"), std::string::npos) << last_error();
  // A short line: padded fields are missing; with eoltype=error it names the file and line.
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed, colhead=0, format=(A3,F3)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"12", "NA"}, {"NA", "NA"}, {"7", "NA"}}));
  EXPECT_FALSE(read_text_table(path, "fieldtype=fixed, colhead=0, eoltype=error, format=(A3,F3)", t));
  EXPECT_NE(last_error().find("unexpected end of line in '" + path + "' (line 3)"), std::string::npos) << last_error();
}

TEST(RecordFormats, MultiLineRecordsAndLiterals) {
  const std::string path = temp_path("fwf_lines.txt");
  write_file(path, "ab--  1\n 2.5\ncd--  2\n 3.5\n");
  read_table t;
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed, colhead=0, format=(A2,'--',I3/F4)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"ab", "1", "2.5"}, {"cd", "2", "3.5"}}));
  EXPECT_FALSE(read_text_table(path, "fieldtype=fixed, colhead=0, format=(A2,'++',I3/F4)", t));
  EXPECT_NE(last_error().find("found '--' when looking for '++' (line 1, col 3)"), std::string::npos) << last_error();
}

// Writes label (text of width 6), x (number) and day (date) rows; returns false on a failed step.
void write_three_columns(const std::string& path, const std::string& options) {
  DsHandle h = open_table_for_writing(113, path, options, {{"label", 2, 6}, {"x", 20}, {"day", 30}});
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(DsCommitHeader(h), 0) << last_error();
  // Day numbers of 2024-01-31 and 1999-12-31 counted from 0001-01-01 (Python ordinals - 1).
  const double days[] = {738915, 0, 730118};
  const char* labels[] = {"plain", "ab cd", "z"};
  const double xs[] = {1.5, 0, -1234.25};
  for (int r = 0; r < 3; ++r) {
    put_text(h, 0, labels[r]);
    put_number(h, 1, xs[r], r == 1 ? 1 : 0);
    put_number(h, 2, days[r], r == 1 ? 1 : 0, 30);
    ASSERT_EQ(DsWriteRow(h, -1), 0) << last_error();
  }
  ASSERT_EQ(DsCloseTable(h), 0) << last_error();
  ASSERT_EQ(DsCloseDataset(h), 0);
}

// The bytes below, read once with pandas.read_fwf(colspecs=[(0,6),(7,19),(20,32)]), give
// label=[plain, ab cd, z], x=[1.5, nan, -1234.25], day=[2024-01-31, NaN, 1999-12-31].
TEST(RecordFormats, FixedWidthWriting) {
  const std::string path = temp_path("written_fixed.txt");
  write_three_columns(path, "fieldtype=fixed, colhead=1, na=NA");
  EXPECT_EQ(read_file(path),
            "label  x            day         \r\n"
            "plain          1.50   2024-01-31\r\n"
            "ab cd            NA           NA\r\n"
            "z          -1234.25   1999-12-31\r\n");
  // Column ranges describe the same layout when writing.
  const std::string built = read_file(path);
  write_three_columns(path, "colhead=1, na=NA, rformat=\"label $ 1-6 x 8-19.2 day 21-32\"");
  EXPECT_EQ(read_file(path), built);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed, colhead=1, format=(A6,X1,F12,X1,D12)", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"label", "x", "day"}));
  EXPECT_EQ(t.rows, (rows_t{{"plain", "1.5", "2024-01-31"}, {"ab cd", "NA", "NA"}, {"z", "-1234.25", "1999-12-31"}}));
}

TEST(RecordFormats, WritingChecksDeclaredTypesAgainstTheFormat) {
  const std::string path = temp_path("written_mismatch.txt");
  DsHandle h = open_table_for_writing(113, path, "fieldtype=fixed, format=(A8)", {{"price", 20}});
  ASSERT_NE(h, nullptr);
  EXPECT_NE(DsCommitHeader(h), 0);
  EXPECT_EQ(last_error(), "1926: data type of 'price' is inconsistent with the specified field format");
  DsCloseDataset(h);
}

TEST(RecordFormats, BinaryRecordsRoundTrip) {
  for (const char* order : {"little", "big"}) {
    for (const char* family : {"ieee", "ibm"}) {
      const std::string path = temp_path(std::string("records_") + order + "_" + family + ".bin");
      const std::string options = std::string("ftype=binary, endian=") + order + ", float=" + family;
      write_three_columns(path, options);
      // Records of A7 (6 + NUL), F8 and D8: 23 bytes each, no line ends.
      EXPECT_EQ(std::filesystem::file_size(path), 3u * 23u) << options;
      read_table t;
      ASSERT_TRUE(read_text_table(path, options + ", reclen=23, format=(A7,F8,D8), names=(label,x,day)", t))
          << options << " " << last_error();
      EXPECT_EQ(t.names, (std::vector<std::string>{"label", "x", "day"}));
      EXPECT_EQ(t.rows, (rows_t{{"plain", "1.5", "2024-01-31"}, {"ab cd", "NA", "NA"}, {"z", "-1234.25", "1999-12-31"}}))
          << options;
    }
  }
}

// MSB floats have no missing value: a missing number fails the write instead of becoming 0.
TEST(RecordFormats, MsbFloatsRefuseMissingValues) {
  const std::string path = temp_path("records_msb.bin");
  DsHandle h = open_table_for_writing(114, path, "float=msb, format=(F4,F8)", {{"a", 20}, {"b", 20}});
  ASSERT_NE(h, nullptr);
  put_number(h, 0, -2.5, 0);
  put_number(h, 1, 1234.125, 0);
  ASSERT_EQ(DsWriteRow(h, -1), 0) << last_error();
  put_number(h, 0, 1, 0);
  put_number(h, 1, 0, 1);
  EXPECT_NE(DsWriteRow(h, -1), 0);
  EXPECT_EQ(last_error(), "1920: missing values in msb float fields is currently not supported");
  ASSERT_EQ(DsCloseTable(h), 0) << last_error();
  DsCloseDataset(h);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "ftype=binary, float=msb, reclen=12, format=(F4,F8)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"-2.5", "1234.125"}}));
}

// Integers and singles of known bytes: 0x0102 little-endian is 513, the IEEE single 0x40490FDB
// is 3.14159274101257324 (float nearest pi), big-endian unsigned 0xFFFE is 65534.
TEST(RecordFormats, BinaryFieldsOfKnownBytes) {
  const std::string path = temp_path("known.bin");
  const unsigned char record[] = {0x01, 0x02, 0xDB, 0x0F, 0x49, 0x40, 0xFE, 0xFF};
  write_file(path, std::string(reinterpret_cast<const char*>(record), sizeof record));
  read_table t;
  ASSERT_TRUE(read_text_table(path, "ftype=binary, reclen=8, format=(I2,F4,I2)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"513", "3.1415927410125732", "-2"}}));
  ASSERT_TRUE(read_text_table(path, "ftype=binary, reclen=8, format=(X6,IU2)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"65534"}}));
  ASSERT_TRUE(read_text_table(path, "ftype=binary, endian=big, reclen=8, format=(X6,IU2)", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"65279"}}));
  // A partial last record is corruption, not a silent end.
  write_file(path, std::string(reinterpret_cast<const char*>(record), sizeof record) + "\x01\x02");
  EXPECT_FALSE(read_text_table(path, "ftype=binary, reclen=8, format=(I2,F4,I2)", t));
  EXPECT_NE(last_error().find("unexpected end of file"), std::string::npos) << last_error();
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

TEST(RecordFormats, DelimitedFieldsThroughAFormat) {
  const struct {
    const char* bytes;
    const char* options;
    rows_t rows;
  } cases[] = {
      {"a,\"b,c\",d\n", "delim=comma, colhead=0, format=(3A)", {{"a", "b,c", "d"}}},
      {"a,\"say \"\"hi\"\"\",d\n", "delim=comma, colhead=0, format=(3A)", {{"a", "say \"hi\"", "d"}}},
      {"a,\"open,d\n", "delim=comma, colhead=0, format=(2A)", {{"a", "open,d", }}},
      {"New York  12\n", "delim=dblspace, colhead=0, format=(A,F)", {{"New York", "12"}}},
      {"1,2,3\n4,5,6\n", "delim=comma, colhead=0, format=(F,X,F)", {{"1", "3"}, {"4", "6"}}},
      {"1,NA,3\n", "rectype=crlf, delim=comma, colhead=0, na=NA, recfields=3", {{"1", "NA", "3"}}},
  };
  const std::string path = temp_path("delimited_format.txt");
  for (const auto& c : cases) {
    write_file(path, c.bytes);
    read_table t;
    ASSERT_TRUE(read_text_table(path, c.options, t)) << c.options << " " << last_error();
    EXPECT_EQ(t.rows, c.rows) << c.bytes;
  }
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

TEST(AutoSkip, TitleLinesAboveADelimitedTable) {
  std::string bytes = "Quarterly survey of prices\nSource: the statistics office, 2024\na,b,c,d,e\n";
  for (int r = 1; r <= 40; ++r)
    bytes += std::to_string(r) + "," + std::to_string(2 * r) + ",3,4," + std::to_string(r * r) + "\n";
  const std::string path = temp_path("preamble.csv");
  write_file(path, bytes);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  ASSERT_EQ(t.rows.size(), 40u);
  EXPECT_EQ(t.rows[39], (std::vector<std::string>{"40", "80", "3", "4", "1600"}));
  EXPECT_NE(t.open_info.find("skip=2"), std::string::npos) << t.open_info;
  // A given skip wins; a table that starts at the first line skips nothing.
  ASSERT_TRUE(read_text_table(path, "skip=1", t)) << last_error();
  EXPECT_EQ(t.open_info.find("skip=2"), std::string::npos) << t.open_info;
  write_file(path, "x,y\n1,2\n3,4\n\n5,6\n7,8\n");
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t.rows, (rows_t{{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}}));
}

// Three title lines and a blank line above an aligned table with a heading line. The values
// were read once with pandas.read_fwf(skiprows=4): columns year, gdp, pop; first row 1990,
// 100.0, 50; last (20th) row 2009, 147.5, 69.
TEST(AutoSkip, TitleLinesAboveAFixedWidthTable) {
  std::string bytes = "Annual statistics of the region\nPrepared by the survey office\nFigures in thousands\n\n"
                      " year     gdp    pop\n";
  for (int i = 0; i < 20; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%5d%8.1f%6d\n", 1990 + i, 100 + i * 2.5, 50 + i);
    bytes += line;
  }
  const std::string path = temp_path("fixed_titles.txt");
  write_file(path, bytes);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed", t)) << last_error();
  EXPECT_NE(t.open_info.find("skip=4"), std::string::npos) << t.open_info;
  EXPECT_EQ(t.names, (std::vector<std::string>{"year", "gdp", "pop"}));
  ASSERT_EQ(t.rows.size(), 20u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1990", "100", "50"}));
  EXPECT_EQ(t.rows[19], (std::vector<std::string>{"2009", "147.5", "69"}));
  // A table that starts at the first line skips nothing.
  write_file(path, bytes.substr(bytes.find(" year")));
  ASSERT_TRUE(read_text_table(path, "fieldtype=fixed", t)) << last_error();
  EXPECT_EQ(t.open_info.find("skip="), std::string::npos) << t.open_info;
  EXPECT_EQ(t.rows.size(), 20u);
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

// Streamed records: each record takes the next fields whatever the line ends, so a row may start
// in the middle of a line and end on the next.
TEST(StreamedRecords, FieldsRunAcrossLineEnds) {
  const std::string path = temp_path("streamed.txt");
  write_file(path, "1 2 3\n4 5 6 7\n8\n\n9 \"a b\" 10\n11\n12\n");
  read_table t;
  ASSERT_TRUE(read_text_table(path, "fieldtype=streamed, recfields=3, colhead=0", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"a b", "10", "11"}, {"12", "NA", "NA"}}));
  // recfields alone means streamed records of delimited fields.
  write_file(path, "1,2,3\n4\n5,6\n");
  ASSERT_TRUE(read_text_table(path, "recfields=2, colhead=0", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"1", "2"}, {"3", "4"}, {"5", "6"}}));
  EXPECT_EQ(t.open_info.find("skip="), std::string::npos) << t.open_info;
}

// Series laid out by rows: each line is one column of the table, its first field the name.
TEST(ByRow, LinesAreColumns) {
  const std::string path = temp_path("byrow.csv");
  write_file(path, "year,2001,2002,2003\ngdp,1.5,2.5,NA\nregion,north,south,east\n");
  read_table t;
  ASSERT_TRUE(read_text_table(path, "byrow, colhead=1", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"year", "gdp", "region"}));
  EXPECT_EQ(t.classes, (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(t.rows, (rows_t{{"2001", "1.5", "north"}, {"2002", "2.5", "south"}, {"2003", "NA", "east"}}));
  ASSERT_TRUE(read_text_table(path, "byrow, colhead=1, firstobs=3", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"2003", "NA", "east"}}));
}

}  // namespace
}  // namespace tabrixio_test
