/*
 * Reads and writes a file of text or binary records as one table of typed columns. A record takes
 * one of two paths: record_reader splits lines into fields, or a compiled format program handles
 * it when uses_program says so. Opening for reading parses the options, skips leading lines,
 * samples records for types and headings and notes where the data starts; reading, seeking and
 * counting then step from there and share one file position. Writing needs the columns set first;
 * the header is committed with the first row or at closing, and closing puts the staged output in
 * the target's place.
 */
#include "libs/tabrixio/text/formatted_file.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "libs/common/files/atomic_replace.h"
#include "libs/common/messages/host_channel.h"
#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/text/data_objects.h"
#include "libs/tabrixio/text/format_selection.h"
#include "libs/tabrixio/text/layout_guess.h"
#include "libs/tabrixio/text/preamble_skip.h"
#include "libs/common/text/text_helpers.h"
#include "libs/common/text/text_layout.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_white_space;

namespace tabrix::io {
namespace {

// Takes the error number as an argument, so a caller can save errno before other library calls
// overwrite it.
[[noreturn]] void raise_open_error(int err, const std::string& name) {
  if (err == ENOENT) raise(104, name);
  if (err == EACCES || err == EPERM) raise(101, name);
  raise(103, name);
}

// The name without blanks and a ".txt" ending, as data sources are named.
std::string data_source_probe(const std::string& name) {
  // Blanks go first, so that a name with a trailing blank after ".TXT" still loses its ending.
  std::string probe = trim_white_space(name);
  if (probe.size() >= 4 && lower_ascii(probe.substr(probe.size() - 4)) == ".txt") probe.resize(probe.size() - 4);
  return probe;
}

}  // namespace

formatted_file::formatted_file(const open_request& r, bool binary)
    : name_(r.name), binary_(binary), disposition_(r.disposition), mode_(r.mode) {
  // Data sources are read through their text (register_text_formats); nothing is written to them.
  if (is_data_source_name(data_source_probe(r.name))) raise(104, r.name);
  const bool exists = std::filesystem::exists(name_);
  // A missing file is an error for disposition 0 in either mode and for mode 0 with disposition 1.
  // Dispositions 2 and 3 accept it and leave file_ null, which open_table later reports as 104 if
  // the table is to be read.
  if (r.mode == 0 || r.disposition == 0) {
    if (!exists && r.disposition != 2 && r.disposition != 3) raise(104, name_);
  }
  if (r.disposition == 1 && exists) raise(106, name_);
  // With disposition 3 an existing file stays unopened, so there is nothing to read until
  // finish_write has put new content in place and reopened it.
  if (exists && r.disposition != 3) {
    file_ = std::fopen(name_.c_str(), "rb");
    if (!file_) raise_open_error(errno, name_);
    std::setvbuf(file_, nullptr, _IOFBF, 65536);
  }
  layout_.colhead_count = 0;
}

// The stream reads straight from memory_, so that string must not change or move while file_ is
// open.
formatted_file::formatted_file(const std::string& display_name, std::string contents)
    : name_(display_name), memory_(std::move(contents)) {
  if (memory_.empty()) memory_.push_back('\n');  // fmemopen needs a buffer
  file_ = fmemopen(memory_.data(), memory_.size(), "rb");
  if (!file_) raise(1929, "a memory table");
}

// Closing a table that is being written commits it. A destructor must not let an exception out, so
// a db_exception from the close drops the staged output instead.
formatted_file::~formatted_file() {
  try {
    if (table_open_) close_table();
  } catch (const db_exception&) {
    abandon_write();
  }
  // Closed here in the body because memory_ is destroyed after it, and a memory stream still
  // refers to that buffer.
  if (file_) std::fclose(file_);
}

// The file counts as a single table, so an enumeration ends after index 0.
bool formatted_file::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  if (index != 0) return false;
  name = kDataTableName;
  description.clear();
  *kind = 0;
  return true;
}

// The table is the whole content of the file, so deleting it empties the file and leaves the file
// itself in place. Both arguments are ignored.
void formatted_file::delete_table(const std::string&, int32_t) {
  if (mode_ != 1) raise(107, name_);
  if (!common::replace_file_contents(name_, "", common::FileAccess::LikeTarget)) raise_open_error(errno, name_);
}

void formatted_file::require_open() const {
  if (!table_open_) raise(1905);
}

void formatted_file::check_column(int32_t index) const {
  require_open();
  if (index < 0 || index >= static_cast<int32_t>(columns_.size())) raise(1911);
}

// Mode 1 opens for writing and merely keeps the option text: commit_header parses it once the
// columns are known, since a format may have to be built from them. A reader parses and samples at
// once, and table_open_ is set after that, so a failure in apply_read_options leaves the table
// closed.
void formatted_file::open_table(const std::string& spec, int32_t mode, int32_t) {
  if (table_open_) raise(1904);
  option_text_ = trim_white_space(spec);
  if (is_data_table_name(option_text_)) option_text_.clear();
  columns_.clear();
  row_cells_.clear();
  // -1 means not counted yet; get_row_count keeps its result here until the next open.
  row_count_ = -1;
  next_row_ = 0;
  header_written_ = false;
  writing_ = mode == 1;
  if (writing_) {
    if (mode_ != 1) raise(107, name_);
    table_open_ = true;
    return;
  }
  if (!file_) raise(104, name_);
  apply_read_options();
  table_open_ = true;
}

