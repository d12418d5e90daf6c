// GAUSS datasets through the exported interface: round trips, byte order, the older header file
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {
namespace {

// Writes small GAUSS files through the exported interface, or builds them byte by byte, and reads
// them back as tables of text. write_gauss takes a list of these columns and one string per cell,
// and runs the whole sequence of open, define, commit, write and close. The tests then compare raw
// header fields, column classes and cell texts. Files built by hand cover layouts the writer is
// not asked to produce here: swapped byte order and a separate header file.
struct column {
  const char* name;
  int type;
};

// Writes rows of doubles (NaN: missing) and 8-byte texts into a new dataset.
void write_gauss(const std::string& path, const std::vector<column>& columns, const std::vector<std::vector<std::string>>& rows) {
  // A file left from an earlier run would otherwise be there when the dataset is created.
  std::filesystem::remove(path);
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 104, path.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  ASSERT_EQ(DsOpenTable(h, "", 1, 0), 0) << last_error();
  ASSERT_EQ(DsSetVarCount(h, static_cast<int>(columns.size())), 0);
  for (size_t i = 0; i < columns.size(); ++i) {
    value_spec spec;
    spec.type = columns[i].type;
    spec.width = columns[i].type == 1 ? 8 : 8;
    ASSERT_EQ(DsSetVar(h, static_cast<int>(i), columns[i].name, "", "", &spec), 0) << last_error();
  }
  // Each column has been defined by now; committing with one still undefined fails, as Refusals
  // shows.
  ASSERT_EQ(DsCommitHeader(h), 0) << last_error();
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      int result = 0;
      if (columns[i].type == 1) {
        value_spec spec;
        spec.type = 2;
        // The width is the length of this very text, so "ab" is passed as 2 characters, not padded
        // to 8.
        spec.width = static_cast<int>(row[i].size());
        ASSERT_EQ(DsWriteElem(h, &result, static_cast<int>(i), &spec, row[i].c_str(), 0), 0) << last_error();
      } else {
        value_spec spec;
        spec.type = 20;
        // A missing cell passes 0 as a placeholder; the last argument of DsWriteElem, 1, is what
        // marks it missing.
        const double v = row[i] == "NA" ? 0 : std::stod(row[i]);
        ASSERT_EQ(DsWriteElem(h, &result, static_cast<int>(i), &spec, &v, row[i] == "NA" ? 1 : 0), 0) << last_error();
      }
    }
    ASSERT_EQ(DsWriteRow(h, -1), 0) << last_error();
  }
  ASSERT_EQ(DsCloseTable(h), 0);
  ASSERT_EQ(DsCloseDataset(h), 0);
}

TEST(Gauss, RoundTripInDoubles) {
  const std::string path = temp_path("round.dat");
  write_gauss(path, {{"name", 1}, {"n", 11}, {"x", 20}}, {{"ab", "1", "2.5"}, {"cdefgh", "-7", "NA"}});
  const std::string bytes = read_file(path);
  // The size is checked first because the copies below read at fixed offsets up to byte 84.
  ASSERT_GE(bytes.size(), 232u + 48u);
  int32_t header_length = 0, data_type = 0, rows = 0;
  std::memcpy(&data_type, bytes.data() + 44, 4);
  std::memcpy(&header_length, bytes.data() + 72, 4);
  std::memcpy(&rows, bytes.data() + 80, 4);
  EXPECT_EQ(data_type, 1008);
  EXPECT_EQ(header_length, 232);  // 128 + 33 * 3 rounded up to a multiple of 8
  EXPECT_EQ(rows, 2);
  // The 99 bytes of names and types are padded to 104, and each of the two rows takes three 8-byte
  // cells: 128 + 104 + 48 = 280.
  EXPECT_EQ(bytes.size(), 128u + 104u + 2 * 24u);
  int code = 0;
  EXPECT_EQ(DsFormatFromFilename(&code, path.c_str()), 1);
  EXPECT_EQ(code, 104);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"name", "n", "x"}));
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"ab", "1", "2.5"}, {"cdefgh", "-7", "NA"}}));
}

TEST(Gauss, Int16KeepsMissingValues) {
  const std::string path = temp_path("small.dat");
  // -32767 is next to the lowest 16-bit value and must come back as a number, distinct from the
  // missing cell.
  write_gauss(path, {{"k", 9}}, {{"5"}, {"NA"}, {"-32767"}});
  const std::string bytes = read_file(path);
  int32_t data_type = 0;
  std::memcpy(&data_type, bytes.data() + 44, 4);
  EXPECT_EQ(data_type, 12);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"5"}, {"NA"}, {"-32767"}}));
}

