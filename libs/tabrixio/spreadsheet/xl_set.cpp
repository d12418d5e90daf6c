/*
 * Presents a sheet, a defined name or a cell range of a spreadsheet file as a table of typed
 * columns. open_table reads the options and settles the range; for reading it also examines the
 * cells to find headings, types and the missing-value text, after which read_row fills row_cells_.
 * For writing, the caller sets the column count and the columns next, and the first write_row puts
 * the headings out. A line is a sheet row, or a sheet column under byrow, counted from the start
 * of the range. A non-empty open_table_name_ marks a table as open.
 */
#include "libs/tabrixio/spreadsheet/xl_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/excel/excel_connection.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/open_spreadsheet_file.h"
#include "libs/tabrixio/text/file_options.h"

using tabrix::common::trim_blanks_and_line_ends;

namespace tabrix::io {
namespace {

using common::equal_ignoring_case;

// Lines past this limit have no influence on the column types; a later cell that does not fit the
// chosen type is read as missing.
constexpr int32_t kAnalysedLines = 30000;
// The search for headings also stops at half the lines: a range of 10 lines has 5 candidates, one
// of 100 lines has 8.
constexpr int32_t kHeadingCandidates = 8;
constexpr double kTypeShare = 0.9;

// read_options compares keys with this list exactly. A key that is absent here is taken for a
// range or raises 1923, so a new option must be entered here as well as handled there.
constexpr const char* kTableOptions[] = {"range",  "names",    "descriptions", "format",    "colhead",
                                         "label",  "nonames",  "namepos",      "na",        "badfield",
                                         "rawfields", "byrow", "types",        "colheadnames"};

// The role decides where a heading line's cells go: into the column names, the labels or the
// attribute values, or nowhere.
enum line_role { kRoleSkip, kRoleName, kRoleDescription, kRoleAttribute };

// In raw mode a line feed separates the heading lines within one column name, so a feed inside a
// cell would look like a further line.
std::string replace_line_feeds(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '\n') c = '_';
  return out;
}

// Empty texts add no blank, so the heading cells "Sales", "" and "2020" join to "Sales 2020".
void append_with_blank(std::string& target, const std::string& text) {
  if (text.empty()) return;
  if (!target.empty()) target += ' ';
  target += text;
}

// The whole part of the value is the day and the fraction the time of day: a fraction of 0.75 is
// 64800 seconds and prints as 18:00:00, while a whole day prints as the date alone. Taking floor
// keeps the fraction from going negative for values below zero.
std::string date_text(double v) {
  const double day = std::floor(v);
  int y = 0, m = 0, d = 0;
  cal::date_ymd(static_cast<int>(day), y, m, d);
  char buffer[48];
  const int64_t seconds = std::llround((v - day) * 86400.0);
  if (seconds > 0 && seconds < 86400)
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  else
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
  return buffer;
}

// The value arrives as an untyped pointer; copying the bytes avoids assuming that it is aligned
// for a double.
double load_double(const void* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

int32_t load_int(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The role a mode gives heading line k of n.
line_role mode_role(int32_t mode, int32_t k, int32_t n) {
  switch (mode) {
    case kNamesAll:
    case kNamesRaw: return kRoleName;
    case kNamesFirst: return k == 0 ? kRoleName : kRoleDescription;
    case kNamesLast: return k == n - 1 ? kRoleName : kRoleDescription;
    case kNamesNone: return kRoleDescription;
    case kNamesAttributesOnly: return kRoleAttribute;
    case kNamesFirstAttributes: return k == 0 ? kRoleName : kRoleAttribute;
    case kNamesLastAttributes: return k == n - 1 ? kRoleName : kRoleAttribute;
    // Discarding and custom modes end up here; for the latter line_role_of looks at the attribute
    // names instead.
    default: return kRoleSkip;
  }
}

// The role with the line's attribute name applied over the mode's.
line_role line_role_of(int32_t mode, int32_t k, int32_t n, const std::string& name) {
  // In custom mode a heading line without a name is skipped; in the other modes an empty name
  // leaves the decision to the mode.
  if (name.empty()) return mode == kNamesCustom ? kRoleSkip : mode_role(mode, k, n);
  if (equal_ignoring_case(name, "name")) return kRoleName;
  if (equal_ignoring_case(name, "description")) return kRoleDescription;
  if (equal_ignoring_case(name, "[skip row]")) return kRoleSkip;
  return kRoleAttribute;
}

}  // namespace

// Turns a list such as "(2F, A)" into one cell kind per column, here number, number, text. Letter
// case does not matter, the parentheses are optional, and a count may be followed by a star, as in
// "3*X".
std::vector<int32_t> parse_format_string(const std::string& raw) {
  std::string text;
  for (char c : raw) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  // The parser relies on raise throwing: after bad() it would go on with an unset code or an index
  // past the end.
  auto bad = [] { raise(1921, "invalid format string"); };
  size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  blanks();
  const bool paren = i < text.size() && text[i] == '(';
  if (paren) ++i;
  std::vector<int32_t> out;
  // The loop repeats only after a comma and then requires another item, so an empty text and a
  // trailing comma both end in error 1921.
  for (;;) {
    blanks();
    int32_t n = 1;
    if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      n = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        n = n * 10 + (text[i++] - '0');
        // Checking after each digit keeps n small, so a long run of digits is refused before it
        // could overflow.
        if (n > 999) bad();
      }
      if (i < text.size() && text[i] == '*') ++i;
      blanks();
    }
    if (i >= text.size()) bad();
    int32_t code;
    switch (text[i++]) {
      case 'A': code = kCellText; break;
      case 'D': code = kCellDate; break;
      case 'F': code = kCellNumber; break;
      case 'I': code = kCellInteger; break;
      case 'W':
      // Code 1 is a placeholder that takes up a column's place in the list but leaves the type
      // found by analyse_columns in force.
      case 'X': code = 1; break;
      default: bad();
    }
    out.insert(out.end(), static_cast<size_t>(n), code);
    blanks();
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (paren) {
      if (i >= text.size() || text[i] != ')') bad();
      ++i;
      blanks();
    }
    // Anything left after the last item is an error, for example the second letter in "F A", where
    // the comma is missing.
    if (i != text.size()) bad();
    return out;
  }
}