// The order of steps matters: options, skipped lines, column breaks, sample, types and headings,
// data start. Each one works with the layout and the position that the steps before it have
// settled.
void formatted_file::apply_read_options() {
  option_context ctx;
  ctx.file_name = name_;
  ctx.reading = true;
  ctx.seekable = true;
  ctx.default_binary = binary_;
  {
    char head[1000];
    std::rewind(file_);
    const size_t n = std::fread(head, 1, sizeof head, file_);
    ctx.leading_bytes.assign(head, n);
    std::rewind(file_);
  }
  // Uses skip, colhead_count, scan, reclines and quotes of L, so these must be settled when the
  // parser calls it. With skip 2 and one heading row, sampling begins at the fourth line; empty
  // lines do not count towards scan.
  ctx.guess_delimiters = [this](text_layout& L) {
    record_reader lines(file_, L);
    lines.rewind();
    std::string line;
    for (int32_t i = 0; i < L.skip + L.colhead_count; ++i)
      if (!lines.read_line(line)) break;
    std::vector<std::string> sample;
    while (static_cast<int32_t>(sample.size()) < L.scan && lines.read_line(line))
      if (!line.empty()) sample.push_back(line);
    const delimiter_guess g = guess_delimiters(sample, L.reclines, L.quotes);
    L.delimiters = g.delimiters;
    L.white = g.white;
    L.double_delimiters = g.double_delimiters;
  };
  layout_ = text_layout();
  open_info_ = parse_file_options(layout_, option_text_, ctx);
  reader_ = std::make_unique<record_reader>(file_, layout_);
  program_.reset();
  if (uses_program()) {
    open_program_read();
    return;
  }

  // Titles and notes above a delimited table are skipped when the skip option leaves it open.
  if (layout_.auto_skip && layout_.fieldtype == 0 && layout_.reclines == 1) {
    reader_->rewind();
    std::vector<std::string> leading;
    std::string text;
    while (leading.size() < kPreambleScanLines && reader_->read_line(text)) leading.push_back(text);
    const int32_t skip = detect_preamble_lines(leading, layout_);
    if (skip > 0) {
      layout_.skip = skip;
      // open_info_ gathers guessed settings in the form of options, so get_open_table_info can
      // show what the reader settled on.
      open_info_ += ", skip=" + std::to_string(skip);
    }
  }

  // Titles above a fixed-width table whose columns are to be found are skipped in the same way.
  if (layout_.auto_skip && layout_.fieldtype == 1 && layout_.ranges.empty() && layout_.reclines == 1) {
    reader_->rewind();
    std::vector<std::string> leading;
    std::string text;
    // Physical lines, blank ones included: the skip counts them.
    while (leading.size() < kFixedPreambleScanLines && reader_->read_line(text)) leading.push_back(text);
    const int32_t skip = detect_fixed_preamble_lines(leading);
    if (skip > 0) {
      layout_.skip = skip;
      open_info_ += ", skip=" + std::to_string(skip);
    }
  }

  // The skipped lines.
  reader_->rewind();
  std::string line;
  for (int32_t i = 0; i < layout_.skip; ++i)
    if (!reader_->read_line(line))
      raise(1925, "skip option exceeds file size (" + std::to_string(reader_->line_number()) + " lines)");
  // Offset and line number are kept together because a seek needs both; the search for breaks and
  // the sampling come back to this point.
  skip_offset_ = reader_->tell();
  skip_lines_ = reader_->line_number();

  if (layout_.fieldtype == 1 && layout_.ranges.empty()) {
    // Fixed columns without a column list: the breaks are found from the leading lines.
    std::vector<std::string> lines;
    std::string text;
    while (static_cast<int32_t>(lines.size()) < layout_.scan + 8 && reader_->read_text_line(text)) lines.push_back(text);
    layout_.ranges = find_column_breaks(lines);
    // Without a break, one default range keeps the table at one column instead of none.
    if (layout_.ranges.empty()) layout_.ranges.push_back(column_range{});
    std::string spec;
    for (const column_range& r : layout_.ranges) {
      if (!spec.empty()) spec += " ";
      // Ranges count from zero with the end excluded, the option text from one with the end
      // included: start 0 and end 8 is shown as 1-8. A range without a positive end is shown by
      // its start alone.
      spec += std::to_string(r.start + 1);
      if (r.end > 0) spec += "-" + std::to_string(r.end);
    }
    open_info_ += ", rformat=\"" + spec + "\"";
    reader_->seek(skip_offset_, skip_lines_);
  }

  // A sample of rows for the types and the heading rows.
  std::vector<text_row> sample;
  text_row row;
  // Heading rows are part of this sample: a scan of 100 reads up to 108 records.
  const int32_t wanted = layout_.scan + 8;
  // The cache must be filled before sampling, since read_fields takes its records from it in this
  // mode.
  if (layout_.by_cells) load_by_cells();
  while (static_cast<int32_t>(sample.size()) < wanted && read_fields(row)) sample.push_back(row);
  int32_t ncols = 0;
  for (const text_row& r : sample) ncols = std::max(ncols, static_cast<int32_t>(r.size()));
  // The column list fixes the number of columns, whatever number of fields the sampled rows have.
  if (layout_.fieldtype == 1) ncols = static_cast<int32_t>(layout_.ranges.size());
  const table_guess g = infer_column_types(sample, ncols, layout_.colhead_count, layout_.colhead_auto, layout_.na_text,
                                           layout_.auto_na, layout_.emptylines);
  // Guesses replace just those settings that were left automatic. pad_heading_kinds has to follow,
  // because it sizes the kinds to the final heading count.
  if (layout_.colhead_auto) layout_.colhead_count = g.heading_rows;
  if (layout_.auto_na) layout_.na_text = g.na_text;
  pad_heading_kinds();

  columns_.assign(static_cast<size_t>(ncols), ds_variable());
  column_types_ = g.columns;
  for (int32_t c = 0; c < ncols; ++c) {
    ds_variable& v = columns_[static_cast<size_t>(c)];
    int32_t type = 2, width = 0;
    g.columns[static_cast<size_t>(c)].result(&type, &width, nullptr);
    v.spec.type = type;
    // Type 2 is text, whose width comes from the sample and is at least 1; other types take their
    // storage size.
    v.spec.width = type == 2 ? std::max(width, 1) : storage_type_size(type);
    v.spec.decimals = 0;
    if (layout_.fieldtype == 1) {
      // The column list's own type marks win over the guess.
      const column_range& r = layout_.ranges[static_cast<size_t>(c)];
      if (r.kind == 1 && type != 2) v.spec.type = 2, v.spec.width = std::max(width, 1);
      if (r.kind == 2 && type != 20) {
        v.spec.type = 20, v.spec.width = 8;
        // read_row parses with column_types_, so changing the column type alone would leave the
        // old guess at work. The statistics are emptied, fed a lone "0" and decided again to make
        // the column numeric there too.
        column_types_[static_cast<size_t>(c)].reset();
        column_types_[static_cast<size_t>(c)].add_text("0", 1, true, false);
        column_types_[static_cast<size_t>(c)].decide(0.9, false, false, nullptr);
      }
      // A name from the names option wins; the range's name fills in where that list is too short
      // or has an empty entry.
      if (!r.name.empty() && (c >= static_cast<int32_t>(layout_.names.size()) || layout_.names[static_cast<size_t>(c)].empty())) {
        layout_.names.resize(std::max(layout_.names.size(), static_cast<size_t>(c) + 1));
        layout_.names[static_cast<size_t>(c)] = r.name;
      }
    }
  }
  settle_columns(sample);
  // The data start: after the heading rows.
  seek_record(skip_offset_, skip_lines_);
  for (int32_t i = 0; i < layout_.colhead_count; ++i)
    if (!read_fields(row)) break;
  data_offset_ = record_offset();
  // By cells, the offset is a column of the cache, and seek_record ignores the count that goes
  // with it.
  data_lines_ = layout_.by_cells ? data_offset_ : reader_->line_number();
  position_at_data();

  if (layout_.colhead_auto) open_info_ += ", colhead=" + std::to_string(layout_.colhead_count);
  if (layout_.auto_na && !layout_.na_text.empty()) open_info_ += ", na=\"" + layout_.na_text + "\"";
}

