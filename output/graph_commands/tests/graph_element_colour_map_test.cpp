// SETELEMMAP: which element, which words, and symbols drawn in the colours of the map.
#include "output/graph_commands/graph_element_colour_map.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/workio_file.h"
#include "output/graph/attributes/element_colour_map.h"
#include "output/graph/records/graph_records.h"
#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/graph_procedures.h"

namespace {

// Y = -2, -1, 1, 2 drawn with circles.
struct CircleGraph : RecordedGraph {
  CircleGraph() : RecordedGraph(kTypeLine) {
    graph->GetAttributes()->legend.attr = 0;
    Add({Column({-2, -1, 1, 2}), Column({1, 1, 1, 1})}, {"Y", "W"});
    graph->Layer(0)->StyleOf(0)->symbol = 1;
  }
};

// The colour of the last pen selected before each symbol (ellipses at one centre are one
// symbol), in drawing order.
std::vector<std::string> symbol_colours(const std::string& drawn) {
  std::vector<std::string> colours;
  std::istringstream in(drawn);
  std::string line, pen, lastCentre;
  while (std::getline(in, line)) {
    if (line.rfind("pen ", 0) == 0 && line != "pen none") {
      pen = line.substr(4, line.find(' ', 4) - 4);
    } else if (line.rfind("ellipse ", 0) == 0) {
      std::istringstream words(line.substr(8));
      std::string x, y;
      words >> x >> y;
      if (x + " " + y == lastCentre) continue;
      lastCentre = x + " " + y;
      colours.push_back(pen);
    }
  }
  return colours;
}

TEST(ElementColourMap, ElementsAndWordsThatGiveNoMapAreErrors) {
  struct Case {
    const char* element;
    const char* words;
    int error;
  } cases[] = {
      {"3", "posneg", kErrElementOption},  // two elements
      {"x", "posneg", kErrElementOption},
      {"1.5", "posneg", kErrElementOption},
      {"1", "posclr(red)", 833},  // no map type
      {"1", "nosuch", 2906},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.words);
    CircleGraph g;
    EXPECT_FALSE(run_graph_procedure(*g.graph, kProcSetElemMap, c.element, c.words));
    EXPECT_EQ(ErrorCode(), c.error);
    EXPECT_EQ(g.graph->Layer(0)->StyleOf(0)->colourMap, nullptr);
    ClearError();
  }
}

TEST(ElementColourMap, SymbolsTakeTheMapColourOfTheirValue) {
  CircleGraph plain;
  const std::vector<std::string> one = symbol_colours(plain.Draw());
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(std::set<std::string>(one.begin(), one.end()).size(), 1u);

  for (const char* element : {"1", "0"}) {  // element 0 stands for the first
    CircleGraph g;
    ASSERT_TRUE(run_graph_procedure(*g.graph, kProcSetElemMap, element, "posneg"));
    const std::vector<std::string> mapped = symbol_colours(g.Draw());
    ASSERT_EQ(mapped.size(), 4u);
    EXPECT_EQ(mapped[0], mapped[1]);  // negative values
    EXPECT_EQ(mapped[2], mapped[3]);  // positive values
    EXPECT_NE(mapped[1], mapped[2]);
  }
}

// The map is kept with the graph in the workfile and colours the read-back graph the same way.
TEST(ElementColourMap, MapIsStoredWithTheGraph) {
  CircleGraph g;
  ASSERT_TRUE(run_graph_procedure(*g.graph, kProcSetElemMap, "1", "posneg"));
  const std::vector<std::string> drawn = symbol_colours(g.Draw());
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  ObjEntry entry;
  g.graph->Write(file, entry);
  ASSERT_EQ(ErrorCode(), 0);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  std::unique_ptr<Graph> back(ReadGraphRecord(in, file));
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Layer(0)->StyleOf(0)->colourMap, nullptr);
  EXPECT_EQ(back->Layer(0)->StyleOf(1)->colourMap, nullptr);
  g.rec.Clear();
  back->Render(&g.dc);
  EXPECT_EQ(symbol_colours(g.rec.Text()), drawn);
}

// A refresh (as after a rebuild from changed data) colours by the values as they are now.
TEST(ElementColourMap, RefreshFollowsChangedValues) {
  CircleGraph g;
  ASSERT_TRUE(run_graph_procedure(*g.graph, kProcSetElemMap, "1", "posneg"));
  const std::vector<std::string> before = symbol_colours(g.Draw());
  ASSERT_EQ(before.size(), 4u);
  const double flipped[] = {2, 1, -1, -2};
  g.graph->Layer(0)->series[0]->FillFromValues(flipped, 4, true);
  refresh_element_colour_maps(*g.graph);
  const std::vector<std::string> after = symbol_colours(g.Draw());
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[3]);
  EXPECT_EQ(after[3], before[0]);
  EXPECT_NE(after[0], after[3]);
}

}  // namespace
