/*
 * Writes tables, graphs and text as RTF groups straight into the spool, between the brace opened
 * by BeginDocument and the one closed by EndDocument. ReopenDocument goes back to that last brace
 * so that more objects can follow. WriteTable stores the formatting switches, the character size
 * and the colour palette in members and then calls WriteRow, which relies on them. Sizes are
 * worked out in device units or inches and written in the units RTF expects, mostly twips and
 * half-points.
 */
#include "output/filters/rtf_filter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/filter_settings.h"
#include "output/filters/font_metrics.h"
#include "output/filters/text_object_lines.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_export.h"
#include "output/filters/table_walk.h"
#include "output/tables/table.h"

namespace {
// Red is the low byte, and the semicolon ends the colour table entry.
std::string rtf_colour(int c) {
  return "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
         std::to_string((c >> 16) & 0xFF) + ";";
}
}  // namespace

std::string rtf_escape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\' || b == '{' || b == '}') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b == '\t') {
      // The space ends the control word and does not show up as text.
      out += "\\tab ";
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // One UTF-8 character as a Unicode escape with "?" for readers without Unicode.
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      // The mask keeps the payload bits of the lead byte, and each continuation byte adds six
      // more. For E2 82 AC, extra is 2 and the mask 0x0F, so cp runs 0x2, 0x82, 0x20AC.
      long cp = b & (0x3F >> extra);
      for (int k = 0; k < extra && i + 1 < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
      // One escape holds a signed 16-bit number. Characters above 0xFFFF therefore become a
      // question mark, and those above 32767 are written as negative: 65313 becomes -223.
      if (cp > 0xFFFF) cp = '?';
      out += "\\u" + std::to_string(cp > 32767 ? cp - 65536 : cp) + "?";
    }
  }
  return out;
}

// Fails on each call, whatever the argument, and leaves the reason in the error state.
int WordProcessorTransfer(const std::string&) {
  SetErrorText(kErrNamedMessage, vstring(""), vstring("The word-processor link is not available on this system."));
  return 0;
}

void RTFFilter::BeginDocument(Spool& spool) { spool.Puts("{\\rtf1\\ansi\\deff0\r\n"); }

// Calls BeginDocument itself, so a caller uses one or the other: EndDocument closes a single
// group, and a second opening brace would stay unmatched.
void RTFFilter::WriteFileHeader(Spool& spool) {
  const OutputFilterSettings settings = output_filter_settings();
  BeginDocument(spool);
  spool.Write("{\\fonttbl{\\f1\\fnil " + rtf_escape(settings.tableFontFace) + "}{\\f2\\fnil " +
              rtf_escape(settings.editorFontFace) + "}{\\f3\\fnil MS Sans Serif}{\\f6\\fnil Courier}}\r\n");
  // The empty first entry is colour 0, the automatic one. Counting on from it, black is 1 and red
  // is 6, the two numbers WriteTextBlock uses.
  spool.Puts("{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;");
  spool.Puts("\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;}");
}

void RTFFilter::EndDocument(Spool& spool) {
  spool.Puts("}\r\n");
  OutputFilter::EndDocument(spool);
}

// Leaves the spool positioned at the last closing brace, so that new objects start there, inside
// the document group. EndDocument has to run again afterwards to close it. Without a brace in the
// spool the position stays as it was.
void RTFFilter::ReopenDocument(Spool& spool) {
  const int at = spool.FindLast("}");
  if (at < 0) return;
  spool.Seek(at);
  if (!ErrorCode()) spool.Puts("");
}

// Font sizes in RTF are half-points, so \fs24 is 12 points. An empty text becomes a line break,
// which keeps the height of the line.
int RTFFilter::WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) {
  if (centred) spool.Puts("\\qc");
  if (proportional)
    spool.Write("{\\fonttbl{\\f1\\fnil " + rtf_escape(output_filter_settings().tableFontFace) +
                "}}\r\n\r\n{\\par \\f1 \\fs24 \\cf1 ");
  else spool.Puts("{\\fonttbl{\\f6\\fnil Courier}}\r\n\r\n{\\par \\f6 \\fs24 \\cf6 ");
  spool.Write(text.empty() ? "\\line" : rtf_escape(text));
  spool.Puts("\\pard}\r\n");
  return 1;
}

int RTFFilter::WriteTextLines(Spool& spool, const std::vector<std::string>& lines) {
  WriteLines(spool, lines, 1.0);
  return 1;
}

