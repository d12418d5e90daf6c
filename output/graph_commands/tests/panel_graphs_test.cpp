/*
 * Checks how build_panel_graph turns cross-sections of data into graphs, either as one panel for
 * each cross-section or combined in a single layer. A small fixture supplies the source, in which
 * one cross-section is empty, and the tests count panels or layer elements and read their titles
 * and legends. Failures come back as a null graph with the reason in the shared error state. The
 * parsing of the panel= option words is checked separately from the building.
 */
#include "output/graph_commands/panel_graphs.h"

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/objects/gr_text_object.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Three cross-sections over four common rows; the second has no value in the sample.
struct PanelFixture {
  explicit PanelFixture(int seriesCount) : rows(4) {
    // The error state is shared between tests, so it is cleared first; otherwise ErrorCode() could
    // report an earlier test's failure.
    ClearError();
    // The source points at this fixture's own rows, so a copied fixture would still refer to the
    // original's. Build it in place and keep it alive while the source is used.
    source.sample = &rows;
    source.sourceName = "GDP";
    for (int i = 0; i < seriesCount; ++i) source.names.push_back(i == 0 ? "GDP" : "CONS");
    const char* ids[] = {"US", "UK", "JP"};
    for (int j = 0; j < 3; ++j) {
      PanelSection s;
      s.id = ids[j];
      for (int i = 0; i < seriesCount; ++i) {
        std::vector<double> c(4, dNA);
        // The first row tells cross-sections apart: series 0 starts with 1.0 in US (j = 0) and 3.0
        // in JP (j = 2). UK (j = 1) keeps its missing values. The second row holds 2.0 + i and so
        // tells the series apart.
        if (j != 1) c = {1.0 + j, 2.0 + i, 3.0, 4.0};
        s.columns.push_back(c);
      }
      source.sections.push_back(std::move(s));
    }
  }
  // Collects the direct children that are graphs, in their stored order, and passes over other
  // objects such as titles. The pointers still belong to g and must not outlive it.
  std::vector<Graph*> Panels(Graph& g) {
    std::vector<Graph*> out;
    for (GraphObject* c : g.children)
      if (Graph* sub = GraphObject::AsGraph(c)) out.push_back(sub);
    return out;
  }
  static std::string Title(Graph& g) { return g.TitleObject() ? g.TitleObject()->text : std::string(); }
  vsample rows;
  PanelGraphSource source;
  GraphCommandSettings settings;
};

