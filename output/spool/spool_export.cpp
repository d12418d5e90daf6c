/*
 * Saves a spool to a file as text, RTF, CSV, PDF, TeX or Markdown. SpoolSaveAs checks the path and
 * options, opens the output and picks one of three walks: write_plain for text and CSV,
 * SpoolWriteThroughFilter for RTF, TeX and Markdown, and write_pdf_members for pages. Each walk
 * writes the titles, then for each member its label, comment lines and contents, and calls itself
 * for child spools. The walks stop once an error is set, and SpoolSaveAs then discards the output
 * instead of closing it.
 */
#include "output/spool/spool_export.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"
#include "core/objects/type_words.h"
#include "output/filters/csv_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/markdown_filter.h"
#include "output/filters/output_filter.h"
#include "output/filters/rtf_filter.h"
#include "output/filters/text_object_lines.h"
#include "output/graph/core/graph.h"
#include "output/spool/spool_object.h"
#include "output/tables/table.h"
#include "libs/common/text/text_helpers.h"
#include "libs/common/text/text_layout.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// A member without a label gives an empty list, the same as one without remarks.
std::vector<std::string> comment_lines(nobject& member) {
  std::vector<std::string> out;
  if (const nobLabel* label = member.GetLabel(false))
    for (const vstring& line : label->remarks) out.push_back(line.str());
  return out;
}

// Sets only the extent; the other fields keep the defaults of TableRange, and the PDF walk turns
// on applyScale on top of them.
TableRange whole_table(Table& t) {
  TableRange r;
  r.rowCount = t.Rows();
  r.colCount = t.Columns();
  return r;
}

bool is_graph(int type) { return type == 4 || type == 47; }

bool is_text_object(nobject& m) { return m.TypeCode() == kObjText; }

// The text and CSV walk: text writes tables as their fixed-width text, CSV through its filter.
void write_plain(SpoolViewObject& spool, Spool& out, bool names, bool comments, OutputFilter* csv) {
  // A null csv selects the text form throughout this walk, line ends included.
  const char* end = csv ? tabrix::common::kCsvLineEnd : tabrix::common::kTextLineEnd;
  for (const std::string& title : spool.Titles()) out.Write(title + end);
  for (int i = 0; i < spool.Count() && !ErrorCode(); ++i) {
    nobject* m = spool.GetMember(i);
    if (!m) continue;
    if (names) {
      out.Write(SpoolMemberLabel(spool, i, true) + end);
      // The blank line after a label is left out when comments are on, because the comment block
      // below ends with one of its own, even for a member without remarks.
      if (!comments) out.Puts(end);
    }
    if (comments) {
      const std::vector<std::string> lines = comment_lines(*m);
      for (const std::string& line : lines) out.Write(line);
      if (!lines.empty()) out.Puts(end);
      out.Puts(end);
    }
    const int type = m->TypeCode();
    if (auto* child = dynamic_cast<SpoolViewObject*>(m); child && !child->IsFolder()) {
      // The child writes its own titles first, and the names and comments switches carry down
      // unchanged.
      write_plain(*child, out, names, comments, csv);
    } else if (auto* table = dynamic_cast<Table*>(m)) {
      if (csv) {
        csv->WriteTable(out, *table, whole_table(*table));
      } else {
        for (const std::string& line : table->AsText(-1, -1, -1, -1, false)) out.Write(line + end);
      }
    } else if (is_text_object(*m)) {
      if (csv) {
        csv->WriteTextObject(out, *m, 1.0, 0, true);
      } else {
        std::vector<std::string> lines;
        if (text_object_lines(*m, 1, true, lines))
          for (const std::string& line : lines) out.Write(line + end);
      }
    }
    // Graphs have no form in this walk: they leave only their label and comment, without the blank
    // line that closes other members.
    if (!is_graph(type)) out.Puts(end);
  }
}

}  // namespace

// The numbers are those the T= option stores; type 1 and any number not listed get .txt.
const char* SpoolSaveExtension(int type) {
  switch (type) {
    case 2: return ".rtf";
    case 4: return ".csv";
    case 6: return ".pdf";
    case 8: return ".tex";
    case 13: return ".md";
    default: return ".txt";
  }
}

