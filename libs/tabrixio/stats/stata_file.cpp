/*
 * Reads and writes the binary Stata layout, with field widths and type codes chosen by release_.
 * For a file with content the constructor walks header, descriptors, rows and label tables once,
 * keeping the position of each label table so that load_label_table can fetch its entries later.
 * For a new file commit_header fixes where the rows start, label tables queue in pending_labels_,
 * and the destructor appends them and writes the header again. read_file and write_header must
 * agree on the order and width of the fields.
 */
#include "libs/tabrixio/stats/stata_file.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"
#include "libs/tabrixio/stats/stata_dates.h"

using tabrix::common::trim_spaces;
using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

// The width counts a closing zero byte: 9 holds a name of 8 characters, 33 one of 32.
size_t name_width(int32_t r) { return r <= 108 ? 9 : 33; }
size_t format_width(int32_t r) { return r <= 104 ? 7 : r <= 113 ? 12 : 49; }
size_t label_width(int32_t r) { return r <= 105 ? 32 : 81; }

}  // namespace

int32_t stata_release_for_keyword(const std::string& keyword) {
  const std::string k = upper_ascii(trim_spaces(keyword));
  if (k == "V10") return 114;
  if (k == "V8") return 113;
  if (k == "V7/SE") return 111;
  if (k == "V7") return 110;
  if (k == "V6") return 108;
  if (k == "V5" || k == "V4") return 105;
  if (k == "V3") return 104;
  if (k == "V2") return 103;
  // Without a keyword the file is written in the V10 layout: release 110 is readable only by
  // this library and by old Stata, while 114 is read by Stata and by the common data tools.
  return 114;
}

bool stata_release_readable(int32_t r) {
  return r == 103 || r == 104 || r == 105 || r == 108 || r == 110 || r == 111 || r == 113 || r == 114 || r == 115;
}

stata_file::stata_file(const std::string& name, int32_t create_mode, int32_t writable, const std::string& keyword)
    : stata_dataset(name, create_mode, writable) {
  if (file_->size() > 0) {
    read_file();
    header_present_ = true;
    rows_present_ = observations_ > 0;
  } else {
    release_ = stata_release_for_keyword(keyword);
    timestamp_ = timestamp_text(-1);
  }
  // Both branches have settled release_ by now, and column_limit and name_limit are computed from
  // it.
  set_release_limits();
}

stata_file::~stata_file() {
  try {
    close_table();
    // write_header raises 1911 for a variable without a type, so the closing steps are left out
    // while a column is still undefined.
    const bool defined = std::all_of(vars_.begin(), vars_.end(), [](const stata_variable& v) { return v.type != 0; });
    if (writable_ && defined) {
      if (!header_present_) write_header();
      // Value labels follow every row, whenever they were written.
      for (stata_label_table& t : pending_labels_) append_label_table(t);
      file_->seek(0);
      write_header();
      file_->flush();
      file_->commit();
    }
  } catch (const db_exception& e) {
    // An exception leaving a destructor would end the program, so the error is recorded instead.
    record_error(e);
  }
}

std::string stata_file::fixed_text(size_t width) {
  std::vector<char> bytes(width);
  file_->read(bytes.data(), static_cast<int64_t>(width));
  return field_text(bytes.data(), width);
}

void stata_file::write_fixed(const std::string& text, size_t width) {
  std::vector<char> bytes(width, 0);
  // At most width - 1 bytes are copied, so the field always ends in a zero; width must be at least
  // 1.
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), width - 1));
  file_->write(bytes.data(), static_cast<int64_t>(width));
}