// Gives each heading row a kind. Entries already set are kept, and empty ones are filled by the
// namepos mode: for three rows, mode 2 gives Description, Description, Name and mode 6 gives Name,
// [get_att], [get_att]. Modes 8 and 9 leave them empty. Call it whenever colhead_count changes, as
// other methods index the list by heading row; with an unchanged count it does nothing unless the
// mode is 0.
void formatted_file::pad_heading_kinds() {
  const size_t n = static_cast<size_t>(std::max(layout_.colhead_count, 0));
  std::vector<std::string>& kinds = layout_.colhead_kinds;
  const size_t old = kinds.size();
  if (old == n && layout_.namepos_mode != 0) return;
  kinds.resize(n);
  const int32_t mode = layout_.namepos_mode;
  for (size_t k = 0; k < n; ++k) {
    if (!kinds[k].empty() || mode == 9) continue;
    const bool last = k + 1 == n;
    switch (mode) {
      case 1: kinds[k] = k == 0 ? "Name" : "Description"; break;
      case 2: kinds[k] = last ? "Name" : "Description"; break;
      case 3: kinds[k] = "Description"; break;
      case 4: kinds[k] = "[skip row]"; break;
      case 5: kinds[k] = "[get_att]"; break;
      case 6: kinds[k] = k == 0 ? "Name" : "[get_att]"; break;
      case 7: kinds[k] = last ? "Name" : "[get_att]"; break;
      case 8: break;
      default: kinds[k] = "Name"; break;
    }
  }
}

// Needs the final column types and heading count: the cells made here take their type from
// columns_, and the first colhead_count sample rows serve as headings. A file shorter than that
// gives fewer heading rows.
void formatted_file::settle_columns(const std::vector<text_row>& sample) {
  std::vector<text_row> heading(sample.begin(), sample.begin() + std::min<size_t>(sample.size(), static_cast<size_t>(layout_.colhead_count)));
  name_columns(heading);
  row_cells_.clear();
  for (const ds_variable& v : columns_) {
    auto cell = std::make_unique<ds_cell>();
    cell->set_type(v.spec.type, v.spec.width, v.spec.decimals, "");
    row_cells_.push_back(std::move(cell));
  }
}

