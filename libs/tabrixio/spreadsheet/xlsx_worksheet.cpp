/*
 * Reads one sheet forward through a streaming XML reader and hands out its cells one per call. The
 * constructor checks the namespace, takes the dimension and notes whether there is sheet data;
 * seek_row then places the reader on a row and read_cell walks its cells. The cursor is the reader
 * position together with current_row_, current_column_, between_rows_ and at_start_, and these
 * must change together. Values are returned as pointers into members of the sheet, so a later
 * read_cell may overwrite them.
 */
#include "libs/tabrixio/spreadsheet/xlsx_worksheet.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"

namespace tabrix::io {
namespace {

// Succeeds only if the whole trimmed text is a number: " 12.5 " gives 12.5, while "12abc" and an
// empty text fail.
bool parse_double(const std::string& text, double& out) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\n' || text[a] == '\r')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\n' || text[b - 1] == '\r')) --b;
  if (a == b) return false;
  // std::from_chars does not accept a leading plus sign, so it is stepped over here.
  if (text[a] == '+') ++a;
  const auto r = std::from_chars(text.data() + a, text.data() + b, out);
  return r.ec == std::errc() && r.ptr == text.data() + b;
}

// Goes through double so that whole numbers in other notations pass: "3.0" gives 3 and "1e2" gives
// 100, but "2.5" fails because the cast changes it.
bool parse_int(const std::string& text, int64_t& out) {
  double d;
  if (!parse_double(text, d) || d != static_cast<double>(static_cast<int64_t>(d))) return false;
  out = static_cast<int64_t>(d);
  return true;
}

int32_t error_code(const std::string& text) {
  static constexpr struct {
    const char* text;
    int32_t code;
  } kErrors[] = {{"#NULL!", 2000}, {"#DIV/0!", 2007}, {"#VALUE!", 2015}, {"#REF!", 2023},
                 {"#NAME?", 2029}, {"#NUM!", 2036},   {"#N/A", 2042}};
  for (const auto& e : kErrors)
    if (text == e.text) return e.code;
  // An unknown error text gets the same code as #NULL!.
  return 2000;
}

}  // namespace

bool is_spreadsheet_namespace(const std::string& uri) { return uri == kMainNamespace || uri == kEarlyMainNamespace; }

// Every <t> of a rich text (<is> or <si>), phonetic runs left out.
std::string read_rich_text(xml_part& part, const char* element) {
  std::string out;
  // A self-closed element has no end tag to stop at, so the loop would run on into the elements
  // after it.
  if (part.is_empty_element()) return out;
  // Run elements such as <r> match neither branch and are simply entered, so
  // <r><t>a</t></r><r><t>b</t></r> yields "ab".
  while (part.next_node(kXmlElement, element)) {
    const std::string n = part.local_name();
    if (n == "t") out += part.element_text("t");
    else if (n == "rPh" || n == "phoneticPr") part.skip_subtree();
  }
  return out;
}

xlsx_worksheet::xlsx_worksheet(const std::string& package, const std::string& part, bool chart,
                               const xlsx_cell_context& book)
    : part_(std::make_unique<xml_part>(package, part)), book_(book), chart_(chart) {
  // A chart sheet still opens its part, so a missing one raises, but its contents are not examined
  // and is_empty() is true.
  if (chart_) {
    part_->release();
    return;
  }
  std::string uri;
  if (!part_->root_namespace(uri) || !is_spreadsheet_namespace(uri)) raise(1501, part_->path());
  if (part_->find_element("dimension", "worksheet")) {
    std::string ref;
    std::string prefix, name, value;
    const bool has_attributes = part_->first_attribute(prefix, name, value);
    if (has_attributes) {
      const bool has_ref = part_->attribute("ref", ref);
      // A single-cell reference is taken as the top-left corner only, and the range is stretched
      // from it to the sheet limits. A reference with a colon is kept as parsed.
      if (has_ref && range_.parse(ref) && ref.find(':') == std::string::npos &&
          !range_.set("", range_.first_row, range_.first_column, kSheetRowLimit - 1, kSheetColumnLimit - 1))
        range_.clear();
      if (!has_ref || range_.empty()) raise(1500, part_->path());
    }
  } else {
    // Without a dimension the whole sheet is the range. The search has by then read to the end of
    // the worksheet, so the part must be restarted before sheetData can be found.
    range_.set("", 0, 0, kSheetRowLimit - 1, kSheetColumnLimit - 1);
    part_->reset();
  }
  no_sheet_data_ = !part_->find_element("sheetData", "worksheet") || part_->is_empty_element();
  // The next read reopens the part at its start, which agrees with the initial cursor values, so
  // no reset is needed before the first seek.
  part_->release();
}

void xlsx_worksheet::reset() {
  part_->reset();
  current_row_ = -1;
  current_column_ = -1;
  between_rows_ = true;
  at_start_ = true;
}

// Moves forward only. If the row is absent, the reader stops on the next later row and remembers
// it: with rows 0 and 4 stored, a search for 1 returns false with current_row_ at 4, and a later
// seek to 4 succeeds without reading.
bool xlsx_worksheet::search_row(int32_t row) {
  at_start_ = false;
  while (part_->find_element("row", "sheetData")) {
    std::string r;
    int64_t n;
    // The row number is optional: a row without one follows the previous row.
    current_row_ = part_->attribute("r", r) && parse_int(r, n) && n >= 1 && n <= kSheetRowLimit
                       ? static_cast<int32_t>(n - 1)
                       : current_row_ + 1;
    current_column_ = -1;
    row_is_empty_ = part_->is_empty_element();
    between_rows_ = false;
    if (current_row_ == row) return true;
    if (current_row_ > row) return false;
  }
  between_rows_ = true;
  return false;
}