// Checks the request and opens the source; no table is open afterwards, so open_table has to
// follow before rows or columns can be used.
XLSet::XLSet(const open_request& r) : format_(r.code) {
  if (trim_blanks_and_line_ends(r.name).empty()) raise(1912);
  const bool refresh = equal_ignoring_case(r.text1, "refresh");
  stored_extent_ = r.int13 != 0;
  const bool builtin_xlsx = r.flag14 != 0;
  const bool write = r.mode == 1;
  // Writing counts as an update of an existing file unless the disposition is 1 or 3.
  const bool update = write && r.disposition != 1 && r.disposition != 3;
  // Code 121 without flag14 goes past this block even for an update or a refresh; other codes, and
  // 121 with the flag, connect first.
  if ((refresh || update) && !(r.code == 121 && !builtin_xlsx)) {
    // Updating a workbook in place and refreshing its links need the spreadsheet program.
    XLComConnection excel;
    // The connection object lives only to the end of this block, so it is gone again before the
    // file is opened below.
    excel.Connect(r.disposition != 0 || refresh, r.int9);
  }
  std::unique_ptr<SpreadsheetFile> file =
      open_spreadsheet_file(r.code, r.name, r.disposition, write, stored_extent_, builtin_xlsx, r.int15);
  if (!file) raise(1931, format_description(r.code));
  source_ = std::make_unique<SpreadsheetFileWrapper>(std::move(file));
}

// close_table may raise while it finishes a written file, and an exception that leaves a
// destructor ends the program.
XLSet::~XLSet() {
  try {
    close_table();
  } catch (const db_exception&) {
    // The source is released either way; a failed finish of the file was reported by close_table
    // when the caller closed the table first.
  }
}

// Runs once, when the tables are first asked for. Defined names come before sheets, and the
// description "Name" or "Sheet" is what choose_range later uses to decide how to look up the
// default entry.
void XLSet::build_table_list() {
  if (tables_listed_) return;
  tables_listed_ = true;
  const std::vector<std::string> names = source_->list_names();
  const std::vector<std::string> sheets = source_->list_sheets(true);
  const std::string active = source_->get_active_sheet();
  for (const std::string& n : names) {
    SheetRange r;
    // A defined name whose range the source cannot supply is left out of the list.
    if (source_->get_name_range(r, n)) tables_.push_back({n, "Name"});
  }
  // This is the index of the first entry that is a sheet, kept for the choice of a default at the
  // end.
  const size_t name_entries = tables_.size();
  for (const std::string& s : sheets) {
    bool listed = false;
    // A sheet that shares its name with a defined name, ignoring case, gets no second entry. If it
    // is the active sheet, the existing entry becomes the default.
    for (size_t i = 0; i < tables_.size() && !listed; ++i)
      if (equal_ignoring_case(tables_[i].name, s)) {
        listed = true;
        if (equal_ignoring_case(s, active)) default_table_ = static_cast<int32_t>(i);
      }
    if (listed) continue;
    tables_.push_back({s, "Sheet"});
    if (equal_ignoring_case(s, active)) default_table_ = static_cast<int32_t>(tables_.size()) - 1;
  }
  if (tables_.empty() && !active.empty()) {
    tables_.push_back({active, "Sheet"});
    default_table_ = 0;
  }
  // Without a match for the active sheet the first sheet is the default: with two names and three
  // sheets that is index 2. If there are names only, it is index 0.
  if (default_table_ < 0) default_table_ = tables_.size() > name_entries ? static_cast<int32_t>(name_entries) : 0;
}

int32_t XLSet::get_table_count() {
  build_table_list();
  return static_cast<int32_t>(tables_.size());
}

int32_t XLSet::get_default_table() {
  build_table_list();
  return default_table_;
}

// get_table_count builds the list if need be, so the index is checked against the finished list.
bool XLSet::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  if (index < 0 || index >= get_table_count()) return false;
  name = tables_[static_cast<size_t>(index)].name;
  description = tables_[static_cast<size_t>(index)].description;
  if (kind) *kind = 0;
  return true;
}

// Brings heading_names_ to exactly one entry per heading line, so that other methods can index it
// by line. Surplus names are cut off; missing ones become "Name", or empty in custom mode, where
// an empty name means that the line is skipped.
void XLSet::fit_attribute_names() {
  const size_t n = static_cast<size_t>(std::max(heading_rows_, 0));
  while (heading_names_.size() < n) heading_names_.push_back(naming_mode_ == kNamesCustom ? "" : "Name");
  heading_names_.resize(n);
}

// Writes the roles of the mode out as names, which is how get_var_att shows them: three lines
// under kNamesLast give "Description", "Description", "Name". The mark "[get_att]" is a request to
// analyse_columns to take the name from the heading line itself.
void XLSet::apply_default_attribute_names() {
  const int32_t n = static_cast<int32_t>(heading_names_.size());
  for (int32_t k = 0; k < n; ++k) {
    std::string& s = heading_names_[static_cast<size_t>(k)];
    switch (naming_mode_) {
      case kNamesAll:
      case kNamesCustom:
      case kNamesRaw: s = "Name"; break;
      case kNamesFirst: s = k == 0 ? "Name" : "Description"; break;
      case kNamesLast: s = k == n - 1 ? "Name" : "Description"; break;
      case kNamesNone: s = "Description"; break;
      case kNamesDiscard: s.clear(); break;
      case kNamesAttributesOnly: s = "[get_att]"; break;
      case kNamesFirstAttributes: s = k == 0 ? "Name" : "[get_att]"; break;
      case kNamesLastAttributes: s = k == n - 1 ? "Name" : "[get_att]"; break;
      default: break;
    }
  }
}

