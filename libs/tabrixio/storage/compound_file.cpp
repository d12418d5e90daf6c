/*
 * Loads a whole OLE compound file into memory, copies one named stream out of it and serves that
 * copy as a seekable byte stream. The constructor of compound_file_stream checks the path, reads
 * the bytes and moves them into a local compound_reader. That reader decodes the header, the FAT,
 * the directory, the mini FAT and the mini stream in this order, because the later tables are
 * found through the earlier ones. find_stream then walks the directory tree and collects the chain
 * of the first matching entry. Reads and seeks afterwards touch just data_ and position_, not the
 * file.
 */
#include "libs/tabrixio/storage/compound_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "libs/common/errors/db_exception.h"

namespace tabrix::io {
namespace {

// The reader holds no library state (it is linked on its own by the program's workbook reader):
// its failures are thrown as they are, and the library's edge records them.
[[noreturn]] void raise(int32_t code, const std::string& argument) {
  throw common::db_exception(code, argument);
}

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMaxSector = 0xFFFFFFFA;

// The top byte is widened to unsigned before its shift, because 0x80 or more moved up 24 places
// does not fit the int that uint8_t promotes to. The bytes D0 CF 11 E0 read as 0xE011CFD0.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class compound_reader {
 public:
  compound_reader(const std::string& name, std::vector<uint8_t> file) : name_(name), file_(std::move(file)) {
    // The 512-byte minimum covers each fixed header offset read below; the last FAT slot, 0x4C + 4
    // * 108, ends exactly at byte 512.
    if (file_.size() < 512 || std::memcmp(file_.data(), kSignature, 8) != 0) damaged();
    const uint16_t shift = u16(&file_[0x1E]);
    const uint16_t mini_shift = u16(&file_[0x20]);
    if ((shift != 9 && shift != 12) || mini_shift != 6) damaged();
    sector_size_ = size_t{1} << shift;
    mini_size_ = size_t{1} << mini_shift;
    mini_cutoff_ = u32(&file_[0x38]);
    // The FAT sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fat_sectors;
    const uint32_t fat_count = u32(&file_[0x2C]);
    for (uint32_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) fat_sectors.push_back(u32(&file_[0x4C + 4 * i]));
    uint32_t difat = u32(&file_[0x44]);
    // The last slot of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
    // sectors and keeps the link at offset 508.
    const size_t per_difat = sector_size_ / 4 - 1;
    for (size_t guard = 0; fat_sectors.size() < fat_count && difat <= kMaxSector; ++guard) {
      // No table records the DIFAT sectors already visited, so a loop is recognised by taking more
      // steps than the file has sectors.
      if (guard > sector_count()) damaged();
      const uint8_t* s = sector(difat);
      for (size_t i = 0; i < per_difat && fat_sectors.size() < fat_count; ++i) fat_sectors.push_back(u32(s + 4 * i));
      difat = u32(s + 4 * per_difat);
    }
    for (uint32_t fs : fat_sectors) {
      const uint8_t* s = sector(fs);
      for (size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(u32(s + 4 * i));
    }
    // SIZE_MAX asks chain for everything up to the end of the chain, without a length check.
    directory_ = chain(u32(&file_[0x30]), fat_, false, SIZE_MAX);
    const std::vector<uint8_t> minifat = chain(u32(&file_[0x3C]), fat_, false, SIZE_MAX);
    for (size_t i = 0; i + 4 <= minifat.size(); i += 4) minifat_.push_back(u32(&minifat[i]));
    // Entry 0 is the root and must be present in full before its start sector (offset 116) and
    // size (offset 120) are read.
    if (directory_.size() < 128) damaged();
    // The mini stream lies in regular sectors. It must be loaded before any chain call with mini
    // set, since those calls slice it.
    mini_stream_ = chain(u32(&directory_[116]), fat_, false, static_cast<size_t>(u32(&directory_[120])));
  }

  // The first stream among the root's elements, in the storage's order, with either name.
  std::vector<uint8_t> find_stream(const std::string& a, const std::string& b, bool& found) {
    found = false;
    std::vector<uint8_t> out;
    size_t visited = 0;
    // Offset 76 of the root entry holds the id of the top node of its element tree.
    walk(u32(&directory_[76]), a, b, found, out, visited, 0);
    return out;
  }

 private:
  [[noreturn]] void damaged() const { raise(2000, name_); }
  size_t sector_count() const { return file_.size() / sector_size_; }
  const uint8_t* sector(uint32_t n) const {
    // The header fills the slot before sector 0, hence the plus one: with 512-byte sectors, sector
    // 1 starts at byte 1024.
    const size_t at = (static_cast<size_t>(n) + 1) * sector_size_;
    if (n > kMaxSector || at + sector_size_ > file_.size()) damaged();
    return &file_[at];
  }

  // A chain's bytes, cut at `limit`; a chain that loops or leaves the table is damage.
  std::vector<uint8_t> chain(uint32_t start, const std::vector<uint32_t>& table, bool mini, size_t limit) const {
    std::vector<uint8_t> out;
    const size_t unit = mini ? mini_size_ : sector_size_;
    std::vector<bool> seen(table.size(), false);
    // The step reads table[s] after the body has checked s against the table. Reaching the limit
    // ends the loop, so a 50-byte stream takes one 64-byte mini sector and its next link is not
    // followed.
    for (uint32_t s = start; s != kEndOfChain && s <= kMaxSector && out.size() < limit; s = table[s]) {
      if (s >= table.size() || seen[s]) damaged();  // a chain that loops or leaves the table
      seen[s] = true;
      if (mini) {
        const size_t at = static_cast<size_t>(s) * unit;
        if (at + unit > mini_stream_.size()) damaged();
        out.insert(out.end(), mini_stream_.begin() + static_cast<long>(at), mini_stream_.begin() + static_cast<long>(at + unit));
      } else {
        const uint8_t* p = sector(s);
        out.insert(out.end(), p, p + unit);
      }
    }
    if (limit != SIZE_MAX) {
      if (out.size() < limit) damaged();  // a short stream is corruption, not an early end
      // Whole units were appended, so the surplus of the last one is cut here: 64 bytes become 50.
      out.resize(limit);
    }
    return out;
  }

  std::string entry_name(uint32_t id) const {
    const uint8_t* e = &directory_[static_cast<size_t>(id) * 128];
    // The stored length counts bytes with the terminator, 18 for "Workbook", and is clamped to the
    // 64 bytes of the name field.
    const size_t bytes = std::min<size_t>(u16(e + 64), 64);
    std::string s;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      const uint16_t c = u16(e + i);
      if (c == 0) break;
      // Each 16-bit unit is written as UTF-8 so that names compare with the caller's strings; 0xE9
      // becomes C3 A9.
      if (c < 0x80) s.push_back(static_cast<char>(c));
      else if (c < 0x800) s.push_back(static_cast<char>(0xC0 | (c >> 6))), s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      else
        s.push_back(static_cast<char>(0xE0 | (c >> 12))), s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F))),
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
  }

  // In-order walk of the root's element tree (left, entry, right).
  void walk(uint32_t id, const std::string& a, const std::string& b, bool& found, std::vector<uint8_t>& out,
            size_t& visited, int depth) {
    // A link above kMaxSector means there is no subtree on that side.
    if (found || id > kMaxSector) return;
    const size_t entries = directory_.size() / 128;
    // visited is shared by the whole walk, so a tree that links back on itself fails once more
    // nodes are entered than exist; the depth limit bounds the recursion.
    if (id >= entries || ++visited > entries || depth > 64) damaged();
    const uint8_t* e = &directory_[static_cast<size_t>(id) * 128];
    walk(u32(e + 68), a, b, found, out, visited, depth + 1);
    if (found) return;
    const std::string n = entry_name(id);
    // Type 2 marks a stream, so another kind of element with a wanted name is passed over. The
    // comparison is case-sensitive.
    if (e[66] == 2 && (n == a || n == b)) {
      // The upper half of the size counts just in files with 4096-byte sectors; otherwise it is
      // ignored.
      const uint64_t size = u32(e + 120) | (sector_size_ == 4096 ? static_cast<uint64_t>(u32(e + 124)) << 32 : 0);
      if (size > file_.size()) damaged();
      // Streams below the cutoff live in the mini stream. With a cutoff of 4096, 50 bytes go
      // through minifat_ and 4608 bytes through fat_.
      out = size < mini_cutoff_ ? chain(u32(e + 116), minifat_, true, static_cast<size_t>(size))
                                : chain(u32(e + 116), fat_, false, static_cast<size_t>(size));
      found = true;
      return;
    }
    walk(u32(e + 72), a, b, found, out, visited, depth + 1);
  }

  std::string name_;
  std::vector<uint8_t> file_;
  size_t sector_size_ = 512, mini_size_ = 64;
  uint32_t mini_cutoff_ = 4096;
  // Slot n holds the number of the unit that follows unit n: sectors in fat_, 64-byte mini sectors
  // in minifat_.
  std::vector<uint32_t> fat_, minifat_;
  std::vector<uint8_t> directory_, mini_stream_;
};

}  // namespace