// When the lines cannot be obtained, 0 is returned before anything reaches the spool.
int RTFFilter::WriteTextObject(Spool& spool, nobject& text, double scale, int lineMode, bool keepBlank) {
  std::vector<std::string> lines;
  if (!text_object_lines(text, lineMode, keepBlank, lines)) return 0;
  WriteLines(spool, lines, scale);
  return 1;
}

void RTFFilter::WriteLines(Spool& spool, const std::vector<std::string>& lines, double scale) {
  const OutputFilterSettings settings = output_filter_settings();
  // The size is in half-points: 10 points at scale 1.5 give \fs30.
  spool.Write("{\\fonttbl{\\f2\\fnil " + rtf_escape(settings.editorFontFace) + "}}\r\n\r\n{\\par \\f2 \\cf1 \\fs" +
              std::to_string(static_cast<int>(settings.editorFontPoints * 2 * scale)) + " ");
  for (const std::string& line : lines) spool.Write(rtf_escape(line) + "\\line\r\n");
  spool.Puts("\\pard}\r\n\\line\r\n");
}

// \picw and \pich are in hundredths of a millimetre, the goal sizes in twips: a width of 5 inches
// gives 12700 and 7200. The picture group is left open here; WriteGraph closes it after the hex
// data.
std::string rtf_picture_header(double w, double h, int graphSize) {
  const auto whole = [](double v) { return std::to_string(static_cast<long>(v)); };
  const char* scaleWords = graphSize == kGraphSizeSmall   ? "\\picscalex125\\picscaley125\r\n"
                           : graphSize == kGraphSizeLarge ? "\\picscalex75\\picscaley75\r\n"
                                                          : "\\picscalex100\\picscaley100\r\n";
  return "\\line{\\pict\\emfblip\\picw" + whole(w * 2540) + "\\pich" + whole(h * 2540) + "\\picwgoal" +
         whole(w * 1440) + "\\pichgoal" + whole(h * 1440) + scaleWords;
}

int RTFFilter::WriteGraph(Spool& spool, Graph& graph, double scale) {
  const OutputFilterSettings settings = output_filter_settings();
  double w = 0, h = 0;
  graph_export_size(graph, &w, &h, false);
  // The caller's scale counts for the custom size alone; the other sizes are expressed by the
  // scale words in the picture header.
  if (settings.graphSize == kGraphSizeCustom) {
    w *= scale;
    h *= scale;
  }
  // A private file per picture, so that concurrent exports never read each other's metafile.
  const std::string folder =
      settings.temporaryFolder.empty() ? std::filesystem::temp_directory_path().string() : settings.temporaryFolder;
  std::string path = (std::filesystem::path(folder) / "tabrix_rtf_XXXXXX").string();
  // mkstemp creates the file and writes the name it chose into path, replacing the X characters.
  // The descriptor is closed at once because the export works by name.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    SetErrorText(kErrGraphicsFile, vstring(""), vstring(path));
    ReportError();
    return 0;
  }
  ::close(fd);
  GraphExportOptions options;
  options.width = w;
  options.height = h;
  options.colour = settings.printInColour;
  // The metafile is made before the header is written, so a failed export leaves no half-open
  // picture group in the spool. The temporary file is removed on both outcomes.
  const bool made = export_graph(graph, path, GraphFileType::Emf, options);
  if (!made) {
    if (ErrorCode()) ReportError();
    std::filesystem::remove(path);
    return 0;
  }
  spool.Write(rtf_picture_header(w, h, settings.graphSize));
  spool.AppendFileHex(path);
  std::filesystem::remove(path);
  spool.Puts("}\r\n\\line\\line\r\n");
  return 1;
}

