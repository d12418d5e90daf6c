/*
 * Lays out tables, graphs and text in whole device units and draws them through one PDFInfo that
 * the filter owns; the spool receives nothing until EndDocument saves the finished bytes into it.
 * The writers branch on paged_, which SetPageSetup turns on, so the setup belongs before
 * BeginDocument. In paged mode a writer makes room, draws at cursor_ and moves cursor_ down past
 * what it drew. The height methods share the grid, fitting and wrapping helpers with the writers,
 * so a caller can measure an object before placing it.
 */
#include "output/filters/pdf_filter.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "libs/common/text/text_helpers.h"
#include "output/filters/filter_settings.h"
#include "output/filters/font_metrics.h"
#include "output/filters/pdf_canvas.h"
#include "output/filters/table_walk.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_canvas_draw.h"
#include "output/graph_commands/graph_export.h"
#include "output/tables/table.h"

using tabrix::common::trim_spaces;

namespace {
// Graphs are laid out as the PDF export lays them out.
constexpr double kGraphUnitsPerInch = 720;

int device_units(double inches) { return static_cast<int>(std::lround(inches * PDFFilter::kUnitsPerInch)); }

// The length of the UTF-8 character that starts at byte i.
size_t utf8_length(const std::string& s, size_t i) {
  // The lead byte tells the length, so 0xE2 gives 3; a stray continuation byte counts as 1. The
  // min keeps a character cut off at the end of the string from reaching past it.
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - i);
}

// Column edges and row heights of a table range in device units.
struct TableGrid {
  // x holds one entry more than cols: column i spans x[i] to x[i + 1], measured from the table's
  // left edge. heights runs parallel to rows.
  std::vector<int> rows, cols;
  std::vector<int> x{0};
  std::vector<int> heights;
};

TableGrid table_grid(Table& table, const TableRange& given) {
  TableRange range = given;
  range.colCount = widened_column_count(table, range);
  TableGrid g;
  g.rows = output_rows(table, range, true);
  g.cols = output_columns(range, true);
  const LogFont base = table.TableFont() ? *table.TableFont() : default_table_font();
  const CharMetrics m = char_metrics(base.height, 1.0);
  // Widths are in tenths of a character, so 85 with a character 7 units wide gives 595 / 10 = 59.
  // Columns beyond the table's last one take the last one's width.
  for (int c : g.cols) g.x.push_back(g.x.back() + table.GetColWidth(c < table.Columns() ? c : table.Columns() - 1) * m.width / 10);
  for (int r : g.rows) g.heights.push_back(table.GetRowHeight(r) * m.height / 10);
  return g;
}

}  // namespace

PDFFilter::PDFFilter() : pdf_(std::make_unique<PDFInfo>()), blockFont_(default_table_font()) {
  pdf_->SetScale(72.0 / kUnitsPerInch);
}

// Margins stay with their sides when landscape swaps the page size. The defaults give a rectangle
// from 48 to 768 across and 48 to 1008 down. Oversized margins still leave it one unit wide and
// high, so right_ > left_ and bottom_ > top_ hold.
void PDFFilter::SetPageSetup(const PdfPageSetup& setup) {
  setup_ = setup;
  if (setup_.landscape) std::swap(setup_.width, setup_.height);
  paged_ = true;
  left_ = device_units(setup_.left);
  right_ = std::max(left_ + 1, device_units(setup_.width - setup_.right));
  top_ = device_units(setup_.top);
  bottom_ = std::max(top_ + 1, device_units(setup_.height - setup_.bottom));
  cursor_ = top_;
}

void PDFFilter::BeginDocument(Spool&) {
  if (paged_ && pdf_->PageCount() == 0) NewPage();
}

void PDFFilter::NewPage() {
  if (!pdf_->AddPage(setup_.width, setup_.height)) return;
  cursor_ = top_;
  wrote_ = true;
}