void stata_file::read_file() {
  stat_stream& f = *file_;
  f.seek(0);
  release_ = f.u8();
  if (!stata_release_readable(release_)) f.fail(1501);
  // The byte order has to be known before k, the first field of more than one byte, is read.
  f.set_big_endian(f.u8() == 1);
  f.skip(2);
  const int32_t k = f.u16();
  observations_ = f.i32();
  if (observations_ < 0) f.fail(1500);
  data_label_ = text_from_file(fixed_text(release_ >= 108 ? 81 : 32));
  if (release_ >= 105) timestamp_ = fixed_text(18);
  const size_t nw = name_width(release_), fw = format_width(release_), lw = label_width(release_);
  // Checked before vars_ is sized from k: at release 114 a variable takes 1 + 66 + 49 + 81 + 2 =
  // 199 bytes, and the last 2 are the closing entry of the sort list.
  f.require(static_cast<int64_t>(k) * static_cast<int64_t>(1 + 2 * nw + fw + lw + 2) + 2);
  vars_.assign(static_cast<size_t>(k), stata_variable());
  for (auto& v : vars_) {
    const uint8_t b = f.u8();
    if (release_ <= 110) {
      switch (b) {
        case 'b': v.type = stata::kByte; break;
        case 'i': v.type = stata::kInt; break;
        case 'l': v.type = stata::kLong; break;
        case 'f': v.type = stata::kFloat; break;
        case 'd': v.type = stata::kDouble; break;
        default:
          if (b <= 127) f.fail(1500);
          // The length of a string is stored plus 127, so byte 137 is a string of 10.
          v.type = static_cast<uint16_t>(b - 127);
      }
    } else {
      if (b >= 251) v.type = static_cast<uint16_t>(stata::kByte - (b - 251));
      else if (b >= 1 && b <= 244) v.type = b;
      else f.fail(1500);
    }
  }
  for (auto& v : vars_) v.name = fixed_text(nw);
  sort_list_.assign(static_cast<size_t>(k), 0);
  for (auto& s : sort_list_) s = f.i16();
  f.skip(2);
  size_t walked = 0;
  while (walked < sort_list_.size() && sort_list_[walked] > 0) --sort_list_[walked++];
  sort_list_.resize(walked);
  for (auto& v : vars_) {
    v.format = fixed_text(fw);
    v.date_kind = stata_date_kind(v.format);
  }
  for (auto& v : vars_) v.value_label = fixed_text(nw);
  for (auto& v : vars_) v.label = text_from_file(fixed_text(lw));
  if (release_ >= 105) {
    for (;;) {
      const uint8_t type = f.u8();
      // The length is read before the type is tested because the closing entry of type 0 carries
      // one too.
      const int64_t length = release_ >= 110 ? static_cast<int64_t>(f.i32()) : static_cast<int64_t>(f.i16());
      if (type == 0) break;
      f.require(length);
      f.skip(length);
    }
  }
  data_offset_ = f.tell();
  const int64_t width = row_width();
  // Only whole rows count: with 100 bytes left and a width of 30, 3 observations pass and 4 fail.
  // A width of 0 is kept out of the division.
  if (width > 0 && observations_ > f.remaining() / width) f.fail(1500);
  f.skip(width * observations_);
  while (f.remaining() > 0) {
    stata_label_table t;
    t.offset = f.tell();
    if (release_ >= 108) {
      if (f.remaining() < 4 + static_cast<int64_t>(name_width(release_)) + 3) f.fail(1500);
      const int32_t length = f.i32();
      t.name = fixed_text(name_width(release_));
      f.skip(3);
      f.require(length);
      f.skip(length);
    } else {
      // A tail shorter than the 2-byte count and the 10-byte name ends the walk without an error,
      // unlike in the newer layout.
      if (f.remaining() < 12) break;
      const int16_t n = f.i16();
      t.name = fixed_text(10);
      t.old_layout = true;
      f.require(10 * static_cast<int64_t>(std::max<int16_t>(n, 0)));
      f.skip(10 * static_cast<int64_t>(std::max<int16_t>(n, 0)));
    }
    labels_.push_back(std::move(t));
  }
}

void stata_file::load_label_table(stata_label_table& t) {
  stat_stream& f = *file_;
  f.seek(t.offset);
  t.values.clear();
  t.offsets.clear();
  t.text.clear();
  if (!t.old_layout) {
    f.skip(4 + static_cast<int64_t>(name_width(release_)) + 3);
    read_label_entries(f, t);
  } else {
    const int16_t n = std::max<int16_t>(f.i16(), 0);
    f.skip(10);
    t.values.resize(static_cast<size_t>(n));
    for (auto& v : t.values) v = f.i16();
    for (int16_t i = 0; i < n; ++i) {
      char label[8];
      f.read(label, 8);
      // A label of 8 characters has no closing zero in the file, so one is added to each: "No" and
      // "Yes" get offsets 0 and 3 in a text of 7 bytes.
      t.offsets.push_back(static_cast<int32_t>(t.text.size()));
      t.text.append(label, strnlen(label, 8));
      t.text.push_back('\0');
    }
  }
  t.loaded = true;
}

// Later calls return at once, so the row position is reset only when the header is first written.
void stata_file::commit_header() {
  if (header_present_) return;
  write_header();
  data_offset_ = file_->tell();
  row_ = 0;
}