// Sets the table options anew from the text, so nothing from an earlier table carries over, except
// a heading count fixed beforehand for writing.
void XLSet::read_options(const std::string& text, bool writing) {
  option_map map;
  split_file_options(map, text);
  std::string unknown;
  bool any_known = false;
  for (const auto& [key, value] : map) {
    bool known = false;
    for (const char* k : kTableOptions) known = known || key == k;
    any_known = any_known || known;
    if (!known && unknown.empty()) unknown = value.empty() ? key : key + "=" + value;
  }
  range_text_.clear();
  if (!unknown.empty()) {
    // A single unknown key without a value is taken as the range itself, so "Sheet1!A1:C5" works
    // without "range=". An unknown key next to others, or one with a value, is an error.
    if (map.size() == 1 && map.begin()->second.empty() && !any_known) {
      range_text_ = map.begin()->first;
      map.clear();
    } else {
      raise(1923, unknown);
    }
  }
  auto has = [&](const char* k) { return map.count(k) > 0; };
  auto value = [&](const char* k) { return map.count(k) ? map.at(k) : std::string(); };
  // "label" is another word for "colhead" and gives way to it when both are present.
  if (has("label") && !has("colhead")) map["colhead"] = value("label");
  // "names" without a value is short for one heading line; it is erased so that it does not count
  // as a list of names below.
  if (has("names") && value("names").empty() && !has("colhead")) {
    map["colhead"] = "1";
    map.erase("names");
  }
  if (has("range")) range_text_ = value("range");
  given_names_ = has("names") ? split_name_list(value("names"), false) : std::vector<std::string>();
  given_descriptions_ =
      has("descriptions") ? split_name_list(value("descriptions"), false) : std::vector<std::string>();
  given_types_.clear();
  if (has("format")) given_types_ = parse_format_string(value("format"));
  // When both are given, "types" replaces "format", but both are parsed and so both must be valid.
  if (has("types")) given_types_ = parse_format_string(value("types"));
  if (has("colhead")) {
    // Digits only, and nine at most: the largest value, 999999999, still fits the 32-bit integer
    // that stoi returns.
    const std::string v = value("colhead");
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) ||
        v.find_first_not_of("0123456789") != std::string::npos || v.size() > 9)
      raise(1924, "colhead=" + v);
    heading_rows_ = std::stoi(v);
    heading_automatic_ = false;
  } else if (!writing) {
    heading_rows_ = 0;
    // With a stored extent the headings are not searched for, and the table is read as having
    // none.
    heading_automatic_ = !stored_extent_;
  } else if (heading_automatic_) {
    // This is reached only while the count is still automatic; a count set through
    // set_col_head_row_count before opening for writing is kept.
    heading_rows_ = stored_extent_ ? 0 : 1;
    heading_automatic_ = false;
  }
  if (has("namepos")) {
    // The numbers are compared with the kNames constants elsewhere, so the two have to change
    // together.
    static constexpr struct {
      const char* word;
      int32_t mode;
    } kModes[] = {{"first", 1}, {"firstatt", 6}, {"last", 2},    {"lastatt", 7}, {"all", 0},
                  {"none", 3},  {"attonly", 5},  {"discard", 4}, {"custom", 8},  {"raw", 9}};
    const std::string v = value("namepos");
    bool found = false;
    for (const auto& m : kModes)
      if (equal_ignoring_case(v, m.word)) naming_mode_ = m.mode, found = true;
    if (!found) raise(1924, "namepos=" + v);
  } else {
    naming_mode_ = has("colheadnames") ? kNamesCustom : kNamesAll;
  }
  heading_names_.clear();
  if (has("colheadnames")) {
    heading_names_ = split_name_list(value("colheadnames"), false);
    fit_attribute_names();
  } else {
    // The list must have its final length first, because the defaults are assigned to existing
    // entries and depend on which line is the last.
    fit_attribute_names();
    apply_default_attribute_names();
  }
  if (has("na")) {
    // Giving "na" turns the search for a missing-value text off even if the value is empty;
    // missing numbers are then written as empty cells.
    na_text_ = trim_blanks_and_line_ends(value("na"));
    na_automatic_ = false;
  } else {
    na_text_ = "#N/A";
    na_automatic_ = true;
  }
  // The value 2 makes setup_read_buffers deliver columns of other types as text.
  option_flags_ = has("rawfields") ? 2 : 0;
  by_row_ = has("byrow");
}

// Settles range_ from the range text, trying it as a sheet, then as a defined name, then as a cell
// reference, and when writing at last as the name of a new sheet. Without a range text the default
// table is used. An attempt that fails leaves the range empty, which the check at the end turns
// into error 1902.
void XLSet::choose_range(const std::string& options_text, bool writing) {
  range_.clear();
  range_.sheet_name.clear();
  int32_t max_columns, max_rows, max_text;
  source_->get_limits(max_columns, max_rows, max_text);
  if (range_text_.empty()) {
    build_table_list();
    if (default_table_ >= 0 && default_table_ < static_cast<int32_t>(tables_.size())) {
      const table_entry& t = tables_[static_cast<size_t>(default_table_)];
      open_table_name_ = t.name;
      if (t.description == "Name") source_->get_name_range(range_, t.name);
      else if (writing) range_.set(t.name, 0, 0, 0, 0);
      else source_->get_sheet_range(range_, t.name);
    }
  } else {
    open_table_name_ = options_text;
    SheetRange parsed;
    if (source_->has_sheet(range_text_)) {
      // For writing, the range is just the first cell of the sheet; open_table recognises a single
      // cell and widens it to the limits.
      if (writing) range_.set(range_text_, 0, 0, 0, 0);
      else source_->get_sheet_range(range_, range_text_);
    } else if (source_->has_name(range_text_)) {
      source_->get_name_range(range_, range_text_);
    } else if (parsed.parse(range_text_)) {
      // Rows and columns count from 0, so a last row equal to max_rows is already one too far.
      if (parsed.last_row >= max_rows || parsed.last_column >= max_columns) {
        // The name was set above and has to be cleared before raising, or the object would count
        // as open and refuse the next open_table.
        open_table_name_.clear();
        raise(1902, range_text_);
      }
      range_ = parsed;
      if (range_.sheet_name.empty()) {
        // A reference without a sheet, such as "A1:C5", applies to the active sheet.
        range_.sheet_name = source_->get_active_sheet();
      } else if (!source_->has_sheet(range_.sheet_name)) {
        if (writing && source_->add_sheet(range_.sheet_name)) {
          tables_.push_back({range_text_, "Sheet"});
        } else {
          // When reading, or when the sheet cannot be added, the range is emptied so that the
          // check below reports it.
          range_.clear();
        }
      }
    } else if (writing && source_->add_sheet(range_text_)) {
      range_.set(range_text_, 0, 0, 0, 0);
      tables_.push_back({range_text_, "Sheet"});
    }
  }
  if (range_.empty()) {
    open_table_name_.clear();
    raise(1902, range_text_);
  }
}

