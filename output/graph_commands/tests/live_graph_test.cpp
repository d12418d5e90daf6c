// The link of a graph to its data: update flags, the stored text, SETUPDATE and UPDATE.
#include "output/graph_commands/live_graph.h"

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_procedures.h"

namespace {

// Puts the values into one data column, so Layer(0)->rows equals their number; the tests read that
// count to see whether a rebuild replaced the data.
std::unique_ptr<Graph> line_graph(std::vector<double> values) {
  auto g = std::make_unique<Graph>(kTypeLine, nullptr, nullptr);
  GraphData data;
  data.columns = {std::move(values)};
  data.names = {"Y"};
  g->AddDataLayers(data);
  g->InitElementDefaults(false, true);
  return g;
}

// The default flags of 0 mean a graph that is linked but has updating switched off.
LiveGraph linked(int flags = 0) {
  LiveGraph link;
  link.viewWord = "LINE";
  link.options = "m, o=3";
  link.seriesText = "y x";
  link.updateFlags = flags;
  return link;
}

// A program host that counts rebuilds and hands back a graph of one more observation each time.
struct LiveGraphHostFixture : ::testing::Test {
  // The host is shared by the whole process and its callbacks capture this fixture, so TearDown
  // must replace it before the fixture is destroyed.
  void SetUp() override {
    ClearError();
    set_live_graph_host(LiveGraphHost{
        [this](const std::string& text) {
          checked = text;
          // The check sets the error itself and reports failure by returning false; the procedure
          // is expected to pass on that 1054 unchanged.
          if (text == "bad") SetError(1054);
          return text != "bad";
        },
        [this](const LiveGraph& link) {
          lastLink = link;
          ++rebuilds;
          // The counter goes up first, so the first rebuild has 3 + 1 = 4 rows and the second 5.
          // The row count thus tells which rebuild a graph holds.
          return line_graph(std::vector<double>(static_cast<size_t>(3 + rebuilds), 1.0));
        }});
  }
  void TearDown() override {
    set_live_graph_host(LiveGraphHost{});
    ClearError();
  }
  int rebuilds = 0;
  std::string checked;
  LiveGraph lastLink;
};

}  // namespace

// The low digit holds the condition, 1 for the graph's own sample and 2 for the workfile sample,
// and 0x10 marks automatic updating. Automatic over the own sample is therefore 0x10 + 0x01 =
// 0x11, and manual is a condition without the 0x10.
TEST(LiveGraphFlags, ModesAndConditionsMapToTheFlagsWord) {
  struct Case {
    int mode, condition, flags;
  };
  for (const Case& c : {Case{kUpdateOff, kUpdateOverWorkfileSample, 0x00}, Case{kUpdateManual, kUpdateOverOwnSample, 0x01},
                        Case{kUpdateAutomatic, kUpdateOverWorkfileSample, 0x12}, Case{kUpdateAutomatic, kUpdateOverOwnSample, 0x11},
                        Case{kUpdateManual, kUpdateOverWorkfileSample, 0x02}}) {
    LiveGraph link = linked();
    link.SetUpdateFlags(c.mode, c.condition);
    EXPECT_EQ(link.updateFlags, c.flags) << c.mode << " " << c.condition;
    EXPECT_EQ(link.UpdateMode(), c.mode);
    // Switching off clears the condition along with the mode, so there is none to read back in
    // that case.
    if (c.mode != kUpdateOff) EXPECT_EQ(link.UpdateCondition(), c.condition);
    EXPECT_EQ(link.IsLive(), c.mode == kUpdateAutomatic);
  }
}

