/*
 * Turns a range of a table into two spreadsheet forms: a stream of small binary records put into
 * the given spool, and a workbook package saved at the path of a disk spool. Both take their rows
 * and columns from the same walk, without headers. The record form writes cell by cell, while the
 * workbook form gathers sheet text, merges and styles in memory and saves them at the end. Dataset
 * options, which must be set before the table is written, send the workbook through the dataset
 * exporter instead.
 */
#include "output/filters/xlsx_filter.h"

#include <cmath>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "data/datasets/table_export.h"
#include "output/filters/table_dataset_source.h"
#include "output/filters/table_walk.h"
#include "output/filters/xlsx_number_formats.h"
#include "output/filters/zip_package.h"
#include "output/tables/table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// A record is its type and byte count, 16 bits each with the low byte first, then the data: type
// 0x0010 with 4 bytes starts 10 00 04 00. Longer data is cut at 65535 bytes, so the count always
// matches what follows.
void put_record(Spool& spool, uint16_t type, const std::string& data) {
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(data.size(), 0xFFFF));
  const char head[4] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8), static_cast<char>(count & 0xFF),
                        static_cast<char>(count >> 8)};
  spool.WriteBytes(head, 4);
  spool.WriteBytes(data.data(), count);
}

// Low byte first: 258 gives 02 01. Higher bits are lost, so callers must limit the value
// beforehand.
std::string u16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// Copies the bytes in the machine's own order, so the low-byte-first layout rests on a
// little-endian machine.
std::string f64(double x) {
  char b[8];
  std::memcpy(b, &x, 8);
  return std::string(b, 8);
}

}  // namespace

// Must come before the values: they carry no position, so a reader can place them only by these
// counts, rows first, and by their order.
void XLTableWriteFilter::BeginBlock(Spool& spool, int rows, int columns) {
  put_record(spool, 0x0010, u16(std::min(rows, 65535)) + u16(std::min(columns, 65535)));
}

void XLTableWriteFilter::WriteValue(Spool& spool, const OutputValue& v, bool) {
  switch (v.type) {
    case kValueText: {
      // Texts longer than the length byte can tell are cut to 255 bytes, so the record stays readable.
      const std::string t = v.text.substr(0, 255);
      put_record(spool, 0x0002, std::string(1, static_cast<char>(t.size())) + t);
      break;
    }
    case kValueBool: put_record(spool, 0x0003, u16(v.integer ? 1 : 0)); break;
    case kValueInt:
      // The unsigned cast turns a negative number into a large one, so -1 goes out as a double, as
      // 70000 does.
      if (static_cast<uint32_t>(v.integer) <= 65535) put_record(spool, 0x0006, u16(v.integer));
      else put_record(spool, 0x0001, f64(v.integer));
      break;
    case kValueNumber:
    case kValueDate: {
      double x = v.number;
      if (!IsNA(x) && v.type == kValueDate) x = xlsx_serial_day(x);
      // Tested after the conversion, so an NA that comes out of it is also written as missing.
      if (IsNA(x)) put_record(spool, 0x0004, u16(42));
      else put_record(spool, 0x0001, f64(x));
      break;
    }
    case kValueMissing: put_record(spool, 0x0004, u16(v.integer ? v.integer : 42)); break;
    default: put_record(spool, 0x0005, u16(1)); break;
  }
}

int XLTableWriteFilter::WriteTable(Spool& spool, Table& table, const TableRange& range) {
  naText_ = range.naText;
  rawNumbers_ = range.rawNumbers;
  const std::vector<int> rows = output_rows(table, range, false);
  const std::vector<int> cols = output_columns(range, false);
  BeginBlock(spool, static_cast<int>(rows.size()), static_cast<int>(cols.size()));
  for (int r : rows)
    for (int c : cols) {
      OutputValue v;
      // The range may be wider than the table; a column beyond its edge still gets a blank record,
      // which keeps the later cells in place.
      CellData* cell = c < table.Columns() ? table.GetCell(c, r) : nullptr;
      // Numbers go out as plain values whatever their format, so a cell shown as a date keeps its
      // day number here.
      if (cell && cell->IsNumber()) {
        v.type = kValueNumber;
        v.number = cell->Value();
      } else if (cell && !covered_by_merge(table, c, r)) {
        v.text = output_cell_text(table, c, r, range);
        if (!v.text.empty()) v.type = kValueText;
      }
      WriteValue(spool, v, false);
    }
  return 1;
}