// Example: B2:D10 has 9 rows and 3 columns, so it gives 9 lines of 3 positions, and under byrow 3
// lines of 9 positions.
int32_t XLSet::lines() const { return by_row_ ? range_.columns() : range_.rows(); }
int32_t XLSet::positions() const { return by_row_ ? range_.rows() : range_.columns(); }

// The range has to be final before this call, as the source receives it here; analysis and
// commit_header both start from the state it sets up.
void XLSet::begin_source(bool writing) {
  source_->by_row = by_row_;
  if (writing) {
    if (by_row_) source_->begin_write_byrow(range_);
    else source_->begin_write(range_);
  } else {
    if (by_row_) source_->begin_read_byrow(range_);
    else source_->begin_read(range_);
  }
}

void XLSet::seek_line(int32_t line) {
  if (by_row_) source_->seek_byrow(line);
  else source_->seek_row(line);
}

bool XLSet::next_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& position) {
  return by_row_ ? source_->read_cell_byrow(kind, value, length, position)
                 : source_->read_cell(kind, value, length, position);
}

bool XLSet::next_line_for_write() { return by_row_ ? source_->next_row_byrow() : source_->next_row(); }

// Cell attributes go along only when writing row by row; the byrow call has no parameter for them.
// Headings pass no source cell and so have none.
bool XLSet::put_cell(int32_t kind, const void* value, int32_t length, int32_t position, const ds_cell* source) {
  const uint8_t* attributes = source && !source->attribute_block().empty() ? source->attribute_block().data() : nullptr;
  const int32_t size = source ? static_cast<int32_t>(source->attribute_block().size()) : 0;
  if (by_row_) return source_->write_cell_byrow(kind, value, length, position);
  return source_->write_cell(kind, value, length, position, attributes, size);
}

// An empty result means missing to the callers. Text equal to the missing-value text gives one,
// and so do cell errors, which fall to the default case.
std::string XLSet::cell_text(int32_t kind, const void* value, int32_t length) const {
  if (!value) return std::string();
  switch (kind) {
    case kCellText: {
      std::string t = trim_blanks_and_line_ends(
          std::string(static_cast<const char*>(value), static_cast<size_t>(std::max(length, 0))));
      if (!na_text_.empty() && t == na_text_) t.clear();
      return t;
    }
    case kCellBoolean: return load_int(value) ? "TRUE" : "FALSE";
    case kCellInteger: return std::to_string(load_int(value));
    case kCellNumber: {
      char buffer[32];
      // Fifteen significant digits show 0.1 as "0.1"; seventeen would bring out the binary
      // rounding error.
      std::snprintf(buffer, sizeof buffer, "%.15g", load_double(value));
      return buffer;
    }
    case kCellDate: return date_text(load_double(value));
    default: return std::string();
  }
}

// The steps depend on each other: the options decide how the range is found, the range gives the
// number of columns, and the analysis gives the types for which the read buffers are made.
void XLSet::open_table(const std::string& table, int32_t mode, int32_t) {
  if (!open_table_name_.empty()) raise(1904);
  const bool writing = mode == 1;
  writing_ = writing;
  std::string text = trim_blanks_and_line_ends(table);
  // The generic data table name stands for the default table, which an empty text selects.
  if (is_data_table_name(text)) text.clear();
  // A sheet or defined name exactly as listed opens even when it does not read as options
  // ("My data", "Sheet 2").
  if (!text.empty() && (source_->has_sheet(text) || source_->has_name(text))) {
    // The empty text sets the options to their defaults. The range text must be assigned
    // afterwards, because read_options clears it.
    read_options(std::string(), writing);
    range_text_ = text;
  } else {
    read_options(text, writing);
  }
  common::status_message("Scanning for data range...");
  choose_range(text, writing);
  int32_t max_columns, max_rows, max_text;
  source_->get_limits(max_columns, max_rows, max_text);
  current_line_ = -1;
  columns_.clear();
  row_cells_.clear();
  if (writing) {
    if (range_.first_row == range_.last_row && range_.first_column == range_.last_column) {
      // A single cell is where the writing starts, so the range is opened up to the limits of the
      // sheet; commit_header later cuts it to the number of columns.
      range_.last_row = max_rows - 1;
      range_.last_column = max_columns - 1;
      format_range_reference(range_.text, range_.first_row, range_.first_column, range_.last_row, range_.last_column,
                             false);
    }
    common::status_message("Writing data...");
    // The columns are not known yet, so the source is not started here but in commit_header.
    return;
  }
  if (range_.first_row == range_.last_row && range_.first_column == range_.last_column && range_.whole_area == 0) {
    SheetRange block;
    source_->find_block(block, range_);
    if (!block.empty()) {
      // The block may extend the range down and to the right, but the cell that was asked for
      // stays its first cell.
      range_.last_row = std::max(range_.first_row, block.last_row);
      range_.last_column = std::max(range_.first_column, block.last_column);
      format_range_reference(range_.text, range_.first_row, range_.first_column, range_.last_row, range_.last_column,
                             false);
    }
  }
  begin_source(false);
  columns_.assign(static_cast<size_t>(positions()), ds_variable());
  common::status_message("Analyzing columns...");
  analyse_columns();
  common::status_message("");
  setup_read_buffers();
  common::status_message("Reading data...");
}

