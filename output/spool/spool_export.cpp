#include "output/spool/spool_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/base/error_state.h"
#include "core/objects/nob_label.h"
#include "output/filters/csv_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/output_filter.h"
#include "output/spool/spool_object.h"
#include "output/tables/table.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::vector<std::string> comment_lines(nobject& member) {
  std::vector<std::string> out;
  if (const nobLabel* label = member.GetLabel(false))
    for (const vstring& line : label->remarks) out.push_back(line.str());
  return out;
}

TableRange whole_table(Table& t) {
  TableRange r;
  r.rowCount = t.Rows();
  r.colCount = t.Columns();
  return r;
}

bool is_graph(int type) { return type == 4 || type == 47; }

// The text and CSV walk: text writes tables as their fixed-width text, CSV through its filter.
void write_plain(SpoolViewObject& spool, Spool& out, bool names, bool comments, OutputFilter* csv) {
  for (const std::string& title : spool.Titles()) out.Write(title + "\r\n");
  for (int i = 0; i < spool.Count() && !ErrorCode(); ++i) {
    nobject* m = spool.GetMember(i);
    if (!m) continue;
    if (names) {
      out.Write(SpoolMemberLabel(spool, i, true) + "\r\n");
      if (!comments) out.Puts("\r\n");
    }
    if (comments) {
      const std::vector<std::string> lines = comment_lines(*m);
      for (const std::string& line : lines) out.Write(line);
      if (!lines.empty()) out.Puts("\r\n");
      out.Puts("\r\n");
    }
    const int type = m->TypeCode();
    if (auto* child = dynamic_cast<SpoolViewObject*>(m); child && !child->IsFolder()) {
      write_plain(*child, out, names, comments, csv);
    } else if (auto* table = dynamic_cast<Table*>(m)) {
      if (csv) {
        csv->WriteTable(out, *table, whole_table(*table));
      } else {
        for (const std::string& line : table->AsText(-1, -1, -1, -1, false)) out.Write(line + "\r\n");
      }
    }
    if (!is_graph(type)) out.Puts("\r\n");
  }
}

}  // namespace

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

bool ParseSpoolSaveOptions(const std::vector<std::string>& words, SpoolSaveOptions& o) {
  for (const std::string& raw : words) {
    std::string w = upper_ascii(trimmed(raw));
    if (w.empty()) continue;
    bool on = true;
    if (w[0] == '+' || w[0] == '-') {
      on = w[0] == '+';
      w = w.substr(1);
    }
    const size_t eq = w.find('=');
    const std::string key = trimmed(w.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : trimmed(w.substr(eq + 1));
    if (key == "T" && eq != std::string::npos) {
      static const std::pair<const char*, int> kTypes[] = {{"TXT", 1}, {"TEXT", 1}, {"RTF", 2}, {"CSV", 4},
                                                           {"PDF", 6}, {"TEX", 8},  {"MD", 13}};
      const auto it = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) { return value == t.first; });
      if (it == std::end(kTypes)) {
        SetErrorText(kErrFileTypeSpecifier, vstring(""), vstring(raw));
        return false;
      }
      o.type = it->second;
    } else if (key == "MODE" && eq != std::string::npos) {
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
    } else if (eq != std::string::npos && (key == "WIDTH" || key == "HEIGHT" || key == "SIZE" || key == "LEFTMARGIN" ||
                                           key == "RIGHTMARGIN" || key == "TOPMARGIN" || key == "BOTTOMMARGIN")) {
      // Page set-up of PDF output; the PDF writer sizes each table's page itself.
    } else {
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
  if ((spool.Flags() & spoolflag::kDisplayNames) && !display.empty()) return display;
  const std::string name = m->GetName().str();
  return lowerCase ? lower(name) : name;
}

void SpoolWriteText(SpoolViewObject& spool, Spool& out, bool names, bool comments) {
  write_plain(spool, out, names, comments, nullptr);
}

void SpoolWriteThroughFilter(SpoolViewObject& spool, OutputFilter& filter, Spool& out, bool names, bool comments) {
  for (const std::string& title : spool.Titles()) filter.WriteTextBlock(out, title, true, true);
  for (int i = 0; i < spool.Count() && !ErrorCode(); ++i) {
    nobject* m = spool.GetMember(i);
    if (!m) continue;
    if (names) {
      filter.WriteTextBlock(out, SpoolMemberLabel(spool, i, false), true, false);
      if (!comments) filter.WriteBreak(out);
    }
    if (comments) {
      for (const std::string& line : comment_lines(*m)) filter.WriteTextBlock(out, line, true, false);
      filter.WriteBreak(out);
    }
    if (auto* child = dynamic_cast<SpoolViewObject*>(m); child && !child->IsFolder()) {
      SpoolWriteThroughFilter(*child, filter, out, names, comments);
    } else if (auto* table = dynamic_cast<Table*>(m)) {
      filter.WriteTable(out, *table, whole_table(*table));
    }
  }
}

bool SpoolSaveAs(SpoolViewObject& spool, const std::vector<std::string>& optionWords, const std::string& argument) {
  std::string path = trimmed(argument);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = trimmed(path.substr(1, path.size() - 2));
  if (path.empty()) {
    SetError(kErrNoFileName);
    return false;
  }
  SpoolSaveOptions o;
  if (!ParseSpoolSaveOptions(optionWords, o)) return false;
  if (std::filesystem::path(path).extension().empty()) path += SpoolSaveExtension(o.type);
  o.path = path;
  // The old file is replaced only when the new one is complete (the spool commits atomically).
  DiskSpool out(path, "wb+");
  if (!out.IsOpen()) {
    SetErrorText(kErrSpoolFileWrite, vstring(""), vstring(path));
    return false;
  }
  switch (o.type) {
    case 2: {
      auto f = OutputFilter::Create(2);
      f->BeginDocument(out);
      SpoolWriteThroughFilter(spool, *f, out, o.names, o.comments);
      f->EndDocument(out);
      break;
    }
    case 4: {
      CSVFilter csv;
      write_plain(spool, out, o.names, o.comments, &csv);
      out.Puts("\r\n\r\n\r\n");
      break;
    }
    case 8: {
      TeXFilter tex;
      tex.SetFullDocument(true);
      tex.SetSideways(o.landscape);
      tex.BeginDocument(out);
      SpoolWriteThroughFilter(spool, tex, out, o.names, o.comments);
      tex.EndDocument(out);
      break;
    }
    case 6:
    case 13: {
      auto f = OutputFilter::Create(o.type);
      f->BeginDocument(out);
      SpoolWriteThroughFilter(spool, *f, out, o.names, o.comments);
      f->EndDocument(out);
      break;
    }
    default:
      SpoolWriteText(spool, out, o.names, o.comments);
      out.Puts("\r\n\r\n\r\n");
  }
  if (ErrorCode()) {
    out.Discard();  // the old file is kept
    return false;
  }
  return out.Close();
}
