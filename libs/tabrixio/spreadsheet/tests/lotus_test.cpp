// Lotus worksheets: number encodings, a WK1 sheet written and read back, a WK3 file assembled
// record by record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/lotus_file.h"
#include "libs/tabrixio/spreadsheet/tests/sheet_cells.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;
using sheet_test::error_of;
using sheet_test::read_row;

// The process id keeps parallel test processes apart, and the name keeps the files within one
// process apart.
std::string temp(const std::string& name) {
  return (fs::temp_directory_path() / ("tbx_lotus_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(Lotus, NumberEncodings) {
  // A small number with its low bit set holds a scale in the next three bits and a multiplier
  // above them: 0x0011 is 1 times 5000. With the low bit clear the rest is a signed integer, so
  // 0x000A is 10 / 2 = 5 and 0xFFFE is -2 / 2 = -1.
  EXPECT_EQ(wk3_small_number(0x0011), 5000);
  EXPECT_EQ(wk3_small_number(0x000A), 5);
  EXPECT_EQ(wk3_small_number(0xFFFE), -1);
  // Ten-byte extended numbers are stored low byte first: a 64-bit mantissa with its leading 1
  // written out, then sign and exponent with bias 16383. 0x3FFF therefore means 2 to the power 0,
  // and 0xC000 is the sign bit with exponent 1.
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};       // 1.0
  const uint8_t minus_pi[10] = {0x35, 0xC2, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0xC0};  // -pi
  EXPECT_EQ(extended_to_double(one), 1.0);
  EXPECT_DOUBLE_EQ(extended_to_double(minus_pi), -3.14159265358979323846);
  EXPECT_TRUE(lotus_format_is_date(0xF2));
  // 0xF1 shares its high half with the date format 0xF2, and 0x82 shares its low half, so both
  // halves have to match.
  EXPECT_FALSE(lotus_format_is_date(0xF1));
  EXPECT_FALSE(lotus_format_is_date(0x82));
}

TEST(Lotus, Wk1WrittenAndReadBack) {
  const std::string path = temp("sheet.wk1");
  {
    // The writer lives in its own block, so it is destroyed before the same path is opened for
    // reading.
    LotusWk1File f(path, 3, true);
    f.set_read_window(0, 0, 8191, 255);
    // The writer starts ahead of the first row, so next_row is needed before the first cell too.
    // This call leads to row 0.
    f.next_row();
    const std::string label = "Total";
    // The numbers cover both sides of a 16-bit integer cell: 12 fits, 12.5 has a fraction, and
    // 40000 is above 32767. All must read back unchanged.
    const double twelve = 12, half = 12.5, big = 40000, nan = std::nan(""), day = 730119;  // 2000-01-01
    const int32_t na = kCellErrorNA;
    f.write_cell(kCellText, label.data(), 5, 0, nullptr, 0);
    f.write_cell(kCellNumber, &twelve, 0, 1, nullptr, 0);
    f.write_cell(kCellNumber, &half, 0, 2, nullptr, 0);
    f.next_row();
    f.write_cell(kCellNumber, &big, 0, 0, nullptr, 0);
    f.write_cell(kCellNumber, &nan, 0, 1, nullptr, 0);
    f.write_cell(kCellDate, &day, 0, 2, nullptr, 0);
    f.write_cell(kCellError, &na, 0, 3, nullptr, 0);
    ASSERT_TRUE(f.finish_write());
  }
  LotusWk1File f(path, 0, false);
  ASSERT_TRUE(f.select_sheet(0));
  f.set_read_window(0, 0, 10, 10);
  auto r0 = read_row(f, 0);
  ASSERT_EQ(r0.size(), 3u);
  EXPECT_EQ(r0[0].text, "Total");  // the apostrophe prefix is no part of the text
  EXPECT_EQ(r0[1].number, 12);
  EXPECT_EQ(r0[2].number, 12.5);
  auto r1 = read_row(f, 1);
  ASSERT_EQ(r1.size(), 4u);
  EXPECT_EQ(r1[0].number, 40000);
  EXPECT_EQ(r1[1].kind, kCellError);  // a missing number is written as +infinity
  EXPECT_EQ(r1[1].number, 2015);
  EXPECT_EQ(r1[2].kind, kCellDate);
  EXPECT_EQ(r1[2].number, 730119);
  // Error codes are read with 2000 added, so #N/A, code 42, gives 2042.
  EXPECT_EQ(r1[3].number, 2042);
  fs::remove(path);
}

TEST(Lotus, Wk3SheetsAndCells) {
  std::string bytes;
  // Same layout as a BIFF record: type and length as 16-bit values, low byte first, then the data.
  auto record = [&](uint16_t type, const std::string& data) {
    const uint16_t n = static_cast<uint16_t>(data.size());
    bytes += std::string{static_cast<char>(type & 0xFF), static_cast<char>(type >> 8), static_cast<char>(n & 0xFF),
                         static_cast<char>(n >> 8)};
    bytes += data;
  };
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  record(0x0000, std::string(26, '\0'));
  std::string named(26, '\0');
  std::memcpy(&named[2], "BLOCK", 5);
  // No cell is stored on the third sheet. It appears in sheet_names only because this name refers
  // to sheet index 2, counted from 0.
  named[20] = 2;  // a range on sheet C
  record(0x0009, named);
  record(0x001F, std::string(1, '\0') + std::string(1, '\0') + u16(0) + u16(0) + u16(1));
  record(0x001F, std::string(1, '\0') + std::string(1, 1) + u16(0) + u16(0) + u16(1));
  // A cell record starts with row, sheet and column. The label's apostrophe and closing zero byte
  // belong to the file format and must not reach the text.
  record(0x0016, u16(0) + std::string(1, '\0') + std::string(1, '\0') + "'name" + std::string(1, '\0'));
  record(0x0018, u16(0) + std::string(1, '\0') + std::string(1, 1) + u16(0x0011));
  record(0x0018, u16(1) + std::string(1, '\0') + std::string(1, 1) + u16(0xFFFE));
  // This cell is on sheet B at row 0, column 0. It follows A's cells in the same record stream, so
  // the reader has to tell sheets apart by the sheet byte.
  record(0x0018, u16(0) + std::string(1, 1) + std::string(1, '\0') + u16(0x000A));
  record(0x0001, "");
  const std::string path = temp("book.wk3");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  LotusWk3File f(path, 0, false);
  EXPECT_EQ(f.sheet_names, (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_TRUE(f.select_sheet(0));
  // The ends are exclusive: the last cells lie in column 1 and row 1.
  EXPECT_EQ(f.end_column, 2);
  EXPECT_EQ(f.end_row, 2u);
  auto r0 = read_row(f, 0);
  ASSERT_EQ(r0.size(), 2u);
  EXPECT_EQ(r0[0].text, "name");
  EXPECT_EQ(r0[1].number, 5000);
  EXPECT_EQ(read_row(f, 1)[0].number, -1);
  ASSERT_TRUE(f.select_sheet(1));
  f.set_read_window(0, 0, 8191, 255);
  auto b = read_row(f, 0);
  // Exactly one cell shows that none of A's cells leak into B, although both sheets use row 0.
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].number, 5);
  fs::remove(path);
  // A file that is no WK3 file.
  out = std::fopen(path.c_str(), "wb");
  // Read as a header, these four bytes give type 0x0201 and length 0x0403 with no data behind
  // them.
  std::fputs("\x01\x02\x03\x04", out);
  std::fclose(out);
  EXPECT_EQ(error_of([&] { LotusWk3File g(path, 0, false); }), 1500);
  fs::remove(path);
}

}  // namespace
}  // namespace tabrix::io
