/*
 * Reads and writes SPSS system files: a dictionary of variables followed by cases held as rows of
 * 8-byte slots. The reader parses the dictionary on construction, gathering raw variable records
 * first and joining, naming and labelling them once every record is in; read_case then delivers
 * one row at a time in host byte order. The writer needs the order write_dictionary, write_case
 * for each row, then finish. Both sides share the slot layout, and the free functions move text
 * and numbers between a variable and its slots. Compressed rows travel in blocks of eight command
 * bytes followed by their literal slots.
 */
#include "libs/tabrixio/stats/sav_format.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::upper_ascii;

namespace tabrix::io {

// The system-missing number is the most negative finite double. It is compared by exact equality
// when a case is written, so it must keep this bit pattern.
double sav_sysmis() { return -DBL_MAX; }

// A string too wide for one variable record is stored as several. Width 600 gives (600 + 251) /
// 252 = 3 segments, declared 255, 255 and 600 - 2 * 252 = 96 bytes wide.
int32_t sav_segment_count(int32_t width) { return width < 256 ? 1 : (width + 251) / 252; }
int32_t sav_segment_width(int32_t width, int32_t segment) {
  const int32_t n = sav_segment_count(width);
  if (n == 1) return width;
  return segment < n - 1 ? 255 : width - segment * 252;
}

namespace {

// Every segment but the last carries 255 bytes of the text.
int32_t segment_used_bytes(int32_t width, int32_t segment) {
  const int32_t n = sav_segment_count(width);
  if (n == 1) return width;
  return segment < n - 1 ? 255 : width - (n - 1) * 255;
}

// Sums the slots segment by segment, because each segment starts on a slot boundary and is padded
// on its own.
int32_t slots_of_variable(int32_t width) {
  if (width == 0) return 1;
  int32_t slots = 0;
  for (int32_t s = 0; s < sav_segment_count(width); ++s) slots += sav_slots_of_width(sav_segment_width(width, s));
  return slots;
}

// Byte i moves to position 7 - i, so applying it twice gives back the input. read_case relies on
// that.
uint64_t swap64(uint64_t v) {
  uint64_t r = 0;
  for (int i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xFF) << (8 * (7 - i));
  return r;
}

}  // namespace

// Takes the text out of each segment and steps over the padding behind it: a width of 600 is
// gathered as 255 + 255 + 90 bytes. Trailing blanks are kept, and a slot vector that is too short
// ends the text early.
std::string sav_text_of(const sav_variable& v, const std::vector<uint8_t>& slots) {
  std::string out;
  size_t at = static_cast<size_t>(v.slot) * 8;
  for (int32_t s = 0; s < sav_segment_count(v.width); ++s) {
    const int32_t used = segment_used_bytes(v.width, s);
    if (at + static_cast<size_t>(used) > slots.size()) break;
    out.append(reinterpret_cast<const char*>(slots.data() + at), static_cast<size_t>(used));
    at += static_cast<size_t>(sav_slots_of_width(sav_segment_width(v.width, s))) * 8;
  }
  return out;
}

// Blanks each segment's whole room before copying, so short text is blank padded and unused slots
// can be compressed as blank. Text beyond the variable's width is dropped. There is no bounds
// check: the vector must already hold all slots of the case.
void sav_put_text(const sav_variable& v, std::vector<uint8_t>& slots, const std::string& text) {
  size_t at = static_cast<size_t>(v.slot) * 8;
  size_t from = 0;
  for (int32_t s = 0; s < sav_segment_count(v.width); ++s) {
    const size_t room = static_cast<size_t>(sav_slots_of_width(sav_segment_width(v.width, s))) * 8;
    const size_t used = static_cast<size_t>(segment_used_bytes(v.width, s));
    std::memset(slots.data() + at, ' ', room);
    if (from < text.size()) std::memcpy(slots.data() + at, text.data() + from, std::min(used, text.size() - from));
    from += used;
    at += room;
  }
}

// Expects host byte order, which read_case has already established. The copy avoids reading a
// double through a byte pointer.
double sav_number_of(const sav_variable& v, const std::vector<uint8_t>& slots) {
  double d;
  std::memcpy(&d, slots.data() + static_cast<size_t>(v.slot) * 8, 8);
  return d;
}

void sav_put_number(const sav_variable& v, std::vector<uint8_t>& slots, double value) {
  std::memcpy(slots.data() + static_cast<size_t>(v.slot) * 8, &value, 8);
}

// ---------------------------------------------------------------------------------------------

sav_reader::sav_reader(const std::string& name) {
  file_ = std::make_unique<stat_stream>(name, 0, 0);
  // When this returns, the stream stands at the first case, which is where read_case starts.
  read_dictionary();
}

std::string sav_reader::text(size_t length) {
  // The length is checked against the stream before the string is allocated, so a damaged length
  // cannot ask for a huge buffer first.
  file_->require(static_cast<int64_t>(length));
  std::string s(length, '\0');
  file_->read(s.data(), static_cast<int64_t>(length));
  return s;
}

void sav_reader::read_dictionary() {
  stat_stream& f = *file_;
  // 176 bytes is the size of the fixed header, from the magic through the three filler bytes.
  if (f.size() < 176) f.fail(1500);
  const std::string magic = text(4);
  if (magic == "$FL3") raise(1920, "the zlib-compressed form of SPSS files");
  if (magic != "$FL2") f.fail(1500);
  dict_.product = trim_right_blanks(text(60).substr(0));
  // The layout code doubles as the byte order mark. A big-endian 2 is read as 0x02000000 and
  // becomes 2 when swapped. The stream is switched over here because every later number depends on
  // it, while this one has already been read and is swapped by hand.
  const uint32_t layout = f.u32();
  if (layout != 2 && layout != 3) {
    f.set_big_endian(true);
    const uint32_t swapped = ((layout & 0xFF) << 24) | ((layout & 0xFF00) << 8) | ((layout >> 8) & 0xFF00) | (layout >> 24);
    if (swapped != 2 && swapped != 3) f.fail(1500);
  }
  f.i32();  // nominal case size; the variable records decide
  dict_.compression = f.i32();
  if (dict_.compression == 2) raise(1920, "the zlib-compressed form of SPSS files");
  if (dict_.compression != 0 && dict_.compression != 1) f.fail(1500);
  const int32_t weight_slot = f.i32();
  // A negative count means the number of cases is unknown, and read_case then runs to the end of
  // the data.
  dict_.cases = f.i32();
  dict_.bias = f.f64();
  dict_.creation_date = text(9);
  dict_.creation_time = text(8);
  dict_.file_label = trim_right_blanks(text(64));
  f.skip(3);

  std::vector<int32_t> slot_owner;  // raw variable index of each slot
  std::map<std::string, int32_t> very_long;
  std::string long_names, display_error;
  std::vector<int32_t> display;
  // Records are told apart by their type code until 999 ends the dictionary. Variables are only
  // collected here, as names, true widths and display settings arrive in later extension records.
  for (;;) {
    const int32_t type = f.i32();
    if (type == 2) {
      read_variable_record(slot_owner);
    } else if (type == 3) {
      read_value_labels(slot_owner);
    } else if (type == 6) {
      const int32_t lines = f.i32();
      if (lines < 0) f.fail(1500);
      f.require(80 * static_cast<int64_t>(lines));
      for (int32_t i = 0; i < lines; ++i) dict_.documents.push_back(trim_right_blanks(text(80)));
    } else if (type == 7) {
      const int32_t subtype = f.i32();
      const int32_t size = f.i32();
      const int32_t count = f.i32();
      if (size < 0 || count < 0) f.fail(1500);
      // Widened before multiplying, since two large 32-bit values would overflow. Subtypes not
      // handled below are skipped by this byte count.
      const int64_t bytes = static_cast<int64_t>(size) * count;
      f.require(bytes);
      if (subtype == 3 && size == 4 && count == 8) {
        dict_.has_release = true;
        for (int32_t& r : dict_.release) r = f.i32();
      } else if (subtype == 11 && size == 4) {
        display.resize(static_cast<size_t>(count));
        for (int32_t& d : display) d = f.i32();
      } else if (subtype == 13) {
        long_names = text(static_cast<size_t>(bytes));
      } else if (subtype == 14) {
        // Items look like NAME=00600, then a NUL and a tab. The NULs are removed before parsing,
        // otherwise the one before each tab would stay in the item. Keys are upper case so that
        // the later lookup ignores case.
        const std::string s = text(static_cast<size_t>(bytes));
        size_t at = 0;
        while (at < s.size()) {
          size_t end = s.find('\t', at);
          if (end == std::string::npos) end = s.size();
          std::string item = s.substr(at, end - at);
          item.erase(std::remove(item.begin(), item.end(), '\0'), item.end());
          const size_t eq = item.find('=');
          if (eq != std::string::npos) very_long[upper_ascii(item.substr(0, eq))] = std::atoi(item.c_str() + eq + 1);
          at = end + 1;
        }
      } else if (subtype == 20) {
        dict_.encoding = text(static_cast<size_t>(bytes));
      } else if (subtype == 21) {
        // Kept as raw bytes for now: the entries refer to variables by name, and the final names
        // are known only after the join below.
        const std::string s = text(static_cast<size_t>(bytes));
        long_string_labels_ = s;
      } else {
        f.skip(bytes);
      }
    } else if (type == 999) {
      f.i32();
      break;
    } else {
      f.fail(1500);
    }
  }

  // Display parameters count one entry per record-2 variable (segments included).
  const size_t n_raw = raw_.size();
  // With 5 raw variables, 15 values are read as measure, column width and alignment, and 10 as
  // measure and alignment. With another count the block is ignored and the defaults stay.
  const size_t per = display.size() == 3 * n_raw ? 3 : display.size() == 2 * n_raw ? 2 : 0;
  for (size_t i = 0; per && i < n_raw; ++i) {
    raw_[i].measure = display[i * per];
    if (per == 3) raw_[i].column_width = display[i * per + 1];
    raw_[i].alignment = display[i * per + per - 1];
  }
  std::map<std::string, std::string> names;
  size_t at = 0;
  while (at < long_names.size()) {
    size_t end = long_names.find('\t', at);
    if (end == std::string::npos) end = long_names.size();
    const std::string item = long_names.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) names[upper_ascii(item.substr(0, eq))] = item.substr(eq + 1);
    at = end + 1;
  }