// Words are applied in order, so a later one overrides an earlier one. The first bad word ends the
// parsing with an error, leaving the earlier words already applied to o.
bool ParseSpoolSaveOptions(const std::vector<std::string>& words, SpoolSaveOptions& o) {
  for (const std::string& raw : words) {
    std::string w = upper_ascii(trim_spaces_and_tabs(raw));
    if (w.empty()) continue;
    bool on = true;
    // A leading sign switches a flag: "-TITLE" turns names off, while "TITLE" and "+TITLE" turn
    // them on. For words of the form key=value the sign is removed and has no effect.
    if (w[0] == '+' || w[0] == '-') {
      on = w[0] == '+';
      w = w.substr(1);
    }
    const size_t eq = w.find('=');
    // Without "=" the whole word becomes the key. Blanks around "=" are trimmed, so "t = pdf"
    // works; the word is already in upper case for the comparisons.
    const std::string key = trim_spaces_and_tabs(w.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : trim_spaces_and_tabs(w.substr(eq + 1));
    if (key == "T" && eq != std::string::npos) {
      static const std::pair<const char*, int> kTypes[] = {{"TXT", 1}, {"TEXT", 1}, {"RTF", 2}, {"CSV", 4},
                                                           {"PDF", 6}, {"TEX", 8},  {"MD", 13}};
      const auto it = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) { return value == t.first; });
      if (it == std::end(kTypes)) {
        SetErrorText(kErrInvalidFileType, vstring(""), vstring(raw));
        return false;
      }
      o.type = it->second;
    } else if (key == "MODE" && eq != std::string::npos) {
      // These numbers are the page modes handed to SpoolWritePdf: 2 starts pages per member, 1
      // keeps members whole where they fit, 0 lets them flow.
      if (value == "INDIVIDUAL" || value == "I") o.pageMode = 2;
      else if (value == "FIT" || value == "F") o.pageMode = 1;
      else if (value == "CONTINUOUS" || value == "C") o.pageMode = 0;
      else {
        SetError(kErrSpoolSaveMode);
        return false;
      }
    } else if (key == "TITLE") {
      o.names = on;
    } else if (key == "COMMENT") {
      o.comments = on;
    } else if (key == "LANDSCAPE") {
      o.landscape = on;
    } else if (key == "PORTRAIT") {
      // The opposite of LANDSCAPE on the same field, so "-PORTRAIT" means landscape.
      o.landscape = !on;
    } else if (key == "NATIVE") {
      o.graphSizing = 0;
    } else if (key == "PROPORTIONAL") {
      o.graphSizing = 1;
    } else if (key == "PROMPT") {
      o.prompt = true;
    } else if (key == "TEXSPEC") {
      o.texSpec = on;
    } else if (key == "APPLYCHILD") {
      o.applyChild = on;
    } else if (key == "SIZE" && eq != std::string::npos) {
      // Sizes are in inches, so A4 is converted from millimetres: 210 / 25.4 is about 8.27. A
      // named size overwrites an earlier WIDTH= or HEIGHT=, while a later one changes the named
      // size.
      if (value == "LETTER") o.page.width = 8.5, o.page.height = 11;
      else if (value == "LEGAL") o.page.width = 8.5, o.page.height = 14;
      else if (value == "A4") o.page.width = 210 / 25.4, o.page.height = 297 / 25.4;
      // CUSTOM keeps WIDTH= and HEIGHT=.
    } else if (eq != std::string::npos && (key == "WIDTH" || key == "HEIGHT" || key == "LEFTMARGIN" ||
                                           key == "RIGHTMARGIN" || key == "TOPMARGIN" || key == "BOTTOMMARGIN")) {
      char* end = nullptr;
      const double inches = std::strtod(value.c_str(), &end);
      // Refuses an empty value, trailing text such as "1in", negative numbers and anything above
      // 200. Writing the test as !(inches >= 0) also catches "nan", which fails every comparison.
      if (value.empty() || *end || !(inches >= 0) || inches > 200) {
        SetErrorText(kErrSaveOption, vstring(""), vstring(raw));
        return false;
      }
      // The list of keys above leaves BOTTOMMARGIN as the last case.
      double& field = key == "WIDTH"         ? o.page.width
                      : key == "HEIGHT"      ? o.page.height
                      : key == "LEFTMARGIN"  ? o.page.left
                      : key == "RIGHTMARGIN" ? o.page.right
                      : key == "TOPMARGIN"   ? o.page.top
                                             : o.page.bottom;
      field = inches;
    } else {
      // Also reached by T, MODE, SIZE and the page measures when they come without "=".
      SetErrorText(kErrSaveOption, vstring(""), vstring(raw));
      return false;
    }
  }
  return true;
}

