#pragma once
// Alias maps: two-way tables of name pairs (the host's name on the left, the foreign database's
// on the right), neither side repeating, kept in sectioned text files (one section per database)
// or exchanged as text buffers.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/common/streams/stream_interfaces.h"
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

// A key of up to 16 characters is held inline, a longer one on the heap. Keys compare byte by
// byte; the hash covers the characters (and the closing NUL of a heap key).
class alias_key {
 public:
  alias_key() = default;
  explicit alias_key(std::string_view text) { assign(text); }
  void assign(std::string_view text);
  std::string_view text() const;
  size_t length() const { return text().size(); }
  uint32_t hash() const;
  bool operator==(const alias_key& o) const { return text() == o.text(); }
  // As work_string::copy_out.
  void copy_to_buffer(char* buffer, int32_t size, int32_t* length_out) const;

 private:
  char inline_[16] = {};
  work_string heap_;
  bool on_heap_ = false;
};

class alias_map {
 public:
  struct entry {
    entry* next_lhs = nullptr;
    entry* next_rhs = nullptr;
    uint32_t lhs_hash = 0, rhs_hash = 0;
    alias_key lhs, rhs;
  };

  alias_map();
  ~alias_map();
  alias_map(const alias_map&) = delete;
  alias_map& operator=(const alias_map&) = delete;

  void clear();
  // 1300 when either name is already in use on its side.
  void insert(std::string_view lhs, std::string_view rhs);
  // side 0: by lhs, 1: by rhs; null when absent.
  const entry* find(int side, std::string_view key) const;
  // 1301 naming the key when absent.
  void remove_by_lhs(std::string_view key);
  void remove_by_rhs(std::string_view key);
  void remove_entry(entry* e);
  int32_t count() const { return count_; }
  uint32_t bucket_count() const { return n_; }
  // Entries in lhs-bucket order, each chain from its most recent entry.
  std::vector<const entry*> entries() const;

  // Reads "lhs = rhs" lines up to the next section header or the end; 1302 for a malformed
  // line (the argument names `source`).
  void read_entries(readable_stream& stream, const work_string& source);
  void write_entries(writeable_stream& stream) const;
  // false (and the map empty) when the file has no such section (names compared without case).
  bool load(const work_string& file, const work_string& section);
  // Rewrites the file with this map as the section (renamed when new_section is not empty),
  // every other line kept; an empty map drops the section. The file is replaced atomically.
  void save(const work_string& file, const work_string& section, const work_string& new_section);
  void read_from_buffer(const char* text, int32_t length);
  // "lhs=rhs\r\n" for every entry that fits with the closing NUL; needed gets the full size.
  void write_to_buffer(char* buffer, int32_t size, int32_t* needed) const;

 private:
  void rehash(uint32_t n);
  void unlink(entry* e);
  std::vector<entry*> buckets_;  // n by lhs, then n by rhs
  uint32_t n_ = 8;
  int32_t count_ = 0;
};

}  // namespace tabrix::common