  // Join the segments of very long strings into one variable each.
  std::vector<int32_t> raw_to_var(n_raw, -1);
  for (size_t i = 0; i < n_raw; ++i) {
    // Works on a copy of the first segment, so its label, missing values and value labels become
    // those of the joined variable.
    sav_variable v = raw_[i];
    const auto vl = very_long.find(upper_ascii(v.short_name));
    // Only a 255-byte record can begin a very long string, so an entry for a narrower variable has
    // no effect.
    if (vl != very_long.end() && v.width == 255 && vl->second > 255 && vl->second <= 32767) {
      const int32_t segments = sav_segment_count(vl->second);
      if (i + static_cast<size_t>(segments) > n_raw) f.fail(1500);
      v.width = vl->second;
      v.slots = 0;
      // The slots of all segments are added up because the padding between them is part of the
      // case.
      for (int32_t s = 0; s < segments; ++s) v.slots += raw_[i + static_cast<size_t>(s)].slots;
      raw_to_var[i] = static_cast<int32_t>(dict_.vars.size());
      // Skips the segments just absorbed; the loop's own increment takes the last step. Their
      // raw_to_var entries stay -1.
      i += static_cast<size_t>(segments) - 1;
    } else {
      raw_to_var[i] = static_cast<int32_t>(dict_.vars.size());
    }
    const auto ln = names.find(upper_ascii(v.short_name));
    v.name = ln != names.end() ? ln->second : v.short_name;
    dict_.vars.push_back(std::move(v));
  }
  dict_.total_slots = static_cast<int32_t>(slot_owner.size());
  if (weight_slot > 0 && static_cast<size_t>(weight_slot) <= slot_owner.size())
    dict_.weight_variable = raw_to_var[static_cast<size_t>(slot_owner[static_cast<size_t>(weight_slot - 1)])];
  // Marks the slots that read_case must byte swap. Text slots keep their file order.
  slot_numeric_.assign(slot_owner.size(), false);
  for (const auto& v : dict_.vars)
    if (v.width == 0) slot_numeric_[static_cast<size_t>(v.slot)] = true;