TEST(LiveGraphText, SpecTextRoundTrips) {
  LiveGraph link = linked(0x11);
  link.text = "extra words";
  link.updateSample = "1990 2000 if y > 0";
  const std::string spec = link.SpecText();
  // The first line of the stored text reads as an ordinary command; the extra text, sample and
  // flags must survive the round trip without appearing in it.
  EXPECT_EQ(spec.substr(0, spec.find('\n')), "LINE(m, o=3) y x");
  const LiveGraph back = LiveGraph::FromSpecText(spec);
  EXPECT_EQ(back.viewWord, "LINE");
  EXPECT_EQ(back.options, "m, o=3");
  EXPECT_EQ(back.seriesText, "y x");
  EXPECT_EQ(back.text, "extra words");
  EXPECT_EQ(back.updateSample, "1990 2000 if y > 0");
  EXPECT_EQ(back.updateFlags, 0x11);
  // An older plain command text still reads as a link with updating off.
  const LiveGraph plain = LiveGraph::FromSpecText("bar(s) x y");
  // Reading upper-cases the view word but leaves the case of the options and series alone.
  EXPECT_EQ(plain.viewWord, "BAR");
  EXPECT_EQ(plain.options, "s");
  EXPECT_EQ(plain.seriesText, "x y");
  EXPECT_EQ(plain.updateFlags, 0);
  // A link with nothing set stores as empty text.
  EXPECT_TRUE(LiveGraph{}.SpecText().empty());
}