// When the reader is already inside the wanted row it stays where it is, even if some cells have
// been consumed. A row that is finished, marked or passed can be reached again only with rewind,
// which rereads from the start.
bool xlsx_worksheet::seek_row(int32_t row, bool rewind) {
  if (is_empty()) return false;
  if (!between_rows_ && current_row_ == row) return true;
  if (at_start_ || current_row_ < row) return search_row(row);
  if (!rewind) return false;
  reset();
  return search_row(row);
}

// Copies the text into the sheet so that the pointer outlives the caller's local string; length
// counts bytes, not characters.
void xlsx_worksheet::deliver(int32_t& kind, const void*& value, int32_t& length, const std::string& text) {
  text_value_ = text;
  kind = kCellText;
  value = text_value_.data();
  length = static_cast<int32_t>(text_value_.size());
}

// Returns true with one cell, or false when the row has no more. After that false, asking for the
// same row again stays false until a rewinding seek or a reset.
bool xlsx_worksheet::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                               uint16_t first_column, uint16_t last_column) {
  value = nullptr;
  length = 0;
  // The row is widened before comparing, so a large unsigned value cannot turn negative and slip
  // past the check.
  if (is_empty() || static_cast<int64_t>(row) > range_.last_row) return false;
  const int32_t r = static_cast<int32_t>(row);
  if (between_rows_) {
    if (!seek_row(r, false)) return false;
  } else if (current_row_ != r) {
    // The reader stands in another row, usually a later one found while looking for a missing row,
    // and must stay there until that row is asked for.
    return false;
  }
  // A self-closed row has no end tag, so looking for cells here would take those of the next row.
  if (row_is_empty_) {
    between_rows_ = true;
    return false;
  }
  for (;;) {
    if (!part_->find_element("c", "row")) {
      between_rows_ = true;
      current_column_ = -1;
      return false;
    }
    enum { kNumber, kShared, kInline, kBoolean, kError } type = kNumber;
    bool date_style = false;
    // A cell without a usable reference follows the previous one: after column index 2 it gets 3.
    int32_t c = current_column_ + 1;
    const char* name;
    const char* v;
    for (bool ok = part_->first_attribute(name, v); ok; ok = part_->next_attribute(name, v)) {
      if (std::strcmp(name, "r") == 0) {
        int32_t ref_row, ref_column;
        // The reference counts only if the parser consumed all of it, and only its column is used;
        // the row comes from the row element.
        if (parse_a1_cell(v, ref_row, ref_column, true) == static_cast<int32_t>(std::strlen(v))) c = ref_column;
      } else if (std::strcmp(name, "t") == 0) {
        if (std::strcmp(v, "s") == 0) type = kShared;
        else if (std::strcmp(v, "inlineStr") == 0 || std::strcmp(v, "str") == 0) type = kInline;
        else if (std::strcmp(v, "e") == 0) type = kError;
        else if (std::strcmp(v, "b") == 0) type = kBoolean;
        else if (std::strcmp(v, "n") == 0) type = kNumber;
      } else if (std::strcmp(name, "s") == 0) {
        char* end;
        const long style = std::strtol(v, &end, 10);
        date_style = end != v && *end == '\0' && book_.is_date_style(style);
      }
    }
    // Set before the skips below, so that passed-over cells still count when the next one has no
    // reference.
    current_column_ = c;
    const bool empty_element = part_->is_empty_element();
    if (empty_element) continue;
    if (c < first_column || c > last_column) {
      part_->skip_subtree();
      continue;
    }
    std::string text;
    bool has_value = false;
    while (part_->next_node(kXmlElement, "c")) {
      const std::string child = part_->local_name();
      if (child == "v") {
        text = part_->element_text("v");
        has_value = true;
      } else if (child == "is") {
        text = read_rich_text(*part_, "is");
        has_value = true;
      } else {
        part_->skip_subtree();
      }
    }
    column = c;
    // This is reported to the caller, unlike a self-closed cell, which the loop passes over.
    if (!has_value) {
      // A formula without a cached value, or a styled cell: no value to deliver.
      kind = kCellEmpty;
      return true;
    }
    switch (type) {
      case kInline: deliver(kind, value, length, text); break;
      case kShared: {
        int64_t index;
        // An index that is not a whole number or is not in the table is delivered as empty text.
        const std::string* s = parse_int(text, index) ? book_.shared_string(index) : nullptr;
        deliver(kind, value, length, s ? *s : std::string());
        break;
      }
      case kBoolean: {
        int64_t b;
        int_value_ = parse_int(text, b) && b != 0 ? 1 : 0;
        kind = kCellBoolean;
        value = &int_value_;
        break;
      }
      case kError:
        int_value_ = error_code(text);
        kind = kCellError;
        value = &int_value_;
        break;
      case kNumber:
        // A value that is no number is handed on as the text it is rather than as 0.
        if (!parse_double(text, number_value_)) {
          deliver(kind, value, length, text);
          break;
        }
        kind = kCellNumber;
        if (date_style) {
          // The serial depends on the workbook's date system, so the 1904 flag goes into the
          // conversion.
          number_value_ = serial_to_day_number(number_value_, book_.date1904());
          kind = kCellDate;
        }
        value = &number_value_;
        break;
    }
    return true;
  }
}

}  // namespace tabrix::io