  // Labels of strings wider than 8 bytes.
  size_t p = 0;
  const std::string& s = long_string_labels_;
  auto int_at = [&](int32_t& out) {
    if (p + 4 > s.size()) return false;
    uint32_t u;
    std::memcpy(&u, s.data() + p, 4);
    if (f.big_endian()) u = __builtin_bswap32(u);
    out = static_cast<int32_t>(u);
    p += 4;
    return true;
  };
  auto text_at = [&](int32_t n, std::string& out) {
    if (n < 0 || p + static_cast<size_t>(n) > s.size()) return false;
    out = s.substr(p, static_cast<size_t>(n));
    p += static_cast<size_t>(n);
    return true;
  };
  // Each entry holds a name, a width and a label count, then value and label pairs, every text
  // preceded by its length. An unknown name is still parsed to its end, because that is the only
  // way to find the next entry.
  while (p < s.size()) {
    int32_t n = 0, width = 0, count = 0;
    std::string name;
    if (!int_at(n) || !text_at(n, name) || !int_at(width) || !int_at(count) || count < 0) f.fail(1500);
    sav_variable* target = nullptr;
    for (auto& v : dict_.vars)
      if (equal_ignoring_case(v.name, name) || equal_ignoring_case(v.short_name, name)) target = &v;
    for (int32_t k = 0; k < count; ++k) {
      std::string value, label;
      // From here on width is reused for the length of the label.
      if (!int_at(n) || !text_at(n, value) || !int_at(width) || !text_at(width, label)) f.fail(1500);
      if (target && target->width > 0) target->text_labels.emplace_back(trim_right_blanks(value), label);
    }
  }
}

