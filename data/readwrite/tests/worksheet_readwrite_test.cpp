// READ and WRITE of Lotus and Excel worksheets: the record formats both ways, the numbers the
// formats hold specially, the size limits, BIFF8 workbooks in a compound document, and malformed
// files that must end in an error.
#include <cstdlib>
#include <cstring>

#include "core/errors/error_codes.h"
#include "data/readwrite/excel_file.h"
#include "data/readwrite/excel_workbook.h"
#include "data/readwrite/lotus_file.h"
#include "data/readwrite/tests/readwrite_fixture.h"

namespace {

// Low byte first; bits above 16 are dropped, so 0x12345 is stored as 0x2345.
void put16(std::string& b, int v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}
void put_double(std::string& b, double v) {
  char bytes[8];
  std::memcpy(bytes, &v, 8);
  b.append(bytes, 8);
}
// Lotus and BIFF records share this frame. The length counts the body alone and has to fit 16
// bits.
std::string record(int type, const std::string& body) {
  std::string r;
  put16(r, type);
  put16(r, static_cast<int>(body.size()));
  return r + body;
}
// The column comes before the row here, the reverse of biff_cell; both count from 0.
std::string wk1_number(int col, int row, double v) {
  std::string b;
  b += '\xFF';
  put16(b, col);
  put16(b, row);
  put_double(b, v);
  return record(14, b);
}
std::string biff_bof(int type) {
  std::string b;
  put16(b, 0x0600);
  put16(b, type);
  b.append(12, '\0');
  return record(0x0809, b);
}
std::string biff_cell(int type, int row, int col, const std::string& rest) {
  std::string b;
  put16(b, row);
  put16(b, col);
  return record(type, b + rest);
}

// A compound document holding one stream named Workbook in regular sectors.
std::string compound_file(std::string stream) {
  // The header sets a cutoff of 4096 bytes, below which a stream belongs in the mini stream; the
  // zero padding keeps it in regular sectors.
  if (stream.size() < 4096) stream.resize(4096, '\0');
  // The single FAT sector has 128 entries, two of them for itself and the directory, so at most
  // 126 stream sectors fit.
  const size_t sectors = (stream.size() + 511) / 512;
  std::string f(512 * (3 + sectors), '\0');  // the header, the FAT, the directory, the stream
  auto at16 = [&](size_t p, int v) { f[p] = static_cast<char>(v & 0xFF); f[p + 1] = static_cast<char>(v >> 8); };
  auto at32 = [&](size_t p, uint32_t v) { for (int i = 0; i < 4; ++i) f[p + i] = static_cast<char>(v >> (8 * i)); };
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(f.data(), sig, 8);
  at16(0x18, 0x3E);
  at16(0x1A, 3);
  at16(0x1C, 0xFFFE);
  at16(0x1E, 9);
  at16(0x20, 6);
  // One FAT sector, and the directory at sector 1. Sector n lies at 512 * (n + 1), since the
  // header takes the first 512 bytes.
  at32(0x2C, 1);
  at32(0x30, 1);
  at32(0x38, 4096);
  at32(0x3C, 0xFFFFFFFE);
  at32(0x44, 0xFFFFFFFE);
  at32(0x4C, 0);
  for (int i = 1; i < 109; ++i) at32(0x4C + 4 * i, 0xFFFFFFFF);
  const size_t fat = 512;
  for (int i = 0; i < 128; ++i) at32(fat + 4 * i, 0xFFFFFFFF);
  at32(fat, 0xFFFFFFFD);
  at32(fat + 4, 0xFFFFFFFE);
  // Each stream sector names its successor and the last one ends the chain: with 8 sectors,
  // entries 2 to 8 hold 3 to 9 and entry 9 holds the end mark.
  for (size_t s = 0; s < sectors; ++s) at32(fat + 4 * (2 + s), s + 1 < sectors ? static_cast<uint32_t>(3 + s) : 0xFFFFFFFE);
  auto entry = [&](int id, const char* name, int type, uint32_t child, uint32_t start, uint32_t size) {
    const size_t p = 1024 + 128 * id;
    const size_t n = std::strlen(name);
    // Names are UTF-16, with the high bytes already zero in f. The length counts bytes and the
    // closing NUL: Workbook gives (8 + 1) * 2 = 18.
    for (size_t i = 0; i < n; ++i) f[p + 2 * i] = name[i];
    at16(p + 64, static_cast<int>((n + 1) * 2));
    f[p + 66] = static_cast<char>(type);
    at32(p + 68, 0xFFFFFFFF);
    at32(p + 72, 0xFFFFFFFF);
    at32(p + 76, child);
    at32(p + 116, start);
    at32(p + 120, size);
  };
  entry(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
  entry(1, "Workbook", 2, 0xFFFFFFFF, 2, static_cast<uint32_t>(stream.size()));
  std::memcpy(f.data() + 1024 + 512, stream.data(), stream.size());
  return f;
}

// A BIFF8 workbook stream: sheets Data and Notes, and a shared-string table whose second string
// goes on in a CONTINUE record with 16-bit characters.
std::string biff8_stream() {
  auto sheet_entry = [](uint32_t offset, const std::string& name, bool wide) {
    std::string b;
    put32(b, offset);
    put16(b, 0);
    b += static_cast<char>(name.size());
    b += static_cast<char>(wide ? 1 : 0);
    for (char c : name) {
      b += c;
      if (wide) b += '\0';
    }
    return record(0x0085, b);
  };
  std::string sst;
  put32(sst, 2);
  put32(sst, 2);
  put16(sst, 3);
  sst += '\0';
  sst += "abc";
  // The length 4 covers both parts: two 8-bit characters here and two 16-bit ones in the CONTINUE
  // record, which opens with an option byte of its own.
  put16(sst, 4);
  sst += '\0';
  sst += "de";
  std::string cont;
  cont += '\x01';
  put16(cont, 'f');
  put16(cont, 0x00E9);  // é
  std::string data = biff_bof(0x0010);
  std::string v;
  put16(v, 0);
  put_double(v, 1.5);
  data += biff_cell(0x0203, 1, 1, v);
  std::string rk;
  put16(rk, 0);
  // The low two bits of an RK value are flags: bit 1 for an integer, bit 0 for a division by 100.
  // 406 is 101 * 4 + 2, hence 101.
  put32(rk, 406);
  data += biff_cell(0x027E, 2, 1, rk);
  std::string mul;
  // One record fills columns 1 to 3 of row 3 with 1.01, 1 and 101; the last column index follows
  // the values.
  for (uint32_t r : {407u, 0x3FF00000u, 406u}) {
    put16(mul, 0);
    put32(mul, r);
  }
  put16(mul, 3);
  data += biff_cell(0x00BD, 3, 1, mul);
  data += biff_bof(0x0020);  // a chart substream is passed over
  // If the chart were not skipped, this 1.5 would land in C2, where the workbook test expects NA.
  data += biff_cell(0x0203, 1, 2, v);
  data += record(0x000A, "");
  std::string sstcell;
  put16(sstcell, 0);
  put32(sstcell, 1);
  data += biff_cell(0x00FD, 4, 3, sstcell);
  data += record(0x000A, "");
  // A BIFF8 LABEL: count, option byte 1 (16-bit characters).
  std::string label;
  put16(label, 0);
  put16(label, 2);
  label += '\x01';
  put16(label, 'h');
  put16(label, 0x00E9);
  std::string notes = biff_bof(0x0010) + biff_cell(0x0204, 2, 1, label);
  std::string n42;
  put16(n42, 0);
  put_double(n42, 42);
  notes += biff_cell(0x0203, 1, 1, n42) + record(0x000A, "");
  // The offsets depend on the globals' length, which does not depend on them.
  const size_t globalsLength = biff_bof(5).size() + sheet_entry(0, "Data", false).size() +
                               sheet_entry(0, "Notes", true).size() + record(0x00FC, sst).size() +
                               record(0x003C, cont).size() + 4;
  std::string globals = biff_bof(5) + sheet_entry(static_cast<uint32_t>(globalsLength), "Data", false) +
                        sheet_entry(static_cast<uint32_t>(globalsLength + data.size()), "Notes", true) +
                        record(0x00FC, sst) + record(0x003C, cont) + record(0x000A, "");
  return globals + data + notes;
}

TEST(WorksheetFormats, NumberEncodings) {
  // With bit 0 clear the other bits are the integer: 0x14 >> 1 is 10. With it set the top 12 bits
  // are a signed multiplier, here of 5000: 1 in 0x0011, -1 in 0xFFF1.
  EXPECT_EQ(wk3_small_number(0x0014), 10);
  EXPECT_EQ(wk3_small_number(0x0011), 5000);
  EXPECT_EQ(wk3_small_number(0xFFF1), -5000);
  EXPECT_EQ(rk_value(406), 101);
  // 407 is 101 * 4 + 3: the integer 101 with the division flag set as well.
  EXPECT_DOUBLE_EQ(rk_value(407), 1.01);
  EXPECT_EQ(rk_value(0x3FF00000u), 1.0);
  for (double v : {1.0, -2.5, 1e-300, 123456789.125, 0.1, -0.0}) {
    uint8_t b[10];
    double_to_extended(v, b);
    EXPECT_EQ(extended_to_double(b), v);
  }
  // 1.0 as an 80-bit real: exponent 0x3FFF, explicit integer bit.
  uint8_t one[10];
  double_to_extended(1.0, one);
  const uint8_t want[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(std::memcmp(one, want, 10), 0);
  // Serial days of the 1900 date system, as a spreadsheet counts them (Python:
  // (date(y, m, d) - date(1899, 12, 30)).days after 1900-02-28).
  tabrix::cal::CalDate d;
  tabrix::cal::date_from_ymd(d, 1900, 1, 1, 0);
  // The 1900 system counts a 29 February 1900 that never was: 28 February is 59, the invented day
  // is 60, and 1 March becomes 61.
  EXPECT_EQ(date_serial_1900(d.day), 1);
  tabrix::cal::date_from_ymd(d, 1900, 3, 1, 0);
  EXPECT_EQ(date_serial_1900(d.day), 61);
  tabrix::cal::date_from_ymd(d, 2000, 4, 1, 0);
  EXPECT_EQ(date_serial_1900(d.day), 36617);
}

TEST(WorksheetFormats, UpperLeftCells) {
  int r, c;
  ClearError();
  // Letters count in base 26 with A as 1, and the result is made zero-based: AA is 1 * 26 + 1 =
  // 27, so column 26; IV is 9 * 26 + 22 = 256, so 255.
  EXPECT_TRUE(SpreadSheetFile::ParseCell("AA10", r, c));
  EXPECT_EQ(r, 9);
  EXPECT_EQ(c, 26);
  EXPECT_TRUE(SpreadSheetFile::ParseCell("iv1", r, c));
  EXPECT_EQ(c, 255);
  for (const char* bad : {"", "0A", "A0", "B"}) {
    ClearError();
    EXPECT_FALSE(SpreadSheetFile::ParseCell(bad, r, c)) << bad;
    EXPECT_EQ(ErrorCode(), kErrBadUpperLeft) << bad;
  }
  ClearError();
}

TEST_F(ReadWriteTest, WorksheetsRoundTrip) {
  AddSeries("X", {1.5, dNA, -3, 1e10});
  AddSeries("Y", {0, 1, 2, 3});
  for (const char* type : {"wk1", "wk3", "xls"}) {
    SCOPED_TRACE(type);
    const std::string file = Path(std::string("out.") + type);
    ASSERT_EQ(Run(true, file + " x y", {std::string("t=") + type}), 0);
    ASSERT_EQ(Run(false, file + " a b", {}), 0);
    expect_values(Values("A"), {1.5, dNA, -3, 1e10});
    expect_values(Values("B"), {0, 1, 2, 3});
    // By series from another corner.
    ASSERT_EQ(Run(true, file + " x y", {"t", "c5"}), 0);
    ASSERT_EQ(Run(false, file + " a b", {"t", "c5"}), 0);
    expect_values(Values("A"), {1.5, dNA, -3, 1e10});
    // A count read takes the names row.
    workfile other;
    other.InitializeDated(10, "2000", 4);
    set_current_workfile(&other);
    ASSERT_EQ(Run(true, file + " x y", {}), 0);
    SeriesListTarget target(other);
    ForeignFileOptions options;
    ForeignRunResult result;
    // The 2 stands in place of names: two series are read and named from the file, so Y has to
    // exist afterwards.
    read_write_foreign(target, options, false, file + " 2", {}, result);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_TRUE(other.FindObject("Y", 0, false));
    ClearError();
    // The workfile other dies with this pass of the loop, so it must stop being the current one
    // first.
    set_current_workfile(&page);
  }
}

TEST_F(ReadWriteTest, LotusLabelAndSpecialNumbers) {
  AddSeries("AB", {1, 2, 3, 4});
  ASSERT_EQ(Run(true, Path("l.wk1") + " ab", {"nodates"}), 0);
  // The names row: LABEL, length 9, format, column B, row 1 (index 0), then 'AB and a NUL.
  const std::string bytes = ReadFile("l.wk1");
  // The explicit 13, four header bytes and a body of 9, is needed because the literal contains
  // NULs, where a plain conversion would stop.
  EXPECT_NE(bytes.find(std::string("\x0F\x00\x09\x00\xFF\x01\x00\x00\x00'AB\x00", 13)), std::string::npos);
  std::string f = record(0, std::string("\x06\x04", 2));
  std::string na(8, '\0');
  // With the other bytes zero, the sign and exponent bits are all set over an empty mantissa; the
  // reader has to take this as NA.
  na[6] = static_cast<char>(0xF0);
  na[7] = static_cast<char>(0xFF);
  f += record(14, std::string("\xFF\x01\x00\x01\x00", 5) + na);
  // A magnitude as large as 1e101 is expected as NA and one as small as 1e-120 as 0, while 2.5
  // passes unchanged.
  f += wk1_number(1, 2, 1e101) + wk1_number(1, 3, 1e-120) + wk1_number(1, 4, 2.5) + record(1, "");
  ASSERT_EQ(Run(false, WriteFile("s.wk1", f) + " a", {}), 0);
  expect_values(Values("A"), {dNA, dNA, 0, 2.5});
}

TEST_F(ReadWriteTest, WorksheetSizeLimit) {
  std::string names;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "S" + std::to_string(i);
    AddSeries(name.c_str(), {1, 2, 3, 4});
    names += " " + name;
  }
  // The 300 series and the date column make 301, and the refusal must leave no file behind.
  EXPECT_EQ(Run(true, Path("big.wk1") + names, {}), kErrSheetTooLarge);
  EXPECT_EQ(CurrentErrorState().detail.str(), "(301 > 256 columns)");
  EXPECT_FALSE(std::filesystem::exists(Path("big.wk1")));
}

TEST_F(ReadWriteTest, ExcelDatesAndLongLabels) {
  workfile quarters;
  quarters.InitializeDated(12, "2000q1", 4);
  set_current_workfile(&quarters);
  auto x = std::make_unique<series>(quarters);
  x->SetName("X", false);
  quarters.AddObject(std::move(x));
  // The second quarter of 2000 starts on 1 April, serial 36617, and ends 90 days later on 30 June,
  // serial 36707.
  for (const auto& [word, q2] : {std::pair{"dates=first", 36617.0}, std::pair{"dates=last", 36707.0}}) {
    SeriesListTarget target(quarters);
    ForeignFileOptions options;
    ForeignRunResult result;
    read_write_foreign(target, options, true, Path("q.xls") + " x", rw_words({word}), result);
    ASSERT_EQ(ErrorCode(), 0);
    SeriesListTarget back(quarters);
    read_write_foreign(back, options, false, Path("q.xls") + " dd", rw_words({"a2"}), result);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_EQ(static_cast<series*>(quarters.FindObject("DD", 0, false))->Value(1), q2) << word;
  }
  set_current_workfile(&page);
  // A label longer than a BIFF2 label holds is refused, and the file there stays as it was.
  WriteFile("keep.xls", "old contents");
  auto a = std::make_unique<seriesAlpha>(page, 300);
  a->SetName("LONG", false);
  a->SetText(0, std::string(300, 'x'));
  page.AddObject(std::move(a));
  // BIFF2 counts a label's characters in one byte, at most 255, so 300 cannot be written.
  EXPECT_EQ(Run(true, Path("keep.xls") + " long", {}), kErrWriting);
  EXPECT_EQ(ReadFile("keep.xls"), "old contents");
}

// An outside reader catches a mistake that the writer and the reader here would share. NA shows up
// as an empty cell.
TEST_F(ReadWriteTest, ExcelReadBackByXlrd) {
  if (!python_has("xlrd")) GTEST_SKIP() << "python3 with xlrd is not installed";
  AddSeries("X", {1.5, dNA, -3, 0.125});
  ASSERT_EQ(Run(true, Path("x.xls") + " x", {}), 0);
  const std::string script = "/usr/bin/python3 -c \"import xlrd; s=xlrd.open_workbook('" + Path("x.xls") +
                             "', logfile=open('/dev/null','w')).sheet_by_index(0); print([[s.cell_value(r,c) for c in "
                             "range(s.ncols)] for r in range(s.nrows)])\" > " + Path("xlrd.txt");
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(ReadFile("xlrd.txt"), "[['OBS', 'X'], ['2000', 1.5], ['2001', ''], ['2002', -3.0], ['2003', 0.125]]\n");
}

TEST_F(ReadWriteTest, WorkbookSheetsAndSharedStrings) {
  const std::string path = WriteFile("book.xls", compound_file(biff8_stream()));
  // From B2 the three series take columns B, C and D, four rows each. E ends on the shared-string
  // cell, which a numeric series reads as NA.
  ASSERT_EQ(Run(false, path + " a b e", {}), 0);
  expect_values(Values("A"), {1.5, 101, 1.01, dNA});
  expect_values(Values("B"), {dNA, dNA, 1, dNA});
  expect_values(Values("E"), {dNA, dNA, 101, dNA});
  // The sheet Notes is found despite the case, and t reads along rows: row 2 gives N, row 3 the
  // text series T.
  ASSERT_EQ(Run(false, path + " n t $", {"s=NOTES", "t"}), 0);
  expect_values(Values("N"), {42, dNA, dNA, dNA});
  EXPECT_EQ(static_cast<seriesAlpha*>(Find("T"))->GetText(0).str(), "h\xC3\xA9");
  EXPECT_EQ(Run(false, path + " n", {"s=missing"}), kErrNoSuchSheet);
  ClearError();
  EXPECT_EQ(Run(true, path + " n", {}), kErrWorkbookWrite);
  ClearError();
  // The shared strings, the second one going on with 16-bit characters.
  SeriesListTarget target(page);
  ForeignFileOptions options;
  options.upperLeft = "B2";
  options.spreadsheet = true;
  // This reader gets the bare stream, without the compound file around it, so the string table can
  // be inspected after the open.
  Excel5File file(options, target);
  file.BeginReadStream(biff8_stream());
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(file.SharedStrings().size(), 2u);
  EXPECT_EQ(file.SharedStrings()[0], "abc");
  EXPECT_EQ(file.SharedStrings()[1], "def\xC3\xA9");
}

TEST_F(ReadWriteTest, MalformedWorksheetsEndInErrors) {
  struct Bad {
    const char* name;
    std::string bytes;
    int error;
  };
  std::string shortNumber = record(14, std::string("\xFF\x01\x00", 3));
  std::string shortLabel = record(15, std::string("\xFF", 1));
  // The header still promises 13 bytes but only 6 follow it after the cut at 10, so input runs
  // out; shortNumber states its true length and fails as too short instead.
  std::string past = record(14, std::string(13, '\0')).substr(0, 10);
  const Bad cases[] = {
      {"m1.wk1", shortNumber, kErrInputRead},
      {"m2.wk1", shortLabel, kErrInputRead},
      {"m3.wk1", past, kErrEndOfInput},
      {"m4.wk3", record(23, std::string(5, '\0')), kErrInputRead},
      {"m5.xls", record(0x0203, std::string(6, '\0')), kErrInputRead},
      {"m6.xls", record(0x00FD, std::string(10, '\0')), kErrExcelCellType},
      {"m7.xls", record(0x0809, std::string(16, '\0')), kErrEndOfInput},  // no EOF record
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    ClearError();
    EXPECT_EQ(Run(false, WriteFile(b.name, b.bytes) + " a", {}), b.error);
  }
  ClearError();
}

}  // namespace