// Works in passes over the same cells: type the columns from the lines below the possible
// headings, find the missing-value text, decide which lines are headings, collect names and
// labels, and finally set the column formats. It ends with the source placed on the first data
// line.
void XLSet::analyse_columns() {
  const int32_t L = lines(), P = positions();
  analyzers_.assign(static_cast<size_t>(P), column_analyzer());
  const int32_t h = heading_automatic_ ? std::min(L / 2, kHeadingCandidates) : std::min(heading_rows_, L);
  int32_t a = std::min(L, kAnalysedLines);
  auto feed_lines = [&](int32_t from, int32_t to) {
    // One seek is enough, because next_cell ends with each line and goes on with the following one
    // at the next call.
    seek_line(from);
    for (int32_t line = from; line < to; ++line) {
      int32_t kind, length, p;
      const void* value;
      while (next_cell(kind, value, length, p)) {
        if (p < 0 || p >= P || !value) continue;
        const std::string text =
            kind == kCellText ? trim_blanks_and_line_ends(
                                    std::string(static_cast<const char*>(value), static_cast<size_t>(std::max(length, 0))))
                              : std::string();
        analyzers_[static_cast<size_t>(p)].add_cell(kind, text);
      }
    }
  };
  if (h < a) feed_lines(h, a);
  else a = h;
  // Only a text given by the user takes part in the first choice of types; the preset "#N/A" is
  // left out until the search below is done.
  const std::string given_na = !na_automatic_ && !na_text_.empty() ? na_text_ : std::string();
  for (column_analyzer& c : analyzers_) c.choose_type(kTypeShare, given_na, stored_extent_);
  if (na_automatic_) {
    std::vector<std::pair<std::string, int32_t>> totals;
    for (const column_analyzer& c : analyzers_) {
      std::string t;
      int32_t n;
      if (!c.na_candidate(kTypeShare, t, n)) continue;
      // Candidates are added up over the columns, so a text that is rare in each column can still
      // win by its total.
      auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == t; });
      if (it == totals.end()) totals.emplace_back(t, n);
      else it->second += n;
    }
    const std::pair<std::string, int32_t>* best = nullptr;
    for (const auto& e : totals)
      if (!best || e.second > best->second) best = &e;
    // A text needs three occurrences, or two if the sample has at most 40 cells, for example 8
    // lines of 5 columns. The 64-bit product avoids overflow for wide ranges. If none qualifies,
    // "#N/A" stays.
    if (best && (best->second > 2 || (best->second > 1 && int64_t{a} * P <= 40))) na_text_ = best->first;
    // The types depend on which text counts as missing, so they are chosen again.
    for (column_analyzer& c : analyzers_) c.choose_type(kTypeShare, na_text_, false);
  }
  if (heading_automatic_) {
    int32_t n = 0;
    bool any_cell = false;
    try {
      seek_line(0);
      // Goes down from the first line and stops at the first one that looks like data; the lines
      // passed before it are the headings.
      for (; n < h && n < L; ++n) {
        int32_t empty = 0, fitting = 0, neutral = 0, seen = 0;
        bool line_has_cell = false;
        int32_t kind, length, p;
        const void* value;
        while (next_cell(kind, value, length, p)) {
          if (p < 0 || p >= P) continue;
          ++seen;
          const column_analyzer& c = analyzers_[static_cast<size_t>(p)];
          const std::string text = kind == kCellText ? cell_text(kind, value, length) : std::string();
          if (!value || kind == kCellEmpty || (kind == kCellText && text.empty())) {
            ++empty;
            continue;
          }
          line_has_cell = true;
          int32_t effective = kind;
          double v;
          // Text that can be read as a date or number counts as such in a column of that type, so
          // data stored as text is not taken for a heading.
          if (kind == kCellText && c.kind() == kCellDate && parse_date_cell_text(text, v)) effective = kCellDate;
          if (kind == kCellText && c.kind() == kCellNumber && parse_number_text(text, v)) effective = kCellNumber;
          const int32_t fit = c.cell_fits(effective);
          if (fit > 0) ++fitting;
          else if (fit == 0) ++neutral;
        }
        // Positions the source did not deliver count as empty, like cells that came without a
        // value.
        empty += P - seen;
        // A line is data if none of its cells contradicts its column, or if at least two fit. With
        // three columns, one empty, one neutral and one fitting cell add up to 3 and stop the
        // search; one fitting cell beside two contradicting ones does not.
        if ((line_has_cell && empty + neutral + fitting == P) || fitting > 1) break;
        any_cell = any_cell || line_has_cell;
      }
    } catch (const db_exception&) {
      // The search ends at the line that could not be read.
    }
    // If the lines passed were all blank, there are no headings.
    heading_rows_ = any_cell ? n : 0;
    fit_attribute_names();
    if (heading_rows_ < h) {
      // Candidates that turned out to be data are added to the analysis now, and the types are
      // chosen once more with them included.
      feed_lines(heading_rows_, h);
      for (column_analyzer& c : analyzers_) c.choose_type(kTypeShare, na_text_, false);
    }
  }
  // These flags protect names and descriptions given in the options from having heading texts
  // appended to them.
  std::vector<bool> named(static_cast<size_t>(P)), described(static_cast<size_t>(P));
  if (naming_mode_ != kNamesRaw) {
    for (int32_t p = 0; p < P && p < static_cast<int32_t>(given_names_.size()); ++p)
      if (!given_names_[static_cast<size_t>(p)].empty()) {
        columns_[static_cast<size_t>(p)].name = given_names_[static_cast<size_t>(p)];
        named[static_cast<size_t>(p)] = true;
      }
    for (int32_t p = 0; p < P && p < static_cast<int32_t>(given_descriptions_.size()); ++p)
      if (!given_descriptions_[static_cast<size_t>(p)].empty()) {
        columns_[static_cast<size_t>(p)].label = given_descriptions_[static_cast<size_t>(p)];
        described[static_cast<size_t>(p)] = true;
      }
    int32_t attribute_number = 0;
    for (int32_t k = 0; k < heading_rows_; ++k) {
      // The reference changes the stored entry, so get_var_att later returns the name found here
      // instead of the mark.
      std::string& name = heading_names_[static_cast<size_t>(k)];
      if (!equal_ignoring_case(name, "[get_att]")) continue;
      name.clear();
      seek_line(k);
      int32_t kind, length, p;
      const void* value;
      // The first cell delivered for the line is taken, whatever its position; if it gives no
      // text, the line is called "Attribute1", "Attribute2" and so on.
      if (next_cell(kind, value, length, p) && value) name = trim_blanks_and_line_ends(cell_text(kind, value, length));
      if (name.empty()) name = "Attribute" + std::to_string(++attribute_number);
    }
  }
  // The search for attribute names has moved the source, so the heading lines are read again from
  // the first.
  seek_line(0);
  for (int32_t k = 0; k < heading_rows_ && k < L; ++k) {
    const line_role role = line_role_of(naming_mode_, k, heading_rows_, heading_names_[static_cast<size_t>(k)]);
    std::vector<std::string> texts(static_cast<size_t>(P));
    std::vector<bool> present(static_cast<size_t>(P));
    int32_t kind, length, p, last = -1;
    const void* value;
    while (next_cell(kind, value, length, p)) {
      if (p < 0 || p >= P) continue;
      texts[static_cast<size_t>(p)] = cell_text(kind, value, length);
      last = std::max(last, p);
    }
    for (int32_t q = 0; q < P; ++q) {
      ds_variable& col = columns_[static_cast<size_t>(q)];
      col.att_values.resize(static_cast<size_t>(heading_rows_));
      const std::string& t = texts[static_cast<size_t>(q)];
      if (naming_mode_ == kNamesRaw) {
        // In raw mode each heading line ends with a line feed, so "A" above "x" gives the name
        // "A", feed, "x", feed. Columns to the right of the line's last delivered cell get
        // nothing.
        if (q <= last) col.name += replace_line_feeds(t) + "\n";
        continue;
      }
      if (role == kRoleName && !named[static_cast<size_t>(q)]) append_with_blank(col.name, replace_line_feeds(t));
      if (role == kRoleDescription && !described[static_cast<size_t>(q)]) append_with_blank(col.label, t);
      std::string att = role == kRoleAttribute ? t : std::string();
      // A first cell that merely repeats the attribute's name is the caption of the line and not
      // the value of the first column.
      if (role == kRoleAttribute && q == 0 && equal_ignoring_case(att, heading_names_[static_cast<size_t>(k)]))
        att.clear();
      col.att_values[static_cast<size_t>(k)] = att;
    }
  }
  if (naming_mode_ != kNamesRaw) {
    int32_t series = 0;
    for (ds_variable& col : columns_)
      if (col.name.empty()) col.name = numbered_name("Series", ++series);
  }
  for (int32_t p = 0; p < P; ++p) {
    const column_analyzer& c = analyzers_[static_cast<size_t>(p)];
    int32_t kind = c.kind();
    // A type from the options overrides the analysis; types beyond the last column are ignored,
    // and columns beyond the last type keep what was found.
    if (p < static_cast<int32_t>(given_types_.size()) && given_types_[static_cast<size_t>(p)] != 1)
      kind = given_types_[static_cast<size_t>(p)];
    ds_variable& col = columns_[static_cast<size_t>(p)];
    col.spec.set_format("");
    col.spec.decimals = 0;
    switch (kind) {
      case kCellText:
      case kCellWideText:
        col.spec.type = 2;
        // The width is at least 1 even if the analysis saw no text in the column.
        col.spec.width = std::max(c.text_width(), 1);
        break;
      case kCellInteger: col.spec.type = 11, col.spec.width = 4; break;
      case kCellNumber: col.spec.type = 20, col.spec.width = 8; break;
      case kCellDate: col.spec.type = 30, col.spec.width = 8; break;
      // Other kinds leave type 0, for which read_row stores nothing, unless "rawfields" has made
      // the buffer a text cell.
      default: col.spec.type = 0; break;
    }
  }
  // While reading, current_line_ is the line read last, so the first read_row steps onto the first
  // data line; without headings it starts at -1.
  current_line_ = heading_rows_ - 1;
  seek_line(heading_rows_);
}