// Reads all fields before looking at the type, so the stream ends up behind the record for
// continuations as well.
void sav_reader::read_variable_record(std::vector<int32_t>& slot_owner) {
  stat_stream& f = *file_;
  const int32_t type = f.i32();
  const int32_t has_label = f.i32();
  const int32_t missing = f.i32();
  const uint32_t print = f.u32();
  const uint32_t write = f.u32();
  const std::string name = trim_right_blanks(text(8));
  std::string label;
  if (has_label == 1) {
    const int32_t length = f.i32();
    if (length < 0 || length > 65535) f.fail(1500);
    label = text(static_cast<size_t>(length));
    // Labels are padded to a multiple of 4: length 5 skips 3 bytes, length 8 skips none.
    f.skip((4 - length % 4) % 4);
  }
  // The absolute value is the number of 8-byte values that follow; a negative code marks a range,
  // which needs at least two of them.
  if (missing < -3 || missing > 3 || missing == -1) f.fail(1500);
  const int32_t n_missing = std::abs(missing);
  // Kept as raw bytes until the type is known, as numbers may need swapping and text must not be.
  uint64_t raw_missing[3] = {};
  f.require(8 * static_cast<int64_t>(n_missing));
  for (int32_t i = 0; i < n_missing; ++i) f.read(&raw_missing[i], 8);
  // Type -1 continues the string before it by one slot. A 20-byte string has its own record plus
  // two of these, and all three slots name the same owner.
  if (type == -1) {
    if (raw_.empty() || slot_owner.empty()) f.fail(1500);
    slot_owner.push_back(slot_owner.back());
    raw_.back().slots++;
    return;
  }
  if (type < 0 || type > 255) f.fail(1500);
  sav_variable v;
  v.short_name = name;
  v.width = type;
  v.label = label;
  // The format is packed as type, width and decimals, one byte each: 0x050802 unpacks to 5, 8 and
  // 2.
  v.print[0] = static_cast<int32_t>(print >> 16 & 0xFF), v.print[1] = static_cast<int32_t>(print >> 8 & 0xFF), v.print[2] = static_cast<int32_t>(print & 0xFF);
  v.write[0] = static_cast<int32_t>(write >> 16 & 0xFF), v.write[1] = static_cast<int32_t>(write >> 8 & 0xFF), v.write[2] = static_cast<int32_t>(write & 0xFF);
  v.missing_count = missing;
  for (int32_t i = 0; i < n_missing; ++i) {
    if (type == 0) {
      const uint64_t bits = f.big_endian() ? swap64(raw_missing[i]) : raw_missing[i];
      v.missing[i] = std::bit_cast<double>(bits);
    } else {
      v.missing_text[i] = trim_right_blanks(std::string(reinterpret_cast<const char*>(&raw_missing[i]), 8));
    }
  }
  v.slot = static_cast<int32_t>(slot_owner.size());
  v.slots = 1;
  slot_owner.push_back(static_cast<int32_t>(raw_.size()));
  raw_.push_back(std::move(v));
}