int RTFFilter::WriteTable(Spool& spool, Table& table, const TableRange& given) {
  TableRange range = given;
  range.colCount = widened_column_count(table, range);
  naText_ = range.naText;
  rawNumbers_ = range.rawNumbers;
  keepFormatting_ = range.keepFormatting;
  const double scale = range.applyScale && range.scale > 0 ? range.scale : 1.0;
  const LogFont font = table.TableFont() ? *table.TableFont() : default_table_font();
  // The table's own colour table has the automatic entry 0, the background as 1 and the text
  // colour as 2, then the distinct colours of the combinations. palette_[i] is therefore colour 3
  // + i, and WriteRow counts on that order.
  palette_.clear();
  if (keepFormatting_) {
    spool.Write("{\\fonttbl{\\f0\\fnil " + rtf_escape(font.Face()) + ";}");
    if (const auto* fonts = table.FontTable())
      for (int i = 0; i < fonts->Slots(); ++i)
        spool.Write("{\\f" + std::to_string(i + 1) + "\\fnil " + rtf_escape(table.FontRecord(i).Face()) + ";}");
    spool.Puts("}\r\n{\\colortbl;");
    spool.Write(rtf_colour(table.Background() == -1 ? 0xFFFFFF : table.Background()));
    spool.Write(rtf_colour(table.TextColor() == -1 ? 0 : table.TextColor()));
    if (const auto* combos = table.ComboTable())
      for (int k = 0; k < combos->Slots(); ++k)
        for (int c : {table.FillColorOf(k), table.TextColorOf(k)})
          if (std::find(palette_.begin(), palette_.end(), c) == palette_.end()) {
            palette_.push_back(c);
            spool.Write(rtf_colour(c));
          }
    spool.Puts("}\r\n");
  }
  spool.Write("\\fs" + std::to_string(static_cast<int>(font.height * 2 * scale)) + "\r\n");
  // Measured at scale 1.0, because WriteRow multiplies by scale itself and would otherwise apply
  // it twice.
  const CharMetrics m = char_metrics(font.height, 1.0);
  charWidth_ = m.width;
  charHeight_ = m.height;
  if (font.weight == 700) spool.Puts("\\b");
  if (font.italic) spool.Puts("\\i");
  spool.Puts("{\\par\r\n");
  const std::vector<int> columns = output_columns(range, true);
  if (!columns.empty())
    for (int row : output_rows(table, range, true)) {
      WriteRow(spool, table, row, columns, 0, scale);
      // A row that carries a rule is written twice: pass 0 has the text and the rule border, and
      // pass 1 adds a row without text beneath it.
      bool lines = is_rule_row(table, row, columns.front());
      for (int c : columns) lines = lines || (table.GetCellFlags(c, row) & 0x200008);
      if (lines) WriteRow(spool, table, row, columns, 1, scale);
    }
  spool.Puts("\\pard}\r\n\\line\r\n");
  return 1;
}

