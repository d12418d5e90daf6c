// Mixed graphs: series of one data set drawn as bars and lines, their information and records.
#include <gtest/gtest.h>

#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"
#include "output/graph/attributes/gr_mixed_layer_info.h"
#include "output/graph/objects/legend.h"
#include "output/graph/records/graph_records.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

using mixed_layers::Entries;

TEST(MixedLayers, InformationOperations) {
  GrAttributes a;
  // A band needs two columns, so its entry takes elements 0 and 1 although the count passed is 1,
  // and the second entry stays empty.
  mixed_layers::InitForSeries(a, 1, kTypeAreaBand);
  ASSERT_EQ(a.mixedInfo.size(), 2u);
  EXPECT_EQ(a.mixedInfo[0].elements, (std::vector<int>{0, 1}));
  EXPECT_TRUE(a.mixedInfo[1].elements.empty());
  mixed_layers::InitForSeries(a, 4, kTypeBar);
  Entries& e = a.mixedInfo;
  // With four series no entry holds child 7, and the lookup answers with the line type.
  EXPECT_EQ(mixed_layers::TypeOfChild(e, 7), kTypeLine);
  EXPECT_EQ(mixed_layers::TypeOfChild(e, 0), kTypeBar | kTypeMixedBit);
  EXPECT_EQ(mixed_layers::FindByType(e, kTypeBar), 0);  // the mixed bit is not compared
  // Unlike the mixed bit, the stacked bit counts in the comparison, so the plain bar entry does
  // not match.
  EXPECT_EQ(mixed_layers::FindByType(e, kTypeBar | kTypeStackedBit), -1);
  // Elements are stored from 0 but written from 1: the line entry's 1, 2, 3 read "2,3,4".
  EXPECT_EQ(mixed_layers::ChildrenText(e, 1), "2,3,4");
  // Child 0 was the bar entry's only element. What remains is the line entry with 1, 2, 3 at index
  // 0 and the new spike entry with 0 at index 1.
  mixed_layers::MoveChild(e, 0, kTypeSpike);  // the emptied bar entry goes
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(TypeCodeOf(e[1].typeWord), kTypeSpike);
  // The spike entry holds child 0 and the line entry starts at child 1, so sorting swaps them; the
  // line entry that gets priority 10 below is therefore at index 1.
  mixed_layers::SortByFirstChild(a);
  EXPECT_EQ(TypeCodeOf(a.mixedInfo[0].typeWord), kTypeSpike);
  a.mixedLinesLast = true;
  mixed_layers::ApplyLinesLast(a);
  EXPECT_EQ(a.mixedInfo[1].priority, 10);
  GrAttributes b;
  b.mixedInfo = a.mixedInfo;
  // The lists still compare equal after this change, so priority takes no part in Equals.
  b.mixedInfo[0].priority = 3;
  EXPECT_TRUE(mixed_layers::Equals(a.mixedInfo, b.mixedInfo));
}

TEST(MixedLayers, BarsAndLinesFromOneDataSet) {
  // One Add call on a mixed type makes two layers: the first column becomes the bars and the other
  // two the lines.
  RecordedGraph g(kTypeBar | kTypeMixedBit);
  g.Add({Column({4, 2, 3}), Column({1, 3, 2}), Column({2, 2, 4})}, {"A", "B", "C"});
  ASSERT_EQ(g.graph->LayerCount(), 2);
  EXPECT_EQ(g.graph->Layer(0)->elementList, (std::vector<int>{0}));
  EXPECT_EQ(g.graph->Layer(1)->elementList, (std::vector<int>{1, 2}));
  EXPECT_EQ(TypeCodeOf(g.graph->Layer(1)->TypeWord()), kTypeLine);
  g.Draw();
  g.graph->Prepare();
  const std::vector<LegendEntry> entries = g.graph->GetLegend()->CollectEntries();
  ASSERT_EQ(entries.size(), 3u);
  // Legend entries follow the data columns across both layers; the bar reports kind 1 and the line
  // after it kind 0.
  EXPECT_EQ(entries[0].kind, 1);
  EXPECT_EQ(entries[1].kind, 0);
  EXPECT_EQ(entries[2].text, "C");
  // One style per data column, shared by the layers.
  EXPECT_EQ(g.graph->Layer(1)->series[2]->styleNode, g.graph->GetAttributes()->GetElem(2, false));

  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  ObjEntry entry;
  // Write has to come before Attach, which uses the same entry to reach the record in the memory
  // stream.
  g.graph->Write(file, entry);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  std::unique_ptr<Graph> back(ReadGraphRecord(in, file));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(mixed_layers::Equals(back->GetAttributes()->mixedInfo, g.graph->GetAttributes()->mixedInfo));
  EXPECT_EQ(back->Layer(1)->elementList, (std::vector<int>{1, 2}));
  RecordedGraph view(kTypeLine);
  // The graph was already drawn once above, so this is its second drawing, to be compared with the
  // second one of the view.
  const std::string before = g.Draw();
  // This leaves back null, so the checks on the restored graph stand before it.
  view.graph = std::move(back);
  view.Draw();  // the second drawing starts from the same device state as the original's
  EXPECT_EQ(view.Draw(), before);
}

}  // namespace