void stata_file::write_header() {
  for (const auto& v : vars_)
    if (v.type == 0) raise(1911);
  stat_stream& f = *file_;
  const int32_t r = release_;
  f.w8(static_cast<uint8_t>(r));
  f.w8(f.big_endian() ? 1 : 2);
  f.w8(1);
  f.w8(0);
  f.w16(static_cast<uint16_t>(vars_.size()));
  // The field is read back as a signed 32-bit number, so larger counts are held to its maximum.
  f.w32(static_cast<uint32_t>(std::min<int64_t>(observations_, INT32_MAX)));
  if (r >= 108) write_fixed(data_label_, 81);
  else write_fixed(data_label_, 32);
  if (r >= 105) write_fixed(timestamp_, 18);
  for (const auto& v : vars_) {
    uint8_t b;
    if (v.type >= stata::kDouble) {
      // A long has code 2 and is written as 'l' through release 110, as 253 from 111 on.
      const int code = stata::kByte - v.type;  // 0 byte .. 4 double
      b = r <= 110 ? static_cast<uint8_t>("bilfd"[code]) : static_cast<uint8_t>(251 + code);
    } else {
      b = static_cast<uint8_t>(r <= 110 ? v.type + 127 : v.type);
    }
    f.w8(b);
  }
  const size_t nw = name_width(r), fw = format_width(r), lw = label_width(r);
  for (const auto& v : vars_) write_fixed(v.name, nw);
  // The sort list goes back 1-based and ended by 0, as the format wants it.
  for (size_t i = 0; i <= vars_.size(); ++i)
    f.w16(static_cast<uint16_t>(i < sort_list_.size() && sort_list_[i] >= 0 && sort_list_[i] < static_cast<int32_t>(vars_.size()) ? sort_list_[i] + 1 : 0));
  for (const auto& v : vars_) write_fixed(v.format, fw);
  for (const auto& v : vars_) write_fixed(v.value_label, nw);
  for (const auto& v : vars_) write_fixed(v.label, lw);
  if (r >= 105) {
    f.w8(0);
    if (r >= 110) f.w32(0);
    else f.w16(0);
  }
  header_present_ = true;
}

// Moves the contents out of the caller's table; the destructor writes them once the rows are
// complete.
void stata_file::write_label_table(stata_label_table& t) { pending_labels_.push_back(std::move(t)); }

void stata_file::append_label_table(stata_label_table& t) {
  stat_stream& f = *file_;
  const bool old = release_ < 108;
  const size_t limit = old ? 32767 : 65536;
  size_t n = t.values.size();
  if (n > limit) {
    common::warning_message(("value label '" + t.name + "' keeps its first " + std::to_string(limit) + " of " +
                             std::to_string(n) + " labels in Stata file").c_str());
    n = limit;
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  // Entries are written by rising value; equal values keep their given order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return t.values[a] < t.values[b]; });
  auto label_of = [&](size_t i) {
    const size_t o = static_cast<size_t>(t.offsets[i]);
    return std::string(t.text.data() + o, strnlen(t.text.data() + o, t.text.size() - o));
  };
  f.seek_end();
  if (old) {
    for (size_t i : order)
      if (label_of(i).size() > 8) {
        common::warning_message(("labels of value label '" + t.name + "' were cut to 8 characters").c_str());
        break;
      }
    f.w16(static_cast<uint16_t>(n));
    write_fixed(t.name.substr(0, 8), 9);
    f.w8(0);
    for (size_t i : order) f.w16(static_cast<uint16_t>(static_cast<int16_t>(t.values[i])));
    for (size_t i : order) {
      char label[8] = {};
      const std::string s = label_of(i);
      std::memcpy(label, s.data(), std::min<size_t>(s.size(), 8));
      f.write(label, 8);
    }
    return;
  }
  // The text of the first n labels ends where label n begins, which relies on offsets rising in
  // entry order.
  const size_t text_length = n < t.values.size() ? static_cast<size_t>(t.offsets[n]) : t.text.size();
  // Counts neither the name nor the padding: labels "No" and "Yes" give 8 + 16 + 7 = 31.
  f.w32(static_cast<uint32_t>(8 + 8 * n + text_length));
  const size_t nw = name_width(release_);
  write_fixed(t.name.substr(0, nw - 1), nw);
  f.write_zeros(3);
  f.w32(static_cast<uint32_t>(n));
  f.w32(static_cast<uint32_t>(text_length));
  // Only the offsets follow the sorted order; the text block stays as it was, so each offset still
  // finds its label.
  for (size_t i : order) f.w32(static_cast<uint32_t>(t.offsets[i]));
  for (size_t i : order) f.w32(static_cast<uint32_t>(t.values[i]));
  f.write(t.text.data(), static_cast<int64_t>(text_length));
}

}  // namespace tabrix::io