void sav_reader::read_value_labels(const std::vector<int32_t>& slot_owner) {
  stat_stream& f = *file_;
  const int32_t count = f.i32();
  // A label takes at least 9 bytes, its value and a length byte, so a larger count cannot fit in
  // the file and is refused before the vector is allocated.
  if (count < 0 || count > f.remaining() / 9) f.fail(1500);
  std::vector<std::pair<uint64_t, std::string>> labels(static_cast<size_t>(count));
  for (auto& [raw, label] : labels) {
    f.read(&raw, 8);
    const int32_t length = f.u8();
    label = text(static_cast<size_t>(length));
    // The length byte and the text together fill a multiple of 8: length 5 makes 6 bytes and skips
    // 2, length 7 skips none.
    f.skip((8 - (length + 1) % 8) % 8);
  }
  // A label set must be followed directly by the list of variables it applies to.
  if (f.i32() != 4) f.fail(1500);
  const int32_t n = f.i32();
  if (n < 0 || n > f.remaining() / 4) f.fail(1500);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t index = f.i32();
    if (index < 1 || static_cast<size_t>(index) > slot_owner.size()) f.fail(1500);
    // The index is a slot number counted from 1, not a variable number, hence the way through
    // slot_owner. After a 20-byte string in slots 1 to 3, the next variable is index 4.
    sav_variable& v = raw_[static_cast<size_t>(slot_owner[static_cast<size_t>(index - 1)])];
    // The same raw value is decoded as a number or as text depending on the variable it is
    // attached to.
    for (const auto& [raw, label] : labels) {
      if (v.width == 0) {
        v.number_labels.emplace_back(std::bit_cast<double>(f.big_endian() ? swap64(raw) : raw), label);
      } else {
        v.text_labels.emplace_back(trim_right_blanks(std::string(reinterpret_cast<const char*>(&raw), 8)), label);
      }
    }
  }
}

// Fetches eight command bytes once the previous eight are used up. By then their literal slots
// have been consumed too, so the stream stands at the next block. The position is a member because
// a block may span two cases. No bytes at all is a normal end; a partial block is an error.
bool sav_reader::next_command(uint8_t& code) {
  if (command_index_ == 8) {
    const int64_t n = file_->read_some(commands_, 8);
    if (n == 0) return false;
    if (n != 8) file_->fail(103);
    command_index_ = 0;
  }
  code = commands_[command_index_++];
  return true;
}

bool sav_reader::read_case(std::vector<uint8_t>& slots) {
  const size_t n = static_cast<size_t>(dict_.total_slots);
  slots.assign(n * 8, 0);
  // A known case count ends reading even if more bytes follow, such as the padding of the last
  // block.
  if (dict_.cases >= 0 && cases_read_ >= dict_.cases) return false;
  const bool big = file_->big_endian();
  if (dict_.compression == 0) {
    const int64_t got = file_->read_some(slots.data(), static_cast<int64_t>(slots.size()));
    if (got == 0 && n > 0) return false;
    if (got != static_cast<int64_t>(slots.size())) file_->fail(103);
  } else {
    for (size_t i = 0; i < n; ++i) {
      uint8_t code = 0;
      // Code 0 is padding and fills no slot, so it is passed over without advancing i.
      do {
        if (!next_command(code)) {
          // Running out before the first slot is the end of the data; later it means a truncated
          // case.
          if (i == 0) return false;
          file_->fail(103);
        }
      } while (code == 0);
      uint8_t* p = slots.data() + 8 * i;
      if (code == 252) {
        if (i == 0) return false;
        file_->fail(103);
      } else if (code == 253) {
        const int64_t got = file_->read_some(p, 8);
        if (got != 8) file_->fail(103);
      } else if (code == 254) {
        std::memset(p, ' ', 8);
      } else {
        // Codes 1 to 251 carry a small whole number: with a bias of 100, code 105 is 5.
        double d = code == 255 ? sav_sysmis() : code - dict_.bias;
        uint64_t bits = std::bit_cast<uint64_t>(d);
        // Put into file order on purpose, so that the swap pass below can treat computed values
        // and literal slots alike.
        if (big) bits = swap64(bits);
        std::memcpy(p, &bits, 8);
      }
    }
  }
  if (big)
    for (size_t i = 0; i < n; ++i)
      if (slot_numeric_[i]) {
        uint64_t bits;
        std::memcpy(&bits, slots.data() + 8 * i, 8);
        bits = swap64(bits);
        std::memcpy(slots.data() + 8 * i, &bits, 8);
      }
  ++cases_read_;
  return true;
}