// Spreads the heading rows over the columns according to their kinds. Several rows of names or
// descriptions are joined with blanks, so "Net" above "Sales" becomes "Net Sales". The names and
// descriptions options are applied afterwards and replace what the headings gave.
void formatted_file::name_columns(const std::vector<text_row>& heading) {
  const int32_t ncols = static_cast<int32_t>(columns_.size());
  int32_t generated = 0;
  for (size_t r = 0; r < heading.size(); ++r) {
    std::string kind = lower_ascii(layout_.colhead_kinds[r]);
    const text_row& row = heading[r];
    // Such a row supplies its own attribute name from its first field, or gets a numbered one if
    // that is empty. kind is updated as well, so that the loop below stores the row under the new
    // name.
    if (kind == "[get_att]") {
      std::string first = row.empty() ? std::string() : trim_white_space(row[0].text);
      if (first.empty()) first = numbered_name("Attribute", ++generated);
      layout_.colhead_kinds[r] = first;
      kind = lower_ascii(first);
    }
    for (int32_t c = 0; c < ncols; ++c) {
      ds_variable& v = columns_[static_cast<size_t>(c)];
      // Sized to the number of heading rows, so that index r means the same row in each column;
      // skipped rows leave an empty value.
      v.att_values.resize(heading.size());
      const std::string text = c < static_cast<int32_t>(row.size()) ? trim_white_space(row[static_cast<size_t>(c)].text) : std::string();
      auto feed = [&](std::string& target) {
        if (text.empty()) return;
        target = target.empty() ? text : target + " " + text;
      };
      if (kind == "name") feed(v.name);
      else if (kind == "description") feed(v.label);
      else if (kind.empty() || kind == "[skip row]") continue;
      else v.att_values[r] = (c == 0 && lower_ascii(text) == kind) ? std::string() : text;
    }
  }
  for (int32_t c = 0; c < ncols; ++c) {
    ds_variable& v = columns_[static_cast<size_t>(c)];
    if (c < static_cast<int32_t>(layout_.names.size()) && !layout_.names[static_cast<size_t>(c)].empty())
      v.name = layout_.names[static_cast<size_t>(c)];
    if (c < static_cast<int32_t>(layout_.descriptions.size())) v.label = layout_.descriptions[static_cast<size_t>(c)];
  }
  // The number counts unnamed columns, not positions: if the second and fifth columns lack names,
  // they get numbers 1 and 2.
  int32_t unnamed = 0;
  for (ds_variable& v : columns_)
    if (v.name.empty()) v.name = numbered_name("Series", ++unnamed);
}

// Goes to the first record to be delivered, firstobs records after the data start. Row numbers
// count from there: with firstobs 10, row 0 is the eleventh data record. If the file ends earlier,
// the position stays at its end.
void formatted_file::position_at_data() {
  seek_record(data_offset_, data_lines_);
  int32_t stepped = 0;
  while (stepped < layout_.firstobs && step_record()) ++stepped;
  next_row_ = 0;
}

// Depends on layout_ and writing_, so both must be set before it is asked. Fixed columns need the
// program just for writing; on reading, record_reader splits them by their ranges.
bool formatted_file::uses_program() const {
  const text_layout& L = layout_;
  return L.is_binary || !L.format.empty() || L.recfields_given || !L.types.empty() || L.rectype == 1 ||
         (writing_ && L.fieldtype == 1);
}

// Passes over one record. Without a program the fields are split and thrown away, since the end of
// a record is found by reading it.
bool formatted_file::step_record() {
  if (program_) return program_->skip_record();
  text_row row;
  return read_fields(row);
}

// By cells, file records are stored as rows of the cache and a table record is read down one cache
// column, which turns the table on its side: a file of 3 lines with 10 fields gives 10 records of
// 3 fields.
bool formatted_file::read_fields(text_row& fields) {
  if (!layout_.by_cells) return reader_->read_record(fields);
  if (cache_column_ >= cells_by_row_.column_count()) return false;
  // Reading on from the column before continues where the cache's column reader stands.
  if (cache_reader_column_ != cache_column_) cells_by_row_.start_columns(cache_column_);
  // Both counters move on together, so they stay equal while reading goes straight ahead. A seek
  // changes cache_column_ alone, and the difference makes the next call start the column anew.
  cache_reader_column_ = ++cache_column_;
  // Preset to empty fields, so a row for which the cache delivers no text in this column still has
  // its place.
  fields.assign(static_cast<size_t>(cells_by_row_.row_count()), text_field());
  std::string_view text;
  int32_t row = 0;
  while (cells_by_row_.read_next_in_column(text, row)) fields[static_cast<size_t>(row)].text.assign(text);
  return true;
}

void formatted_file::load_by_cells() {
  // Two passes: the widest record sizes the cache's rows, then every record is stored.
  const int64_t start = reader_->tell(), lines = reader_->line_number();
  text_row row;
  size_t width = 0;
  while (reader_->read_record(row)) width = std::max(width, row.size());
  reader_->seek(start, lines);
  cells_by_row_.reset(static_cast<int32_t>(width));
  while (reader_->read_record(row)) {
    cells_by_row_.new_row();
    for (size_t c = 0; c < row.size(); ++c) cells_by_row_.put_cell(row[c].text, static_cast<int32_t>(c), true);
  }
  cells_by_row_.end_row();
  cache_column_ = 0;
  // No column has been started yet; -1 differs from column 0 and so forces start_columns at the
  // first read.
  cache_reader_column_ = -1;
  // Offsets now count cache columns. The skipped lines were passed before loading, so the data
  // begins at column 0.
  skip_offset_ = 0;
  skip_lines_ = 0;
}

