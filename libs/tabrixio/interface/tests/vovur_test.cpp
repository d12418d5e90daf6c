// vOVUR files built byte by byte: deleted records, blank and bad fields, and Visual FoxPro types.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {
namespace {

// Table files are assembled in memory, written to disk and read through the interface under format
// code 120. The tests describe the columns with field_def and format the record bytes themselves;
// make_table puts the header and the field descriptors in front. It does not check the records, so
// each one must be a deletion byte followed by exactly the declared field lengths, or the later
// fields shift. The last check shows that this format is refused for writing.
struct field_def {
  const char* name;
  char type;
  int length;
};

std::string make_table(uint8_t version, const std::vector<field_def>& fields, const std::vector<std::string>& records) {
  // Starts at 1 for the deletion byte: fields of 6, 8, 8 and 1 give records of 24 bytes.
  int record_length = 1;
  for (const auto& f : fields) record_length += f.length;
  // Version 0x30 headers carry 263 more bytes after the descriptor terminator. They count in the
  // header length, which tells a reader where the records begin: three fields give 32 + 96 + 1 +
  // 263 = 392.
  const int extra = (version == 0x30) ? 263 : 0;
  const int header_length = 32 + 32 * static_cast<int>(fields.size()) + 1 + extra;
  std::string h(32, '\0');
  h[0] = static_cast<char>(version);
  // Date of the last update as years since 1900, month and day: 2024-01-15.
  h[1] = 124, h[2] = 1, h[3] = 15;
  // The count covers deleted records too.
  const uint32_t n = static_cast<uint32_t>(records.size());
  std::memcpy(&h[4], &n, 4);
  // Both lengths are stored low byte first, so 392 becomes 0x88 and 0x01.
  h[8] = static_cast<char>(header_length & 0xFF), h[9] = static_cast<char>(header_length >> 8);
  h[10] = static_cast<char>(record_length & 0xFF), h[11] = static_cast<char>(record_length >> 8);
  for (const auto& f : fields) {
    std::string d(32, '\0');
    // The rest of the descriptor is already zero, which ends the name; it must stay short of the
    // type byte at offset 11.
    std::memcpy(&d[0], f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    h += d;
  }
  // Ends the descriptor list; this is the single byte added in the header length.
  h.push_back('\x0D');
  h.append(static_cast<size_t>(extra), '\0');
  for (const auto& r : records) h += r;
  return h;
}

TEST(Vovur, ReadsLiveRecordsAndReportsBadFieldsMissing) {
  // Fixed-width fields: NAME 6, AMT 8, DAY 8, OK 1, after the deletion byte.
  auto rec = [](char mark, const char* name, const char* amt, const char* day, char ok) {
    // A record takes 24 characters and the closing zero, so 32 is enough. Texts are padded on the
    // right and numbers on the left.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%-6s%8s%-8s%c", mark, name, amt, day, ok);
    return std::string(buffer);
  };
  // Three live records and two marked with *. In the pear record x is no number, the day is blank
  // and ? is an undecided logical, so three fields are missing. For kiwi only the day is, as
  // 20241399 has month 13 and day 99.
  const std::string bytes = make_table(0x03, {{"NAME", 'C', 6}, {"AMT", 'N', 8}, {"DAY", 'D', 8}, {"OK", 'L', 1}},
                                       {rec(' ', "apple", "12.50", "20240229", 'T'), rec('*', "gone", "1.00", "20240101", 'F'),
                                        rec(' ', "pear", "x", "", '?'), rec('*', "gone2", "2.00", "20240102", 'T'),
                                        rec(' ', "kiwi", "-3.00", "20241399", 'n')});
  const std::string path = temp_path("table.dbf");
  write_file(path, bytes);
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 120, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  // The text given here does not matter: a file of this format holds a single table.
  ASSERT_EQ(DsOpenTable(h, "anything", 0, 0), 0);
  int rows = 0;
  DsGetRowCount(h, &rows);
  // The row count includes the deleted records, although the loop below gets only three rows.
  EXPECT_EQ(rows, 5);
  std::vector<std::vector<std::string>> got;
  int more = 0;
  while (DsReadRow(h, &more) == 0 && more) {
    std::vector<std::string> row;
    for (int c = 0; c < 4; ++c) {
      value_spec spec;
      int result = 0, state = 0;
      char text[64] = {};
      double v = 0;
      if (c == 0) {
        spec.type = 2;
        // Leaves one byte of the 64 for the closing zero.
        spec.width = 63;
        DsReadElem(h, &result, c, &spec, text, &state);
        row.push_back(state ? "NA" : text);
      } else {
        // The logical field is read as a number: T gives 1 and n gives 0.
        spec.type = c == 2 ? 30 : 20;
        DsReadElem(h, &result, c, &spec, &v, &state);
        row.push_back(state ? "NA" : std::to_string(v));
      }
    }
    got.push_back(row);
  }
  DsCloseDataset(h);
  // 2024-02-29 is day 738944 counted from 0001-01-01.
  EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"apple", "12.500000", "738944.000000", "1.000000"},
                                                       {"pear", "NA", "NA", "NA"},
                                                       {"kiwi", "-3.000000", "NA", "0.000000"}}));
}

TEST(Vovur, VisualFoxProTypes) {
  // The blank is the deletion byte of a live record; the three binary fields of 8 bytes follow
  // without separators.
  std::string rec = " ";
  const int32_t julian = 2451545, ms = 43200000;  // 2000-01-01 12:00
  rec.append(reinterpret_cast<const char*>(&julian), 4);
  rec.append(reinterpret_cast<const char*>(&ms), 4);
  const int64_t money = 123456;  // 12.3456
  rec.append(reinterpret_cast<const char*>(&money), 8);
  const double b = 0.25;
  rec.append(reinterpret_cast<const char*>(&b), 8);
  const std::string path = temp_path("fox.dbf");
  write_file(path, make_table(0x30, {{"WHEN", 'T', 8}, {"PRICE", 'Y', 8}, {"RATE", 'B', 8}}, {rec}));
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 120, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  ASSERT_EQ(DsOpenTable(h, "", 0, 0), 0);
  int more = 0;
  ASSERT_EQ(DsReadRow(h, &more), 0);
  ASSERT_EQ(more, 1);
  double v[3] = {};
  for (int c = 0; c < 3; ++c) {
    value_spec spec;
    spec.type = c == 0 ? 30 : 20;
    // Starting at -1 shows up a call that returns without setting the state.
    int result = 0, state = -1;
    DsReadElem(h, &result, c, &spec, &v[c], &state);
    EXPECT_EQ(state, 0) << c;
  }
  // The day part is 2451545 - 1721426 = 730119, and 43200000 of the 86400000 milliseconds in a day
  // add the half.
  EXPECT_DOUBLE_EQ(v[0], 730119.5);  // Python: date(2000, 1, 1).toordinal() - 1, plus half a day
  EXPECT_DOUBLE_EQ(v[1], 12.3456);
  EXPECT_DOUBLE_EQ(v[2], 0.25);
  DsCloseDataset(h);
  // The file exists and was readable a moment ago, so the failure comes from asking for write
  // access.
  EXPECT_EQ(DsOpenDataset(&h, 120, path.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1900);
}

}  // namespace
}  // namespace tabrixio_test