std::string SpoolMemberLabel(SpoolViewObject& spool, int index, bool lowerCase) {
  nobject* m = spool.GetMember(index);
  if (!m) return {};
  const std::string display = m->AttributeText("Display").str();
  // The display text is used only when the spool's flag asks for it and the text is not empty. It
  // keeps its case; lowerCase affects the name alone.
  if ((spool.Flags() & spoolflag::kDisplayNames) && !display.empty()) return display;
  const std::string name = m->GetName().str();
  return lowerCase ? lower_ascii(name) : name;
}

void SpoolWriteText(SpoolViewObject& spool, Spool& out, bool names, bool comments) {
  write_plain(spool, out, names, comments, nullptr);
}

// Writes only the spool's content. The caller must begin the document before this and end it
// afterwards, since the function also runs for each child spool in the middle of the document.
// Unlike the plain walk, it writes graphs and leaves names in their own case.
void SpoolWriteThroughFilter(SpoolViewObject& spool, OutputFilter& filter, Spool& out, bool names, bool comments) {
  for (const std::string& title : spool.Titles()) filter.WriteTextBlock(out, title, true, true);
  for (int i = 0; i < spool.Count() && !ErrorCode(); ++i) {
    nobject* m = spool.GetMember(i);
    if (!m) continue;
    if (names) {
      filter.WriteTextBlock(out, SpoolMemberLabel(spool, i, false), true, false);
      // As in write_plain, the break after the label is left to the comment block when comments
      // are on.
      if (!comments) filter.WriteBreak(out);
    }
    if (comments) {
      for (const std::string& line : comment_lines(*m)) filter.WriteTextBlock(out, line, true, false);
      filter.WriteBreak(out);
    }
    if (auto* child = dynamic_cast<SpoolViewObject*>(m); child && !child->IsFolder()) {
      SpoolWriteThroughFilter(*child, filter, out, names, comments);
    } else if (auto* graph = dynamic_cast<Graph*>(m)) {
      filter.WriteGraph(out, *graph, 1.0);
    } else if (auto* table = dynamic_cast<Table*>(m)) {
      filter.WriteTable(out, *table, whole_table(*table));
    } else if (is_text_object(*m)) {
      filter.WriteTextObject(out, *m, 1.0, 0, true);
    }
  }
}

// The three line ends that close a saved CSV file are not written here; SpoolSaveAs adds them
// itself.
void SpoolWriteCsv(SpoolViewObject& spool, OutputFilter& csv, Spool& out, bool names, bool comments) {
  write_plain(spool, out, names, comments, &csv);
}