// The unit depends on the path: a position of the program, a cache column or a position of the
// reader. The value is meant for seek_record on the same open table.
int64_t formatted_file::record_offset() const {
  if (program_) return program_->tell();
  return layout_.by_cells ? cache_column_ : reader_->tell();
}

void formatted_file::seek_record(int64_t offset, int64_t count) {
  if (program_) program_->seek(offset, count);
  else if (layout_.by_cells) cache_column_ = static_cast<int32_t>(offset);
  else reader_->seek(offset, count);
}

// Counterpart of the second half of apply_read_options for tables read through a format. The
// format has to be compiled before the program starts and before lines are skipped, because it can
// supply the record length.
void formatted_file::open_program_read() {
  program_ = std::make_unique<program_records>(name_, layout_, file_, reader_.get());
  const std::string format =
      layout_.format.empty() ? default_read_format(layout_, layout_.recfields_given) : layout_.format;
  compile_table_format(program_->program(), layout_, format, true);
  program_->start();
  const bool fixed_length = layout_.rectype == 1 && layout_.reclen > 0;

  // The skipped lines (whole records of fixed length).
  program_->seek(0, 0);
  if (fixed_length) {
    // Widened before multiplying, to keep large skips from overflowing: skip 3 with reclen 80
    // starts at byte 240. A file of exactly that size is accepted and has no records left.
    const int64_t bytes = static_cast<int64_t>(layout_.skip) * layout_.reclen;
    std::fseek(file_, 0, SEEK_END);
    if (std::ftell(file_) < bytes) raise(1925, "skip option exceeds file size");
    program_->seek(bytes, layout_.skip);
  } else {
    std::string line;
    for (int32_t i = 0; i < layout_.skip; ++i)
      if (!reader_->read_line(line))
        raise(1925, "skip option exceeds file size (" + std::to_string(reader_->line_number()) + " lines)");
  }
  skip_offset_ = program_->tell();
  skip_lines_ = fixed_length ? layout_.skip : reader_->line_number();

  const format_program& compiled = program_->program();
  const int32_t ncols = compiled.field_count;
  std::vector<text_row> sample;
  table_guess g;
  if (!layout_.is_binary) {
    text_row row;
    const int32_t wanted = layout_.scan + 8;
    while (static_cast<int32_t>(sample.size()) < wanted && program_->capture_record(row)) sample.push_back(row);
    g = infer_column_types(sample, ncols, layout_.colhead_count, layout_.colhead_auto, layout_.na_text, layout_.auto_na,
                           layout_.emptylines);
    if (layout_.colhead_auto) layout_.colhead_count = g.heading_rows;
    if (layout_.auto_na) layout_.na_text = g.na_text;
  } else {
    // Binary records are not sampled: the types come from the format, a heading count left open
    // becomes 0, and blank statistics keep the per-column list filled.
    if (layout_.colhead_auto) layout_.colhead_count = 0;
    g.columns.assign(static_cast<size_t>(ncols), common::column_stats());
  }
  pad_heading_kinds();

  columns_.assign(static_cast<size_t>(ncols), ds_variable());
  parse_formats_.assign(static_cast<size_t>(ncols), 0);
  column_types_ = g.columns;
  column_types_.resize(static_cast<size_t>(ncols));
  for (int32_t c = 0; c < ncols; ++c) {
    const field_column fc = column_for_field(compiled.field_layouts[static_cast<size_t>(c)], layout_);
    ds_variable& v = columns_[static_cast<size_t>(c)];
    parse_formats_[static_cast<size_t>(c)] = fc.parse_format;
    v.spec.type = fc.spec.type;
    v.spec.width = fc.spec.width;
    v.spec.decimals = fc.spec.decimals;
    // The sampled type is taken just for fields whose format leaves the type open. Dates and
    // binary fields keep what the format says.
    if ((fc.parse_format & kParseInfer) && !layout_.is_binary && (fc.parse_format & kParseDate) == 0) {
      int32_t type = 2, width = 0;
      column_types_[static_cast<size_t>(c)].result(&type, &width, nullptr);
      v.spec.type = type;
      v.spec.width = type == 2 ? std::max(width, 1) : storage_type_size(type);
      v.spec.decimals = 0;
      // After this loop kParseInfer remains set for columns guessed to be something other than
      // text; text columns and fields with a type of their own have it cleared.
      if (type != 2) parse_formats_[static_cast<size_t>(c)] |= kParseInfer;
      else parse_formats_[static_cast<size_t>(c)] &= ~kParseInfer;
      continue;
    }
    parse_formats_[static_cast<size_t>(c)] &= ~kParseInfer;
    // The cells hold what the converters produce: foreign floats and wide integers as doubles,
    // logical bytes as small integers, unconverted binary fields as raw bytes.
    const int32_t t = v.spec.type;
    if (t == 21 || t == 22 || t == 23 || t == 15 || t == 16) v.spec.type = 20, v.spec.width = 8;
    else if (t == 6) v.spec.type = 8, v.spec.width = 1;
    else if (t == 0) v.spec.type = 33;
    if (storage_type_class(v.spec.type) == 1) v.spec.width = std::max(v.spec.width, 1);
    else if (v.spec.type != 33) v.spec.width = storage_type_size(v.spec.type);
  }
  settle_columns(sample);
  seek_record(skip_offset_, skip_lines_);
  // The heading texts were already taken from the sample, so these records are merely passed over
  // to find the data start.
  for (int32_t i = 0; i < layout_.colhead_count; ++i)
    if (!step_record()) break;
  data_offset_ = record_offset();
  data_lines_ = program_->line_number();
  position_at_data();
  open_info_ += ", format=" + compiled.text;
  if (layout_.colhead_auto) open_info_ += ", colhead=" + std::to_string(layout_.colhead_count);
}

