// BIFF records: RK numbers, version codes, date formats, and files assembled record by record,
// well formed and damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/biff_file.h"
#include "libs/tabrixio/spreadsheet/tests/sheet_cells.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;
using sheet_test::error_of;

// An RK number packs a value into 32 bits. Bit 0 says the value was multiplied by 100, bit 1 says
// the upper 30 bits are a signed integer, and otherwise they are the top bits of a double. So
// 1234567 is stored as 1234567 * 4 + 2 = 0x004B5A1E, and 12.34 as the high half of the double 1234
// with bit 0 set, 0x40934801.
TEST(BiffNumbers, RkValues) {
  struct rk_case {
    double x;
    bool has_rk;
    uint32_t rk;
  };
  const rk_case cases[] = {
      {1.5, true, 0x3FF80000}, {0.01, true, 0x3FF00001}, {1234567, true, 0x004B5A1E},
      // The double form comes first when the low half of the double is zero.
      {1e300, false, 0},       {-536870912, true, 0xC1C00000}, {12.34, true, 0x40934801},
  };
  for (const rk_case& c : cases) {
    SCOPED_TRACE(c.x);
    uint32_t rk = 0;
    EXPECT_EQ(double_to_rk(c.x, rk), c.has_rk);
    // A value without an RK form leaves nothing to compare, so only the refusal itself is checked.
    if (!c.has_rk) continue;
    EXPECT_EQ(rk, c.rk);
    EXPECT_EQ(rk_to_double(rk), c.x);
  }
  // 0.1 has no exact RK form (its double's low half is not zero, 10 / 100 is not 0.1 exactly).
  uint32_t rk;
  // Either answer is accepted for 0.1. What must hold is that a value reported as encodable
  // decodes to exactly the same double.
  if (double_to_rk(0.1, rk)) EXPECT_EQ(rk_to_double(rk), 0.1);
}

// Up to version 4 the record type alone names the version. Type 0x0809 is shared by later ones, so
// the next argument decides, and for 0x0500 the build number as well: 4000 gives 7 but 3218 gives
// 5. The version word 0x0400 under 0x0809 gives 999.
TEST(BiffNumbers, VersionsAndFormats) {
  EXPECT_EQ(biff_version_from_bof(0x0009, 0, 0, 0), 2);
  EXPECT_EQ(biff_version_from_bof(0x0209, 0, 0, 0), 3);
  EXPECT_EQ(biff_version_from_bof(0x0409, 0, 0, 0), 4);
  EXPECT_EQ(biff_version_from_bof(0x0809, 0x0500, 4000, 1995), 7);
  EXPECT_EQ(biff_version_from_bof(0x0809, 0x0500, 3218, 1995), 5);
  EXPECT_EQ(biff_version_from_bof(0x0809, 0x0600, 0, 0), 8);
  EXPECT_EQ(biff_version_from_bof(0x0809, 0x0400, 0, 0), 999);
  // Date letters count only outside brackets, quotes and escapes. The last case has a bracket that
  // is never closed, and the d of "Red" must not turn it into a date.
  EXPECT_TRUE(is_biff_date_format("[$-409]d-mmm"));
  EXPECT_TRUE(is_biff_date_format("\\ yyyy"));
  EXPECT_FALSE(is_biff_date_format("\"$\"#,##0;\\-\"$\"#,##0"));
  EXPECT_FALSE(is_biff_date_format("0.00"));
  EXPECT_FALSE(is_biff_date_format("[Red"));
}