void XLSet::setup_read_buffers() {
  row_cells_.clear();
  for (const ds_variable& col : columns_) {
    auto cell = std::make_unique<ds_cell>();
    // Only the buffer becomes text here; the column description keeps the type that was found.
    if (option_flags_ == 2 && col.spec.type != 2) cell->set_type(2, 24, 0, "");
    else cell->set_type(col.spec.type, col.spec.width, col.spec.decimals, "");
    row_cells_.push_back(std::move(cell));
  }
}

void XLSet::require_open() const {
  if (open_table_name_.empty()) raise(1905);
}

// Clearing the name is what closes the table: require_open raises from then on, and another
// close_table returns at once.
void XLSet::clear_table_state() {
  open_table_name_.clear();
  range_.clear();
  columns_.clear();
  current_line_ = -1;
}

// Finishes a written table and releases the range. Without an open table it does nothing, so the
// destructor can call it in any case.
void XLSet::close_table() {
  if (open_table_name_.empty()) return;
  const bool was_writing = writing_;
  try {
    if (was_writing) {
      // A table opened for writing and closed before any row still gets its headings.
      if (current_line_ == -1 && !columns_.empty()) commit_header();
      // If the line is still -1, no columns were set, writing never began and there is nothing to
      // finish.
      if (current_line_ != -1) {
        if (by_row_) source_->finish_write_byrow();
        else source_->finish_write();
      }
    }
  } catch (...) {
    // State and range are released before the error is passed on, so a new table can be opened and
    // the destructor does not try to finish this one again.
    clear_table_state();
    if (by_row_) source_->end_byrow();
    else source_->close_range();
    throw;
  }
  clear_table_state();
  if (by_row_) source_->end_byrow();
  else source_->close_range();
}