// Called before the staged file is opened, so a format that does not compile or does not suit the
// columns raises an error before output starts. A format from the options wins over one built from
// the columns.
void formatted_file::open_program_write() {
  program_ = std::make_unique<program_records>(name_, layout_, file_, nullptr);
  const std::string format = layout_.format.empty() ? build_write_format(columns_, layout_) : layout_.format;
  compile_table_format(program_->program(), layout_, format, false);
  const std::vector<field_layout>& fields = program_->program().field_layouts;
  // Format and table may differ in their number of fields, so just the pairs that exist on both
  // sides are checked.
  for (size_t i = 0; i < fields.size() && i < columns_.size(); ++i)
    check_field_for_column(fields[i], columns_[i].name.c_str(), columns_[i].spec.type);
  program_->start();
}

// The flags are cleared after finish_write, so a table whose commit failed still counts as open.
void formatted_file::close_table() {
  require_open();
  if (writing_) finish_write();
  table_open_ = false;
  writing_ = false;
  // The program was given a pointer to the reader, so it is released first.
  program_.reset();
  reader_.reset();
}

void formatted_file::get_open_table_info(std::string& text, int32_t* value) {
  text = open_info_;
  *value = -1;
}

int32_t formatted_file::get_var_count() {
  require_open();
  return static_cast<int32_t>(columns_.size());
}

ds_variable& formatted_file::var_attributes(int32_t index) {
  check_column(index);
  return columns_[static_cast<size_t>(index)];
}

void formatted_file::get_var(ds_variable& out, int32_t index) {
  check_column(index);
  out = columns_[static_cast<size_t>(index)];
}

// Once there are columns, a second call raises 1907. The new cells have no type until set_var
// gives them one.
void formatted_file::set_var_count(int32_t count) {
  require_open();
  if (!writing_) raise(107, name_);
  if (count < 0) raise(1911);
  if (!columns_.empty()) raise(1907);
  columns_.assign(static_cast<size_t>(count), ds_variable());
  row_cells_.clear();
  for (int32_t i = 0; i < count; ++i) row_cells_.push_back(std::make_unique<ds_cell>());
}

void formatted_file::set_var(const ds_variable& var, int32_t index) {
  check_column(index);
  ds_variable& v = columns_[static_cast<size_t>(index)];
  v = var;
  v.spec.set_format("");
  int32_t type = var.spec.type;
  const int32_t cls = storage_type_class(type);
  if (cls == 0) raise(1911);
  // Each value is kept in a cell of the same class: texts, doubles or day numbers.
  int32_t cell_type = cls == 1 ? 2 : cls == 3 ? 30 : 20;
  // Classes 4 and 5 are held as text too. Only the cell's type changes here; the column keeps the
  // type it was declared with.
  if (cls == 4 || cls == 5) cell_type = 2;
  row_cells_[static_cast<size_t>(index)]->set_type(cell_type, cell_type == 2 ? std::max(var.spec.width, 1) : -1, 0, "");
}

// Takes effect for writing, where apply_write_options carries count and kinds over. Opening for
// reading starts from a new layout and its options.
void formatted_file::set_col_head_row_count(int32_t count) {
  layout_.colhead_count = std::max(count, 0);
  pad_heading_kinds();
}

std::string formatted_file::get_var_att(int32_t index) {
  if (index < 0 || index >= layout_.colhead_count) return std::string();
  // Makes sure the list has an entry for each heading row before it is indexed.
  pad_heading_kinds();
  return layout_.colhead_kinds[static_cast<size_t>(index)];
}

void formatted_file::set_var_att(int32_t index, const std::string& name) {
  if (index < 0 || index >= layout_.colhead_count) return;
  pad_heading_kinds();
  layout_.colhead_kinds[static_cast<size_t>(index)] = name;
}

// Parses into a fresh layout, so settings from an earlier open do not linger. The heading count
// set by calls goes in first and the options may change it; the kinds set by calls are used when
// the options name none.
void formatted_file::apply_write_options() {
  option_context ctx;
  ctx.file_name = name_;
  ctx.reading = false;
  ctx.default_binary = binary_;
  const int32_t heading = layout_.colhead_count;
  const std::vector<std::string> kinds = layout_.colhead_kinds;
  text_layout fresh;
  fresh.colhead_count = heading;
  open_info_ = parse_file_options(fresh, option_text_, ctx);
  if (fresh.colhead_kinds.empty()) fresh.colhead_kinds = kinds;
  layout_ = fresh;
  pad_heading_kinds();
  out_delimiter_ = layout_.delimiters.empty() ? '\t' : layout_.delimiters[0];
}

