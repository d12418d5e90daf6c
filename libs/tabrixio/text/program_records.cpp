/*
 * Acts as the host of a record_interpreter, feeding it records from the file and moving field
 * values between its record buffer and the row cells. start() has to run after the program is
 * compiled and before a record is skipped, captured, read or written, since those calls drive the
 * interpreter, which calls back into read_record, the convert functions or the format functions.
 * Where a callback sends or finds a value depends on shared pointers set for the current run:
 * captured_ collects texts, cells_ is the bound row, and texts_ replaces the cells with headings.
 */
#include "libs/tabrixio/text/program_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "libs/common/encodings/foreign_floats.h"
#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

bool fixed_length(const text_layout& L) { return L.rectype == 1 && L.reclen > 0; }
bool streamed(const text_layout& L) { return L.rectype == 2; }

// Streamed records read whole lines ahead until the window holds this much: a field never spans
// a line end, so none is cut at the window's end.
constexpr size_t kStreamWindow = 65536;

// Turns the file's byte order into low byte first, or back again. Reversing undoes itself, so
// reading and writing share it.
void to_order(uint8_t* bytes, int32_t n, bool little_endian) {
  if (!little_endian) std::reverse(bytes, bytes + n);
}

}  // namespace

// The layout is held by reference and the file and line reader as plain pointers. None is released
// here, so they must outlive this object.
program_records::program_records(const std::string& file_name, text_layout& layout, std::FILE* file, record_reader* lines)
    : file_name_(file_name), L_(layout), file_(file), lines_(lines) {}

void program_records::start() { interpreter_ = std::make_unique<record_interpreter>(program_, L_, *this); }

int64_t program_records::tell() const {
  if (fixed_length(L_)) return std::ftell(file_);
  // The unused rest of a streamed window is still to be read.
  return lines_->tell() - static_cast<int64_t>(window_.size() - std::min(window_used_, window_.size()));
}

// Drops the text read ahead and the interpreter's current record, because both belong to the old
// position. Works before start() too. For line and streamed records, `records` is passed on as the
// reader's line count.
void program_records::seek(int64_t offset, int64_t records) {
  records_ = records;
  window_.clear();
  window_used_ = 0;
  if (interpreter_) interpreter_->reset();
  if (fixed_length(L_)) std::fseek(file_, static_cast<long>(offset), SEEK_SET);
  else lines_->seek(offset, records);
}

int64_t program_records::line_number() const {
  if (fixed_length(L_)) return records_;
  if (!streamed(L_)) return lines_->line_number();
  // The line the current record starts on.
  const auto ahead = std::count(window_.begin() + static_cast<std::ptrdiff_t>(std::min(window_used_, window_.size())),
                                window_.end(), '\n');
  return lines_->line_number() - ahead + 1;
}

// Only notes how much of the window was used; the text itself is removed by the next read_record.
// The clamp keeps a position outside the window from breaking that erase.
void program_records::record_consumed(int32_t position) {
  if (streamed(L_)) window_used_ = std::min(window_.size(), static_cast<size_t>(std::max(position, 0)));
}

bool program_records::read_record(std::vector<std::string>& lines) {
  if (streamed(L_)) {
    // The used text must go before the window is topped up, and the used count must return to 0
    // with it, or tell() and line_number() would subtract the wrong remainder.
    window_.erase(0, window_used_);
    window_used_ = 0;
    std::string line;
    while (window_.size() < kStreamWindow && lines_->read_text_line(line)) window_ += line + "\n";
    for (std::string& l : lines) l.clear();
    if (window_.find_first_not_of(L_.white) == std::string::npos) {
      window_.clear();
      return false;
    }
    lines[0] = window_;
    return true;
  }
  if (!fixed_length(L_)) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines_->read_text_line(lines[i])) {
        if (i == 0) return false;
        lines[i].clear();  // a short last record: its missing lines are empty
      }
    }
    return true;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& block = lines[i];
    block.assign(static_cast<size_t>(L_.reclen), '\0');
    const size_t got = std::fread(block.data(), 1, block.size(), file_);
    if (got == block.size()) {
      // Counts blocks, so a record of several blocks raises it by more than one.
      ++records_;
      continue;
    }
    // Only line ends or an end-of-file mark may follow the last whole record.
    bool trailing_only = true;
    for (size_t k = 0; k < got; ++k)
      if (block[k] != '\r' && block[k] != '\n' && block[k] != 26) trailing_only = false;
    // Reading nothing at all also counts as trailing only, which is the normal end. Other leftover
    // bytes, or a record that ends after its first block, raise 1915 with the 1-based number of
    // the block.
    if (i == 0 && trailing_only) return false;
    raise(1915, file_name_ + ";" + std::to_string(records_ + 1));
  }
  return true;
}

