/*
 * Checks how plan_multiple_graph divides a list of series among sub-graphs, given a type word and
 * the series names. A table of cases compares only the member indices of each sub-graph, in order.
 * Plain tests then cover titles, legends, the resulting type word and the limit of 900 sub-graphs.
 */
#include "output/graph_commands/multiple_graph_plan.h"

#include <gtest/gtest.h>

#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_command_options.h"

namespace {

// Names count from 1 while members count from 0, so member 1 is "S2".
std::vector<std::string> names(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("S" + std::to_string(i + 1));
  return out;
}

std::vector<std::vector<int>> members(const MultipleGraphPlan& plan) {
  std::vector<std::vector<int>> out;
  for (const SubGraphPlan& s : plan.subGraphs) out.push_back(s.members);
  return out;
}

struct PlanCase {
  const char* name;
  std::uint64_t word;
  int series;
  std::vector<std::vector<int>> expected;
};

class MultipleGraphPlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(MultipleGraphPlanCases, CutsTheSeriesIntoSubGraphs) {
  const PlanCase& c = GetParam();
  // The flag is added here so that a table row needs to state only the kind and any matrix bits.
  EXPECT_EQ(members(plan_multiple_graph(c.word | kGraphMultiple, names(c.series))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MultipleGraphPlanCases,
    ::testing::Values(
        PlanCase{"Lines", kTypeLine, 3, {{0}, {1}, {2}}},
        PlanCase{"ScatterFirstAgainstEachOther", kTypeScatter, 5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        PlanCase{"PairsDropTheOddSeries", kTypeXYPair, 5, {{0, 1}, {2, 3}}},
        PlanCase{"LowerTriangle", kTypeScatter | kGraphLowerTriangle, 4, {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}}},
        PlanCase{"FullMatrix", kTypeScatter | kGraphScatterMatrix, 3,
                 {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        PlanCase{"BubbleWeightIsTheLast", 0x20201, 4, {{0, 1, 3}, {0, 2, 3}}},
        PlanCase{"BubbleTriples", 0x20020201, 7, {{0, 1, 2}, {3, 4, 5}}},
        PlanCase{"ErrorBarQuads", kTypeXYErrorBar, 9, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        PlanCase{"ScatterOfOneSeriesIsALine", kTypeScatter, 1, {{0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultipleGraphPlan, TitlesAndLegends) {
  const MultipleGraphPlan bars = plan_multiple_graph(kTypeBar | kGraphMultiple, names(2));
  ASSERT_EQ(bars.subGraphs.size(), 2u);
  EXPECT_EQ(bars.subGraphs[1].title, "S2");
  EXPECT_FALSE(bars.subGraphs[1].legend);
  const MultipleGraphPlan scatter = plan_multiple_graph(kTypeScatter | kGraphMultiple, names(3));
  EXPECT_TRUE(scatter.subGraphs[0].title.empty());
  EXPECT_TRUE(scatter.subGraphs[0].legend);
  const MultipleGraphPlan quads = plan_multiple_graph(kTypeXYErrorBar | kGraphMultiple, names(4));
  // A quad is titled after its last member: {0, 1, 2, 3} gives "S4".
  EXPECT_EQ(quads.subGraphs[0].title, "S4");
  // The low byte of the type word holds the kind, and a scatter of one series has become a line
  // there.
  EXPECT_EQ(plan_multiple_graph(kTypeScatter | kGraphMultiple, names(1)).typeWord & 0xFF, kTypeLine);
}

TEST(MultipleGraphPlan, Limits) {
  EXPECT_EQ(plan_multiple_graph(kTypeLine | kGraphMultiple, names(1000)).subGraphs.size(), 900u);
  // 31 series would make 31 x 31 = 961 pairs, so the limit applies here too. The matrix flag gives
  // several sub-graphs without kGraphMultiple.
  EXPECT_EQ(plan_multiple_graph(kTypeScatter | kGraphScatterMatrix, names(31)).subGraphs.size(), 900u);
}

}  // namespace