// ---------------------------------------------------------------------------------------------

sav_writer::sav_writer(const std::string& name, int32_t create_mode) {
  file_ = std::make_unique<stat_stream>(name, create_mode, 1);
}

// Without finish() the file is left as it was: the new content never replaces it.
sav_writer::~sav_writer() = default;

// Writes exactly width bytes, cutting longer text and padding shorter text, which keeps the
// fixed-size fields aligned.
void sav_writer::put_text(const std::string& s, size_t width, char pad) {
  std::string t = s.substr(0, width);
  t.resize(width, pad);
  file_->write(t.data(), static_cast<int64_t>(width));
}

// Lays out the slots in the caller's dictionary too, so the caller can fill cases with the same
// variables. The copy is taken after that; short names are assigned only in the copy.
void sav_writer::write_dictionary(sav_dictionary& dict) {
  stat_stream& f = *file_;
  int32_t slot = 0;
  for (auto& v : dict.vars) {
    v.slot = slot;
    v.slots = slots_of_variable(v.width);
    slot += v.slots;
  }
  dict.total_slots = slot;
  dict_ = dict;
  put_text("$FL2", 4);
  put_text("@(#) SPSS DATA FILE " + dict.product, 60);
  f.w32(2);
  f.w32(static_cast<uint32_t>(slot));
  f.w32(static_cast<uint32_t>(dict.compression));
  f.w32(0);
  f.w32(0xFFFFFFFFu);  // the case count, filled in by finish()
  f.wf64(100.0);
  put_text(dict.creation_date, 9);
  put_text(dict.creation_time, 8);
  put_text(dict.file_label, 64);
  f.write_zeros(3);

  // Short names: unique, upper case, at most 8 bytes.
  std::vector<std::string> shorts;
  // VARIABLE1 and VARIABLE2 both shorten to VARIABLE, so the second becomes VARIAB_1. Names of
  // extra segments go through the same list and cannot collide with those of variables.
  auto unique_short = [&](std::string base) {
    base = upper_ascii(base.substr(0, 8));
    std::string candidate = base;
    for (int n = 1; std::find(shorts.begin(), shorts.end(), candidate) != shorts.end(); ++n) {
      const std::string suffix = "_" + std::to_string(n);
      candidate = base.substr(0, 8 - suffix.size()) + suffix;
    }
    shorts.push_back(candidate);
    return candidate;
  };
  std::string long_names, very_long;
  std::vector<int32_t> display;
  for (auto& v : dict_.vars) {
    v.short_name = unique_short(v.name);
    if (!long_names.empty()) long_names += '\t';
    long_names += v.short_name + "=" + v.name;
    const int32_t segments = sav_segment_count(v.width);
    if (segments > 1) {
      char digits[16];
      // Five digits, a NUL and a tab form the item the reader splits: width 600 gives 00600.
      std::snprintf(digits, sizeof digits, "%05d", v.width);
      very_long += v.short_name + "=" + digits + std::string(1, '\0') + "\t";
    }
    for (int32_t s = 0; s < segments; ++s) {
      const int32_t w = sav_segment_width(v.width, s);
      // Further segments take the first five characters and their number, so COMMENTS continues as
      // COMME1 and COMME2.
      const std::string name = s == 0 ? v.short_name : unique_short(v.short_name.substr(0, 5) + std::to_string(s));
      f.w32(2);
      f.w32(static_cast<uint32_t>(w));
      // Label and missing values go on the first segment only, the one the reader copies when
      // joining.
      const bool labelled = s == 0 && !v.label.empty();
      f.w32(labelled ? 1 : 0);
      const int32_t missing = s == 0 ? v.missing_count : 0;
      f.w32(static_cast<uint32_t>(missing));
      const int32_t* pf = v.print;
      const int32_t* wf = v.write;
      // Strings get format type 1 with the record's width, whatever formats the variable holds:
      // width 20 packs to 0x011400.
      const int32_t seg_format = (1 << 16) | (w << 8);
      f.w32(v.width == 0 ? static_cast<uint32_t>(pf[0] << 16 | pf[1] << 8 | pf[2]) : static_cast<uint32_t>(segments > 1 ? seg_format : (1 << 16) | (std::min(v.width, 255) << 8)));
      f.w32(v.width == 0 ? static_cast<uint32_t>(wf[0] << 16 | wf[1] << 8 | wf[2]) : static_cast<uint32_t>(segments > 1 ? seg_format : (1 << 16) | (std::min(v.width, 255) << 8)));
      put_text(name, 8);
      if (labelled) {
        const std::string label = v.label.substr(0, 255);
        f.w32(static_cast<uint32_t>(label.size()));
        // The stored length is the true one and only the text is padded, so a 5-byte label
        // occupies 8 bytes.
        put_text(label, (label.size() + 3) / 4 * 4);
      }
      for (int32_t m = 0; m < std::abs(missing); ++m) {
        if (v.width == 0) f.wf64(v.missing[m]);
        else put_text(v.missing_text[m], 8);
      }
      // One continuation record for each slot after the first. Slot numbers are counted from these
      // records, so leaving one out would shift every later variable.
      for (int32_t k = 1; k < sav_slots_of_width(w); ++k) {
        f.w32(2);
        f.w32(0xFFFFFFFFu);
        f.w32(0);
        f.w32(0);
        f.w32(0);
        f.w32(0);
        put_text("", 8);
      }
      // Added once per segment, giving three values for each record, which is the count the reader
      // tests for.
      display.push_back(v.measure);
      display.push_back(v.column_width);
      display.push_back(v.alignment);
    }
  }
  // Value labels, numeric variables and strings of at most 8 bytes.
  for (const auto& v : dict_.vars) {
    // Strings wider than 8 bytes cannot fit their values in this record; their labels are written
    // further down.
    const size_t n = v.width == 0 ? v.number_labels.size() : v.width <= 8 ? v.text_labels.size() : 0;
    if (n == 0) continue;
    f.w32(3);
    f.w32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
      if (v.width == 0) f.wf64(v.number_labels[i].first);
      else put_text(v.text_labels[i].first, 8);
      const std::string label = (v.width == 0 ? v.number_labels[i].second : v.text_labels[i].second).substr(0, 120);
      f.w8(static_cast<uint8_t>(label.size()));
      // Pads so that the length byte and text fill whole 8-byte units: 5 bytes grow to 7, and 8
      // grow to 15.
      put_text(label, (label.size() + 1 + 7) / 8 * 8 - 1);
    }
    f.w32(4);
    f.w32(1);
    // Slot numbers in the file count from 1.
    f.w32(static_cast<uint32_t>(v.slot + 1));
  }
  if (!dict_.documents.empty()) {
    f.w32(6);
    f.w32(static_cast<uint32_t>(dict_.documents.size()));
    for (const auto& line : dict_.documents) put_text(line, 80);
  }
  // Writes only the head of an extension record. Exactly size * count bytes must follow, since
  // readers use that product to step over subtypes they do not know.
  auto extension = [&](int32_t subtype, int32_t size, int32_t count) {
    f.w32(7);
    f.w32(static_cast<uint32_t>(subtype));
    f.w32(static_cast<uint32_t>(size));
    f.w32(static_cast<uint32_t>(count));
  };
  extension(3, 4, 8);
  const int32_t release[8] = {1, 0, 0, -1, 1, 1, 2, 65001};
  for (int32_t r : release) f.w32(static_cast<uint32_t>(r));
  extension(4, 8, 3);
  f.wf64(sav_sysmis());
  f.wf64(DBL_MAX);
  // The lowest valid number is the next double above system-missing, so that the two stay
  // distinct.
  f.wf64(std::nextafter(-DBL_MAX, 0.0));
  extension(11, 4, static_cast<int32_t>(display.size()));
  for (int32_t d : display) f.w32(static_cast<uint32_t>(d));
  extension(13, 1, static_cast<int32_t>(long_names.size()));
  put_text(long_names, long_names.size());
  if (!very_long.empty()) {
    extension(14, 1, static_cast<int32_t>(very_long.size()));
    put_text(very_long, very_long.size());
  }
  // Labels of strings wider than 8 bytes.
  std::string wide;
  // The entries are collected in memory because the record head needs their total size first.
  auto put_int = [&](int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    wide.append(reinterpret_cast<const char*>(&u), 4);
  };
  for (const auto& v : dict_.vars) {
    if (v.width <= 8 || v.text_labels.empty()) continue;
    put_int(static_cast<int32_t>(v.short_name.size()));
    wide += v.short_name;
    put_int(v.width);
    put_int(static_cast<int32_t>(v.text_labels.size()));
    for (const auto& [value, label] : v.text_labels) {
      // Values are blank padded to the variable's full width; the reader trims them again.
      std::string padded = value.substr(0, static_cast<size_t>(v.width));
      padded.resize(static_cast<size_t>(v.width), ' ');
      put_int(v.width);
      wide += padded;
      put_int(static_cast<int32_t>(label.size()));
      wide += label;
    }
  }
  if (!wide.empty()) {
    extension(21, 1, static_cast<int32_t>(wide.size()));
    put_text(wide, wide.size());
  }
  extension(20, 1, 5);
  put_text("UTF-8", 5);
  f.w32(999);
  f.w32(0);
}