namespace {

// Tenths of an inch in the PDF filter's device units.
int tenths(int n) { return n * PDFFilter::kUnitsPerInch / 10; }

// Starts from the default table font, bold from weight 700 up. An empty face name or a height of 0
// keeps the default's value.
LogFont name_log_font(const FontRecord& font) {
  LogFont f = default_table_font(font.weight >= 700);
  if (font.faceName[0]) f.SetFace(font.faceName);
  if (font.height > 0) f.height = font.height;
  f.italic = font.italic;
  return f;
}

// The height a member takes on the page; child spools are paged member by member.
int pdf_member_height(PDFFilter& pdf, nobject& m) {
  if (auto* graph = dynamic_cast<Graph*>(&m)) return pdf.GraphHeight(*graph, 1.0);
  if (auto* table = dynamic_cast<Table*>(&m)) return pdf.TableHeight(*table, whole_table(*table));
  std::vector<std::string> lines;
  if (is_text_object(m) && text_object_lines(m, 0, true, lines)) return pdf.TextLinesHeight(lines);
  // Child spools and members of other types count as no height, so they do not force a new page by
  // themselves.
  return 0;
}

void write_pdf_members(SpoolViewObject& spool, PDFFilter& pdf, Spool& out, int pageMode, bool names, bool comments,
                       int& written) {
  // Must come before the titles and before BlockLineHeight, since both depend on the font in use.
  pdf.SetBlockFont(name_log_font(spool.NameFont()));
  for (const std::string& title : spool.Titles()) pdf.WriteTextBlock(out, title, true, true);
  const int lineHeight = pdf.BlockLineHeight();
  for (int i = 0; i < spool.Count() && !ErrorCode(); ++i) {
    nobject* m = spool.GetMember(i);
    if (!m) continue;
    const WinInfo* record = spool.MemberRecord(i);
    auto* child = dynamic_cast<SpoolViewObject*>(m);
    // Skipped entirely, whereas the other two walks still write a folder's label and comment.
    if (child && child->IsFolder()) continue;
    const std::vector<std::string> remarks = comments ? comment_lines(*m) : std::vector<std::string>();
    const int vertIndent = record ? tenths(record->vertIndent) : 0;
    const int horzIndent = record ? tenths(record->horzIndent) : 0;
    // A function and not a value, because the cursor may move to a new page between its two uses.
    // At the top of a page the spacing is dropped and only the member's own indent remains.
    const auto gap = [&] { return (pdf.Cursor() <= pdf.PageTop() ? 0 : tenths(spool.VertSpacing()) / 2) + vertIndent; };
    // One line for the name and one per remark: a named member with three remarks needs four line
    // heights.
    const int labels = (names ? lineHeight : 0) + static_cast<int>(remarks.size()) * lineHeight;
    const bool atPageTop = pdf.Cursor() <= pdf.PageTop();
    if (pageMode == kSpoolPageIndividual) {
      // The counter is shared with the child spools and rises only after a member is finished.
      // When a child spool comes first, its first member therefore stays on the page that holds
      // the child's label.
      if (written > 0 && !atPageTop) pdf.NewPage();
    } else if (!atPageTop && (pageMode == kSpoolPageFit || dynamic_cast<Graph*>(m))) {
      // Fit mode moves any member that would cross the bottom of the page; continuous mode moves
      // only graphs and lets tables and text run on. Label and remarks are counted in, so they
      // stay with the start of their member.
      if (pdf.Cursor() + gap() + labels + (child ? 0 : pdf_member_height(pdf, *m)) > pdf.PageBottom()) pdf.NewPage();
    }
    pdf.SetCursor(pdf.Cursor() + gap());
    pdf.SetIndent(pdf.PageLeft() + horzIndent);
    if (names) pdf.WriteTextBlock(out, SpoolMemberLabel(spool, i, false), true, false);
    for (const std::string& line : remarks) pdf.WriteTextBlock(out, line, true, false);
    if (child) {
      write_pdf_members(*child, pdf, out, pageMode, names, comments, written);
      // The child set its own name font, so this spool's font must return before the next label.
      pdf.SetBlockFont(name_log_font(spool.NameFont()));
    } else if (auto* graph = dynamic_cast<Graph*>(m)) {
      pdf.WriteGraph(out, *graph, 1.0);
    } else if (auto* table = dynamic_cast<Table*>(m)) {
      TableRange range = whole_table(*table);
      range.applyScale = true;
      pdf.WriteTable(out, *table, range);
    } else if (is_text_object(*m)) {
      pdf.WriteTextObject(out, *m, 1.0, 0, true);
    }
    pdf.SetIndent(-1);
    // Half the spacing goes after a member and half before the next. With a spacing of 4 tenths,
    // that is 0.2 inch twice, or 0.4 inch between two members on a page.
    pdf.SetCursor(pdf.Cursor() + tenths(spool.VertSpacing()) / 2);
    ++written;
  }
}

}  // namespace

