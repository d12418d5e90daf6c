/*
 * Writes tables and texts as an HTML page. The head stays open after the document begins, so that
 * the first table can put its style sheet there; whatever is written first, text or table, closes
 * it and opens the body. A table is written in passes: style classes gathered from its cells and
 * colours, column widths, then rows, whose cells refer to those classes by number. The scale and
 * the number format are stored in members at the start of a table for the cells to use.
 */
#include "output/filters/html_filter.h"

#include <cstdio>

#include "output/filters/filter_settings.h"
#include "output/filters/font_metrics.h"
#include "output/filters/table_walk.h"
#include "output/tables/table.h"

namespace {
// The lowest byte is red, the reverse of the HTML order: 0x0000FF becomes "ff0000". A colour of -1
// takes the fallback.
std::string hex_colour(int colour, int fallback) {
  const int c = colour == -1 ? fallback : colour;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

// Decodes one UTF-8 character at i; -1 for an invalid sequence.
long next_code_point(const std::string& s, size_t& i) {
  // Moves i past the bytes it accepts, so the caller's loop advances even on an invalid lead byte.
  // i must be inside the text.
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte tells how many bytes follow. Stray continuation bytes and the lead bytes C0 and
  // C1 give -1, and bytes from F8 up are caught by the next test.
  int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  if (extra < 0 || b >= 0xF8) return -1;
  // The mask keeps the payload bits of the lead byte: five, four or three for one, two or three
  // following bytes. E2 82 AC gives 2, then 130, then 8364.
  long cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::string point_text(double points) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.12g", points);
  return buf;
}
}  // namespace

std::string html_escape(const std::string& text, bool leadingBlanks, bool trailingBlanks) {
  // In a text of blanks alone there is no such position, and all its blanks count as trailing.
  const size_t lastNonBlank = text.find_last_not_of(' ');
  std::string out;
  bool started = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const long cp = next_code_point(text, i);
    // One bad sequence drops the whole text, including what was already escaped.
    if (cp < 0) return {};
    if (cp >= 128) {
      out += "&#" + std::to_string(cp) + ";";
    } else if (cp == '\t') {
      // Skips the started flag, so blanks after a leading tab still count as leading.
      out += "&nbsp;&nbsp;&nbsp;&nbsp;";
      continue;
    } else if (cp == ' ') {
      const bool trailing = lastNonBlank == std::string::npos || at > lastNonBlank;
      // Inner blanks stay plain so that the browser can wrap there.
      out += (leadingBlanks && !started) || (trailingBlanks && trailing) ? "&nbsp;" : " ";
      continue;
    } else if (cp == '&') {
      out += "&amp;";
    } else if (cp == '<') {
      out += "&lt;";
    } else if (cp == '>') {
      out += "&gt;";
    } else {
      out += static_cast<char>(cp);
    }
    started = true;
  }
  return out;
}

