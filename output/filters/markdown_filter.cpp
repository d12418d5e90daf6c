/*
 * Writes tables, texts and graphs as Markdown. Text lines end with a closing fence but no line
 * break, and a flag remembers that open line; whatever comes next has to end it, or its own markup
 * would be glued to the fence. Graphs become picture files beside the document and a link to them,
 * with the used names kept across graphs.
 */
#include "output/filters/markdown_filter.h"

#include "libs/common/text/text_helpers.h"
#include "output/filters/companion_image.h"
#include "output/filters/filter_settings.h"
#include "output/filters/table_walk.h"
#include "output/tables/table.h"

using tabrix::common::trim_spaces;

std::string markdown_cell(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A bare bar would end the cell, and a backslash could escape what follows: a|b becomes a\|b.
    if (c == '|' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one break. A real line break would end the table row.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "<br>";
    } else {
      out += c;
    }
  }
  return out;
}

std::string MDFilter::QuoteText(const std::string& text) const { return markdown_cell(text); }

int MDFilter::WriteTable(Spool& spool, Table& table, const TableRange& given) {
  TableRange range = given;
  range.colCount = widened_column_count(table, range);
  naText_ = range.naText;
  rawNumbers_ = range.rawNumbers;
  const std::vector<int> columns = output_columns(range, true);
  fenceLineOpen_ = false;  // the table starts on a line of its own
  spool.Puts("\n");
  const size_t k = columns.size();
  // Markdown needs a header row, so an empty one is written: three columns give four bars. The
  // next line aligns the first column left and the others right.
  spool.Write(std::string(k + 1, '|') + "\n");
  spool.Puts("|:---|");
  for (size_t i = 1; i < k; ++i) spool.Puts("---:|");
  spool.Puts("\n");
  for (int row : output_rows(table, range, true)) {
    // Rows that only draw a rule have no counterpart here and are skipped.
    if (!columns.empty() && is_rule_row(table, row, columns.front()) && row_is_empty(table, row, columns)) continue;
    spool.Putc('|');
    for (int c : columns) spool.Write(" " + markdown_cell(trim_spaces(output_cell_text(table, c, row, range))) + " |");
    EndRow(spool);
  }
  return 1;
}

void MDFilter::EndFenceLine(Spool& spool) {
  if (fenceLineOpen_) spool.Puts("\n");
  fenceLineOpen_ = false;
}

int MDFilter::WriteTextBlock(Spool& spool, const std::string& text, bool, bool) {
  EndFenceLine(spool);
  spool.Write("```\n" + text + "\n```\n\n");
  return 1;
}

int MDFilter::WriteTextLines(Spool& spool, const std::vector<std::string>& lines) {
  // The leading line break also ends a fence line left by an earlier call, so EndFenceLine is not
  // needed.
  spool.Puts("\n```\n");
  for (const std::string& line : lines) spool.Write(line + "\n");
  spool.Puts("```");
  fenceLineOpen_ = true;
  return 1;
}

int MDFilter::WriteGraphImage(Spool& spool, Graph& graph, double scale) {
  const OutputFilterSettings settings = output_filter_settings();
  const int type = settings.mdGraphFileType;
  // Markdown readers show bitmaps only.
  if (type != kGraphFileGif && type != kGraphFileJpeg && type != kGraphFilePng) return 0;
  CompanionImage image;
  // Without a written picture no link is added, and 0 tells the caller so.
  if (!write_companion_graph(graph, spool, type, settings.mdGraphFilePath, baseName_, scale, images_, &image)) return 0;
  WriteImageLink(spool, image.relativePath);
  return 1;
}

void MDFilter::WriteImageLink(Spool& spool, const std::string& relativePath) {
  EndFenceLine(spool);
  spool.Write("![](" + relativePath + ")\n");
}
