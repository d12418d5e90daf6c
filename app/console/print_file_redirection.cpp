/*
 * Appends a view to a file in the format its destination asks for. Text and CSV go to the end of
 * the file as bare lines, while RTF, LaTeX and Markdown go through an output filter that starts or
 * continues a document. Whether the file already has content decides both how it is opened and
 * whether a document header is written. Errors are collected through the thread's error code and
 * checked once before closing, and on failure the output is discarded.
 */
#include "app/console/print_file_redirection.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/console/console_text_views.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "libs/common/text/text_layout.h"
#include "output/filters/csv_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/markdown_filter.h"
#include "output/filters/rtf_filter.h"
#include "output/filters/spool_buffer.h"
#include "output/graph/core/graph.h"
#include "output/spool/spool_export.h"
#include "output/spool/spool_object.h"
#include "output/tables/table.h"
#include "output/view_commands/output_command.h"

namespace {

TableRange whole_table(Table& table) {
  TableRange range;
  range.rowCount = table.Rows();
  range.colCount = table.Columns();
  return range;
}

// A missing file and an empty one count alike as having no content, so an empty file left from
// earlier is started as new and gets its document header.
bool has_content(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0;
}

bool write_plain(nobject& view, int destination, DiskSpool& out) {
  auto* table = dynamic_cast<Table*>(&view);
  // CSV applies to tables alone; another kind sent to a CSV destination is written as its text
  // lines, with the text line end.
  if (destination == kRedirectCsv && table) {
    CSVFilter().WriteTable(out, *table, whole_table(*table));
  } else {
    std::vector<std::string> lines;
    if (!console_text_view(view, lines)) return false;
    for (const std::string& line : lines) out.Write(line + tabrix::common::kTextLineEnd);
  }
  // The closing line ends match the form just written. After text lines, which already end their
  // own line, the three extra ones leave three empty lines before the next view.
  const char* end = destination == kRedirectCsv && table ? tabrix::common::kCsvLineEnd : tabrix::common::kTextLineEnd;
  for (int i = 0; i < 3; ++i) out.Puts(end);
  return true;
}

std::unique_ptr<OutputFilter> document_filter(int destination) {
  if (destination == kRedirectRtf) return std::make_unique<RTFFilter>();
  if (destination == kRedirectLatex) {
    // The full-document setting is made on the TeXFilter itself, before the pointer is returned as
    // its base type.
    auto tex = std::make_unique<TeXFilter>();
    tex->SetFullDocument(true);
    return tex;
  }
  return std::make_unique<MDFilter>();
}

void write_through_filter(nobject& view, int destination, bool continuing, DiskSpool& out) {
  std::unique_ptr<OutputFilter> filter = document_filter(destination);
  // Markdown is tested first because it is treated alike for new and existing files: it moves to
  // the end and calls neither the reopening nor the header step.
  if (destination == kRedirectMarkdown) {
    out.SeekFrom(0, SEEK_END);
  } else if (continuing) {
    filter->ReopenDocument(out);
    out.Puts(tabrix::common::kTextLineEnd);
  } else if (auto* rtf = dynamic_cast<RTFFilter*>(filter.get())) {
    rtf->WriteFileHeader(out);
  } else {
    filter->BeginDocument(out);
  }
  // The kinds with a filter method of their own are tried first. What remains falls back to the
  // console's text lines, and if these cannot be made nothing is written for the view, though the
  // document is still ended.
  if (auto* graph = dynamic_cast<Graph*>(&view)) {
    filter->WriteGraph(out, *graph, 1.0);
  } else if (auto* table = dynamic_cast<Table*>(&view)) {
    filter->WriteTable(out, *table, whole_table(*table));
  } else if (auto* spool = dynamic_cast<SpoolViewObject*>(&view)) {
    SpoolWriteThroughFilter(*spool, *filter, out, true, false);
  } else if (view.TypeCode() == kObjText) {
    filter->WriteTextObject(out, view, 1.0, 0, true);
  } else {
    std::vector<std::string> lines;
    if (console_text_view(view, lines)) filter->WriteTextLines(out, lines);
  }
  filter->EndDocument(out);
}

}  // namespace

bool print_view_to_file(nobject& view, int destination, const std::string& path) {
  const bool plain = destination == kRedirectText || destination == kRedirectCsv;
  // This is the one case that returns false, and it comes before the file is opened, so a refused
  // graph neither creates nor changes a file.
  if (plain && view.IsGraph()) return false;
  const bool continuing = has_content(path);
  // In the stdio modes, "rb+" keeps the content but needs an existing file, while "wb+" creates or
  // empties it; choosing the second for a file with content would lose what it holds.
  DiskSpool out(path, continuing ? "rb+" : "wb+");
  if (!out.IsOpen()) {
    SetErrorText(kErrUnableToOpen, vstring(), vstring(path));
    return true;
  }
  if (plain) {
    out.SeekFrom(0, SEEK_END);
    if (!write_plain(view, destination, out)) {
      out.Discard();
      return true;
    }
  } else {
    write_through_filter(view, destination, continuing, out);
  }
  // The filter path returns no result, so the pending error code is how a failure inside it is
  // noticed. True still goes back, meaning that the request was dealt with and the caller need not
  // print as usual.
  if (ErrorCode()) {
    out.Discard();  // the file keeps what it held
    return true;
  }
  out.Close();
  return true;
}