// An object taller than the page stays where it is once the cursor is at the top, as moving it
// would leave an empty page. With bottom_ 1008 and the cursor at 900, a height of 108 still fits
// and 109 starts a page.
void PDFFilter::EnsureRoom(int height) {
  if (pdf_->PageCount() == 0) NewPage();
  else if (cursor_ > top_ && cursor_ + height > bottom_) NewPage();
}

LogFont PDFFilter::TextFont() const {
  const OutputFilterSettings settings = output_filter_settings();
  LogFont font = default_table_font();
  font.SetFace(settings.editorFontFace.c_str());
  font.height = settings.editorFontPoints;
  return font;
}

int PDFFilter::BlockLineHeight() const { return char_metrics(blockFont_.height, 1.0).height; }

int PDFFilter::WriteTable(Spool&, Table& table, const TableRange& given) {
  if (!pdf_->IsOpen()) return 0;
  TableRange range = given;
  range.colCount = widened_column_count(table, range);
  const TableGrid g = table_grid(table, range);
  const std::vector<int>& rows = g.rows;
  const std::vector<int>& cols = g.cols;
  const std::vector<int>& x = g.x;
  int originX = 0, y = 0;
  if (paged_) {
    originX = indent_ >= 0 ? indent_ : left_;
    // Just the first row has to fit here; the loop below breaks the rest between rows.
    EnsureRoom(g.heights.empty() ? 0 : g.heights.front());
    y = cursor_;
  } else {
    const int pad = device_units(margin_);
    int total = 0;
    for (int h : g.heights) total += h;
    if (!pdf_->AddPage((x.back() + 2 * pad) / double(kUnitsPerInch), (total + 2 * pad) / double(kUnitsPerInch)))
      return 0;
    originX = y = pad;
  }
  for (size_t ri = 0; ri < rows.size(); ++ri) {
    const int r = rows[ri];
    // A row that passes the page bottom continues on the next page.
    if (paged_ && y > top_ && y + g.heights[ri] > bottom_) {
      NewPage();
      y = top_;
    }
    const int top = y, bottom = y + g.heights[ri];
    y = bottom;
    if (is_rule_row(table, r, cols.empty() ? 0 : cols.front()) && row_is_empty(table, r, cols)) {
      const int mid = (top + bottom) / 2;
      pdf_->MoveTo(originX, mid);
      pdf_->LineTo(originX + x.back(), mid);
      if (table.RowFlags(r) & rowflag::kDoubleRule || (table.GetCellFlags(cols.front(), r) & cellflag::kDoubleRule)) {
        pdf_->MoveTo(originX, mid + 2);
        pdf_->LineTo(originX + x.back(), mid + 2);
      }
      pdf_->EndPath();
      continue;
    }
    for (size_t ci = 0; ci < cols.size();) {
      int textCol = cols[ci];
      // span counts the further columns drawn together with this one. It is cut at the last output
      // column: with 5 columns and ci 3 it is at most 1, so x[ci + 1 + span] stays within x.
      const int span = std::min<int>(merge_span(table, cols[ci], r, textCol), static_cast<int>(cols.size() - ci - 1));
      const int left = originX + x[ci], right = originX + x[ci + 1 + span];
      CellData* cell = textCol < table.Columns() ? table.GetCell(textCol, r) : nullptr;
      const uint32_t f = cell ? cell->record.flags : 0;
      const int fill = table.FillColorAt(textCol, r);
      if (cell && fill != -1 && fill != 0xFFFFFF) pdf_->FillRect(left, top, right, bottom, fill);
      const auto edge = [this](int x1, int y1, int x2, int y2) {
        pdf_->MoveTo(x1, y1);
        pdf_->LineTo(x2, y2);
      };
      if (f & cellflag::kTopBorder) edge(left, top, right, top);
      if (f & (cellflag::kBottomBorder | cellflag::kUnderLine)) edge(left, bottom, right, bottom);
      if (f & cellflag::kLeftBorder) edge(left, top, left, bottom);
      if (f & cellflag::kRightBorder) edge(right, top, right, bottom);
      pdf_->EndPath();
      // merge_span may redirect textCol to another column, whose text is then shown here; without
      // that, a cell covered by a merge stays blank.
      const std::string text = cell && (textCol != cols[ci] || !covered_by_merge(table, textCol, r))
                                   ? trim_spaces(output_cell_text(table, textCol, r, range))
                                   : std::string();
      if (!text.empty()) {
        // The font comes before TextWidth, which measures in the page's current font. Selecting it
        // per cell also covers a page started for this row.
        pdf_->SelectFont(table.CellFont(textCol, r));
        pdf_->SetTextColor(table.TextColorAt(textCol, r));
        const int width = pdf_->TextWidth(text);
        const int just = cell->Justification();
        // Flag 2 aligns right, flag 4 centres, and anything else goes left. For a 40-unit text
        // between 100 and 200 that gives 157, 130 or 103.
        const int tx = just & 2 ? right - width - 3 : just & 4 ? (left + right - width) / 2 : left + 3;
        pdf_->TextOut(tx, top + 1, text);
      }
      ci += 1 + span;
    }
  }
  if (paged_) cursor_ = y;
  wrote_ = true;
  return ReportPdfError() ? 0 : 1;
}