TEST_F(LiveGraphHostFixture, SetUpdateErrors) {
  auto graph = line_graph({1, 2, 3});
  // The missing link is reported although the word "a" itself is valid.
  EXPECT_FALSE(run_graph_procedure(*graph, kProcSetUpdate, "a", ""));
  EXPECT_EQ(ErrorCode(), kErrGraphNotLinked);
  ClearError();
  set_live_graph(*graph, linked());
  // More than the first letter counts: "onn" is refused while "o" and "off" are accepted in other
  // tests.
  for (const char* word : {"", "x", "onn", "2"}) {
    ClearError();
    EXPECT_FALSE(graph_setupdate_procedure(*graph, word, "")) << word;
    EXPECT_EQ(ErrorCode(), kErrIllegalSetUpdate) << word;
  }
  ClearError();
  // A sample text that does not read ends the procedure with the sample's error.
  EXPECT_FALSE(graph_setupdate_procedure(*graph, "m", "bad"));
  EXPECT_EQ(ErrorCode(), 1054);
  ClearError();
  // None of the failed calls may have changed the link or started a rebuild, including the last
  // one, whose mode word was valid and only its sample bad.
  EXPECT_EQ(live_graph_of(*graph).updateFlags, 0);
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(LiveGraphHostFixture, ManualKeepsTheGraphAutomaticRebuildsAtOnce) {
  auto graph = line_graph({1, 2, 3});
  set_live_graph(*graph, linked());
  // Giving a sample selects updating over the graph's own sample, hence flags 0x01 below; the text
  // passes through the host's check first.
  ASSERT_TRUE(graph_setupdate_procedure(*graph, "MANUAL", "1990 1995"));
  EXPECT_EQ(checked, "1990 1995");
  EXPECT_EQ(rebuilds, 0);
  // This is a copy of the link, so it has to be fetched again after the next SETUPDATE.
  LiveGraph link = live_graph_of(*graph);
  EXPECT_EQ(link.updateFlags, 0x01);
  EXPECT_EQ(link.updateSample, "1990 1995");
  EXPECT_EQ(graph->Layer(0)->rows, 3);
  // Manual graphs follow their data on UPDATE only, not when shown.
  ASSERT_TRUE(refresh_live_graph(*graph));
  EXPECT_EQ(rebuilds, 0);
  ASSERT_TRUE(run_graph_procedure(*graph, kProcUpdate, "", ""));
  EXPECT_EQ(rebuilds, 1);
  // The rebuilt data goes into the existing Graph object, so the test's pointer stays valid and
  // shows 3 + 1 rows.
  EXPECT_EQ(graph->Layer(0)->rows, 4);
  EXPECT_EQ(lastLink.updateSample, "1990 1995");

  // Automatic without a sample: over the workfile sample, rebuilt at once and whenever used.
  ASSERT_TRUE(graph_setupdate_procedure(*graph, "auto", ""));
  EXPECT_EQ(rebuilds, 2);
  link = live_graph_of(*graph);
  // The empty sample argument selects the workfile sample: 0x10 for automatic plus 0x02.
  EXPECT_EQ(link.updateFlags, 0x12);
  EXPECT_EQ(link.updateSample, "1990 1995");  // kept for a later SETUPDATE over it
  EXPECT_EQ(graph->Layer(0)->rows, 5);
  ASSERT_TRUE(refresh_live_graph(*graph));
  // An automatic graph is rebuilt on each refresh, even though nothing changed since the last one.
  EXPECT_EQ(rebuilds, 3);
  // The rebuilt graph keeps its link.
  EXPECT_EQ(live_graph_of(*graph).viewWord, "LINE");
}

TEST_F(LiveGraphHostFixture, UpdateNeedsALinkWithUpdatingOn) {
  // The two errors are distinct: no link at all, and a link whose updating is off.
  auto graph = line_graph({1, 2, 3});
  EXPECT_FALSE(graph_update_procedure(*graph));
  EXPECT_EQ(ErrorCode(), kErrGraphNotLinked);
  ClearError();
  set_live_graph(*graph, linked());
  EXPECT_FALSE(graph_update_procedure(*graph));
  EXPECT_EQ(ErrorCode(), kErrUpdatingDisabled);
  ClearError();
  // The single letter "o" reads as off and is itself a successful SETUPDATE; it is the UPDATE
  // after it that fails.
  ASSERT_TRUE(graph_setupdate_procedure(*graph, "o", ""));
  EXPECT_EQ(live_graph_of(*graph).updateFlags, 0);
  EXPECT_FALSE(graph_update_procedure(*graph));
  EXPECT_EQ(ErrorCode(), kErrUpdatingDisabled);
  ClearError();
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(LiveGraphHostFixture, AFailedRebuildLeavesTheGraph) {
  // Replaces the host that SetUp installed. The null first callback does no harm here because no
  // sample text is checked in this test.
  set_live_graph_host(LiveGraphHost{nullptr, [](const LiveGraph&) {
                                      SetError(2078);
                                      return std::unique_ptr<Graph>();
                                    }});
  auto graph = line_graph({1, 2, 3});
  set_live_graph(*graph, linked(0x12));
  EXPECT_FALSE(graph_update_procedure(*graph));
  // The host's own error comes through, and the null graph it returned must not displace the old
  // data or the link.
  EXPECT_EQ(ErrorCode(), 2078);
  ClearError();
  EXPECT_EQ(graph->Layer(0)->rows, 3);
  EXPECT_EQ(live_graph_of(*graph).updateFlags, 0x12);
}

// Animated saves step a graph's sample, so they need a graph that updates; the graph window
// procedures have no window to act on.
TEST_F(LiveGraphHostFixture, AnimationNeedsAnUpdatingGraphAndAWindow) {
  auto graph = line_graph({1, 2, 3});
  const struct {
    const char* options;
    // The error codes expected with updating off and with updating on.
    int frozen, updating;
  } cases[] = {// An updating graph reaches the animation writers, which need the page (20 without one).
               {"t=gif, animate=exp", 2966, 20}, {"t=gif, anim=custom", 2966, 20}, {"t=mp4", 2966, 20}};
  for (const auto& c : cases) {
    // Each case starts from a link that is switched off again, since the case before it left
    // updating on.
    set_live_graph(*graph, linked(0));
    ClearError();
    EXPECT_FALSE(run_graph_procedure(*graph, kProcSave, c.options, "/nonexistent/folder/anim")) << c.options;
    EXPECT_EQ(ErrorCode(), c.frozen) << c.options;
    // Manual updating, 0x01, is enough to get past the check for a graph that updates; it need not
    // be automatic.
    set_live_graph(*graph, linked(0x01));
    ClearError();
    EXPECT_FALSE(run_graph_procedure(*graph, kProcSave, c.options, "/nonexistent/folder/anim")) << c.options;
    EXPECT_EQ(ErrorCode(), c.updating) << c.options;
  }
  ClearError();
  EXPECT_FALSE(run_graph_procedure(*graph, kProcAnimate, "", ""));
  EXPECT_EQ(ErrorCode(), 2963);
  ClearError();
  // Unlike ANIMATE, ZOOM without a window still succeeds.
  EXPECT_TRUE(run_graph_procedure(*graph, kProcZoom, "", ""));
}
