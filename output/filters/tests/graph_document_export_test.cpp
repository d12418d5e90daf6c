// Graphs saved as LaTeX and Markdown documents, through the writer the filters give the graph
// commands.
#include "output/filters/graph_document_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/errors/error_state.h"
#include "output/filters/save_writers.h"
#include "output/filters/tests/read_back.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_procedures.h"
#include "platform/canvas/cairo_canvas.h"

namespace {

std::unique_ptr<Graph> SmallGraph() {
  ClearError();
  GraphSourceData data;
  data.columns = {{1, 3, 2, 4}};
  data.names = {"X"};
  GraphCommandSettings settings;
  return build_graph_from_data(0x10, settings, data);
}

// LaTeX and Markdown saves write the picture beside the document and refer to it by name.
TEST(GraphDocuments, ReferToTheirPicture) {
  register_filter_save_writers();
  auto g = SmallGraph();
  ASSERT_NE(g, nullptr);
  g->SetName(vstring("GR"), false);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tabrix_graph_save_doc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(graph_save_procedure(*g, "T=TEX, W=4, TEXSPEC, LAND", (dir / "fig").string())) << ErrorCode();
  const std::string tex = read_file((dir / "fig.tex").string());
  EXPECT_NE(tex.find("\\documentclass"), std::string::npos) << tex;
  EXPECT_NE(tex.find("\\begin{sidewaysfigure}"), std::string::npos) << tex;
  EXPECT_NE(tex.find("\\includegraphics[width=4.00in]{fig.png}"), std::string::npos) << tex;
  EXPECT_NE(tex.find("\\end{document}"), std::string::npos) << tex;
  canvas::Image img;
  EXPECT_TRUE(canvas::CairoCanvas::ReadPng((dir / "fig.png").string(), &img));
  EXPECT_TRUE(graph_save_procedure(*g, "T=TEX, -TEXSPEC", (dir / "bare").string())) << ErrorCode();
  EXPECT_EQ(read_file((dir / "bare.tex").string()).find("documentclass"), std::string::npos);
  EXPECT_TRUE(graph_save_procedure(*g, "T=MD", (dir / "note.md").string())) << ErrorCode();
  EXPECT_EQ(read_file((dir / "note.md").string()), "![GR](note.png)\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "note.png"));
  // A folder that does not exist: neither picture nor document is written.
  EXPECT_FALSE(graph_save_procedure(*g, "T=MD", (dir / "missing" / "x.md").string()));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  std::filesystem::remove_all(dir);
}

}  // namespace