int PDFFilter::TableHeight(Table& table, const TableRange& range) const {
  int total = 0;
  for (int h : table_grid(table, range).heights) total += h;
  return total;
}

void PDFFilter::FittedGraphSize(Graph& graph, double scale, double* width, double* height) const {
  double w = 0, h = 0;
  graph_export_size(graph, &w, &h, false);
  double x = scale > 0 ? scale : 1;
  if (paged_) {
    const double pageW = double(right_ - left_) / kUnitsPerInch, pageH = double(bottom_ - top_) / kUnitsPerInch;
    // Fitting can shrink but not enlarge. The width step lowers x further if it acts at all, so
    // the height still fits afterwards: 15 by 12 inches in a 7.5 by 10 rectangle gives x = 0.833,
    // then 0.5, and a size of 7.5 by 6.
    if (h * x > pageH && h > 0) x = pageH / h;
    if (w * x > pageW && w > 0) x = pageW / w;
  }
  *width = w * x;
  *height = h * x;
}

int PDFFilter::GraphHeight(Graph& graph, double scale) const {
  double w = 0, h = 0;
  FittedGraphSize(graph, scale, &w, &h);
  return device_units(h);
}

int PDFFilter::WriteGraph(Spool&, Graph& graph, double scale) {
  if (!pdf_->IsOpen()) return 0;
  double w = 0, h = 0;
  FittedGraphSize(graph, scale, &w, &h);
  int x = 0, y = 0;
  if (paged_) {
    // The fitted height is at most that of the page rectangle, so after a page change the whole
    // graph has room.
    EnsureRoom(device_units(h));
    x = indent_ >= 0 ? indent_ : left_;
    y = cursor_;
  } else {
    if (!pdf_->AddPage(w + 2 * margin_, h + 2 * margin_)) return 0;
    x = y = device_units(margin_);
  }
  const double pointsPerUnit = 72.0 / kUnitsPerInch;
  PdfCanvas canvas(*pdf_, x * pointsPerUnit, y * pointsPerUnit, kGraphUnitsPerInch);
  draw_graph_on_canvas(graph, canvas, static_cast<int>(w * kGraphUnitsPerInch), static_cast<int>(h * kGraphUnitsPerInch),
                       output_filter_settings().printInColour);
  if (paged_) cursor_ = y + device_units(h);
  wrote_ = true;
  if (ErrorCode()) return 0;
  return ReportPdfError() ? 0 : 1;
}