// Does its work once per table, called by the first write_row or by finish_write, so a table
// without rows still gets its headings. Options come first, then the program that depends on them,
// then the output.
void formatted_file::commit_header() {
  require_open();
  if (!writing_ || header_written_) return;
  for (const ds_variable& v : columns_)
    if (storage_type_class(v.spec.type) == 0) raise(1911);
  apply_write_options();
  if (uses_program()) open_program_write();
  if (!staged_.open(name_, common::FileAccess::LikeTarget)) raise_open_error(errno, name_);
  out_ = staged_.stream("wb");
  if (!out_) raise(103, name_);
  for (int32_t r = 0; r < layout_.colhead_count; ++r) {
    const std::string kind = lower_ascii(layout_.colhead_kinds[static_cast<size_t>(r)]);
    if (kind == "[skip row]") continue;
    std::vector<std::string> fields;
    // Heading texts go through the same program as the data rows, passed as fields next to the
    // cells.
    if (program_) {
      if (layout_.is_binary) continue;  // binary records have no heading rows
      for (const ds_variable& v : columns_)
        fields.push_back(kind == "name" ? v.name : kind == "description" ? v.label
                         : static_cast<size_t>(r) < v.att_values.size() ? v.att_values[static_cast<size_t>(r)] : "");
      program_->write_from(out_, row_cells_, &fields);
      continue;
    }
    for (const ds_variable& v : columns_) {
      if (kind == "name") fields.push_back(quote_field(v.name, true));
      else if (kind == "description") fields.push_back(quote_field(v.label, true));
      else fields.push_back(quote_field(static_cast<size_t>(r) < v.att_values.size() ? v.att_values[static_cast<size_t>(r)] : "", true));
    }
    write_line(fields);
  }
  header_written_ = true;
}

// Quotes a text that holds the delimiter, a line break or the quote character, or that has a blank
// at either end, which read_row would trim from an unquoted field. Quotes inside are doubled: with
// ' as the quote character, it's becomes 'it''s'. If the layout has no quote character, the text
// goes out as it is.
std::string formatted_file::quote_field(const std::string& text, bool is_text) const {
  if (!is_text) return text;
  const char q = layout_.quotes.empty() ? '\0' : layout_.quotes[0];
  bool needs = text.empty() ? false : (text.front() == ' ' || text.back() == ' ');
  for (char c : text)
    if (c == out_delimiter_ || c == '\r' || c == '\n' || (q && c == q)) needs = true;
  if (!needs || !q) return text;
  std::string out(1, q);
  for (char c : text) {
    out.push_back(c);
    if (c == q) out.push_back(q);
  }
  out.push_back(q);
  return out;
}

void formatted_file::write_line(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line.push_back(out_delimiter_);
    line += fields[i];
  }
  // Comma-separated files keep the CR LF of RFC 4180; other delimited text ends lines as this
  // platform's text files do.
  line += out_delimiter_ == ',' ? tabrix::common::kCsvLineEnd : tabrix::common::kTextLineEnd;
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) raise(113, name_);
}

void formatted_file::write_row(double) {
  require_open();
  if (!writing_) raise(107, name_);
  // Must come before the test of program_, because commit_header creates both the program and the
  // output stream.
  if (!header_written_) commit_header();
  if (program_) {
    program_->write_from(out_, row_cells_, nullptr);
    for (auto& cell : row_cells_) cell->set_state(1);
    return;
  }
  std::vector<std::string> fields;
  std::string text;
  for (auto& cell : row_cells_) {
    const bool is_text = storage_type_class(cell->spec().type) == 1;
    // A cell that yields no text is written as the NA text, without quoting.
    if (cell->format_text(text)) fields.push_back(quote_field(text, is_text));
    else fields.push_back(layout_.na_text);
    cell->set_state(1);  // a value is written once
  }
  write_line(fields);
}

// The old file is closed before the staged one takes its place, then the new content is opened so
// that the table can be read back. If reopening fails, file_ is null and a later read raises 104.
void formatted_file::finish_write() {
  if (!header_written_) commit_header();
  out_ = nullptr;
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!staged_.commit()) {
    // Saved at once, before another call can change it.
    const int err = errno;
    if (err == ENOENT || err == EACCES || err == EPERM) raise_open_error(err, name_);  // the rename
    raise(113, name_);
  }
  file_ = std::fopen(name_.c_str(), "rb");
}

// The stream came from staged_, so the pointer is dropped here without closing it.
void formatted_file::abandon_write() {
  out_ = nullptr;
  staged_.abandon();
}

// The number of rows is found by stepping through the records, and kept for later calls. The first
// count moves the position back to row 0, so a caller in the middle of reading has to seek again.
int32_t formatted_file::get_row_count() {
  require_open();
  if (writing_) return next_row_;
  if (row_count_ >= 0) return row_count_;
  seek_record(data_offset_, data_lines_);
  int32_t stepped = 0;
  while (stepped < layout_.firstobs && step_record()) ++stepped;
  int32_t count = 0;
  auto last_report = std::chrono::steady_clock::now();
  // Both bounds are included: firstobs 10 and lastobs 19 give 10 rows. The sum is done in 64 bits
  // because adding 1 to a lastobs at the 32-bit maximum would overflow.
  const int64_t limit = static_cast<int64_t>(layout_.lastobs) - layout_.firstobs + 1;
  while (count < limit && step_record()) {
    ++count;
    // The clock is read at every tenth row, and a message is sent when more than half a second has
    // passed since the last.
    if (count % 10 == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last_report > std::chrono::milliseconds(500)) {
        last_report = now;
        // An abort ends the count with error 902 rather than passing a partial count as the total.
        if (common::status_message((std::to_string(count) + " rows counted...").c_str())) common::throw_user_abort();
      }
    }
  }
  if (common::status_message((std::to_string(count) + " rows counted").c_str())) common::throw_user_abort();
  row_count_ = count;
  position_at_data();
  return row_count_;
}