TEST(Gauss, BigEndianFile) {
  // One double variable "v", two rows 1.0 and -0.5, every word after the marker byte-swapped.
  std::string f("\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\xFF", 20);
  // Appends a word with its high byte first: 1008 becomes 00 00 03 F0.
  auto be = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<char>((v >> s) & 0xFF));
  };
  // These 17 words follow 20 marker bytes, so word i lies at offset 20 + 4 * i: 1008 at 44, the
  // header length 168 at 72 and the row count 2 at 80, the offsets RoundTripInDoubles reads. The
  // 40 zero bytes then bring the block to 128.
  const uint32_t words[] = {1, 0, 0xABCDEF02u, 1, 0, 1, 1008, 8, 0, 1, 2, 1, 0, 168, 0, 2, 1};
  for (uint32_t w : words) be(w);
  f.append(40, '\0');
  std::string name(32, '\0');
  name[0] = 'v';
  f += name;
  f.push_back(1);
  f.append(7, '\0');  // 33 bytes of names and types padded to 40
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  f += std::string("\x3F\xF0\0\0\0\0\0\0", 8);
  f += std::string("\xBF\xE0\0\0\0\0\0\0", 8);
  const std::string path = temp_path("big.dat");
  write_file(path, f);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"1"}, {"-0.5"}}));
}

TEST(Gauss, OlderHeaderFile) {
  std::string dht(128, '\0');
  dht[0] = '\xDA', dht[1] = '\xDA';
  dht[6] = 2;   // variables
  dht[12] = 8;  // element size
  // Two 8-byte names follow the 128-byte block. No type is stored for either column; the names
  // differ in letter case, and the classes expected below are 2 and 1.
  dht += std::string("INCOME\0\0region\0\0", 16);
  write_file(temp_path("old.dht"), dht);
  std::string dat;
  const double values[] = {1500, 0, 2500, 0};
  dat.assign(reinterpret_cast<const char*>(values), sizeof values);
  // Each row is 16 bytes, so the second cells start at 8 and 24; the zeros in values only reserve
  // that space for the texts.
  std::memcpy(&dat[8], "north\0\0\0", 8);
  std::memcpy(&dat[24], "south\0\0\0", 8);
  write_file(temp_path("old.dat"), dat);
  read_table t;
  // Only the data file is named; the reader has to find old.dht beside it.
  ASSERT_TRUE(read_text_table(temp_path("old.dat"), "", t)) << last_error();
  EXPECT_EQ(t.classes, (std::vector<int>{2, 1}));
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"1500", "north"}, {"2500", "south"}}));
}

TEST(Gauss, Refusals) {
  const std::string path = temp_path("bad.dat");
  std::filesystem::remove(path);
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 104, path.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  ASSERT_EQ(DsOpenTable(h, "", 1, 0), 0);
  ASSERT_EQ(DsSetVarCount(h, 2), 0);
  value_spec spec;
  spec.type = 20;
  EXPECT_EQ(DsSetVar(h, 0, "1x", "", "", &spec), 1);
  EXPECT_EQ(last_error(), "1908: '1x' is not a legal column name in Gauss datasets");
  // 33 characters are one more than the 32-byte name field holds.
  EXPECT_EQ(DsSetVar(h, 0, std::string(33, 'a').c_str(), "", "", &spec), 1);
  EXPECT_EQ(DsGetErrno(), 1908);
  spec.type = 30;
  EXPECT_EQ(DsSetVar(h, 0, "when", "", "", &spec), 1);
  EXPECT_EQ(DsGetErrno(), 1909);
  spec.type = 20;
  // The refused calls leave the table usable, so column 0 can still be defined. Column 1 stays
  // undefined, which makes the commit fail.
  ASSERT_EQ(DsSetVar(h, 0, "ok", "", "", &spec), 0);
  EXPECT_EQ(DsCommitHeader(h), 1);
  EXPECT_EQ(DsGetErrno(), 1911);
  DsCloseDataset(h);
  write_file(path, "plain text, not gauss\n");
  EXPECT_EQ(DsOpenDataset(&h, 104, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1500);
}

}  // namespace
}  // namespace tabrixio_test