void HtmlFilter::BeginDocument(Spool& spool) {
  spool.Puts("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  spool.Puts("<html>\n<head>\n");
  spool.Puts("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n");
  spool.Puts("<title></title>\n");
  headOpen_ = true;
}

void HtmlFilter::CloseHead(Spool& spool) {
  if (!headOpen_) return;
  spool.Puts("</head>\n<body>\n");
  headOpen_ = false;
}

void HtmlFilter::EndDocument(Spool& spool) {
  // A document without any text or table still gets its body opened before it is closed.
  CloseHead(spool);
  spool.Puts("</body>\n</html>\n");
  OutputFilter::EndDocument(spool);
}

int HtmlFilter::WriteTextBlock(Spool& spool, const std::string& text, bool, bool) {
  CloseHead(spool);
  spool.Write(html_escape(text, false, false));
  spool.Puts("\n");
  return 1;
}

int HtmlFilter::WriteTextLines(Spool& spool, const std::vector<std::string>& lines) {
  CloseHead(spool);
  spool.Write("<span style=\"font-family:'" + html_escape(output_filter_settings().editorFontFace, false, false) + "'\">");
  for (const std::string& line : lines) spool.Write(html_escape(line, true, false) + "<br>\n");
  spool.Puts("</span>\n");
  return 0;
}

int HtmlFilter::WriteTable(Spool& spool, Table& table, const TableRange& given) {
  // Works on a copy, because the column count may be widened.
  TableRange range = given;
  range.colCount = widened_column_count(table, range);
  naText_ = range.naText;
  rawNumbers_ = range.rawNumbers;
  scale_ = range.scale > 0 ? range.scale : 1.0;
  spool.Puts("<style TYPE=\"text/css\">\n");
  spool.Puts("td.btop {border-top: 1px solid black}\ntd.bbot {border-bottom: 1px solid black}\n");
  spool.Puts("td.bleft {border-left: 1px solid black}\ntd.bright {border-right: 1px solid black}\n\n");
  spool.Puts("td.center {text-align:center}\ntd.left {text-align:left}\ntd.right {text-align:right}\n");
  spool.Puts("td.bottom {vertical-align:bottom}\n\n");
  spool.Puts("td.underline {text-decoration:underline}\ntd.strikeout {text-decoration:line-through}\n\n");
  // Each distinct indent gets one class. Zero is left out here, and WriteCell names no class for
  // it either.
  indents_.clear();
  for (int r = range.firstRow; r < range.firstRow + range.rowCount && r < table.Rows(); ++r)
    for (int c = range.firstCol; c < range.firstCol + range.colCount && c < table.Columns(); ++c) {
      if (!table.GetCell(c, r)) continue;
      const int v = table.CellIndent(c, r);
      if (v != 0 && std::find(indents_.begin(), indents_.end(), v) == indents_.end()) indents_.push_back(v);
    }
  for (int v : indents_)
    spool.Write("td.indent" + std::to_string(v) + " {text-indent:" + std::to_string(v) + "}\n");
  spool.Puts("\n<!-- color table -->\n");
  const auto* combos = table.ComboTable();
  if (combos && combos->Slots() > 0) {
    spool.Write("td.bgcolor0 {background-color:#" + hex_colour(table.Background(), 0xFFFFFF) + "}\n");
    spool.Write("td.ftcolor0 {color:#" + hex_colour(table.TextColor(), 0) + "}\n");
    // Class 0 holds the table's own colours, so slot k becomes class k + 1. A cell's colour number
    // is used directly as the class number.
    for (int k = 0; k < combos->Slots(); ++k) {
      spool.Write("td.bgcolor" + std::to_string(k + 1) + " {background-color:#" +
                  hex_colour(table.FillColorOf(k), 0xFFFFFF) + "}\n");
      spool.Write("td.ftcolor" + std::to_string(k + 1) + " {color:#" + hex_colour(table.TextColorOf(k), 0) + "}\n");
    }
  } else {
    spool.Puts("td.bgcolor0 {background-color:#ffffff}\ntd.ftcolor0 {color:#000000}\n");
  }
  const LogFont font = table.TableFont() ? *table.TableFont() : default_table_font();
  const CharMetrics m1 = char_metrics(font.height, 1.0), ms = char_metrics(font.height, scale_);
  const double factor = std::max(scale_, static_cast<double>(ms.width / m1.width));
  spool.Puts("\nhr.width100 {width: 100%}\nhr.black {color:#000000}\n</style>\n\n");
  if (headOpen_) spool.Puts("</head>\n<body>\n");
  headOpen_ = false;
  spool.Puts("<table border=0 cellpadding=0 cellspacing=0>\n\n");
  const std::vector<int> columns = output_columns(range, false);
  for (int c : columns) {
    // Widths are in tenths of a character: at 10 points a character is 7 pixels wide, so width 120
    // at scale 1 gives 84 pixels. Columns beyond the table borrow the width of column 1.
    const int width = table.GetColWidth(c < table.Columns() ? c : 1);
    spool.Write("<col span=\"1\" width=\"" + std::to_string(static_cast<int>(m1.width * (width * factor) / 10)) + "\">\n");
  }
  const std::vector<int> rows = output_rows(table, range, false);
  const int unit = static_cast<int>(m1.height * scale_);
  // WriteRow reads the first column, so it must not be called with an empty list. The last row
  // gets -1 as its next row.
  for (size_t i = 0; i < rows.size(); ++i)
    if (!columns.empty())
      WriteRow(spool, table, rows[i], i + 1 < rows.size() ? rows[i + 1] : -1, columns, unit);
  spool.Puts("</table>\n");
  return 1;
}

void HtmlFilter::WriteRow(Spool& spool, Table& table, int row, int nextRow, const std::vector<int>& columns, int unit) {
  // An empty rule row has no row of its own; the cells of the row before it draw the line.
  if (is_rule_row(table, row, columns.front()) && row_is_empty(table, row, columns)) return;
  // Adds a pixel per line of height: with a unit of 17, a row height of 10 gives 18 pixels instead
  // of 17.
  const int grid = table.EditMode() || table.FixedRows() || table.FixedCols() ? 1 : 0;
  spool.Write("<tr style=\"height:" + std::to_string(table.GetRowHeight(row) * (unit + grid) / 10) + "px\">\n");
  // WriteCell returns how many further columns it covered. A span of 2 at index 0 continues at
  // index 3.
  for (size_t i = 0; i < columns.size();) i += 1 + WriteCell(spool, table, row, nextRow, i, columns);
  spool.Puts("</tr>\n");
}

int HtmlFilter::WriteCell(Spool& spool, Table& table, int row, int nextRow, size_t index, const std::vector<int>& columns) {
  int col = columns[index];
  int textCol = col;
  int span = merge_span(table, col, row, textCol);
  // A merge may reach past the columns being written, so it is cut to those left in the row.
  span = std::min<int>(span, static_cast<int>(columns.size() - index - 1));
  // With this flag the cell in column 1 takes the rest of the row: first of four columns, it gets
  // span 3 and colspan 4.
  if ((table.RowFlags(row) & 0x20) && col == 1) span = static_cast<int>(columns.size() - index - 1);
  CellData* found = table.GetCell(textCol, row);
  const uint32_t f = found ? found->record.flags : 0;
  const int just = found ? found->Justification() : 0;
  const LogFont font = found ? table.CellFont(textCol, row) : default_table_font();
  std::string tag = "<td class=\"";
  // The right bit wins when both bits are set; neither means left.
  tag += just & 2 ? "right " : just & 4 ? "center " : "left ";
  tag += f & cellflag::kVAlignTop ? "top " : f & cellflag::kVAlignMiddle ? "middle " : "bottom ";
  if (f & cellflag::kTopBorder) tag += "btop ";
  if (f & cellflag::kLeftBorder) tag += "bleft ";
  if (f & cellflag::kRightBorder) tag += "bright ";
  if (f & 0x204010) tag += "bbot ";
  const int k = found ? found->record.color : 0;
  tag += "bgcolor" + std::to_string(k) + " ftcolor" + std::to_string(k) + " ";
  const int indent = found ? found->record.indent : 0;
  if (indent) tag += "indent" + std::to_string(indent) + " ";
  const bool underline = font.underline || (f & cellflag::kUnderlined);
  if (font.strikeOut) tag += "strikeout";
  if (font.strikeOut && underline) tag += " ";
  if (underline) tag += "underline";
  tag += "\"";
  if (span) tag += " colspan=" + std::to_string(span + 1);
  const bool rule = is_rule_row(table, row, columns.front());
  if (rule) {
    tag += ">";
  } else {
    // Unscaled sizes keep their fraction, such as 10.5. Scaled ones are cut to whole points: 10.5
    // at 1.5 gives 15.
    const std::string size = scale_ == 1.0 ? point_text(font.height) : std::to_string(static_cast<int>(font.height * scale_));
    // The attribute stands in single quotes because the font name inside it takes double quotes.
    tag += " style='font-size:" + size + "pt; font-family:\"" + font.Face() + "\";";
    if (font.weight == 700) tag += " font-weight:bold;";
    if (font.italic) tag += " font-style:italic;";
    tag += "'>";
  }
  spool.Write(tag);
  TableRange cellRange;
  cellRange.naText = naText_;
  cellRange.rawNumbers = rawNumbers_;
  const std::string text = found ? output_cell_text(table, textCol, row, cellRange) : std::string();
  // HTML collapses plain blanks, so they are kept on the side the text is aligned to: trailing
  // when right-aligned, leading otherwise.
  const std::string escaped = html_escape(text, !(just & 2), (just & 2) != 0);
  // A filler keeps an empty cell from collapsing. It also stands in for text that could not be
  // decoded.
  spool.Write(escaped.empty() ? "&nbsp;" : escaped);
  if (nextRow >= 0 && is_rule_row(table, nextRow, col)) spool.Puts("<hr class=\"width100 black\" size=\"2\">\n");
  if (table.RowFlags(row) & 1) spool.Puts("<hr width=100% size=\"1\" color=\"black\">\n");
  spool.Puts("</td>\n");
  return span;
}