void RTFFilter::WriteRow(Spool& spool, Table& table, int row, const std::vector<int>& columns, int pass, double scale) {
  spool.Puts("{\\trowd\\trgaph30\\trleft30\\trpaddl0\\trpaddr0\\trpaddfl3\\trpaddfr3");
  // One device unit is 1440 / 96 = 15 twips.
  const int twips = 1440 / 96;
  int h = static_cast<int>(twips * table.GetRowHeight(row) * charHeight_ / 10 * scale);
  const uint32_t first = table.GetCellFlags(0, row);
  // A negative \trrh means an exact height, a positive one a minimum. With h = 240 a double rule
  // gives -96 in pass 0 and -144 in pass 1, so the two rows together are as high as the plain row.
  if ((first & cellflag::kDoubleRule) || (table.RowFlags(row) & rowflag::kDoubleRule)) h = static_cast<int>(h * (pass ? -0.6 : -0.4));
  else if ((first & cellflag::kSingleRule) || (table.RowFlags(row) & rowflag::kSingleRule)) h = static_cast<int>(h * (pass ? -0.6 : -0.2));
  spool.Write("\\trrh" + std::to_string(h));
  int x = 0;
  // Keeps the column whose content each output column shows, in step with columns, for the second
  // loop. RTF wants all cell definitions of a row before the first cell's content, hence two
  // loops.
  std::vector<int> textCols;
  for (int u : columns) {
    int textCol = u;
    int anchor = u, farEnd = u;
    const bool merged = table.MergedRange(u, row, anchor, farEnd);
    if (merged) textCol = anchor;
    textCols.push_back(textCol);
    // A merged column takes its look from the anchor cell but adds its own edges, so borders set
    // on the other cells of the merge are kept.
    const uint32_t f = table.GetCellFlags(textCol, row) | (table.GetCellFlags(u, row) & cellflag::kEdges);
    spool.Puts((f & cellflag::kVAlignMask) == cellflag::kVAlignTop ? "\\clvertalt"
               : (f & cellflag::kVAlignMask) == cellflag::kVAlignMiddle ? "\\clvertalc" : "\\clvertalb");
    if (f & cellflag::kRightBorder) spool.Puts("\\clbrdrr\\brdrs ");
    if (f & cellflag::kTopBorder) spool.Puts("\\clbrdrt\\brdrs ");
    if (f & 0x4010) spool.Puts("\\clbrdrb\\brdrs ");
    if (f & cellflag::kLeftBorder) spool.Puts("\\clbrdrl\\brdrs ");
    if (pass == 0) {
      if ((f & cellflag::kDoubleRule) || (table.RowFlags(row) & rowflag::kDoubleRule)) spool.Puts("\\clbrdrb\\brdrdb ");
      else if ((f & cellflag::kSingleRule) || (table.RowFlags(row) & rowflag::kSingleRule)) spool.Puts("\\clbrdrb\\brdrs ");
    }
    if (keepFormatting_) {
      const int bg = table.FillColorAt(textCol, row);
      // White needs no shading. A colour that is neither the background nor in the palette has no
      // number in the colour table and is left out.
      if (bg != 0xFFFFFF) {
        if (bg == table.Background()) spool.Puts("\\clcbpat1");
        else if (auto it = std::find(palette_.begin(), palette_.end(), bg); it != palette_.end())
          spool.Write("\\clcbpat" + std::to_string(3 + (it - palette_.begin())));
      }
    }
    // The leftmost column of a merge opens it and the others continue it; min is needed because
    // the anchor may lie to the right of the far end.
    if (merged) spool.Puts(u == std::min(anchor, farEnd) ? "\\clmgf" : "\\clmrg");
    // \cellx is the right edge counted from the start of the row, so x adds up and is not reset.
    // Each column gets 5 tenths of a character extra: two columns of width 95 with 7-unit
    // characters end at 1050 and 2100 twips at scale 1.
    x += table.GetColWidth(u < table.Columns() ? u : table.Columns() - 1) + 5;
    spool.Write("\\cellx" + std::to_string(static_cast<int>(x * twips * charWidth_ / 10 * scale)));
  }
  spool.Puts("\\intbl ");
  TableRange cellRange;
  cellRange.naText = naText_;
  cellRange.rawNumbers = rawNumbers_;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int t = textCols[i];
    // A covered cell gets no text but still ends in \cell below, because each \cellx of the row
    // needs its \cell.
    const bool covered = t != columns[i] || covered_by_merge(table, t, row);
    CellData* cell = table.GetCell(t, row);
    const int just = cell ? cell->Justification() : 0;
    spool.Puts(just & 2 ? "\\qr" : just & 4 ? "\\qc" : "\\ql");
    const LogFont font = table.CellFont(t, row);
    if (keepFormatting_) {
      const int fg = table.TextColorAt(t, row);
      auto it = std::find(palette_.begin(), palette_.end(), fg);
      // The table's own text colour, and one that the palette lacks, fall back to entry 2.
      if (fg == table.TextColor() || it == palette_.end()) spool.Puts("\\cf2 ");
      else spool.Write("\\cf" + std::to_string(3 + (it - palette_.begin())) + " ");
      spool.Write("\\fs" + std::to_string(static_cast<int>(font.height * 2 * scale)) + " ");
    } else if (i == 0) {
      spool.Puts("\\cf0\\f1");
    }
    // The braces confine bold, italic and the other switches to this cell.
    spool.Puts("{");
    if (font.weight == 700) spool.Puts("\\b ");
    if (font.italic) spool.Puts("\\i ");
    spool.Puts(font.underline || (cell && (cell->record.flags & cellflag::kUnderlined)) ? "\\ul " : "\\ul0 ");
    if (font.strikeOut) spool.Puts("\\strike ");
    if (pass == 0 && !covered) {
      const std::string text = output_cell_text(table, t, row, cellRange);
      // Blanks at either end would be lost or move the alignment, so each byte below 33 there
      // becomes a non-breaking space: two blanks, 12 and one blank give \~\~12\~. In a text of
      // blanks alone, lead reaches the end and the second loop adds nothing.
      size_t lead = 0;
      while (lead < text.size() && static_cast<unsigned char>(text[lead]) < 33) ++lead;
      size_t end = text.size();
      while (end > lead && static_cast<unsigned char>(text[end - 1]) < 33) --end;
      for (size_t k = 0; k < lead; ++k) spool.Puts("\\~");
      spool.Write(rtf_escape(text.substr(lead, end - lead)));
      for (size_t k = end; k < text.size(); ++k) spool.Puts("\\~");
    }
    spool.Puts("}\\cell ");
  }
  spool.Puts("\\row}\r\n");
}