// Uses the syntax of the options and adds only what was found automatically, for example:
// range=..., colhead=1, na="#N/A".
void XLSet::get_open_table_info(std::string& text, int32_t* value) {
  text = "range=" + range_.to_text();
  if (heading_automatic_) text += ", colhead=" + std::to_string(heading_rows_);
  if (na_automatic_ && !na_text_.empty()) text += ", na=\"" + na_text_ + "\"";
  if (value) *value = -1;
}

int32_t XLSet::get_var_count() {
  require_open();
  return static_cast<int32_t>(columns_.size());
}

// The reference points into columns_ and becomes invalid when the table is closed.
ds_variable& XLSet::var_attributes(int32_t index) {
  require_open();
  if (index < 0 || index >= static_cast<int32_t>(columns_.size())) raise(1911);
  return columns_[static_cast<size_t>(index)];
}

void XLSet::get_var(ds_variable& out, int32_t index) { out = var_attributes(index); }

void XLSet::set_var_count(int32_t count) {
  require_open();
  // The count can be set once per table; a table opened for reading already has its columns and is
  // refused as well.
  if (!columns_.empty()) raise(1907);
  int32_t max_columns, max_rows, max_text;
  source_->get_limits(max_columns, max_rows, max_text);
  const int32_t limit = by_row_ ? max_rows : max_columns;
  if (count < 0 || count > limit) raise(1906, std::to_string(limit));
  columns_.assign(static_cast<size_t>(count), ds_variable());
  // Type 0 marks a column that has not been described yet; commit_header refuses to start while
  // one is left.
  for (ds_variable& c : columns_) c.spec.type = 0;
  row_cells_.clear();
  for (int32_t i = 0; i < count; ++i) row_cells_.push_back(std::make_unique<ds_cell>());
}

void XLSet::set_var(const ds_variable& var, int32_t index) {
  require_open();
  if (index < 0 || index >= static_cast<int32_t>(columns_.size())) raise(1911);
  ds_variable& col = columns_[static_cast<size_t>(index)];
  col.name = trim_blanks_and_line_ends(var.name);
  col.label = trim_blanks_and_line_ends(var.label);
  col.remark = trim_blanks_and_line_ends(var.remark);
  col.value_map = trim_blanks_and_line_ends(var.value_map);
  // An empty list leaves the attribute values set earlier in place.
  if (!var.att_values.empty()) col.att_values = var.att_values;
  const int32_t t = var.spec.type;
  // Narrows the many storage types to text, number and date. A type outside these groups, such as
  // 18, leaves the column as it was, so a new column stays at 0 and commit_header raises 1911.
  if (t >= 1 && t <= 3) col.spec.type = 2, col.spec.width = std::max(var.spec.width, 1);
  else if ((t >= 4 && t <= 17) || (t >= 19 && t <= 23)) col.spec.type = 20, col.spec.width = 8;
  else if (t >= 24 && t <= 32) col.spec.type = 30, col.spec.width = 8;
  else if (t == 36) col.spec.type = 36, col.spec.width = var.spec.width;
  col.spec.decimals = var.spec.decimals;
  col.spec.set_format("");
  // The buffer must follow the column description, because write_row goes by the type of the cell.
  row_cells_[static_cast<size_t>(index)]->set_type(col.spec.type, col.spec.width, col.spec.decimals, "");
}

// Fixes the range, starts the source for writing and writes the heading lines. Each column must
// have been set by then.
void XLSet::commit_header() {
  require_open();
  for (const ds_variable& c : columns_)
    if (c.spec.type == 0) raise(1911);
  const int32_t n = static_cast<int32_t>(columns_.size());
  // The range is cut to the columns in use: three columns from column 1 end at 1 + 3 - 1 = 3.
  // Under byrow the columns lie in sheet rows, so the last row is set instead.
  if (by_row_) range_.last_row = range_.first_row + n - 1;
  else range_.last_column = range_.first_column + n - 1;
  format_range_reference(range_.text, range_.first_row, range_.first_column, range_.last_row, range_.last_column,
                         false);
  begin_source(true);
  const bool custom = naming_mode_ == kNamesCustom;
  for (int32_t k = 0; k < heading_rows_; ++k) {
    current_line_ = k;
    next_line_for_write();
    fit_attribute_names();
    // Custom headings take their roles from the attribute names, so what was set is written.
    const line_role role = custom ? line_role_of(naming_mode_, k, heading_rows_, heading_names_[static_cast<size_t>(k)])
                                  : mode_role(naming_mode_, k, heading_rows_);
    for (int32_t p = 0; p < n; ++p) {
      const ds_variable& c = columns_[static_cast<size_t>(p)];
      std::string text;
      if (role == kRoleName) {
        // The mark "[att_names]" in the first column's value map says that this column holds
        // captions, so its heading is written as "Name".
        text = p == 0 && equal_ignoring_case(columns_[0].value_map, "[att_names]") ? std::string("Name") : c.name;
      } else if (role == kRoleDescription) {
        text = c.label;
      } else if (role == kRoleAttribute) {
        if (static_cast<size_t>(k) < c.att_values.size()) text = c.att_values[static_cast<size_t>(k)];
      }
      // Skipped and empty headings are still put as empty cells, so each position of the line gets
      // a cell.
      if (role == kRoleSkip || text.empty()) put_cell(kCellEmpty, nullptr, 0, p, nullptr);
      else put_cell(kCellText, text.data(), static_cast<int32_t>(text.size()), p, nullptr);
    }
  }
  // While writing, current_line_ is the next line to fill, unlike in reading. It is no longer -1
  // even without headings, which keeps write_row and close_table from writing them again.
  current_line_ = heading_rows_;
}

int32_t XLSet::get_row_count() {
  require_open();
  // More heading lines than the range has would give a negative number, hence the lower bound of
  // 0.
  return std::max(0, lines() - heading_rows_);
}