// The page setup and the start of the document must be done before this call, and its end after
// it; the count of written members starts afresh here.
void SpoolWritePdf(SpoolViewObject& spool, PDFFilter& pdf, Spool& out, int pageMode, bool names, bool comments) {
  int written = 0;
  write_pdf_members(spool, pdf, out, pageMode, names, comments, written);
}

bool SpoolSaveAs(SpoolViewObject& spool, const std::vector<std::string>& optionWords, const std::string& argument) {
  std::string path = trim_spaces_and_tabs(argument);
  // The length test keeps a lone quote mark from being taken as both the opening and the closing
  // one.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = trim_spaces_and_tabs(path.substr(1, path.size() - 2));
  if (path.empty()) {
    SetError(kErrFilenameNotSpecified);
    return false;
  }
  SpoolSaveOptions o;
  // Options are checked before the output is opened, so a bad word does not touch the file system.
  if (!ParseSpoolSaveOptions(optionWords, o)) return false;
  // A PDF page must leave room inside its margins.
  if (o.type == 6 && (o.page.width - o.page.left - o.page.right < 0.5 || o.page.height - o.page.top - o.page.bottom < 0.5)) {
    SetErrorText(kErrSaveOption, vstring(""), vstring("(the page leaves no room inside its margins)"));
    return false;
  }
  // The type supplies an extension only when the path has none: "report" with T=PDF becomes
  // "report.pdf", while "report.txt" keeps its name and still receives PDF content.
  if (std::filesystem::path(path).extension().empty()) path += SpoolSaveExtension(o.type);
  o.path = path;
  // The old file is replaced only when the new one is complete (the spool commits atomically).
  DiskSpool out(path, "wb+");
  if (!out.IsOpen()) {
    SetErrorText(kErrUnableToOpen, vstring(""), vstring(path));
    return false;
  }
  switch (o.type) {
    case 2: {
      RTFFilter rtf;
      rtf.WriteFileHeader(out);
      SpoolWriteThroughFilter(spool, rtf, out, o.names, o.comments);
      rtf.EndDocument(out);
      break;
    }
    case 4: {
      CSVFilter csv;
      write_plain(spool, out, o.names, o.comments, &csv);
      for (int i = 0; i < 3; ++i) out.Puts(tabrix::common::kCsvLineEnd);
      break;
    }
    case 8: {
      TeXFilter tex;
      // The settings must be in place before BeginDocument writes the opening of the file. The
      // base name is the file name without folder and extension, "report" for "out/report.tex".
      tex.SetFullDocument(true);
      tex.SetSideways(o.landscape);
      tex.SetBaseName(std::filesystem::path(path).stem().string());
      tex.BeginDocument(out);
      SpoolWriteThroughFilter(spool, tex, out, o.names, o.comments);
      tex.EndDocument(out);
      break;
    }
    case 6: {
      PDFFilter pdf;
      // Orientation is parsed into its own field and has to be copied into the page before
      // SetPageSetup takes it.
      o.page.landscape = o.landscape;
      pdf.SetPageSetup(o.page);
      pdf.BeginDocument(out);
      SpoolWritePdf(spool, pdf, out, o.pageMode, o.names, o.comments);
      pdf.EndDocument(out);
      break;
    }
    case 13: {
      MDFilter md;
      md.SetBaseName(std::filesystem::path(path).stem().string());
      md.BeginDocument(out);
      SpoolWriteThroughFilter(spool, md, out, o.names, o.comments);
      md.EndDocument(out);
      break;
    }
    default:
      SpoolWriteText(spool, out, o.names, o.comments);
      for (int i = 0; i < 3; ++i) out.Puts(tabrix::common::kTextLineEnd);
  }
  // The single place where errors from the walks and filters are collected; they report through
  // the error state and return nothing.
  if (ErrorCode()) {
    out.Discard();  // the old file is kept
    return false;
  }
  // The save counts as done only if closing succeeds, as that is when the new file takes the old
  // one's place.
  return out.Close();
}
