/*
 * Exports a graph as a small LaTeX or Markdown document with a picture next to it. Both exports
 * refuse to start while an error is pending, write the picture, spool the text that refers to it,
 * and let one shared step decide whether the document is kept.
 */
#include "output/filters/graph_document_export.h"

#include <cstdio>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/latex_filter.h"
#include "output/filters/spool_buffer.h"
#include "output/graph/core/graph.h"

namespace {

// Writes the picture beside the document; its file name as the document names it.
bool write_picture(Graph& graph, const std::string& path, const GraphExportOptions& options, std::string* name) {
  // "out/report.tex" gives the picture "out/report.png", but the document names it "report.png",
  // so both files can be moved together.
  const std::filesystem::path picture = std::filesystem::path(path).replace_extension(".png");
  *name = picture.filename().string();
  return export_graph(graph, picture.string(), GraphFileType::Png, options);
}

bool finish(DiskSpool& spool) {
  // A spool that did not open without setting an error gets one here, so that false comes with an
  // error. After any error the document is discarded, not closed.
  if (!spool.IsOpen() && !ErrorCode()) SetErrorText(kErrUnableToOpen, vstring(), vstring(spool.Path()));
  if (ErrorCode() || !spool.IsOpen()) {
    spool.Discard();
    return false;
  }
  return spool.Close();
}

}  // namespace

bool export_graph_tex(Graph& graph, const std::string& path, const GraphExportOptions& options, bool fullDocument) {
  if (ErrorCode()) return false;
  std::string picture;
  // The picture goes first, so when it fails no document is started that would point to it.
  if (!write_picture(graph, path, options, &picture)) return false;
  double w = options.width, h = options.height;
  // One missing dimension replaces both. Only the width reaches the document, so LaTeX keeps the
  // picture's proportions.
  if (w <= 0 || h <= 0) graph_export_size(graph, &w, &h, true);
  DiskSpool spool(path, nullptr);
  TeXFilter tex;
  tex.SetFullDocument(fullDocument);
  if (fullDocument) tex.BeginDocument(spool);
  const char* figure = options.landscape ? "sidewaysfigure" : "figure";
  char size[32];
  std::snprintf(size, sizeof size, "%.2fin", w);
  spool.Write(std::string("\\begin{") + figure + "}[htbp]\n\\centering\n\\includegraphics[width=" + size + "]{" +
              picture + "}\n\\end{" + figure + "}\n");
  tex.EndDocument(spool);
  return finish(spool);
}

bool export_graph_md(Graph& graph, const std::string& path, const GraphExportOptions& options) {
  if (ErrorCode()) return false;
  std::string picture;
  if (!write_picture(graph, path, options, &picture)) return false;
  DiskSpool spool(path, nullptr);
  const std::string name = graph.GetName().str();
  spool.Write("![" + (name.empty() ? std::string("Graph") : name) + "](" + picture + ")\n");
  return finish(spool);
}