// Takes as many characters as fit and breaks between any two of them, not just at spaces. The font
// must be selected first, since TextWidth depends on it. An empty line yields one empty piece, so
// blank lines keep their height.
std::vector<std::string> PDFFilter::Wrap(const std::string& line) {
  std::vector<std::string> pieces;
  const int width = right_ - (indent_ >= 0 ? indent_ : left_);
  size_t from = 0;
  do {
    // At least one character is taken each time.
    size_t end = from + (from < line.size() ? utf8_length(line, from) : 0);
    while (end < line.size()) {
      const size_t next = end + utf8_length(line, end);
      if (pdf_->TextWidth(line.substr(from, next - from)) > width) break;
      end = next;
    }
    pieces.push_back(line.substr(from, end - from));
    from = end;
  } while (from < line.size());
  return pieces;
}

int PDFFilter::TextLinesHeight(const std::vector<std::string>& lines) {
  const LogFont font = TextFont();
  const int lineHeight = char_metrics(font.height, 1.0).height;
  if (!paged_) return static_cast<int>(lines.size()) * lineHeight;
  // SelectFont and TextWidth need a page, so measuring may start the first one.
  if (pdf_->PageCount() == 0) NewPage();
  pdf_->SelectFont(font);
  size_t count = 0;
  for (const std::string& line : lines) count += Wrap(line).size();
  return static_cast<int>(count) * lineHeight;
}

// Without a page setup the lines go unwrapped onto a page 8.5 inches wide. The paged branch need
// not set wrote_, since NewPage has done so.
int PDFFilter::WriteTextLines(Spool&, const std::vector<std::string>& lines) {
  if (!pdf_->IsOpen()) return 0;
  const LogFont font = TextFont();
  const int lineHeight = char_metrics(font.height, 1.0).height;
  if (!paged_) {
    const int pad = device_units(margin_);
    if (!pdf_->AddPage(8.5, (static_cast<int>(lines.size()) * lineHeight + 2 * pad) / double(kUnitsPerInch) + 0.01))
      return 0;
    pdf_->SelectFont(font);
    for (size_t i = 0; i < lines.size(); ++i) pdf_->TextOut(pad, pad + static_cast<int>(i) * lineHeight, lines[i]);
    wrote_ = true;
    return ReportPdfError() ? 0 : 1;
  }
  EnsureRoom(lineHeight);
  pdf_->SelectFont(font);
  pdf_->SetTextColor(0);
  const int x = indent_ >= 0 ? indent_ : left_;
  for (const std::string& line : lines) {
    for (const std::string& piece : Wrap(line)) {
      if (cursor_ + lineHeight > bottom_ && cursor_ > top_) {
        NewPage();
        // A new page starts without a font; the text colour is kept in PDFInfo and needs no
        // repeat.
        pdf_->SelectFont(font);
      }
      pdf_->TextOut(x, cursor_, piece);
      cursor_ += lineHeight;
    }
  }
  return ReportPdfError() ? 0 : 1;
}

// The text stays on one line, unwrapped. Centring uses the page rectangle and ignores the indent:
// 216 units between 48 and 768 start at 300. Without a page setup neither blockFont_ nor centred
// applies.
int PDFFilter::WriteTextBlock(Spool& spool, const std::string& text, bool, bool centred) {
  if (!paged_) return WriteTextLines(spool, {text});
  if (!pdf_->IsOpen()) return 0;
  const int lineHeight = BlockLineHeight();
  EnsureRoom(lineHeight);
  pdf_->SelectFont(blockFont_);
  pdf_->SetTextColor(0);
  const int x = centred ? (left_ + right_ - pdf_->TextWidth(text)) / 2 : indent_ >= 0 ? indent_ : left_;
  pdf_->TextOut(x, cursor_, text);
  cursor_ += lineHeight;
  return ReportPdfError() ? 0 : 1;
}

// With an error already set, nothing is written to the spool.
void PDFFilter::EndDocument(Spool& spool) {
  if (ErrorCode()) return;
  // A document needs a page.
  if (!wrote_) pdf_->AddPage(8.5, 11);
  std::string bytes;
  if (!pdf_->Save(bytes)) {
    if (!ReportPdfError()) SetErrorText(kErrWriting, vstring("PDF document"), vstring(""));
    return;
  }
  spool.Write(bytes);
}
