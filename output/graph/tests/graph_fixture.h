/*
 * Ties a recording canvas, a drawing context and one graph together, so a test can add columns,
 * draw, and read the result back as text. Construction clears the error state, so an error read
 * later comes from the test's own calls. Draw empties the canvas first, so its string holds one
 * drawing.
 */
#pragma once
// Small graphs built from fixed data and drawn into a recording canvas (fixed text metrics), so
// that drawings compare exactly with golden files.
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/render/graph_dc.h"
#include "platform/canvas/recording_canvas.h"
#include "platform/tabrixcommon/na.h"

struct RecordedGraph {
  explicit RecordedGraph(std::uint64_t type, int width = 640, int height = 420) {
    ClearError();
    dc.SetKind(GraphDC::kPng);
    dc.AttachDC(&rec, true);
    dc.SetColorMode(1);
    dc.SetRect({0, 0, width, height});
    graph = std::make_unique<Graph>(type, nullptr, nullptr);
  }
  GraphLayer* Add(std::vector<std::vector<double>> columns, std::vector<std::string> names) {
    GraphData data;
    data.columns = std::move(columns);
    data.names = std::move(names);
    GraphLayer* layer = graph->AddDataLayers(data);
    graph->InitElementDefaults(false, true);
    return layer;
  }
  std::string Draw() {
    rec.Clear();
    graph->Render(&dc);
    return rec.Text();
  }

  // Members are destroyed in reverse order: graph goes first, then dc, then the canvas whose
  // address dc holds.
  canvas::RecordingCanvas rec;
  GraphDC dc;
  std::unique_ptr<Graph> graph;
};

inline std::vector<double> Column(std::initializer_list<double> v) { return std::vector<double>(v); }