// There is no index of row positions, so a seek starts at the data and steps forward, and its cost
// grows with the row number. Past the end it stops without an error: with five records left to
// step over, seeking row 9 leaves tell_row at 5.
void formatted_file::seek_row(int32_t row) {
  require_open();
  if (writing_) raise(107, name_);
  if (row < 0) raise(1925, "row " + std::to_string(row) + " is before the first row");
  position_at_data();
  while (next_row_ < row) {
    if (!step_record()) break;
    ++next_row_;
  }
}

int32_t formatted_file::tell_row() {
  require_open();
  return next_row_;
}

bool formatted_file::read_row() {
  require_open();
  if (writing_) raise(107, name_);
  // The sum is the record number counted from the data start: with firstobs 10 and lastobs 11,
  // next_row_ 0 and 1 are read and 2 ends the table.
  if (static_cast<int64_t>(layout_.firstobs) + next_row_ > layout_.lastobs) return false;
  if (program_) {
    if (!program_->read_into(row_cells_, parse_formats_, column_types_)) return false;
    ++next_row_;
    return true;
  }
  text_row fields;
  if (!read_fields(fields)) return false;
  // Counted before the fields are converted, so after a 1916 or 1917 error the next call goes on
  // with the following record.
  ++next_row_;
  const int32_t ncols = static_cast<int32_t>(columns_.size());
  // A short row raises 1916 for eoltype 0 and gives a warning for 3; for other values it is padded
  // silently. The padding happens in the loop below, which also ignores fields beyond the last
  // column.
  if (static_cast<int32_t>(fields.size()) < ncols) {
    if (layout_.eoltype == 0)
      raise(1916, name_ + ";" + std::to_string(reader_->line_number()));
    if (layout_.eoltype == 3 &&
        common::warning_message(("short row at line " + std::to_string(reader_->line_number()) + " padded with NA").c_str()))
      common::throw_user_abort();
  }
  for (int32_t c = 0; c < ncols; ++c) {
    ds_cell& cell = *row_cells_[static_cast<size_t>(c)];
    if (c >= static_cast<int32_t>(fields.size()) || is_missing_field(fields[static_cast<size_t>(c)], layout_.na_text)) {
      cell.set_missing();
      continue;
    }
    const text_field& f = fields[static_cast<size_t>(c)];
    const int32_t cls = storage_type_class(cell.spec().type);
    if (cls == 1) {
      // Quoted text keeps its outer blanks, matching quote_field, which quotes such texts on
      // writing.
      cell.set_text(f.quoted ? f.text : trim_white_space(f.text));
      continue;
    }
    const std::string& t = f.text;
    const double v = column_types_[static_cast<size_t>(c)].parse_value(t.data(), static_cast<int32_t>(t.size()));
    // NaN marks a text that could not be converted; missing fields were dealt with above and do
    // not get here. badfield 0 raises 1917 with the text, line and column counted from one, 3
    // warns, and other values store a missing value silently.
    if (std::isnan(v)) {
      if (layout_.badfield == 0)
        raise(1917, f.text + ";" + std::to_string(reader_->line_number()) + ";" + std::to_string(c + 1));
      if (layout_.badfield == 3 &&
          common::warning_message(("bad data field '" + f.text + "' (line " + std::to_string(reader_->line_number()) +
                                   ", col " + std::to_string(c + 1) + ") read as NA").c_str()))
        common::throw_user_abort();
      cell.set_missing();
      continue;
    }
    cell.set_number(v);
  }
  return true;
}

// Registers 113 for text tables and 114 for binary ones. A data source opened with mode 0 has its
// text copied into a memory table; in another mode it reaches the file constructor, which refuses
// such names with 104.
void register_text_formats() {
  register_dataset_constructor(113, [](const open_request& r) -> std::unique_ptr<Dataset> {
    std::unique_ptr<formatted_file> d;
    const std::string probe = data_source_probe(r.name);
    if (is_data_source_name(probe) && r.mode == 0) {
      // A pasted or dropped selection, or the clipboard: its "Text", else its "CSV" data.
      const std::shared_ptr<const data_object> source = bind_data_object(probe);
      const std::string* text = source ? data_object_text(*source) : nullptr;
      if (!text) raise(104, r.name);
      d = std::make_unique<formatted_file>(r.name, *text);
    } else {
      d = std::make_unique<formatted_file>(r);
    }
    // Text tables start with one heading row, while 114 keeps the 0 set by the constructor.
    d->set_col_head_row_count(1);
    return d;
  });
  register_data_source_identifier(data_object_format);
  register_dataset_constructor(114, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<formatted_file>(r, true);
  });
}

}  // namespace tabrix::io
