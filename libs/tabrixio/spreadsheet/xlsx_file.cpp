/*
 * Reading happens in two stages. The constructor follows the package from content types to
 * relationships to the workbook part and fills the sheet list, defined names, shared strings and
 * number formats; select_sheet then picks a worksheet, and read_cell pulls cells from it while the
 * worksheet calls back for strings and date styles. Writing gathers one worksheet as text in
 * sheet_xml_: select_sheet, then next_row before the cells of each row, then finish_write, which
 * fills in the used range and stores the package. The extent fields first_row, end_row,
 * first_column and end_column serve both directions, with the end values exclusive.
 */
#include "libs/tabrixio/spreadsheet/xlsx_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

// The whole text must be a number: "12" and " 12" pass, while "", "12x", "+12" and values beyond
// 32 bits fail. After a failure out may still have been changed ("12x" leaves 12 in it), so
// callers must test the result before using it.
bool parse_int32(const std::string& text, int32_t& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  const auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

std::string without_leading_slashes(std::string s) {
  size_t i = 0;
  while (i < s.size() && s[i] == '/') ++i;
  return s.substr(i);
}

// Keeps the trailing slash, so "xl/workbook.xml" gives "xl/" and a name at the package root gives
// "". Either result can be put straight in front of a relative target.
std::string folder_part(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Shortest text that reads back as the same double.
std::string number_text(double v) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  // to_chars ignores the locale, which keeps the decimal point a '.', as the XML needs. Callers
  // sort out infinities and NaN first, since those would come out as words.
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

}  // namespace

std::string resolve_part_name(const std::string& base_folder, const std::string& target) {
  const std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : base_folder + target;
  std::vector<std::string> parts;
  std::string part;
  // The loop runs one step past the end and sees a '/' there, so the last part is handled by the
  // same code as the others.
  for (size_t i = 0; i <= joined.size(); ++i) {
    const char c = i < joined.size() ? joined[i] : '/';
    if (c != '/' && c != '\\') {
      part.push_back(c);
      continue;
    }
    // A ".." with nothing left to remove would leave the package, so the whole name is given up
    // instead of being cut to the root.
    if (part == "..") {
      if (parts.empty()) return std::string();
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Works on an upper-case copy, so "yyyy" and "YYYY" are alike. "[$-409]d-mmm-yy" skips the
// bracketed part and finds D, giving true; "[Red]0.00" finds 0, giving false. An unclosed bracket
// or nothing after the prefix also gives false.
bool is_date_format_code(const std::string& raw) {
  std::string code;
  for (char c : raw) code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  size_t i = 0;
  while (i + 1 < code.size() && code[i] == '\\') i += 2;
  if (i < code.size() && code[i] == '[') {
    const size_t close = code.find(']', i);
    if (close == std::string::npos) return false;
    i = close + 1;
  }
  return i < code.size() && std::strchr("DHMSY", code[i]) != nullptr;
}

// Mode 0 demands an existing output file and mode 1 a missing one; other modes accept both. These
// checks run before any cell is taken, so a bad path fails at once and not after all rows were
// delivered. In read mode the whole package apart from the cells is evaluated here.
XLXMLFile::XLXMLFile(const std::string& path, int32_t open_mode, bool write, bool stored_extent)
    : stored_extent_(stored_extent) {
  max_columns = kSheetColumnLimit;
  max_rows = kSheetRowLimit;
  max_text_length = 32767;
  if (write) {
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (open_mode == 0 && !exists) raise(104, path);
    if (open_mode == 1 && exists) raise(106, path);
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) raise(105, path);
    attach_stream(nullptr, true, path, false);
    output_path_ = path;
    open_mode_ = open_mode;
    data_start = 0;
    // The extent starts inside out, with first values at the limit and end values at 0. The first
    // row and cell then set both sides by plain comparisons, and finish_write recognises an
    // untouched extent because first is not below end.
    first_row = kSheetRowLimit;
    end_row = 0;
    first_column = kSheetColumnLimit;
    end_column = 0;
    return;
  }
  attach_stream(nullptr, false, path, false);
  package_ = std::make_unique<zip_reader>(path);
  common::status_message("Uncompressing file...");
  date1904_ = false;
  default_sheet = -1;
  // The order matters: read_content_types finds workbook_part_ and workbook_folder_, which
  // read_workbook needs to locate the workbook and its relationships.
  read_content_types();
  read_workbook();
  common::status_message("");
}

XLXMLFile::~XLXMLFile() = default;

// Gives the name under which the package holds the part, or the requested name when find_entry has
// no answer. Part names taken from the XML pass through here before an xml_part is opened.
std::string XLXMLFile::stored_part(const std::string& name) const {
  const std::string stored = package_->find_entry(name);
  return stored.empty() ? name : stored;
}

// A package is accepted only if it declares defaults for both "rels" and "xml" and overrides a
// part with one of the two workbook content types. If several overrides match, the last one wins.
void XLXMLFile::read_content_types() {
  xml_part part(path, stored_part("[Content_Types].xml"));
  std::string uri;
  if (!part.root_namespace(uri) || uri != kContentTypesNamespace) raise(1501, part.path());
  bool rels_default = false, xml_default = false;
  while (part.next_node(kXmlElement, "")) {
    const std::string element = part.local_name();
    std::string prefix, name, value;
    if (element == "Default") {
      std::string extension, type;
      if (!part.first_attribute(prefix, name, value) || name != "Extension") continue;
      extension = value;
      while (part.next_attribute(prefix, name, value))
        if (name == "ContentType") type = value;
      // Extensions compare without regard to case in packages.
      if (common::equal_ignoring_case(extension, "rels") && type == kRelationshipsContentType) rels_default = true;
      if (common::equal_ignoring_case(extension, "xml") && type == "application/xml") xml_default = true;
    } else if (element == "Override") {
      std::string part_name, type;
      part.attribute("PartName", part_name);
      part.attribute("ContentType", type);
      if (!part_name.empty() && (type == kWorkbookContentType || type == kMacroWorkbookContentType)) {
        // PartName starts at the package root, as in "/xl/workbook.xml"; without the slash it is
        // "xl/workbook.xml" and the folder becomes "xl/", the base for targets in the workbook's
        // relationships.
        workbook_part_ = resolve_part_name("", without_leading_slashes(part_name));
        workbook_folder_ = folder_part(workbook_part_);
      }
    }
  }
  if (!rels_default || !xml_default || workbook_part_.empty()) raise(1500, part.path());
}

// The result is keyed and sorted by Id, with targets already resolved against base. A target that
// climbs out of the package stays in the map as an empty string, so users of an entry must test
// for that.
std::map<std::string, XLXMLFile::relationship> XLXMLFile::read_relationships(const std::string& part_name,
                                                                             const std::string& base) {
  std::map<std::string, relationship> out;
  xml_part part(path, stored_part(part_name));
  std::string uri;
  if (!part.root_namespace(uri) || uri != kPackageRelationshipsNamespace) raise(1501, part.path());
  while (part.find_element("Relationship", "")) {
    std::string id, type, target, mode;
    part.attribute("Id", id);
    part.attribute("Type", type);
    part.attribute("Target", target);
    // External targets (links to other files) are no parts of this package.
    if (part.attribute("TargetMode", mode) && mode == "External") continue;
    // The first relationship with a given Id is kept; later duplicates and entries without an Id
    // are passed over.
    if (id.empty() || out.count(id)) continue;
    out[id] = relationship{type, resolve_part_name(base, target)};
  }
  return out;
}

void XLXMLFile::read_workbook() {
  const auto package_relationships = read_relationships("_rels/.rels", "");
  bool office_document = false;
  for (const auto& [id, r] : package_relationships) office_document = office_document || r.type == kOfficeDocumentType;
  if (!office_document) raise(1500, path + "!_rels/.rels");

  const size_t slash = workbook_part_.rfind('/');
  const std::string workbook_file = slash == std::string::npos ? workbook_part_ : workbook_part_.substr(slash + 1);
  // Relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" has
  // "xl/_rels/workbook.xml.rels". Their targets are relative to the workbook's own folder, not to
  // "_rels".
  workbook_relationships_ = read_relationships(workbook_folder_ + "_rels/" + workbook_file + ".rels", workbook_folder_);

  // One pass over the workbook part: settings, the active tab, the sheets and the defined names.
  xml_part part(path, stored_part(workbook_part_));
  // Defined names are only collected during the pass and resolved after it, because each must be
  // matched against the complete list of sheet names.
  std::vector<std::pair<std::string, std::string>> name_texts;
  int32_t active = -1;
  while (part.next_node(kXmlElement, "")) {
    const std::string element = part.local_name();
    std::string value;
    if (element == "workbookPr") {
      if (part.attribute("date1904", value)) date1904_ = value == "1" || value == "true";
    } else if (element == "workbookView") {
      int32_t tab;
      // Only the first view with a usable activeTab counts. Whether the tab exists is checked
      // later, when the number of sheets is known.
      if (active < 0 && part.attribute("activeTab", value) && parse_int32(value, tab) && tab >= 0) active = tab;
    } else if (element == "sheet") {
      std::string name, id;
      part.attribute("name", name);
      part.attribute("id", id);
      const auto it = workbook_relationships_.find(id);
      // Entries whose relationship is missing, or is neither a worksheet nor a chart sheet, are
      // left out and get no index.
      if (id.empty() || it == workbook_relationships_.end()) continue;
      const bool chart = it->second.type == kChartsheetType;
      if ((it->second.type != kWorksheetType && !chart) || it->second.target.empty()) continue;
      // The worksheet keeps this object as its context for strings and styles. Those tables are
      // still empty at this point, because they are loaded at the end of read_workbook.
      auto sheet = std::make_unique<xlsx_worksheet>(path, stored_part(it->second.target), chart, *this);
      sheet->name = name;
      // The index is taken before add_sheet_entry adds the sheet. sheets_ and sheet_names must
      // grow together, since both are addressed by the same index.
      sheet->sheet_index = sheet_count;
      add_sheet_entry(name, 0, chart ? 1 : 0);
      sheets_.push_back(std::move(sheet));
    } else if (element == "definedName") {
      std::string name;
      part.attribute("name", name);
      name_texts.emplace_back(name, part.element_text("definedName"));
    }
  }
  if (sheet_count == 0) raise(1500, path);
  default_sheet = active >= 0 && active < sheet_count ? active : 0;
  current_sheet_ = sheets_[static_cast<size_t>(default_sheet)].get();
  for (const auto& [name, text] : name_texts) {
    SheetRange range;
    // Names that hold a constant, a formula or anything else that does not parse as a range are
    // skipped without an error.
    if (!range.parse(text) || range.empty()) continue;
    std::string sheet;
    for (size_t i = 0; i < range.sheet_name.size(); ++i) {
      sheet.push_back(range.sheet_name[i]);
      // Inside a quoted sheet name an apostrophe is doubled, so "Q1''s" must become "Q1's" before
      // it is compared with sheet_names.
      if (range.sheet_name[i] == '\'' && i + 1 < range.sheet_name.size() && range.sheet_name[i + 1] == '\'') ++i;
    }
    int32_t index = -1;
    for (int32_t i = 0; i < sheet_count && index < 0; ++i)
      if (sheet_names[static_cast<size_t>(i)] == sheet) index = i;
    // Unlike a name that is no range, a range on a sheet that is not in the list rejects the whole
    // workbook.
    if (index < 0) raise(1500, path);
    add_name(name, index, range.first_row, range.last_row, range.first_column, range.last_column);
  }
  // Shared strings are optional; a workbook without that relationship simply has an empty table.
  // The first match in Id order is used, and the same holds for the styles below.
  for (const auto& [id, r] : workbook_relationships_)
    if (r.type == kSharedStringsType) {
      read_shared_strings(r.target);
      break;
    }
  for (const auto& [id, r] : workbook_relationships_)
    if (r.type == kStylesType) {
      read_styles(r.target);
      break;
    }
}

// Entries are stored in document order, because cells refer to them by position: a cell with index
// 0 means the first "si". Each entry's rich text is reduced to one string.
void XLXMLFile::read_shared_strings(const std::string& target) {
  if (target.empty()) raise(1500, path);
  xml_part part(path, stored_part(target));
  std::string uri;
  if (!part.root_namespace(uri) || !is_spreadsheet_namespace(uri)) raise(1501, part.path());
  std::string count;
  int32_t n;
  // The declared count only sizes the table; it is never trusted further.
  if (part.attribute("uniqueCount", count) && parse_int32(count, n) && n > 0)
    shared_strings_.reserve(static_cast<size_t>(std::min(n, 1 << 16)));
  while (part.find_element("si", "sst")) shared_strings_.push_back(read_rich_text(part, "si"));
}

// Builds the two tables behind is_date_style: cell_formats_ maps a cell's style index to a
// number-format id, and custom_formats_ tells whether a custom id is a date. With cell_formats_[3]
// = 164 and a format 164 of "yyyy-mm-dd", style 3 is a date.
void XLXMLFile::read_styles(const std::string& target) {
  if (target.empty()) raise(1500, path);
  xml_part part(path, stored_part(target));
  std::string uri;
  if (!part.root_namespace(uri) || !is_spreadsheet_namespace(uri)) raise(1501, part.path());
  std::vector<int32_t> style_formats;
  // "xf" occurs under both cellStyleXfs and cellXfs with different meanings, so the section last
  // entered decides where an entry goes.
  enum { kNone, kNumFmts, kStyleXfs, kCellXfs } section = kNone;
  while (part.next_node(kXmlElement, "styleSheet")) {
    const std::string element = part.local_name();
    std::string value;
    int32_t id;
    if (element == "numFmts") section = kNumFmts;
    else if (element == "cellStyleXfs") section = kStyleXfs;
    else if (element == "cellXfs") section = kCellXfs;
    else if (element == "numFmt" && section == kNumFmts) {
      std::string code;
      part.attribute("formatCode", code);
      if (part.attribute("numFmtId", value) && parse_int32(value, id)) custom_formats_[id] = is_date_format_code(code);
    } else if (element == "xf" && section == kStyleXfs) {
      // An entry is added even without a usable numFmtId, as format 0. Dropping it would shift the
      // positions that xfId refers to.
      style_formats.push_back(part.attribute("numFmtId", value) && parse_int32(value, id) ? id : 0);
    } else if (element == "xf" && section == kCellXfs) {
      // The cell's own number format applies; an xf without one takes its cell style's.
      int32_t format = 0, xf = 0;
      if (part.attribute("numFmtId", value) && parse_int32(value, id)) {
        format = id;
      } else if (part.attribute("xfId", value) && parse_int32(value, xf) && xf >= 0 &&
                 xf < static_cast<int32_t>(style_formats.size())) {
        format = style_formats[static_cast<size_t>(xf)];
      }
      // Exactly one entry per xf, whatever could be read from it, since a cell's style number is
      // the position in this list.
      cell_formats_.push_back(format);
    } else if (element == "dxfs" || element == "cellStyles" || element == "fonts" || element == "fills" ||
               element == "borders") {
      section = kNone;
      // These subtrees are passed over whole, so that nested elements with familiar names, such as
      // a numFmt inside dxfs, do not reach the tables.
      part.skip_subtree();
    }
  }
}

// An index outside the table gives null, which the caller must handle. The pointer refers into
// shared_strings_, which no longer changes once the constructor is done.
const std::string* XLXMLFile::shared_string(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(shared_strings_.size())) return nullptr;
  return &shared_strings_[static_cast<size_t>(index)];
}

// Ids from 164 up are defined by the workbook and looked up in custom_formats_; an undefined one
// counts as no date. Below that the built-in ids apply, where 14 to 22 and 45 to 47 show dates or
// times. A style outside the table is no date either.
bool XLXMLFile::is_date_style(int64_t style) const {
  if (style < 0 || style >= static_cast<int64_t>(cell_formats_.size())) return false;
  const uint16_t f = static_cast<uint16_t>(cell_formats_[static_cast<size_t>(style)]);
  if (f >= 164) {
    const auto it = custom_formats_.find(f);
    return it != custom_formats_.end() && it->second;
  }
  return (f >= 14 && f <= 22) || (f >= 45 && f <= 47);
}

bool XLXMLFile::is_sheet_empty(int32_t sheet) {
  if (write_mode) return sheet != 0;
  if (sheet < 0 || sheet >= sheet_count) return true;
  return sheets_[static_cast<size_t>(sheet)]->is_empty();
}

// In write mode the sheet number is ignored, as there is just one sheet to write. In read mode
// this sets the used range and the column window that read_cell works with.
bool XLXMLFile::select_sheet(int32_t sheet) {
  if (write_mode) {
    selected_sheet = 0;
    sheet_start = data_start;
    rewind_sheet();
    return true;
  }
  if (sheet < 0 || sheet >= sheet_count) {
    selected_sheet = -1;
    return false;
  }
  xlsx_worksheet* s = sheets_[static_cast<size_t>(sheet)].get();
  // Both conditions are needed: read_workbook sets current_sheet_ without a selection having been
  // made. Selecting the same sheet again only marks it, while any other choice resets the
  // worksheet.
  if (s == current_sheet_ && selected_sheet == sheet) {
    s->mark();
  } else {
    current_sheet_ = s;
    s->reset();
    selected_sheet = sheet;
  }
  const SheetRange& r = s->range();
  if (r.empty()) {
    first_row = end_row = 0;
    first_column = end_column = 0;
  } else {
    // The range holds inclusive ends and the extent exclusive ones: rows 2 to 9 give first_row 2
    // and end_row 10, and the window below goes back to 9.
    first_row = static_cast<uint32_t>(r.first_row);
    end_row = static_cast<uint32_t>(r.last_row) + 1;
    first_column = r.first_column;
    end_column = r.last_column + 1;
  }
  window_first_row = first_row;
  // An empty sheet has end_row 0, and subtracting 1 from that unsigned value would wrap to a huge
  // row number. The column end is held at 0 for the same reason.
  window_last_row = end_row > 0 ? end_row - 1 : 0;
  window_first_column = static_cast<uint16_t>(first_column);
  window_last_column = static_cast<uint16_t>(std::max(end_column - 1, 0));
  current_row = first_row;
  return true;
}

// The results are cleared first, so a false return never leaves values of an earlier cell. When no
// further cell is found, column is set just past the window, which ends a caller's loop over the
// columns.
bool XLXMLFile::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                          int32_t& flag) {
  flag = 0;
  kind = 0;
  value = nullptr;
  length = 0;
  if (!current_sheet_ || write_mode) {
    column = window_last_column + 1;
    return false;
  }
  if (current_sheet_->read_cell(kind, value, length, column, row, window_first_column, window_last_column))
    return true;
  column = window_last_column + 1;
  return false;
}

bool XLXMLFile::seek_row(uint32_t row) {
  if (write_mode) return true;
  if (!current_sheet_) return false;
  return current_sheet_->seek_row(static_cast<int32_t>(row), true);
}

void XLXMLFile::append(const std::string& text) { sheet_xml_ += text; }

void XLXMLFile::append_escaped(const char* text, size_t length) { append_xml_escaped(sheet_xml_, text, length); }

// Called by next_row and once more by finish_write. The first call writes the head, and later
// calls close the row before. A sheet without rows therefore gets its head from finish_write and
// no stray row end.
void XLXMLFile::start_sheet_or_end_row() {
  if (!header_written_) {
    sheet_xml_ = worksheet_head_start();
    // The used range belongs in the head but is known only at the end, so its place is remembered.
    // The offset stays valid because text is only appended behind it until finish_write inserts
    // the range.
    dimension_position_ = sheet_xml_.size();
    sheet_xml_ += kWorksheetHeadEnd;
    header_written_ = true;
  } else {
    append("</row>");
  }
}

// Closes the previous row and opens the next, widening the row extent even if no cell follows.
// Rows and columns count from 0 here and from 1 in the file: current_row 4 with a window of
// columns 0 to 4 gives r="5" and spans="1:5".
bool XLXMLFile::next_row() {
  if (!write_mode) return false;
  start_sheet_or_end_row();
  ++current_row;
  if (current_row < first_row) first_row = current_row;
  if (current_row >= end_row) end_row = current_row + 1;
  append("<row r=\"" + std::to_string(int64_t{current_row} + 1) + "\" spans=\"" +
         std::to_string(window_first_column + 1) + ":" + std::to_string(window_last_column + 1) + "\">");
  return true;
}

// Needs an open row and a column inside the window; otherwise nothing is written and the result is
// false. Cells are appended in call order, so a row must be delivered from left to right.
bool XLXMLFile::write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t*, int32_t) {
  if (!write_mode || !header_written_ || column < window_first_column || column > window_last_column) return false;
  // The start tag is left open here, and each branch of the switch must close it, either with "/>"
  // or with further attributes and a value.
  append("<c r=\"" + format_cell_reference(static_cast<int32_t>(current_row), column, false) + "\"");
  auto error_piece = [&] { append(" t=\"e\"><v>#N/A</v></c>"); };
  switch (kind) {
    case kCellText: {
      if (length <= 0 || !value) {
        append("/>");
        break;
      }
      const std::string text(static_cast<const char*>(value), static_cast<size_t>(length));
      // A text gets the next free number the first time it appears and reuses it afterwards: "a",
      // "b", "a" write 0, 1, 0. written_order_ points at the map's keys, which stay in place when
      // an unordered_map grows.
      auto [it, added] = written_strings_.emplace(text, static_cast<int32_t>(written_order_.size()));
      if (added) written_order_.push_back(&it->first);
      append(" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>");
      break;
    }
    case kCellBoolean: append(std::string(" t=\"b\"><v>") + (*static_cast<const int32_t*>(value) ? "1" : "0") + "</v></c>"); break;
    case kCellInteger: append("><v>" + std::to_string(*static_cast<const int32_t*>(value)) + "</v></c>"); break;
    case kCellNumber: {
      const double v = *static_cast<const double*>(value);
      // XML cells have no form for infinity or NaN, so such a value becomes the error #N/A.
      if (!std::isfinite(v)) error_piece();
      else append("><v>" + number_text(v) + "</v></c>");
      break;
    }
    case kCellDate: {
      const double v = day_number_to_serial(*static_cast<const double*>(value), false);
      // The style index in s="1" counts from 0 and refers to the cell formats of styles_part. It
      // must stay the date format there, or dates would show as plain numbers.
      if (!std::isfinite(v)) error_piece();
      else append(" s=\"1\"><v>" + number_text(v) + "</v></c>");
      break;
    }
    case kCellError: error_piece(); break;
    default: append("/>"); break;
  }
  // Cells written without a value count towards the column extent as well.
  if (column < first_column) first_column = column;
  if (column >= end_column) end_column = column + 1;
  return true;
}