// Writes the commands before their literals, the order in which next_command and read_case consume
// them. A short last block is filled up with zeros, which the reader passes over. An empty block
// writes nothing.
void sav_writer::flush_block() {
  if (block_commands_.empty()) return;
  block_commands_.resize(8, 0);
  file_->write(block_commands_.data(), 8);
  file_->write(block_data_.data(), static_cast<int64_t>(block_data_.size()));
  block_commands_.clear();
  block_data_.clear();
}

void sav_writer::write_case(const std::vector<uint8_t>& slots) {
  const size_t n = static_cast<size_t>(dict_.total_slots);
  if (dict_.compression == 0) {
    file_->write(slots.data(), static_cast<int64_t>(n * 8));
  } else {
    // Only numeric slots may use the small-number codes. Text that happens to look like a whole
    // number when read as a double must stay text.
    std::vector<bool> numeric(n, false);
    for (const auto& v : dict_.vars)
      if (v.width == 0) numeric[static_cast<size_t>(v.slot)] = true;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = slots.data() + 8 * i;
      uint8_t code = 253;
      if (numeric[i]) {
        double d;
        std::memcpy(&d, p, 8);
        // With a bias of 100, whole numbers from -99 to 151 become codes 1 to 251, clear of 0 and
        // the special codes from 252 up. Fractions, larger values, infinities and NaN fail the
        // test and go out as literals.
        if (d == sav_sysmis()) code = 255;
        else if (d == std::floor(d) && d >= 1 - dict_.bias && d <= 251 - dict_.bias) code = static_cast<uint8_t>(d + dict_.bias);
      } else if (std::all_of(p, p + 8, [](uint8_t c) { return c == ' '; })) {
        code = 254;
      }
      block_commands_.push_back(code);
      // The literal is added before the block is flushed, otherwise the eighth slot's data would
      // land in the next block. A block left partly filled carries on with the next case.
      if (code == 253) block_data_.insert(block_data_.end(), p, p + 8);
      if (block_commands_.size() == 8) flush_block();
    }
  }
  ++cases_;
}

void sav_writer::finish() {
  if (finished_) return;
  // Set before the work starts, so a second call does nothing even if this one fails partway.
  finished_ = true;
  // Must come before the seek, as the last block belongs at the end of the data.
  flush_block();
  // Offset 80 is the case count: 4 bytes of magic, 60 of product text and four 4-byte fields
  // precede it. No end-of-data code is written, so this count is what tells a reader where the
  // cases stop.
  file_->seek(80);
  file_->w32(static_cast<uint32_t>(cases_));
  file_->flush();
  file_->commit();
}

}  // namespace tabrix::io