// Reads the next line into row_cells_ and returns false after the last one. A cell that cannot be
// converted to its column's type does not stop the reading but stays missing.
bool XLSet::read_row() {
  require_open();
  if (current_line_ >= lines() - 1) return false;
  ++current_line_;
  // The source may pass over empty cells, so values of the previous line would remain if the
  // buffers were not reset first.
  for (auto& c : row_cells_) c->set_missing();
  const int32_t P = static_cast<int32_t>(row_cells_.size());
  int32_t kind, length, p;
  const void* value;
  while (next_cell(kind, value, length, p)) {
    if (p < 0 || p >= P || !value) continue;
    ds_cell& cell = *row_cells_[static_cast<size_t>(p)];
    double v;
    switch (cell.spec().type) {
      case 2: {
        const std::string t = cell_text(kind, value, length);
        if (!t.empty()) cell.set_text(t);
        break;
      }
      case 11:
      case 20: {
        bool ok = true;
        // Numbers stored as text are parsed, booleans give 0 or 1, and dates give their day value;
        // errors and other kinds leave the cell missing.
        if (kind == kCellText) ok = parse_number_text(cell_text(kind, value, length), v);
        else if (kind == kCellBoolean || kind == kCellInteger) v = load_int(value);
        else if (kind == kCellNumber || kind == kCellDate) v = load_double(value);
        else ok = false;
        // Integer columns hold whole numbers of 32 bits; anything else would be cut silently.
        if (ok && cell.spec().type == 11 && !(v == std::floor(v) && std::fabs(v) <= 2147483647.0)) ok = false;
        if (ok) cell.set_number(v);
        break;
      }
      case 30: {
        bool ok = false;
        if (kind == kCellText) {
          ok = parse_date_cell_text(cell_text(kind, value, length), v);
        } else if (kind == kCellNumber || kind == kCellInteger) {
          const double x = kind == kCellNumber ? load_double(value) : load_int(value);
          // A whole number in a date column is a year.
          cal::CalDate d;
          // For example 1999 becomes 1 January 1999, while a plain number such as 43861 lies
          // outside 1800 to 2100 and leaves the cell missing.
          if (x == std::floor(x) && x >= 1800 && x <= 2100 && cal::date_from_ymd(d, static_cast<int>(x), 1, 1, 0)) {
            v = d.day;
            ok = true;
          }
        } else if (kind == kCellDate) {
          v = load_double(value);
          ok = true;
        }
        if (ok) cell.set_number(v);
        break;
      }
      default: break;
    }
  }
  return true;
}

void XLSet::write_row(double height) {
  require_open();
  // The first row triggers the headings, so the columns cannot be left undescribed beyond this
  // point.
  if (current_line_ == -1) commit_header();
  if (current_line_ >= lines()) {
    // The range ends here: further rows are not written, and the host is told once.
    if (current_line_ == lines())
      common::warning_message(("rows beyond range " + range_.to_text() + " were not written").c_str());
    // Moving past lines() is what keeps the warning from being repeated for the next row.
    ++current_line_;
    return;
  }
  if (next_line_for_write()) {
    source_->set_row_height_unless_byrow(current_line_, height);
    for (size_t p = 0; p < row_cells_.size(); ++p) {
      const ds_cell& c = *row_cells_[p];
      const int32_t position = static_cast<int32_t>(p);
      int32_t type = c.spec().type;
      // A cell of type 36 takes its type from its source, which decides below how a missing value
      // is written.
      if (type == 36) type = const_cast<ds_cell&>(c).source_spec().type;
      if (c.state() == 0) {
        if (storage_type_class(type) == 1 || type == 36) {
          std::string text;
          c.format_text(text);
          put_cell(kCellText, text.data(), static_cast<int32_t>(text.size()), position, &c);
        } else {
          std::string text;
          // The number stays NaN if format_text returns false. Dates are copied from the cell's
          // data, whereas numbers are parsed back from their formatted text.
          double v = std::nan("");
          if (c.format_text(text)) {
            if (storage_type_class(c.spec().type) == 3) v = load_double(c.data());
            else parse_number_text(text, v);
          }
          const bool date = storage_type_class(c.spec().type) == 3;
          put_cell(date ? kCellDate : kCellNumber, &v, 0, position, &c);
        }
      } else if (storage_type_class(type) == 1) {
        put_cell(kCellEmpty, nullptr, 0, position, &c);
      } else if (na_automatic_) {
        // Missing numbers and dates become a real #N/A error cell by default, an empty cell after
        // an empty "na" option, and otherwise the given text.
        const int32_t na = kCellErrorNA;
        put_cell(kCellError, &na, 0, position, &c);
      } else if (na_text_.empty()) {
        put_cell(kCellEmpty, nullptr, 0, position, &c);
      } else {
        put_cell(kCellText, na_text_.data(), static_cast<int32_t>(na_text_.size()), position, &c);
      }
    }
  }
  ++current_line_;
}

void XLSet::set_col_width(int32_t column, double width) {
  // Under byrow a sheet column holds a line and not a table column, so the width has nothing to
  // apply to.
  if (!by_row_) source_->set_column_width(column, width);
}

// Fixes the number of heading lines and ends the automatic choice; a negative count is taken as 0.
void XLSet::set_col_head_row_count(int32_t count) {
  heading_rows_ = std::max(count, 0);
  fit_attribute_names();
  heading_automatic_ = false;
}

std::string XLSet::get_var_att(int32_t index) {
  if (index < 0 || index >= heading_rows_) return std::string();
  fit_attribute_names();
  return heading_names_[static_cast<size_t>(index)];
}

// Under custom naming these names decide the role of each line in commit_header; in the other
// modes the mode alone decides there.
void XLSet::set_var_att(int32_t index, const std::string& name) {
  if (index < 0 || index >= heading_rows_) return;
  fit_attribute_names();
  heading_names_[static_cast<size_t>(index)] = name;
}

// The three codes share one class, which receives the code in the request and passes it on when
// opening the file.
void register_spreadsheet_formats() {
  for (const int32_t code : {115, 118, 121})
    register_dataset_constructor(code, [](const open_request& r) -> std::unique_ptr<Dataset> {
      return std::make_unique<XLSet>(r);
    });
}

}  // namespace tabrix::io