compound_file_stream::compound_file_stream(const std::string& file_name, const std::string& first_name,
                                           const std::string& second_name)
    : name_(file_name) {
  namespace fs = std::filesystem;
  // With an error_code, exists returns false instead of throwing, so a path that cannot be
  // examined is reported as missing.
  std::error_code ec;
  const fs::path p(file_name);
  if (!fs::exists(p, ec)) {
    if (p.has_parent_path() && !fs::exists(p.parent_path(), ec))
      throw common::file_exception(105, file_name);
    raise(104, file_name);
  }
  std::ifstream in(file_name, std::ios::binary);
  if (!in) raise(101, file_name);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  compound_reader reader(file_name, std::move(bytes));
  bool found = false;
  data_ = reader.find_stream(first_name, second_name, found);
  // A stream of size 0 is a valid result, so absence is told by the flag and not by empty data.
  if (!found) raise(2001, first_name + ";" + file_name);
}

int64_t compound_file_stream::read_some(void* buffer, int64_t n) {
  // A negative n or a position at the end gives 0.
  const int64_t k = std::max<int64_t>(0, std::min<int64_t>(n, size() - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(k));
  position_ += k;
  return k;
}

void compound_file_stream::read_exact(void* buffer, int64_t n) {
  // On a short read the remaining bytes have already been copied and the position stands at the
  // end when 103 is raised.
  if (read_some(buffer, n) != n) raise(103, name_);
}

void compound_file_stream::seek_from(int64_t offset, int32_t origin) {
  const int64_t base = origin == 1 ? position_ : origin == 2 ? size() : 0;
  const int64_t target = base + offset;
  // The end itself is a valid position. A refused seek leaves position_ unchanged.
  if (target < 0 || target > size()) raise(103, name_);
  position_ = target;
}

bool is_storage_file(const std::string& file_name) {
  std::FILE* f = std::fopen(file_name.c_str(), "rb");
  // A file that cannot be opened, or that has fewer than 8 bytes, counts as not being a storage
  // file.
  if (!f) return false;
  uint8_t head[8];
  const bool ok = std::fread(head, 1, 8, f) == 8 && std::memcmp(head, kSignature, 8) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace tabrix::io