void program_records::write_record(const std::vector<std::string>& lines, int32_t last) {
  std::string out;
  for (int32_t i = 0; i <= last && i < static_cast<int32_t>(lines.size()); ++i) {
    out += lines[static_cast<size_t>(i)];
    // Blocks of fixed length are written back to back without line ends. For lines, trimming
    // blanks works on the joined text but stops at the previous line's '\n', so a blank line
    // becomes an empty one and leaves earlier lines alone.
    if (!fixed_length(L_)) {
      while (!out.empty() && out.back() == ' ' && !L_.fixed_fields) out.pop_back();
      out += "\r\n";
    }
  }
  if (std::fwrite(out.data(), 1, out.size(), out_) != out.size()) raise(113, file_name_);
}

ds_cell* program_records::cell(int32_t column) const {
  if (!cells_ || column < 0 || column >= static_cast<int32_t>(cells_->size())) return nullptr;
  return (*cells_)[static_cast<size_t>(column)].get();
}

const field_layout& program_records::layout_of(int32_t column) const {
  static const field_layout fallback = default_field_layout();
  const std::vector<field_layout>& f = program_.field_layouts;
  return column >= 0 && column < static_cast<int32_t>(f.size()) ? f[static_cast<size_t>(column)] : fallback;
}

// Captured rows and heading rows hold texts whatever the cell types are, so every column counts as
// text during those runs.
bool program_records::is_text_column(int32_t column) const {
  if (texts_ || captured_) return true;
  const ds_cell* c = cell(column);
  return c && storage_type_class(c->spec().type) == 1;
}

int32_t program_records::convert_text(int32_t column, std::string_view text) {
  if (captured_) {
    // The row grows to reach the column stored; columns passed over get empty fields.
    if (column >= static_cast<int32_t>(captured_->size())) captured_->resize(static_cast<size_t>(column) + 1);
    (*captured_)[static_cast<size_t>(column)].text.assign(text);
    return static_cast<int32_t>(text.size());
  }
  ds_cell* c = cell(column);
  // A column without a cell reports its text as fully used, because 0 would tell the interpreter
  // that the conversion failed.
  if (!c) return static_cast<int32_t>(text.size());
  if (storage_type_class(c->spec().type) == 1) {
    c->set_text(text);
    return static_cast<int32_t>(text.size());
  }
  // The guessed parser is used only when the column's format asks for it and a guess exists; both
  // lists may be shorter than the row. Otherwise the cell parses the text itself.
  const bool infer = parse_formats_ && column < static_cast<int32_t>(parse_formats_->size()) &&
                     ((*parse_formats_)[static_cast<size_t>(column)] & kParseInfer) != 0 && guesses_ &&
                     column < static_cast<int32_t>(guesses_->size());
  if (infer) {
    const double v = (*guesses_)[static_cast<size_t>(column)].parse_value(text.data(), static_cast<int32_t>(text.size()));
    if (std::isnan(v)) return 0;
    c->set_number(v);
    return static_cast<int32_t>(text.size());
  }
  const int32_t used = c->parse_text(text, 0, L_.date_formats);
  return std::max(used, 0);
}

