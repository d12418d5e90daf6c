// Graphs stored in workfiles: a page holding a graph object is saved and opened again; the graph
// comes back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdlib.h>

#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/data_records.h"
#include "data/workfile/page.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/records/graph_records.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

// Each test starts with a cleared error state and its own temporary directory, which TearDown
// deletes with whatever was saved in it. The error state is cleared again at the end so that a
// failing test does not pass its code on to the next one.
class GraphWorkfile : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    register_data_record_readers();
    register_graph_kind();
    char templ[] = "/tmp/tabrix-graphwf-XXXXXX";
    // mkdtemp replaces the X characters in place and returns a pointer to the same array, so the
    // template must be writable, and the name is copied into dir_ before the array goes out of
    // scope.
    dir_ = mkdtemp(templ);
  }
  void TearDown() override {
    set_current_workfile(nullptr);
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string dir_;
};

TEST_F(GraphWorkfile, GraphSurvivesSaveAndOpen) {
  for (const char* name : {"graphs.wf1", "graphs.wf2"}) {
    SCOPED_TRACE(name);
    auto page = workfile_test::make_structured_page(workfile_test::Kind::Undated, "P");
    RecordedGraph g(kTypeLine);
    // The dNA at row 1 of the second series is there to check that a missing value is still
    // missing after opening.
    g.Add({Column({1, 3, 2, 5}), Column({2, dNA, 3, 4})}, {"GDP", "CONS"});
    g.graph->SetTitle("Stored graph", 0, 1);
    g.graph->AddLineObj(kAxisLeft, 2, 0x0000FF, 1, 1.0f);
    GrTextObject* note = g.graph->AddText("boxed", "B", 0, GrTextObject::kSmallBox, 0, 1);
    note->fillColor = 0x00FFFF;
    note->frameColor = 0x800000;
    g.Draw();
    // The second drawing is the one kept, because the opened graph is also drawn twice below; both
    // texts then come from a recorder that has drawn once already.
    const std::string before = g.Draw();
    g.graph->SetName("G1", false);
    // The page takes ownership here and g.graph becomes null, so the drawing and the name have to
    // be done before this line.
    page->AddObject(std::unique_ptr<nobject>(g.graph.release()));
    workbook book(std::move(page));
    const std::string path = dir_ + "/" + name;
    ASSERT_TRUE(save_workbook(book, vstring(path.c_str()))) << ErrorCode() << " " << CurrentErrorState().detail.str();
    std::unique_ptr<workbook> back = open_workbook(vstring(path.c_str()));
    ASSERT_NE(back, nullptr) << ErrorCode();
    nobject* found = back->PageAt(0)->FindObject(vstring("G1"), 0, false);
    ASSERT_NE(found, nullptr);
    auto* graph = dynamic_cast<Graph*>(found);
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->LayerCount(), 1);
    EXPECT_EQ(graph->Layer(0)->LegendText(1), "CONS");
    ASSERT_NE(graph->TitleObject(), nullptr);
    EXPECT_EQ(graph->TitleObject()->text, "Stored graph");
    const GrTextObject* boxed = nullptr;
    for (GraphObject* c : graph->children)
      if (auto* t = dynamic_cast<GrTextObject*>(c); t && t->text == "boxed") boxed = t;
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->boxSize, GrTextObject::kSmallBox);
    EXPECT_EQ(boxed->fillColor, 0x00FFFFu);
    EXPECT_EQ(boxed->frameColor, 0x800000u);
    // Values come back within one step of the 16-bit storage codes.
    const GrSeries& s = *graph->Layer(0)->series[0];
    // The column runs from 1 to 5, so one storage step is 4 / 61439, about 0.000065.
    EXPECT_NEAR(s.RawValue(1), 3, (5 - 1) / 61439.0);
    EXPECT_TRUE(graph->Layer(0)->series[1]->IsMissing(1));
    RecordedGraph view(kTypeLine);
    // The opened page still owns its graph, so the view gets a clone; handing it the found pointer
    // would delete the graph twice.
    view.graph.reset(static_cast<Graph*>(graph->Clone(nullptr)));
    view.Draw();
    const std::string after = view.Draw();
    // Only the number of recorded lines is compared, since values that come back a storage step
    // away may shift a coordinate.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(before.begin(), before.end(), '\n'));
  }
}

}  // namespace