// The lines form one column, and an empty line is still a text record, with length 0.
int XLTableWriteFilter::WriteTextLines(Spool& spool, const std::vector<std::string>& lines) {
  BeginBlock(spool, static_cast<int>(lines.size()), 1);
  for (const std::string& line : lines) WriteValue(spool, {kValueText, line}, true);
  return 0;
}

std::string xlsx_cell_reference(int col, int row) {
  std::string letters;
  // The letters have no zero digit, hence the shift by one in each turn. Column 26 starts as 27:
  // 26 % 26 gives A, 26 / 26 leaves 1, which gives the A in front, so AA. Column 701 gives ZZ.
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

std::string xml_escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Unsigned, because UTF-8 bytes from 0x80 on are negative in a signed char and would be
    // dropped as control characters below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML 1.0 has no way to hold these control characters, not even escaped, so they are left
        // out.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += ch;
    }
  }
  return out;
}

void XLSXTableWriteFilter::SetDatasetOptions(const std::vector<std::string>& words, const std::string& extra) {
  datasetWords_.clear();
  // Empty words are dropped because WriteTable picks the dataset route whenever this list holds
  // something.
  for (const std::string& w : words)
    if (!w.empty()) datasetWords_.push_back(w);
  extraOptions_ = extra;
}

int XLSXTableWriteFilter::WriteThroughDataset(const std::string& path, Table& table, const TableRange& range) {
  std::vector<std::string> words{"t=excelxml"};
  words.insert(words.end(), datasetWords_.begin(), datasetWords_.end());
  const std::string quoted = path.find_first_of(" \t\"") == std::string::npos ? path : "\"" + path + "\"";
  const std::string text = quoted + " nonames" + (extraOptions_.empty() ? "" : " " + extraOptions_);
  // The range counts shown rows; the writer walks table rows and leaves hidden ones out.
  const std::vector<int> rows = output_rows(table, range, false);
  // With no shown rows the range starts behind the last row and has length 0.
  const int firstRow = rows.empty() ? table.Rows() : rows.front();
  // Spans from the first to the last shown row: rows 2, 3 and 5 give a start of 2 and a count of
  // 4, with hidden row 4 inside.
  const int rowCount = rows.empty() ? 0 : rows.back() - rows.front() + 1;
  TableDatasetSource source(table);
  return export_table_range(source, vstring(text), words, range.firstCol, firstRow, range.colCount, rowCount) ? 1 : 0;
}

