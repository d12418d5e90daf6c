// The compound-file reader over a file built byte by byte: a stream in regular sectors, one in
// the mini stream, the element order between two names, and damaged files.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/storage/compound_file.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;
constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE;

// Copies the host's byte order, so the sample needs a little-endian host to match the reader,
// which takes the low byte first.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

void entry(std::vector<uint8_t>& b, size_t id, const char* name, uint8_t type, uint32_t left, uint32_t right,
           uint32_t child, uint32_t start, uint32_t size) {
  const size_t at = 512 * 2 + id * 128;  // the directory is sector 1
  const size_t n = std::strlen(name);
  // Only the low byte of each 16-bit character is written; the high byte stays zero from the
  // cleared buffer.
  for (size_t i = 0; i < n; ++i) b[at + 2 * i] = static_cast<uint8_t>(name[i]);
  // The length counts the terminator too, so "Book" is stored as 10.
  put16(b, at + 64, static_cast<uint16_t>((n + 1) * 2));
  b[at + 66] = type;
  put32(b, at + 68, left);
  put32(b, at + 72, right);
  put32(b, at + 76, child);
  put32(b, at + 116, start);
  put32(b, at + 120, size);
}

// Root -> "Workbook" (4608 bytes of 'W' in sectors 4-12) with "Book" (50 bytes of 'b' in the mini
// stream) on its left and "Other" on its right.
std::vector<uint8_t> sample_file() {
  // One header block and 13 sectors, numbered 0 to 12.
  std::vector<uint8_t> b(512 * 14, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(b.data(), sig, 8);
  put16(b, 0x18, 0x3E);
  put16(b, 0x1A, 3);
  put16(b, 0x1C, 0xFFFE);
  put16(b, 0x1E, 9);
  put16(b, 0x20, 6);
  // One FAT sector; the directory starts at sector 1 and the mini FAT at sector 2. The FAT itself
  // is sector 0, through the first slot at 0x4C, and there is no DIFAT chain.
  put32(b, 0x2C, 1);
  put32(b, 0x30, 1);
  put32(b, 0x38, 4096);
  put32(b, 0x3C, 2);
  put32(b, 0x40, 1);
  put32(b, 0x44, kEnd);
  put32(b, 0x4C, 0);
  for (int i = 1; i < 109; ++i) put32(b, 0x4C + 4 * i, kFree);
  const size_t fat = 512;
  for (int i = 0; i < 128; ++i) put32(b, fat + 4 * i, kFree);
  put32(b, fat + 0, 0xFFFFFFFD);
  // Sectors 1, 2 and 3 are chains of one sector each: the directory, the mini FAT and the mini
  // stream.
  put32(b, fat + 4, kEnd);
  put32(b, fat + 8, kEnd);
  put32(b, fat + 12, kEnd);
  // Sectors 4 to 12 form one chain of 9 * 512 = 4608 bytes, above the 4096 cutoff, so the stream
  // is read through the regular FAT.
  for (uint32_t s = 4; s < 12; ++s) put32(b, fat + 4 * s, s + 1);
  put32(b, fat + 4 * 12, kEnd);
  for (size_t i = 0; i < 4; ++i) entry(b, i, "", 0, kFree, kFree, kFree, 0, 0);
  // The directory sector covers bytes 1024 to 1535, which is room for exactly four entries of 128
  // bytes.
  std::fill(b.begin() + 1024, b.begin() + 1536, 0);
  // The root's child is entry 2, and its start and size describe the mini stream: sector 3, 64
  // bytes, a single mini sector.
  entry(b, 0, "Root Entry", 5, kFree, kFree, 2, 3, 64);
  entry(b, 1, "Book", 2, kFree, kFree, kFree, 0, 50);
  entry(b, 2, "Workbook", 2, 1, 3, kFree, 4, 4608);
  entry(b, 3, "Other", 2, kFree, kFree, kFree, kEnd, 0);
  const size_t minifat = 512 * 3;
  for (int i = 0; i < 128; ++i) put32(b, minifat + 4 * i, kFree);
  put32(b, minifat, kEnd);
  // Sector 3 begins at 512 * 4 because of the header block, and mini sector 0 is its first 64
  // bytes.
  std::fill(b.begin() + 512 * 4, b.begin() + 512 * 4 + 50, 'b');
  std::fill(b.begin() + 512 * 5, b.begin() + 512 * 14, 'W');
  return b;
}

// The process id keeps concurrent runs apart. The temporary stream closes at the end of its
// statement, so the file is complete when the path is returned.
std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path p = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  return p.string();
}

// Gives the code of the db_exception raised on opening, or 0 when the stream opens.
int error_of(const std::string& path, const char* a, const char* b) {
  try {
    compound_file_stream s(path, a, b);
  } catch (const common::db_exception& e) {
    return e.code();
  }
  return 0;
}

TEST(CompoundFile, ReadsStreamsByName) {
  const std::string path = write("tabrixio_cfb.xls", sample_file());
  EXPECT_TRUE(is_storage_file(path));
  compound_file_stream big(path, "Workbook", "Nothing");
  EXPECT_EQ(big.size(), 4608);
  std::vector<char> buffer(4608);
  big.read_exact(buffer.data(), 4608);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(4608, 'W'));
  // The first read left the position at the end, so even one more byte must fail.
  EXPECT_THROW(big.read_exact(buffer.data(), 1), common::db_exception);
  // "Book" comes before "Workbook" in the storage's order, whichever name is given first.
  compound_file_stream small(path, "Workbook", "Book");
  EXPECT_EQ(small.size(), 50);
  small.seek_from(-10, 2);
  EXPECT_EQ(small.tell(), 40);
  char tail[10];
  // From position 40 of 50, a request for 20 yields the 10 bytes left, which is all that tail can
  // hold.
  EXPECT_EQ(small.read_some(tail, 20), 10);
  EXPECT_EQ(std::string(tail, 10), std::string(10, 'b'));
}

TEST(CompoundFile, Failures) {
  EXPECT_EQ(error_of(write("tabrixio_cfb_names.xls", sample_file()), "Nope", "None"), 2001);
  // The temporary directory exists and the file does not, which gives 104 and not 105.
  EXPECT_EQ(error_of((fs::temp_directory_path() / "tabrixio_absent.xls").string(), "Workbook", "Book"), 104);
  // 600 bytes pass the minimum length, so it is the signature test that refuses this file.
  EXPECT_EQ(error_of(write("tabrixio_plain.xls", std::vector<uint8_t>(600, 'x')), "Workbook", "Book"), 2000);
  std::vector<uint8_t> looped = sample_file();
  // Slot 8 now points to 4 instead of 9. Sectors 4 to 8 give 2560 of the 4608 bytes, so the reader
  // still needs more when it meets sector 4 again.
  put32(looped, 512 + 4 * 8, 4);  // the Workbook chain loops back on itself
  EXPECT_EQ(error_of(write("tabrixio_loop.xls", looped), "Workbook", "Nothing"), 2000);
  EXPECT_FALSE(is_storage_file(write("tabrixio_plain.xls", std::vector<uint8_t>(600, 'x'))));
}

}  // namespace
}  // namespace tabrix::io