std::string XLXMLFile::shared_strings_part() const {
  std::string out = std::string(kXmlDeclaration) + "<sst xmlns=\"" + kMainNamespace + "\" count=\"" +
                    std::to_string(written_order_.size()) + "\" uniqueCount=\"" +
                    std::to_string(written_order_.size()) + "\">";
  for (const std::string* s : written_order_) {
    // Leading or trailing blanks survive only with xml:space="preserve".
    const bool keep = !s->empty() && (s->front() == ' ' || s->back() == ' ' || s->find('\n') != std::string::npos);
    out += keep ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    append_xml_escaped(out, s->data(), s->size());
    out += "</t></si>";
  }
  return out + "</sst>";
}

// An unnamed sheet is called "Sheet1", whose length is the 6 passed along. The name is escaped
// because it goes into an attribute, where a quote or "&" would break the XML.
std::string XLXMLFile::workbook_part() const {
  std::string name;
  append_xml_escaped(name, pending_sheet_name.empty() ? "Sheet1" : pending_sheet_name.c_str(),
                     pending_sheet_name.empty() ? 6 : pending_sheet_name.size());
  return std::string(kXmlDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
         kRelationshipsNamespace +
         "\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"" + name +
         "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// Works once; a second call returns false, which matters because write_package moves sheet_xml_
// away. The range must be inserted before that.
bool XLXMLFile::finish_write() {
  if (!write_mode || finished_) return false;
  start_sheet_or_end_row();
  append(kWorksheetTail);
  std::string dimension;
  // Rows 0 to 9 and columns 0 to 2, held as end_row 10 and end_column 3, give "A1:C10". If no cell
  // was written the extent is still inside out and "A1" is used instead.
  if (first_row < end_row && first_column < end_column &&
      format_range_reference(dimension, static_cast<int32_t>(first_row), first_column,
                             static_cast<int32_t>(end_row) - 1, end_column - 1, false)) {
    std::string plain;
    // The dimension takes plain references, so any '$' in the formatted range is dropped.
    for (char c : dimension)
      if (c != '$') plain.push_back(c);
    sheet_xml_.insert(dimension_position_, plain);
  } else {
    sheet_xml_.insert(dimension_position_, "A1");
  }
  write_package();
  finished_ = true;
  return true;
}

void XLXMLFile::write_package() {
  std::vector<std::pair<std::string, std::string>> parts;
  // The ending alone decides between the two workbook content types, in any letter case:
  // "book.XLSM" is declared as a macro workbook, though the parts written are the same.
  const bool macro = output_path_.size() >= 5 &&
                     common::equal_ignoring_case(output_path_.substr(output_path_.size() - 5), ".xlsm");
  parts.emplace_back("[Content_Types].xml", content_types_part(macro));
  parts.emplace_back("_rels/.rels", package_relationships_part());
  parts.emplace_back("xl/workbook.xml", workbook_part());
  parts.emplace_back("xl/_rels/workbook.xml.rels", workbook_relationships_part());
  parts.emplace_back("xl/styles.xml", styles_part());
  parts.emplace_back("xl/worksheets/sheet1.xml", std::move(sheet_xml_));
  parts.emplace_back("xl/sharedStrings.xml", shared_strings_part());
  write_package_file(output_path_, parts, open_mode_ != 1);
}

}  // namespace tabrix::io
