// Drawing a graph: the preparation and drawing passes of a line graph over a long sample and of a
// bar graph, into a recording canvas (no rasterising), and writing a graph record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"
#include "output/graph/core/graph.h"
#include "output/graph/render/graph_dc.h"
#include "platform/canvas/recording_canvas.h"

namespace {

// excludeEvery > 0 leaves every such observation out of the sample (a segmented line graph).
std::unique_ptr<Graph> MakeGraph(std::uint64_t type, int series, int rows, int excludeEvery = 0) {
  auto graph = std::make_unique<Graph>(type, nullptr, nullptr);
  GraphData data;
  if (excludeEvery > 0) {
    data.included.assign(rows, 1);
    for (int t = excludeEvery; t < rows; t += excludeEvery) data.included[t] = 0;
  }
  for (int k = 0; k < series; ++k) {
    std::vector<double> v(rows);
    for (int t = 0; t < rows; ++t) v[t] = std::sin(0.01 * t + k) * (k + 1) + 0.001 * t;
    data.columns.push_back(std::move(v));
    data.names.push_back("S" + std::to_string(k));
  }
  graph->AddDataLayers(data);
  graph->InitElementDefaults(false, true);
  if (excludeEvery > 0) graph->GetAttributes()->dates.sampleBreaks = 0x04;
  return graph;
}

void Render(benchmark::State& state, std::uint64_t type, int excludeEvery = 0) {
  ClearError();
  auto graph = MakeGraph(type, 4, static_cast<int>(state.range(0)), excludeEvery);
  canvas::RecordingCanvas canvas;
  GraphDC dc;
  dc.SetKind(GraphDC::kPng);
  dc.AttachDC(&canvas, true);
  dc.SetColorMode(1);
  dc.SetRect({0, 0, 1200, 800});
  for (auto _ : state) {
    canvas.Clear();
    graph->Render(&dc);
    benchmark::DoNotOptimize(canvas.Calls().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}

void BM_LineGraphRender(benchmark::State& state) { Render(state, kTypeLine); }
void BM_BarGraphRender(benchmark::State& state) { Render(state, kTypeBar); }
// Reading series through the cursor of a sample with a gap every 100 observations.
void BM_SegmentedLineGraphRender(benchmark::State& state) { Render(state, kTypeLine, 100); }

void BM_GraphRecordWrite(benchmark::State& state) {
  ClearError();
  auto graph = MakeGraph(kTypeLine, 4, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto stream = std::make_shared<MemoryByteStream>();
    workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
    ObjEntry entry;
    graph->Write(file, entry);
    benchmark::DoNotOptimize(stream->bytes().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}

}  // namespace

BENCHMARK(BM_LineGraphRender)->Arg(100)->Arg(10000);
BENCHMARK(BM_BarGraphRender)->Arg(100)->Arg(1000);
BENCHMARK(BM_SegmentedLineGraphRender)->Arg(10000);
BENCHMARK(BM_GraphRecordWrite)->Arg(10000);
