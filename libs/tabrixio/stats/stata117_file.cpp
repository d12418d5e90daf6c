/*
 * Walks the tagged sections of a Stata file front to back while the object is constructed, filling
 * the column, label and long-string fields that the base class then serves as tables. Release and
 * byte order come first, since they decide how the later fields are laid out. Sections are checked
 * by consuming their opening and closing tags, so a step that reads too much or too little fails
 * at the next tag. Rows are skipped on the way: their start stays in data_offset_, and the
 * long-string references in them are looked up in strls_ when a row is read.
 */
#include "libs/tabrixio/stats/stata117_file.h"

#include <cstring>
#include <vector>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"
#include "libs/tabrixio/stats/stata_dates.h"

namespace tabrix::io {
namespace {

// The text between "<element>" and "</element>" in the next bytes of the file (at most 512),
// leaving the file after the closing tag.
std::string windowed_element(stat_stream& f, const char* element) {
  // The start is kept because the read overshoots the element, so the final seek counts from here.
  // For the element release holding 117, the opening tag takes 9 bytes, the value 3 and the
  // closing tag 10, which leaves the file at start + 22.
  const int64_t start = f.tell();
  char window[513] = {};
  const int64_t n = f.read_some(window, 512);
  const std::string text(window, strnlen(window, static_cast<size_t>(n)));
  const std::string open = std::string("<") + element + ">";
  const std::string close = std::string("</") + element + ">";
  const size_t at = text.find(open);
  if (at == std::string::npos) f.fail(1500);
  const size_t value_start = at + open.size();
  size_t end = text.find(close, value_start);
  if (end == std::string::npos) end = text.size();
  const std::string value = text.substr(value_start, end - value_start);
  f.seek(start + static_cast<int64_t>(at + open.size() + value.size() + close.size()));
  return value;
}

}  // namespace

int32_t stata117_release_of(stat_stream& f) {
  f.seek(0);
  char head[19] = {};
  if (f.read_some(head, 19) != 19 || std::memcmp(head, "<stata_dta><header>", 19) != 0) f.fail(1500);
  const std::string release = windowed_element(f, "release");
  int32_t r = 0;
  for (char c : release) {
    // The bound keeps r within int32_t however many digits follow: the largest r that passes,
    // 100000, grows to at most 1000009. An element without digits gives 0, which read_descriptor
    // turns down as a release.
    if (c < '0' || c > '9' || r > 100000) f.fail(1501);
    r = r * 10 + (c - '0');
  }
  return r;
}

stata117_file::stata117_file(const std::string& name) : stata_dataset(name, 0, 0) {
  // An empty file starts an in-memory definition, with header_present_ left false so that
  // commit_header still acts. The limits are set last in both cases because they depend on
  // release_.
  if (file_->size() > 0) {
    read_descriptor();
    header_present_ = true;
    rows_present_ = observations_ > 0;
  } else {
    release_ = 117;
    timestamp_ = timestamp_text(-1);
  }
  set_release_limits();
}

void stata117_file::expect(const char* tag) {
  const size_t n = std::strlen(tag);
  char buffer[128];
  file_->read(buffer, static_cast<int64_t>(n));
  if (std::memcmp(buffer, tag, n) != 0) file_->fail(1500);
}

// Consumes the tag on a match and otherwise puts the position back, so a loop can test for the
// closing tag and then read the next entry from its first byte.
bool stata117_file::next_is(const char* tag) {
  const int64_t at = file_->tell();
  const size_t n = std::strlen(tag);
  char buffer[128];
  if (file_->read_some(buffer, static_cast<int64_t>(n)) == static_cast<int64_t>(n) && std::memcmp(buffer, tag, n) == 0) return true;
  file_->seek(at);
  return false;
}

std::string stata117_file::fixed_text(size_t width) {
  std::vector<char> bytes(width);
  file_->read(bytes.data(), static_cast<int64_t>(width));
  return field_text(bytes.data(), width);
}

void stata117_file::read_descriptor() {
  stat_stream& f = *file_;
  release_ = stata117_release_of(f);
  if (release_ != 117 && release_ != 118) f.fail(1501);
  const bool r118 = release_ == 118;
  // Has to come before the K count, the first binary number in the file.
  f.set_big_endian(windowed_element(f, "byteorder") == "MSF");
  expect("<K>");
  const int32_t k = f.u16();
  expect("</K>");
  expect("<N>");
  observations_ = r118 ? static_cast<int64_t>(f.u64()) : static_cast<int64_t>(f.u32());
  expect("</N>");
  expect("<label>");
  const int32_t label_length = r118 ? f.u16() : f.u8();
  data_label_ = text_from_file(fixed_text(static_cast<size_t>(label_length)));
  expect("</label>");
  expect("<timestamp>");
  timestamp_ = fixed_text(f.u8()).substr(0, 17);
  expect("</timestamp>");
  expect("</header>");
  expect("<map>");
  f.skip(14 * 8);
  expect("</map>");

  vars_.assign(static_cast<size_t>(k), stata_variable());
  f.require(2 * static_cast<int64_t>(k));
  expect("<variable_types>");
  for (auto& v : vars_) {
    v.type = f.u16();
    // The codes let through are 0 to 2045 for string widths, 32768 for strL and 65526 to 65530 for
    // numbers. 2046 fails this test and 65531 the next one.
    if (v.type != stata::kStrL && v.type < stata::kDouble && v.type > stata::kMaxStringWidth) f.fail(1500);
    if (v.type > stata::kByte) f.fail(1500);
  }
  expect("</variable_types>");
  const size_t name_width = r118 ? 129 : 33;
  expect("<varnames>");
  f.require(static_cast<int64_t>(k) * static_cast<int64_t>(name_width));
  for (auto& v : vars_) v.name = fixed_text(name_width);
  expect("</varnames>");
  expect("<sortlist>");
  f.require(2 * (static_cast<int64_t>(k) + 1));
  sort_list_.assign(static_cast<size_t>(k), 0);
  for (auto& s : sort_list_) s = static_cast<int16_t>(f.u16());
  f.skip(2);
  expect("</sortlist>");
  // Entries are 1-based column numbers ended by a zero. They become 0-based and the list is cut at
  // the zero: 3, 1, 0, 0 turns into 2, 0.
  size_t walked = 0;
  while (walked < sort_list_.size() && sort_list_[walked] != 0) --sort_list_[walked++];
  sort_list_.resize(walked);
  expect("<formats>");
  const size_t format_width = r118 ? 57 : 49;
  f.require(static_cast<int64_t>(k) * static_cast<int64_t>(format_width));
  for (auto& v : vars_) {
    v.format = fixed_text(format_width);
    v.date_kind = stata_date_kind(v.format);
  }
  expect("</formats>");
  expect("<value_label_names>");
  f.require(static_cast<int64_t>(k) * static_cast<int64_t>(name_width));
  for (auto& v : vars_) v.value_label = fixed_text(name_width);
  expect("</value_label_names>");
  expect("<variable_labels>");
  const size_t label_width = r118 ? 321 : 81;
  f.require(static_cast<int64_t>(k) * static_cast<int64_t>(label_width));
  for (auto& v : vars_) v.label = text_from_file(fixed_text(label_width));
  expect("</variable_labels>");
  expect("<characteristics>");
  while (!next_is("</characteristics>")) {
    expect("<ch>");
    const uint32_t length = f.u32();
    f.require(length);
    f.skip(length);
    expect("</ch>");
  }
  expect("<data>");
  data_offset_ = f.tell();
  const int64_t width = row_width();
  // Dividing the remaining bytes avoids the overflow that width * observations_ could meet with a
  // huge count. A release 118 count with its top bit set is negative after the cast and fails here
  // too.
  if (observations_ < 0 || (width > 0 && observations_ > f.remaining() / width)) f.fail(1500);
  f.skip(width * observations_);
  expect("</data>");
  expect("<strls>");
  while (!next_is("</strls>")) {
    expect("GSO");
    const uint32_t v = f.u32();
    const uint64_t o = r118 ? f.u64() : f.u32();
    const uint8_t t = f.u8();
    const uint32_t length = f.u32();
    f.require(length);
    std::string bytes(length, '\0');
    f.read(bytes.data(), length);
    // Type 130 holds text with its terminating NUL; 129 binary data as stored.
    if (t == 130 && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    if (t == 130) bytes = text_from_file(bytes);
    // Measured after conversion to UTF-8, because build_data_cells gives each strL cell this
    // width.
    strl_width_ = std::max<int32_t>(strl_width_, static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX / 2)));
    strls_[{v, o}] = std::move(bytes);
  }
  expect("<value_labels>");
  while (!next_is("</value_labels>")) {
    expect("<lbl>");
    stata_label_table t;
    f.skip(4);
    t.name = fixed_text(name_width);
    f.skip(3);
    read_label_entries(f, t);
    // Keeps open_table from calling load_label_table for a table that is complete already.
    t.loaded = true;
    labels_.push_back(std::move(t));
    expect("</lbl>");
  }
}