void program_records::convert_raw(int32_t column, std::string_view bytes) {
  if (captured_) {
    convert_text(column, bytes);
    return;
  }
  ds_cell* c = cell(column);
  if (!c) return;
  const field_layout& f = layout_of(column);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const int32_t n = static_cast<int32_t>(bytes.size());
  if (f.letter == 'F' && L_.float_format != 20) {
    uint8_t v[8] = {0};
    std::memcpy(v, b, static_cast<size_t>(std::min(n, 8)));
    double value = std::numeric_limits<double>::quiet_NaN();
    if (L_.float_format == 23) {
      // IBM numbers are big-endian words; a short field keeps its leading bytes.
      uint8_t be[8] = {0};
      std::memcpy(be, b, static_cast<size_t>(std::min(n, 8)));
      uint32_t words[2] = {0, 0};
      // Joins bytes into words with the first byte highest: 41 10 00 00 becomes 0x41100000, which
      // is 1.0 as an IBM number.
      for (int i = 0; i < 4; ++i) words[0] = (words[0] << 8) | be[i], words[1] = (words[1] << 8) | be[4 + i];
      common::ibm_to_double(words, &value);
    } else if (n <= 4) {
      float single = 0;
      common::mbf_single_to_ieee(v, &single);
      value = single;
    } else {
      common::mbf_double_to_ieee(v, &value);
    }
    c->set_number(value);
    return;
  }
  // A type 20 cell holds an 8-byte double, so a 4-byte float is put in order and widened through
  // set_number rather than handed over as bytes.
  if (f.letter == 'F' && n == 4 && c->spec().type == 20) {
    uint8_t v[4];
    std::memcpy(v, b, 4);
    to_order(v, 4, L_.little_endian);
    float single;
    std::memcpy(&single, v, 4);
    c->set_number(single);
    return;
  }
  if (storage_type_class(c->spec().type) == 1) {
    // Text ends at the first NUL, and then its trailing blanks go, so padding of either kind is
    // not stored.
    size_t len = bytes.find('\0');
    if (len == std::string_view::npos) len = bytes.size();
    std::string_view text = bytes.substr(0, len);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    c->set_text(text);
    return;
  }
  if (!c->take_bytes(b, n, L_.little_endian ? 1 : 0)) c->set_missing();
}

void program_records::set_status(int32_t column, int32_t status) {
  // While capturing, cells_ may still point to a row bound by an earlier read, which must not be
  // changed.
  if (captured_) return;
  ds_cell* c = cell(column);
  if (c && status != 0) c->set_missing();
}

bool program_records::format_text(int32_t column, int32_t width, std::string& out) {
  if (texts_) {
    out = column < static_cast<int32_t>(texts_->size()) ? (*texts_)[static_cast<size_t>(column)] : std::string();
    return true;
  }
  const ds_cell* c = cell(column);
  if (!c || !c->format_text(out)) return false;
  if (storage_type_class(c->spec().type) != 2) return true;
  // Numbers take the field's decimals when they fit, else the shortest form that does.
  double v = 0;
  const int32_t t = c->spec().type;
  // Types 19 and 20 are read from the cell's bytes, so no digits are lost; other numeric types are
  // parsed back from their text.
  if (t != 20 && t != 19) {
    v = std::strtod(out.c_str(), nullptr);
  } else if (t == 20) {
    std::memcpy(&v, c->data(), 8);
  } else {
    float f;
    std::memcpy(&f, c->data(), 4);
    v = f;
  }
  const field_layout& f = layout_of(column);
  char buffer[64];
  if (f.decimals > 0 && (f.letter == 'F' || f.letter == 'W')) {
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::min<int16_t>(f.decimals, 30)), v);
    if (static_cast<int32_t>(std::strlen(buffer)) <= width) {
      out = buffer;
      return true;
    }
  }
  // Gives up one significant digit at a time until the text fits. For 12345.678 with 2 decimals
  // and width 7, "12345.68" is too long above, and here 6 digits give "12345.7".
  for (int digits = 17; static_cast<int32_t>(out.size()) > width && digits > 0; --digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    out = buffer;
  }
  // If even one digit is too wide, the field is filled with stars instead of a cut number that
  // could be misread.
  if (static_cast<int32_t>(out.size()) > width) out.assign(static_cast<size_t>(std::max(width, 0)), '*');
  return true;
}

