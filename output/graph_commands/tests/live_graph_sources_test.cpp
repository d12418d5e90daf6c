// Automatic graphs follow the objects their link reads: a change of a source reaches the graph
// through the dependency view hooks, each change once, and only while updating is automatic.
#include "output/graph_commands/live_graph_sources.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_procedures.h"
#include "output/graph_commands/live_graph.h"

namespace {

std::unique_ptr<Graph> line_graph(int rows) {
  auto g = std::make_unique<Graph>(kTypeLine, nullptr, nullptr);
  GraphData data;
  data.columns = {std::vector<double>(static_cast<size_t>(rows), 1.0)};
  data.names = {"Y"};
  g->AddDataLayers(data);
  g->InitElementDefaults(false, true);
  return g;
}

// What the program installs: a graph named by a change is brought up to date.
class RefreshGraphs final : public DependencyViewHooks {
public:
  void RefreshViews(nobject& owner, nobject*, bool) override {
    if (auto* graph = dynamic_cast<Graph*>(&owner)) refresh_live_graph(*graph);
  }
};

class LiveGraphSources : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page = std::make_unique<workfile>();
    page->InitializeUndated(4);
    y = Add("Y");
    x = Add("X");
    Add("Z");
    set_dependency_view_hooks(&refresh);
    set_live_graph_host(LiveGraphHost{nullptr, [this](const LiveGraph&) {
                                        ++rebuilds;
                                        return line_graph(4);
                                      }});
    auto g = line_graph(4);
    g->SetName("GL", false);
    LiveGraph link;
    link.viewWord = "LINE";
    link.seriesText = "y log(x)*2";
    set_live_graph(*g, link);
    graph = g.get();
    page->AddObject(std::move(g));
  }
  void TearDown() override {
    set_live_graph_host(LiveGraphHost{});
    set_dependency_view_hooks(nullptr);
    page.reset();
    ClearError();
  }
  series* Add(const char* name) {
    auto s = std::make_unique<series>(*page);
    s->Fill(1);
    s->SetName(name, false);
    series* raw = s.get();
    page->AddObject(std::move(s));
    return raw;
  }
  void Change(series& s) {
    s.Fill(2);
    s.MarkModified();
    notify_dependents(s);
  }
  std::vector<std::string> SourceNames() const {
    std::vector<std::string> names;
    if (const dependencySpec* r = dependency_record(*graph))
      for (const nobject* o : r->SourceObjects()) names.push_back(o->GetName().str());
    return names;
  }
  RefreshGraphs refresh;
  std::unique_ptr<workfile> page;
  series* y = nullptr;
  series* x = nullptr;
  Graph* graph = nullptr;
  int rebuilds = 0;
};

}  // namespace

TEST(LiveSourceNames, NamesOfASourceTextEachOnceWithoutNumbersOrQuotedTexts) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"y x", {"Y", "X"}},
      {"g", {"G"}},
      {"log(y)*z + 1e5 - y", {"LOG", "Y", "Z"}},
      {"@trend(\"1990\") y_2 2.5x", {"@TREND", "Y_2"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(live_source_names(c.text), c.names) << c.text;
}

TEST_F(LiveGraphSources, AnAutomaticGraphFollowsEverySourceItReads) {
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetUpdate, "a", ""));
  EXPECT_EQ(rebuilds, 1);  // automatic updating brings the graph up to date at once
  EXPECT_EQ(SourceNames(), (std::vector<std::string>{"Y", "X"}));
  Change(*y);
  EXPECT_EQ(rebuilds, 2);
  Change(*x);
  EXPECT_EQ(rebuilds, 3);
  Change(*static_cast<series*>(page->FindObject(vstring("Z"), 0, false)));
  EXPECT_EQ(rebuilds, 3);  // not read by the graph
  // One observation assigned reaches the graph too.
  y->SetValue(2, 9);
  y->MarkModified();
  notify_observation_changed(*y, 2);
  EXPECT_EQ(rebuilds, 4);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(LiveGraphSources, ManualOrSwitchedOffGraphsStopFollowing) {
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetUpdate, "a", ""));
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetUpdate, "m", ""));
  EXPECT_EQ(dependency_record(*graph), nullptr);
  EXPECT_EQ(dependency_record(*y), nullptr);  // the source keeps no record for the graph
  const int before = rebuilds;
  Change(*y);
  EXPECT_EQ(rebuilds, before);
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetUpdate, "a", ""));
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetUpdate, "off", ""));
  Change(*x);
  EXPECT_EQ(rebuilds, before + 1);  // only the rebuild of SETUPDATE(A) itself
}

// A graph deleted from its page leaves its sources: a later change reaches nothing.
TEST_F(LiveGraphSources, ADeletedGraphLeavesItsSources) {
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetUpdate, "a", ""));
  ASSERT_EQ(page->DeleteObject(vstring("GL"), 0, true), 1);
  EXPECT_TRUE(dependents_of(*y).empty());
  Change(*y);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(ErrorCode(), 0);
}