// A BIFF2 worksheet assembled from records.
struct biff2 {
  std::string bytes;
  // Each record is a four-byte header, type then data length, both low byte first, followed by the
  // data. The length is cut to 16 bits, so data must stay below 65536 bytes.
  void record(uint16_t type, const std::string& data) {
    const uint16_t n = static_cast<uint16_t>(data.size());
    bytes.push_back(static_cast<char>(type & 0xFF));
    bytes.push_back(static_cast<char>(type >> 8));
    bytes.push_back(static_cast<char>(n & 0xFF));
    bytes.push_back(static_cast<char>(n >> 8));
    bytes += data;
  }
  static std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
  // Copies the host's bytes as they are, which matches the file's little-endian doubles only on a
  // little-endian machine.
  static std::string f64(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
  }
  // The seven bytes that begin a BIFF2 cell record: row, column and three attribute bytes, here
  // zero. The value follows directly.
  std::string cell(uint16_t row, uint16_t column) { return u16(row) + u16(column) + std::string(3, '\0'); }
  // The name depends on the process id alone, so every builder in this process writes to the same
  // path. A test has to finish with its file before the next one is written.
  std::string write() const {
    const std::string path = (fs::temp_directory_path() / ("tbx_biff2_" + std::to_string(getpid()) + ".xls")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
};

TEST(BiffReader, ReadsABiff2Worksheet) {
  biff2 b;
  b.record(0x0009, biff2::u16(2) + biff2::u16(0x10));
  // The dimensions give first row, end row, first column and end column, with the ends exclusive:
  // rows 0 and 1, columns 0 to 2.
  b.record(0x0000, biff2::u16(0) + biff2::u16(2) + biff2::u16(0) + biff2::u16(3));
  b.record(0x0004, b.cell(0, 0) + std::string(1, 3) + "a\xe9z");  // Latin-1 é
  b.record(0x0003, b.cell(0, 1) + biff2::f64(2.25));
  // The last byte marks the value as an error code rather than a boolean. Code 7 comes back from
  // the reader as 2000 + 7 = 2007.
  b.record(0x0005, b.cell(1, 0) + std::string(1, 7) + std::string(1, 1));
  b.record(0x0002, b.cell(1, 2) + biff2::u16(7));
  b.record(0x000A, "");
  const std::string path = b.write();
  XLFile f(path, 0, false, false);
  EXPECT_EQ(f.biff_version(), 2);
  // A BIFF2 file is one bare worksheet with no list of sheets, so the count is 0 although sheet 0
  // can be selected.
  EXPECT_EQ(f.sheet_count, 0);
  ASSERT_TRUE(f.select_sheet(0));
  f.set_read_window(0, 0, 1, 2);
  int32_t kind, length, column, flag;
  const void* value;
  ASSERT_TRUE(f.read_cell(kind, value, length, column, 0, flag));
  // Text is handed out as UTF-8. The single byte E9 becomes C3 A9, so the length is 4 where the
  // record said 3.
  EXPECT_EQ(std::string(static_cast<const char*>(value), static_cast<size_t>(length)), "a\xc3\xa9z");
  ASSERT_TRUE(f.read_cell(kind, value, length, column, 0, flag));
  EXPECT_EQ(*static_cast<const double*>(value), 2.25);
  // The end of row 0 is found by meeting a cell of row 1. That cell must be kept, because the next
  // call asks for row 1 and expects it.
  EXPECT_FALSE(f.read_cell(kind, value, length, column, 0, flag));
  ASSERT_TRUE(f.read_cell(kind, value, length, column, 1, flag));
  EXPECT_EQ(kind, kCellError);
  EXPECT_EQ(*static_cast<const int32_t*>(value), 2007);
  ASSERT_TRUE(f.read_cell(kind, value, length, column, 1, flag));
  // The integer record reaches the caller as a double, like any other number. Column 1 of this row
  // has no record and is passed over without an empty cell.
  EXPECT_EQ(*static_cast<const double*>(value), 7);
  EXPECT_FALSE(f.read_cell(kind, value, length, column, 1, flag));
  fs::remove(path);
}

TEST(BiffReader, MalformedFilesGiveErrors) {
  struct damage {
    const char* what;
    std::function<void(biff2&)> build;
    int32_t code;
  };
  // In order: a label that claims 255 bytes and has 2, a double with 3 of its 8 bytes, a header
  // that promises 32 bytes before the file ends after 2, and a length of 65535. The explicit size
  // 4 keeps the zero bytes in the header strings.
  const damage cases[] = {
      // A text that runs past its record must go on in a CONTINUE record.
      {"label longer than its record", [](biff2& b) { b.record(0x0004, b.cell(0, 0) + std::string(1, '\xff') + "ab"); },
       1530},
      {"number cut short", [](biff2& b) { b.record(0x0003, b.cell(0, 0) + "abc"); }, 1500},
      {"record longer than the file", [](biff2& b) { b.bytes += std::string("\x03\x00\x20\x00", 4) + "xy"; }, 1500},
      {"record longer than the format allows", [](biff2& b) { b.bytes += std::string("\x03\x00\xff\xff", 4); },
       1500},
  };
  for (const damage& d : cases) {
    SCOPED_TRACE(d.what);
    biff2 b;
    // A valid start comes first, so the error can only come from the damaged record added after
    // it.
    b.record(0x0009, biff2::u16(2) + biff2::u16(0x10));
    b.record(0x0000, biff2::u16(0) + biff2::u16(1) + biff2::u16(0) + biff2::u16(1));
    d.build(b);
    const std::string path = b.write();
    // Opening, selecting and reading all run inside the step, so the test does not depend on which
    // of them meets the damage.
    EXPECT_EQ(error_of([&] {
                XLFile f(path, 0, false, false);
                f.select_sheet(0);
                f.set_read_window(0, 0, 0, 0);
                int32_t kind, length, column, flag;
                const void* value;
                while (f.read_cell(kind, value, length, column, 0, flag)) {
                }
              }),
              d.code);
    fs::remove(path);
  }
  biff2 not_biff;
  // The first two bytes read as record type 0x4B50, which starts no BIFF version, so the
  // constructor already throws.
  not_biff.bytes = "PK\x03\x04 not a workbook";
  const std::string path = not_biff.write();
  EXPECT_EQ(error_of([&] { XLFile f(path, 0, false, false); }), 1500);
  fs::remove(path);
}

}  // namespace
}  // namespace tabrix::io