int XLSXTableWriteFilter::WriteTable(Spool& spool, Table& table, const TableRange& range) {
  // The package is saved by path and not through the spool's stream, so a memory spool or an empty
  // path is refused.
  auto* disk = dynamic_cast<DiskSpool*>(&spool);
  if (!disk || disk->Path().empty()) {
    SetErrorText(kErrWriting, vstring("workbook"), vstring("no file was given"));
    return 0;
  }
  if (!datasetWords_.empty() || !extraOptions_.empty()) return WriteThroughDataset(disk->Path(), table, range);
  const std::vector<int> rows = output_rows(table, range, false);
  const std::vector<int> cols = output_columns(range, false);
  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  // Kept apart because the merge list has to follow the sheet data and begins with its count.
  std::string merges;
  int mergeCount = 0;
  // Filled while the cells are written, so the styles part can be made only after the loop.
  XlsxStyleTable styles;
  for (size_t ri = 0; ri < rows.size(); ++ri) {
    const int r = rows[ri];
    // References count output positions, not table rows, so hidden rows leave no gap: table rows 4
    // and 6 become 1 and 2.
    sheet += "<row r=\"" + std::to_string(ri + 1) + "\">";
    for (size_t ci = 0; ci < cols.size(); ++ci) {
      const int c = cols[ci];
      const std::string ref = xlsx_cell_reference(static_cast<int>(ci), static_cast<int>(ri));
      int textCol = c;
      // The span is cut to the columns still to come, so a merge never reaches past the output. In
      // a range of 4 columns, a span of 3 starting at index 2 is cut to 1 and gives C to D. The
      // call may also point textCol at another column of the merge.
      if (const int span = std::min<int>(merge_span(table, c, r, textCol), static_cast<int>(cols.size() - ci - 1)); span > 0) {
        merges += "<mergeCell ref=\"" + ref + ":" + xlsx_cell_reference(static_cast<int>(ci) + span, static_cast<int>(ri)) + "\"/>";
        ++mergeCount;
      }
      CellData* cell = textCol < table.Columns() ? table.GetCell(textCol, r) : nullptr;
      // The covered test is left out when the text comes from another column, since that column
      // may itself be covered. A skipped cell needs no element, as each written one names its own
      // place.
      if (!cell || (textCol == c && covered_by_merge(table, c, r))) continue;
      // Numbers keep their value and get the number format they show with; dates become serial
      // days, and period dates (no spreadsheet form) their text.
      const FormatCode format = cell->record.format;
      const bool period = format_code_kind(format) == kFormatKindPeriod;
      // Cells without a number get NA, so the test below sends them on to the text branch.
      const double value = cell->IsNumber() && xlsx_is_serial_date(format) ? xlsx_serial_day(cell->Value())
                                                                         : (cell->IsNumber() ? cell->Value() : dNA);
      if (cell->IsNumber() && !IsNA(value) && !period) {
        // Style 0 is the default and is left out of the cell.
        const int style = styles.StyleOf(xlsx_number_format(format));
        sheet += "<c r=\"" + ref + "\"" + (style ? " s=\"" + std::to_string(style) + "\"" : std::string()) + "><v>" +
                 general_number_text(value) + "</v></c>";
        continue;
      }
      if (cell->IsNumber() && period && !IsNA(cell->Value())) {
        const std::string shown = output_cell_text(table, textCol, r, range);
        sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xml_escape(shown) + "</t></is></c>";
        continue;
      }
      // Left here are texts and missing numbers. A missing number shows the range's NA text or,
      // without one, gets no cell at all.
      std::string text = cell->IsNumber() ? (range.naText ? *range.naText : std::string()) : output_cell_text(table, textCol, r, range);
      if (text.empty()) continue;
      sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xml_escape(text) + "</t></is></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData>";
  // The format allows no empty merge list, so it is written only when there is a merge.
  if (mergeCount) sheet += "<mergeCells count=\"" + std::to_string(mergeCount) + "\">" + merges + "</mergeCells>";
  sheet += "</worksheet>\n";
  ZipPackage package;
  package.AddPart("[Content_Types].xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                  "</Types>\n");
  package.AddPart("_rels/.rels",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  "</Relationships>\n");
  package.AddPart("xl/workbook.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets><sheet name=\"" + xml_escape(sheetName_) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>\n");
  package.AddPart("xl/_rels/workbook.xml.rels",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                  "</Relationships>\n");
  package.AddPart("xl/styles.xml", styles.StylesXml());
  package.AddPart("xl/worksheets/sheet1.xml", std::move(sheet));
  std::string why;
  // The first step here that touches the disk, so the refusal above leaves an existing file as it
  // was.
  if (!package.Save(disk->Path(), why)) {
    SetErrorText(kErrWriting, vstring(disk->Path()), vstring(why));
    return 0;
  }
  return 1;
}
