// Graphs of a sample with a gap in each sample-break mode (PAD, DROP, SEGMENT): the recorded
// drawings, and the date labels of the observation axis standing over the data they name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_procedures.h"
#include "platform/canvas/recording_canvas.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

DatePair Ymd(int y, int m, int d) {
  DatePair p(0, 0);
  date_from_ymd(p, y, m, d, false);
  return p;
}

// Quarterly 1990Q1-1992Q4 with 1991Q1 and 1991Q2 outside the sample.
struct GapGraph {
  GapGraph(std::uint64_t type, const std::string& mode) {
    ClearError();
    install_graph_axes();
    FreqSpec quarterly;
    int end = 0;
    EXPECT_TRUE(quarterly.Parse("Q", 1, &end, nullptr, 0, true, 0));
    sample = std::make_unique<vsample>(quarterly, Ymd(1990, 1, 1), Ymd(1992, 10, 1));
    GraphSourceData data;
    data.columns = {{1, 3, 2, 4, 9, 9, 3, 5, 4, 6, 5, 7}};
    data.names = {"Y"};
    data.sample = sample.get();
    data.included = {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    graph = build_graph_from_data(type, GraphCommandSettings{}, data);
    EXPECT_NE(graph, nullptr);
    run_graph_procedure(*graph, kProcOptions, "", mode);
    EXPECT_EQ(ErrorCode(), 0);
    dc.SetKind(GraphDC::kPng);
    dc.AttachDC(&rec, true);
    dc.SetColorMode(1);
    dc.SetRect({0, 0, 640, 420});
  }
  std::string Draw() {
    rec.Clear();
    graph->Render(&dc);
    return rec.Text();
  }
  std::vector<CalendarLabel> Labels() {
    auto* scale = dynamic_cast<TimeScaleObject*>(graph->GetChild(kPlaceDateScale));
    EXPECT_NE(scale, nullptr);
    std::vector<CalendarTick> ticks;
    std::vector<CalendarLabel> labels;
    if (scale) scale->Calendar().Collect(dc, &ticks, &labels);
    return labels;
  }

  std::unique_ptr<vsample> sample;
  std::unique_ptr<Graph> graph;
  canvas::RecordingCanvas rec;
  GraphDC dc;
};

struct ModeCase {
  const char* mode;
  const char* lineGolden;
  const char* barGolden;
};

const ModeCase kModes[] = {
    {"PAD", "breaks_line_pad.txt", "breaks_bar_pad.txt"},
    {"DROP", "breaks_line_drop.txt", "breaks_bar_drop.txt"},
    {"SEGMENT", "breaks_line_segment.txt", "breaks_bar_segment.txt"},
};

TEST(SampleBreakDrawing, LineAndBarGraphsInEachMode) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.mode);
    GapGraph line(0x10, c.mode);
    canvas::golden::ExpectMatchesGolden(kData, c.lineGolden, line.Draw());
    GapGraph bar(0x20, c.mode);
    canvas::golden::ExpectMatchesGolden(kData, c.barGolden, bar.Draw());
  }
}

TEST(SampleBreakDrawing, SlotsTakenByEachMode) {
  const struct {
    const char* mode;
    int slots;  // 0: one per observation of the range
    double gapStep;  // position of 1991Q3 less that of 1990Q4, in slots
  } cases[] = {{"PAD", 0, 3}, {"DROP", 10, 1}, {"SEGMENT", 9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    GapGraph g(0x10, c.mode);
    g.Draw();
    const ObsAxis& axis = g.graph->GetObsAxis();
    EXPECT_EQ(axis.slots.SlotCount(), c.slots);
    EXPECT_NEAR(axis.Position(6) - axis.Position(3), c.gapStep * axis.step, 1e-9);
  }
}

// Every date label stands within the room of the observations it names, and a label never names
// an observation outside the sample.
TEST(SampleBreakDrawing, DateLabelsStayInStepWithTheData) {
  for (const ModeCase& c : kModes) {
    for (const std::uint64_t type : {0x10ULL, 0x20ULL}) {
      SCOPED_TRACE(std::string(c.mode) + (type == 0x10 ? " line" : " bar"));
      GapGraph g(type, c.mode);
      g.Draw();
      const std::vector<CalendarLabel> labels = g.Labels();
      ASSERT_FALSE(labels.empty());
      const ObsAxis& axis = g.graph->GetObsAxis();
      for (const CalendarLabel& l : labels) {
        SCOPED_TRACE(l.text);
        EXPECT_TRUE(l.obs != 4 && l.obs != 5);
        // Yearly labels centre over the year's observations: from the labelled one to at most
        // the year's last.
        const int yearEnd = (l.obs / 4) * 4 + 3;
        EXPECT_GE(l.centre, axis.Position(l.obs) - axis.step / 2 - 1);
        EXPECT_LE(l.centre, axis.Position(yearEnd) + axis.step / 2 + 1);
      }
    }
  }
}

TEST(SampleBreakDrawing, DropLeavesPadAndSegmentOff) {
  GapGraph g(0x10, "PAD CONNECT");
  EXPECT_EQ(g.graph->GetAttributes()->dates.sampleBreaks, 0x03);
  run_graph_procedure(*g.graph, kProcOptions, "", "DROP");
  EXPECT_EQ(g.graph->GetAttributes()->dates.sampleBreaks, 0x02);
  run_graph_procedure(*g.graph, kProcOptions, "", "SEGMENT DISCONNECT");
  EXPECT_EQ(g.graph->GetAttributes()->dates.sampleBreaks, 0x04);
}

}  // namespace