// Release 118 packs the reference as 2 bytes of v and 6 of o, release 117 as 4 and 4. Big-endian
// 118 bytes 0 3 0 0 0 0 0 5 give v = 3 and o = 5, the key under which read_descriptor stored the
// text.
void stata117_file::read_strl(const uint8_t* p, ds_cell& cell) {
  uint32_t v = 0;
  uint64_t o = 0;
  const bool big = file_->big_endian();
  if (release_ == 118) {
    v = big ? (p[0] << 8 | p[1]) : (p[0] | p[1] << 8);
    for (int i = 0; i < 6; ++i) o |= static_cast<uint64_t>(p[2 + (big ? 5 - i : i)]) << (8 * i);
  } else {
    for (int i = 0; i < 4; ++i) {
      v |= static_cast<uint32_t>(p[big ? 3 - i : i]) << (8 * i);
      o |= static_cast<uint64_t>(p[4 + (big ? 3 - i : i)]) << (8 * i);
    }
  }
  const auto it = strls_.find({v, o});
  // An unknown reference and an empty text both count as missing; the cell is cleared with its
  // terminator as well, so no earlier row's text stays behind.
  if (it == strls_.end() || it->second.empty() || it->second[0] == '\0') {
    std::memset(cell.data(), 0, static_cast<size_t>(cell.spec().width) + 1);
    cell.set_state(3);
    return;
  }
  cell.set_text(it->second);
}

// Acts only on a definition made in memory: once each column has a type, the state is set as if a
// header existed, and nothing is written to the file.
void stata117_file::commit_header() {
  if (header_present_) return;
  for (const auto& v : vars_)
    if (v.type == 0) raise(1911);
  data_offset_ = 0;
  row_ = 0;
  header_present_ = true;
}

void stata117_file::write_data_row() { file_->fail(103); }

}  // namespace tabrix::io