TEST(PanelGraphs, IndividualSkipsCrossSectionsWithoutData) {
  PanelFixture f(1);
  auto g = build_panel_graph(kTypeLine, PanelMethod{kPanelIndividual}, f.settings, f.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  ASSERT_TRUE(g->IsMultiple());
  const auto panels = f.Panels(*g);
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(PanelFixture::Title(*panels[0]), "US");
  EXPECT_EQ(PanelFixture::Title(*panels[1]), "JP");
  // One series: the container names it and the panels need no legend.
  EXPECT_EQ(PanelFixture::Title(*g), "GDP");
  EXPECT_FALSE(panels[0]->GetAttributes()->legend.attr & kLegendShown);
}

TEST(PanelGraphs, IndividualMultipleHasOnePanelPerSeriesAndCrossSection) {
  PanelFixture f(2);
  auto g = build_panel_graph(kTypeLine | kGraphMultiple, PanelMethod{kPanelIndividual}, f.settings, f.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  const auto panels = f.Panels(*g);
  // Two series times the two cross-sections that have data.
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(PanelFixture::Title(*panels[0]), "US - GDP");
  EXPECT_EQ(PanelFixture::Title(*panels[3]), "JP - CONS");
  EXPECT_EQ(g->GetAttributes()->panelMethod, 0x1101);  // individual, multiple
}

TEST(PanelGraphs, MedianFanKeepsItsMethodWord) {
  PanelFixture f(1);
  auto g = build_panel_graph(kTypeLine, PanelMethod{kPanelMedian, 7}, f.settings, f.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  EXPECT_EQ(g->GetAttributes()->panelMethod, 0x174);
}

TEST(PanelGraphs, CombineNamesOneElementPerCrossSection) {
  PanelFixture one(1);
  auto g = build_panel_graph(kTypeLine, PanelMethod{kPanelCombine}, one.settings, one.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  ASSERT_EQ(g->LayerCount(), 1);
  const GraphLayer& layer = *g->Layer(0);
  // UK has no values and adds no element, so JP follows US directly.
  ASSERT_EQ(layer.series.size(), 2u);
  EXPECT_EQ(layer.LegendText(0), "US");
  EXPECT_EQ(layer.LegendText(1), "JP");

  PanelFixture two(2);
  auto both = build_panel_graph(kTypeLine, PanelMethod{kPanelCombine}, two.settings, two.source);
  ASSERT_NE(both, nullptr);
  // With several series the legend joins cross-section and series name. Element 1 is still US, so
  // all series of one cross-section come before the next cross-section.
  EXPECT_EQ(both->Layer(0)->LegendText(1), "US-CONS");
  EXPECT_EQ(both->Layer(0)->series.size(), 4u);
}

TEST(PanelGraphs, NoDataAnywhere) {
  PanelFixture f(1);
  // Clearing column 0 is enough, because the fixture was built with a single series.
  for (PanelSection& s : f.source.sections) s.columns[0].assign(4, dNA);
  EXPECT_EQ(build_panel_graph(kTypeLine, PanelMethod{kPanelIndividual}, f.settings, f.source), nullptr);
  EXPECT_EQ(ErrorCode(), kErrNoDataValues);
  // The failure just provoked is removed so that it cannot be mistaken for one from the next
  // build.
  ClearError();
  // COMBINE keeps one empty element.
  auto g = build_panel_graph(kTypeLine, PanelMethod{kPanelCombine}, f.settings, f.source);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Layer(0)->series.size(), 1u);
  EXPECT_EQ(g->Layer(0)->LegendText(0), "JP");
}

TEST(PanelGraphs, PanelOptionWords) {
  // The fallback has band kind 7 so that a leak would show: a recognised word without a band must
  // give 0, not keep the 7. The fallback is returned whole when no option is recognised or there
  // are none.
  const PanelMethod fallback{kPanelCombine, 7};
  struct Case {
    std::vector<std::string> options;
    PanelMethod method;
  } cases[] = {{{"panel=individual"}, {kPanelIndividual, 0}}, {{"m", "PANEL=C"}, {kPanelCombine, 0}},
               {{"panel=stack"}, {kPanelStack, 0}},         {{"panel=mean"}, {kPanelMean, 0}},
               {{"panel=mean2sd"}, {kPanelMean, 2}},        {{"panel=MEANFAN"}, {kPanelMean, 4}},
               {{"panel=median"}, {kPanelMedian, 0}},       {{"panel=med025"}, {kPanelMedian, 4}},
               {{"panel=medmxmn"}, {kPanelMedian, 5}},      {{"panel=med005"}, {kPanelMedian, 6}},
               {{"panel=medfan"}, {kPanelMedian, 7}},       {{"panel=xyz"}, fallback},
               {{}, fallback}};
  for (const Case& c : cases) {
    const PanelMethod m = panel_method_of_options(c.options, fallback);
    EXPECT_EQ(m.mode, c.method.mode) << (c.options.empty() ? "" : c.options.back());
    EXPECT_EQ(m.bandKind, c.method.bandKind) << (c.options.empty() ? "" : c.options.back());
  }
}

}  // namespace

TEST(PanelGraphs, IndividualScatterMatrixForEveryCrossSection) {
  PanelFixture f(3);
  auto full = build_panel_graph(kTypeScatter | kGraphScatterMatrix, PanelMethod{kPanelIndividual}, f.settings, f.source);
  ASSERT_NE(full, nullptr) << ErrorCode();
  auto panels = f.Panels(*full);
  // Panels run one cross-section after another: 0 to 8 are US and 9 to 17 are JP.
  ASSERT_EQ(panels.size(), 18u);  // 3 x 3 for US and JP; UK has no data
  EXPECT_EQ(PanelFixture::Title(*panels[0]), "US");
  EXPECT_EQ(PanelFixture::Title(*panels[8]), "US");
  EXPECT_EQ(PanelFixture::Title(*panels[9]), "JP");
  EXPECT_EQ(full->multCols, 3);  // one grid row per matrix row
  auto lower = build_panel_graph(kTypeScatter | kGraphLowerTriangle, PanelMethod{kPanelIndividual}, f.settings, f.source);
  ASSERT_NE(lower, nullptr) << ErrorCode();
  // A lower triangle of three series has the pairs (0,1), (0,2) and (1,2), so two cross-sections
  // make six panels.
  EXPECT_EQ(f.Panels(*lower).size(), 6u);
}

TEST(PanelGraphs, ScatterMatricesStopAtAThousandPanels) {
  // Ten members make 100 panels a cross-section: no cross-section starts after the tenth.
  PanelFixture f(10);
  // With US and JP these make fourteen cross-sections that have data, or 1400 panels if nothing
  // stopped them.
  for (int j = 0; j < 12; ++j) {
    PanelSection s;
    s.id = "C" + std::to_string(j);
    s.columns.assign(10, std::vector<double>{1, 2, 3, 4});
    f.source.sections.push_back(std::move(s));
  }
  auto g = build_panel_graph(kTypeScatter | kGraphScatterMatrix, PanelMethod{kPanelIndividual}, f.settings, f.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  EXPECT_EQ(f.Panels(*g).size(), 1000u);
}

TEST(PanelGraphs, IndividualPairsPerCrossSection) {
  PanelFixture f(4);
  auto g = build_panel_graph(kTypeScatter | kGraphPairs | kGraphMultiple, PanelMethod{kPanelIndividual}, f.settings, f.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  const auto panels = f.Panels(*g);
  ASSERT_EQ(panels.size(), 4u);  // two pairs for US and JP
  // JP in second place shows that the panels go pair by pair, with the cross-sections inside each
  // pair, unlike the scatter matrices.
  EXPECT_EQ(PanelFixture::Title(*panels[1]), "JP");
  EXPECT_EQ(panels[2]->Layer(0)->series.size(), 2u);
}

TEST(PanelGraphs, CombinedScatterPairsEveryCrossSectionWithItsOwnX) {
  PanelFixture f(2);
  auto g = build_panel_graph(kTypeScatter, PanelMethod{kPanelCombine}, f.settings, f.source);
  ASSERT_NE(g, nullptr) << ErrorCode();
  const GraphLayer& layer = *g->Layer(0);
  // The pairs flag was not asked for but is set by the build. Without it a scatter takes its first
  // series as X for all the others, and JP would be drawn against US's X.
  EXPECT_TRUE(layer.TypeWord() & kGraphPairs);
  ASSERT_EQ(layer.series.size(), 4u);
  EXPECT_EQ(layer.series[0]->RawValue(0), 1.0);  // US's X
  // The elements alternate X and Y: US GDP, US CONS, JP GDP, JP CONS. The legends checked below
  // are therefore those of the Y elements, 1 and 3.
  EXPECT_EQ(layer.series[2]->RawValue(0), 3.0);  // JP's X, not US's
  EXPECT_EQ(layer.LegendText(1), "US-CONS");
  EXPECT_EQ(layer.LegendText(3), "JP-CONS");
}
