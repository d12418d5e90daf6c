/*
 * Keeps name pairs in a hash table with two sets of chains over the same entries, one by left name
 * and one by right, so that either side finds its partner. One bucket array holds both sets of
 * heads, and every change to an entry must keep both chains in step. Text input, from a file
 * section or a buffer, goes through read_entries and insert, which enforce that names do not
 * repeat. Output walks entries() and builds the lines in memory or in the caller's buffer; a saved
 * file is then swapped in whole.
 */
#include "libs/common/alias/alias_map.h"

#include <cstring>

#include "libs/common/errors/db_exception.h"
#include "libs/common/files/atomic_replace.h"
#include "libs/common/hash/hash.h"
#include "libs/common/streams/file_handle.h"
#include "libs/common/streams/ram_file.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::common {
namespace {

// A view into the line, not a copy: the parser slices each line without allocating.
std::string_view strip(std::string_view s, const char* blanks = " \t") {
  const size_t a = s.find_first_not_of(blanks);
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

// The name of a header line for loading: without the leading '[' and trailing ']' and blanks.
std::string_view load_header_name(std::string_view line) {
  // The caller must pass a line that begins with '['. "[  Other ]" becomes "Other", and a missing
  // ']' is tolerated.
  line.remove_prefix(1);
  line = strip(line);
  if (!line.empty() && line.back() == ']') line.remove_suffix(1);
  return strip(line);
}

}  // namespace

void alias_key::assign(std::string_view text) {
  on_heap_ = text.size() > sizeof inline_;
  // Zeroing the array lets text() find the end of a short key by its first NUL. A key of exactly
  // 16 characters leaves no NUL, which is why text() bounds its search by the array size.
  std::memset(inline_, 0, sizeof inline_);
  if (on_heap_) {
    heap_ = work_string(text);
  } else {
    heap_ = work_string();
    std::memcpy(inline_, text.data(), text.size());
  }
}

std::string_view alias_key::text() const {
  if (on_heap_) return heap_.view();
  return std::string_view(inline_, strnlen(inline_, sizeof inline_));
}

// The two storage forms hash differently, yet equal keys agree because the length alone decides
// the form.
uint32_t alias_key::hash() const {
  if (on_heap_) return hash_bytes(heap_.data(), heap_.length() + 1, 0);
  const std::string_view t = text();
  return hash_bytes(t.data(), t.size(), 0);
}

void alias_key::copy_to_buffer(char* buffer, int32_t size, int32_t* length_out) const {
  work_string(text()).copy_out(buffer, size, length_out);
}

alias_map::alias_map() : buckets_(16, nullptr) {}

alias_map::~alias_map() { clear(); }

// Entries are deleted along the left chains alone. Each entry is also linked on the right, so
// walking those chains too would delete it twice.
void alias_map::clear() {
  for (uint32_t i = 0; i < n_; ++i) {
    for (entry* e = buckets_[i]; e;) {
      entry* next = e->next_lhs;
      delete e;
      e = next;
    }
  }
  n_ = 8;
  buckets_.assign(16, nullptr);
  count_ = 0;
}

// n must be a power of two, because n - 1 serves as the bit mask that picks a bucket: hash 13
// falls in bucket 5 of 8 and in bucket 13 of 16. Entries are relinked rather than copied, so
// pointers to them stay valid.
void alias_map::rehash(uint32_t n) {
  std::vector<entry*> all;
  for (uint32_t i = 0; i < n_; ++i)
    for (entry* e = buckets_[i]; e; e = e->next_lhs) all.push_back(e);
  n_ = n;
  buckets_.assign(2 * static_cast<size_t>(n), nullptr);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {  // keep each chain's newest first
    entry* e = *it;
    e->next_lhs = buckets_[e->lhs_hash & (n - 1)];
    buckets_[e->lhs_hash & (n - 1)] = e;
    e->next_rhs = buckets_[n + (e->rhs_hash & (n - 1))];
    buckets_[n + (e->rhs_hash & (n - 1))] = e;
  }
}

// The stored hash is compared before the text, which spares most string comparisons within a
// chain.
const alias_map::entry* alias_map::find(int side, std::string_view key) const {
  const alias_key k(key);
  const uint32_t h = k.hash();
  if (side == 0) {
    for (const entry* e = buckets_[h & (n_ - 1)]; e; e = e->next_lhs)
      if (e->lhs_hash == h && e->lhs == k) return e;
  } else {
    for (const entry* e = buckets_[n_ + (h & (n_ - 1))]; e; e = e->next_rhs)
      if (e->rhs_hash == h && e->rhs == k) return e;
  }
  return nullptr;
}

void alias_map::insert(std::string_view lhs, std::string_view rhs) {
  // Both sides are checked before anything is allocated or linked, so a refused pair leaves the
  // map as it was.
  if (find(0, lhs)) throw db_exception(1300, work_string(lhs));
  if (find(1, rhs)) throw db_exception(1300, work_string(rhs));
  // Grows before linking: with 8 buckets a side, the ninth entry doubles them to 16. From 16384 on
  // the chains simply get longer.
  if (static_cast<uint32_t>(count_) >= n_ && n_ < 16384) rehash(n_ * 2);
  auto* e = new entry;
  e->lhs.assign(lhs);
  e->rhs.assign(rhs);
  e->lhs_hash = e->lhs.hash();
  e->rhs_hash = e->rhs.hash();
  e->next_lhs = buckets_[e->lhs_hash & (n_ - 1)];
  buckets_[e->lhs_hash & (n_ - 1)] = e;
  e->next_rhs = buckets_[n_ + (e->rhs_hash & (n_ - 1))];
  buckets_[n_ + (e->rhs_hash & (n_ - 1))] = e;
  ++count_;
}

void alias_map::unlink(entry* e) {
  // p points at the link that leads to the entry, so a bucket head and a link inside a chain are
  // rewritten the same way.
  for (entry** p = &buckets_[e->lhs_hash & (n_ - 1)]; *p; p = &(*p)->next_lhs)
    if (*p == e) {
      *p = e->next_lhs;
      break;
    }
  for (entry** p = &buckets_[n_ + (e->rhs_hash & (n_ - 1))]; *p; p = &(*p)->next_rhs)
    if (*p == e) {
      *p = e->next_rhs;
      break;
    }
}

void alias_map::remove_entry(entry* e) {
  unlink(e);
  delete e;
  --count_;
  // Shrinks once fewer than a quarter as many entries as buckets remain: 16 buckets become 8 when
  // the count falls to 3. The distance from the growth point keeps alternating inserts and
  // removals from rehashing each time.
  if (4 * static_cast<uint32_t>(count_) < n_ && n_ > 8) rehash(n_ / 2);
}

void alias_map::remove_by_lhs(std::string_view key) {
  const entry* e = find(0, key);
  if (!e) throw db_exception(1301, work_string(key));
  remove_entry(const_cast<entry*>(e));
}

void alias_map::remove_by_rhs(std::string_view key) {
  const entry* e = find(1, key);
  if (!e) throw db_exception(1301, work_string(key));
  remove_entry(const_cast<entry*>(e));
}

std::vector<const alias_map::entry*> alias_map::entries() const {
  std::vector<const entry*> out;
  for (uint32_t i = 0; i < n_; ++i)
    for (const entry* e = buckets_[i]; e; e = e->next_lhs) out.push_back(e);
  return out;
}

// Adds to what the map already holds, so callers wanting a fresh map clear it first. When a line
// throws, the pairs read before it stay.
void alias_map::read_entries(readable_stream& stream, const work_string& source) {
  while (stream.more()) {
    // The views below point into this string, so it must live until insert has copied the names.
    const work_string line_text = stream.read_line();
    const std::string_view line = strip(line_text.view());
    if (line.empty() || line[0] == ';' || line[0] == '\'') continue;
    if (line[0] == '[') return;
    // The first '=' divides the line, so "a=b=c" pairs "a" with "b=c".
    const size_t eq = line.find('=');
    const std::string_view lhs = eq == std::string_view::npos ? std::string_view() : strip(line.substr(0, eq));
    const std::string_view rhs = eq == std::string_view::npos ? std::string_view() : strip(line.substr(eq + 1));
    if (lhs.empty() || rhs.empty()) throw db_exception(1302, source);
    insert(lhs, rhs);
  }
}

void alias_map::write_entries(writeable_stream& stream) const {
  for (const entry* e : entries()) {
    const std::string line = std::string(e->lhs.text()) + "=" + std::string(e->rhs.text()) + "\r\n";
    stream.write(line.data(), static_cast<int32_t>(line.size()));
  }
}

bool alias_map::load(const work_string& file, const work_string& section) {
  // Cleared before the file is opened, so a failed load leaves no old pairs behind.
  clear();
  file_handle f(file, 0, 0, 0, 1, 0);
  while (f.more()) {
    const work_string line_text = f.read_line();
    const std::string_view line = strip(line_text.view(), " \t\r");
    if (line.empty() || line[0] != '[') continue;
    if (equal_ignoring_case(load_header_name(line), section.view())) {
      read_entries(f, file);
      return true;
    }
  }
  return false;
}

void alias_map::save(const work_string& file, const work_string& section, const work_string& new_section) {
  // The whole file is read into memory and closed before it is replaced; the new content is built
  // in a second memory file.
  ram_file copy(work_string("ram file"), 1024, 1);
  {
    file_handle existing(file, 2, 1, 0, 1, 0);  // also takes the file for the time of the save
    existing.copy_all_to(copy, 8000);
    existing.close();
  }
  copy.seek_to(0);
  ram_file out(work_string("ram file"), 1024, 1);
  auto write_line = [&](std::string_view s) {
    out.write(s.data(), static_cast<int32_t>(s.size()));
    out.write("\r\n", 2);
  };
  auto write_section = [&](std::string_view header) {
    write_line(header);
    write_entries(out);
    // The blank line belongs to the section and is dropped with it on the next save, so repeated
    // saves do not pile up blank lines.
    write_line("");
  };
  const std::string named = "[" + (new_section.length() ? new_section.str() : section.str()) + "]";
  // dropping skips the old lines of the replaced section until the next header; matched prevents
  // the section from being appended again at the end.
  bool dropping = false, matched = false;
  while (copy.more()) {
    const work_string line_text = copy.read_line();
    const std::string_view line = line_text.view();
    const std::string_view stripped = strip(line);
    const bool header = stripped.size() > 1 && stripped.front() == '[' && stripped.back() == ']';
    if (header) {
      const std::string_view name = strip(stripped.substr(1, stripped.size() - 2));
      if (name == section.view()) {
        matched = dropping = true;
        // Without a new name the header line is written back as it stood, inner blanks included.
        // An empty map writes nothing, which removes the section.
        if (count_ > 0) write_section(new_section.length() ? std::string_view(named) : line);
        continue;
      }
      dropping = false;
    }
    if (!dropping) write_line(line);
  }
  if (!matched && count_ > 0) write_section(named);
  atomic_replace_file(file, out.data(), out.size());
}

void alias_map::read_from_buffer(const char* text, int32_t length) {
  ram_file buffer(work_string("ram file"), length, 1);
  buffer.write(text, length);
  buffer.seek_to(0);
  clear();
  read_entries(buffer, work_string("ram file"));
}

void alias_map::write_to_buffer(char* buffer, int32_t size, int32_t* needed) const {
  int64_t used = 0, total = 0;
  bool writing = true;
  for (const entry* e : entries()) {
    // The three extra bytes are '=', CR and LF.
    const int64_t n = static_cast<int64_t>(e->lhs.length() + e->rhs.length()) + 3;
    total += n;
    // One byte is held back for the closing NUL. After the first line that does not fit nothing
    // more is written, even if a later one would fit, while total goes on counting.
    if (writing && used + n + 1 <= size) {
      const std::string line = std::string(e->lhs.text()) + "=" + std::string(e->rhs.text()) + "\r\n";
      std::memcpy(buffer + used, line.data(), line.size());
      used += n;
    } else {
      writing = false;
    }
  }
  if (size > 0) buffer[used] = '\0';
  if (needed) *needed = static_cast<int32_t>(total + 1);
}

}  // namespace tabrix::common
