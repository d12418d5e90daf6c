#include "output/filters/pdf_filter.h"

#include "core/base/error_state.h"
#include "core/objects/io_specification.h"
#include "output/filters/font_metrics.h"
#include "output/filters/table_walk.h"
#include "output/tables/table.h"

namespace {
// Device units are 96 per inch; points are 72 per inch.
constexpr double kUnitsPerInch = 96.0;
}  // namespace

PDFFilter::PDFFilter() : pdf_(std::make_unique<PDFInfo>()) { pdf_->SetScale(72.0 / kUnitsPerInch); }

int PDFFilter::WriteTable(Spool&, Table& table, const TableRange& given) {
  if (!pdf_->IsOpen()) return 0;
  TableRange range = given;
  range.colCount = widened_column_count(table, range);
  const std::vector<int> rows = output_rows(table, range, true);
  const std::vector<int> cols = output_columns(range, true);
  const LogFont base = table.TableFont() ? *table.TableFont() : default_table_font();
  const CharMetrics m = char_metrics(base.height, 1.0);
  std::vector<int> x(1, 0);
  for (int c : cols) x.push_back(x.back() + table.GetColWidth(c < table.Columns() ? c : table.Columns() - 1) * m.width / 10);
  std::vector<int> y(1, 0);
  for (int r : rows) y.push_back(y.back() + table.GetRowHeight(r) * m.height / 10);
  const int pad = static_cast<int>(margin_ * kUnitsPerInch);
  if (!pdf_->AddPage((x.back() + 2 * pad) / kUnitsPerInch, (y.back() + 2 * pad) / kUnitsPerInch)) return 0;
  for (size_t ri = 0; ri < rows.size(); ++ri) {
    const int r = rows[ri];
    const int top = pad + y[ri], bottom = pad + y[ri + 1];
    if (is_rule_row(table, r, cols.empty() ? 0 : cols.front()) && row_is_empty(table, r, cols)) {
      const int mid = (top + bottom) / 2;
      pdf_->MoveTo(pad, mid);
      pdf_->LineTo(pad + x.back(), mid);
      if (table.RowFlags(r) & rowflag::kDoubleRule || (table.GetCellFlags(cols.front(), r) & cellflag::kDoubleRule)) {
        pdf_->MoveTo(pad, mid + 2);
        pdf_->LineTo(pad + x.back(), mid + 2);
      }
      pdf_->EndPath();
      continue;
    }
    for (size_t ci = 0; ci < cols.size();) {
      int textCol = cols[ci];
      const int span = std::min<int>(merge_span(table, cols[ci], r, textCol), static_cast<int>(cols.size() - ci - 1));
      const int left = pad + x[ci], right = pad + x[ci + 1 + span];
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
      const std::string text = cell && (textCol != cols[ci] || !covered_by_merge(table, textCol, r))
                                   ? trim_blanks(output_cell_text(table, textCol, r, range))
                                   : std::string();
      if (!text.empty()) {
        pdf_->SelectFont(table.CellFont(textCol, r));
        pdf_->SetTextColor(table.TextColorAt(textCol, r));
        const int width = pdf_->TextWidth(text);
        const int just = cell->Justification();
        const int tx = just & 2 ? right - width - 3 : just & 4 ? (left + right - width) / 2 : left + 3;
        pdf_->TextOut(tx, top + 1, text);
      }
      ci += 1 + span;
    }
  }
  wrote_ = true;
  return ReportPdfError() ? 0 : 1;
}

int PDFFilter::WriteTextLines(Spool&, const std::vector<std::string>& lines) {
  if (!pdf_->IsOpen()) return 0;
  LogFont font = default_table_font();
  font.SetFace("Courier New");
  font.height = 10;
  const CharMetrics m = char_metrics(font.height, 1.0);
  const int pad = static_cast<int>(margin_ * kUnitsPerInch);
  if (!pdf_->AddPage(8.5, (static_cast<int>(lines.size()) * m.height + 2 * pad) / kUnitsPerInch + 0.01)) return 0;
  pdf_->SelectFont(font);
  for (size_t i = 0; i < lines.size(); ++i) pdf_->TextOut(pad, pad + static_cast<int>(i) * m.height, lines[i]);
  wrote_ = true;
  return ReportPdfError() ? 0 : 1;
}

int PDFFilter::WriteTextBlock(Spool& spool, const std::string& text, bool, bool) {
  return WriteTextLines(spool, {text});
}

void PDFFilter::EndDocument(Spool& spool) {
  if (ErrorCode()) return;
  // A document needs a page.
  if (!wrote_) pdf_->AddPage(8.5, 11);
  std::string bytes;
  if (!pdf_->Save(bytes)) {
    if (!ReportPdfError()) SetErrorText(kErrWritingFile, vstring("PDF document"), vstring(""));
    return;
  }
  spool.Write(bytes);
}