void program_records::format_raw(int32_t column, int32_t width, std::string& out) {
  out.assign(static_cast<size_t>(std::max(width, 0)), L_.string_format == 1 ? ' ' : '\0');
  const ds_cell* c = cell(column);
  if (!c || width <= 0) return;
  const field_layout& f = layout_of(column);
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  std::string text;
  const bool present = c->format_text(text);
  if (storage_type_class(c->spec().type) == 1 || f.letter == 'A' || f.letter == 'W') {
    // With string_format 2 the last byte is kept as a NUL, so a field of width 8 takes at most 7
    // bytes of text. A missing value leaves the padding.
    if (present) std::memcpy(bytes, text.data(), std::min(text.size(), static_cast<size_t>(width - (L_.string_format == 2 ? 1 : 0))));
    return;
  }
  double v = std::numeric_limits<double>::quiet_NaN();
  if (present) {
    if (c->spec().type == 20 || c->spec().type == 30) std::memcpy(&v, c->data(), 8);
    else v = std::strtod(text.c_str(), nullptr);
  }
  std::memset(bytes, 0, static_cast<size_t>(width));
  if (f.letter == 'I') {
    // A missing value is written as 0, and fractions round half away from zero, so 2.5 becomes 3.
    // The low bytes are then taken: 258 in 2 bytes is 02 01, or 01 02 when the file is not
    // little-endian.
    const int64_t n = std::isnan(v) ? 0 : static_cast<int64_t>(std::llround(v));
    uint8_t le[8];
    std::memcpy(le, &n, 8);
    for (int32_t i = 0; i < width && i < 8; ++i) bytes[i] = le[i];
    to_order(bytes, width, L_.little_endian);
    return;
  }
  // Dates are day numbers in IEEE doubles whatever the float family of the numbers.
  if (L_.float_format == 23 && f.letter != 'D') {
    uint32_t words[2];
    common::double_to_ibm(v, words);
    uint8_t be[8];
    // The high byte of each word goes first whatever little_endian says, so a short field keeps
    // the leading bytes, as convert_raw expects.
    for (int i = 0; i < 4; ++i) be[i] = static_cast<uint8_t>(words[0] >> (24 - 8 * i)), be[4 + i] = static_cast<uint8_t>(words[1] >> (24 - 8 * i));
    std::memcpy(bytes, be, static_cast<size_t>(std::min(width, 8)));
    return;
  }
  if (L_.float_format == 22 && f.letter != 'D') {
    // The MSB forms have no missing value; writing one as a number would corrupt the data.
    if (std::isnan(v)) raise(1920, "missing values in msb float fields");
    uint8_t ieee[8], mbf[8] = {0};
    if (width <= 4) {
      const float s = static_cast<float>(v);
      std::memcpy(ieee, &s, 4);
      common::ieee_single_to_mbf(ieee, mbf);
    } else {
      std::memcpy(ieee, &v, 8);
      common::ieee_double_to_mbf(ieee, mbf);
    }
    std::memcpy(bytes, mbf, static_cast<size_t>(std::min(width, 8)));
    return;
  }
  if (width == 4) {
    const float s = static_cast<float>(v);
    std::memcpy(bytes, &s, 4);
  } else {
    std::memcpy(bytes, &v, static_cast<size_t>(std::min(width, 8)));
  }
  to_order(bytes, std::min(width, 8), L_.little_endian);
}

// A streamed record that the data's end cut short is still a row: its missing fields are NA.
bool program_records::row_was_read(int32_t result, int32_t fields) const {
  return result == 1 || (streamed(L_) && fields > 0);
}

bool program_records::skip_record() {
  int32_t fields = 0;
  return row_was_read(interpreter_->run(0, fields, 1), fields);
}

bool program_records::capture_record(text_row& fields) {
  fields.clear();
  captured_ = &fields;
  int32_t count = 0;
  int32_t r = 0;
  // captured_ points to the caller's row, so it is cleared on an exception as well; otherwise
  // later conversions would go to that row instead of the cells.
  try {
    r = interpreter_->run(0, count, 0);
  } catch (...) {
    captured_ = nullptr;
    throw;
  }
  captured_ = nullptr;
  // A short record is padded with empty fields to the format's field count.
  fields.resize(static_cast<size_t>(program_.field_count));
  return row_was_read(r, count);
}

bool program_records::read_into(std::vector<std::unique_ptr<ds_cell>>& cells, const std::vector<uint32_t>& parse_formats,
                                const std::vector<common::column_stats>& guesses) {
  cells_ = &cells;
  parse_formats_ = &parse_formats;
  guesses_ = &guesses;
  // Fields the record does not reach, or that fail to convert, are thus left missing rather than
  // keeping the previous row's values.
  for (auto& c : cells) c->set_missing();
  int32_t count = 0;
  const int32_t r = interpreter_->run(0, count, 0);
  return row_was_read(r, count);
}

void program_records::write_from(std::FILE* out, std::vector<std::unique_ptr<ds_cell>>& cells,
                                 const std::vector<std::string>* texts) {
  out_ = out;
  cells_ = &cells;
  texts_ = texts;
  int32_t count = 0;
  // While texts_ is set, format_text gives headings in place of cell values, so it is cleared on
  // both ways out.
  try {
    interpreter_->run(0, count, 0);
  } catch (...) {
    texts_ = nullptr;
    throw;
  }
  texts_ = nullptr;
}

}  // namespace tabrix::io
