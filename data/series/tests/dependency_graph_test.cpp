#include "data/series/dependency_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A diamond: X feeds B and C, both feed D; E reads D and the missing name M.
DependencyGraph Diamond() {
  DependencyGraph g;
  g.Add("D", {"B", "C"});
  g.Add("B", {"X"});
  g.Add("C", {"X", "B"});
  g.Add("E", {"D", "M"});
  return g;
}

TEST(DependencyGraph, UpdatesOnlyWhatDependsOnTheChangeInOrder) {
  const DependencyGraph g = Diamond();
  struct Case {
    Names changed;
    Names order;
  } cases[] = {
      {{"X"}, {"B", "C", "D", "E"}},
      {{"C"}, {"D", "E"}},
      {{"M"}, {"E"}},  // a name that does not exist yet
      {{"Y"}, {}},
      {{"X", "C"}, {"B", "C", "D", "E"}},  // each record once
  };
  for (const Case& c : cases) EXPECT_EQ(g.UpdateOrder(c.changed), c.order) << c.changed.front();
  EXPECT_EQ(g.FullOrder(), (Names{"B", "C", "D", "E"}));
}

TEST(DependencyGraph, FindsCyclesThroughOtherRecords) {
  DependencyGraph g = Diamond();
  EXPECT_TRUE(g.DependsOn("E", "X"));
  EXPECT_FALSE(g.DependsOn("B", "D"));
  EXPECT_TRUE(g.WouldCycle("B", {"E"}));
  EXPECT_TRUE(g.WouldCycle("B", {"B"}));
  EXPECT_FALSE(g.WouldCycle("B", {"X", "M"}));
  // A cycle that was let in is left out of updates, and so is what reads it.
  g.Add("B", {"D"});
  EXPECT_TRUE(g.DependsOn("B", "B"));
  EXPECT_EQ(g.UpdateOrder({"X"}), Names{});
  EXPECT_EQ(g.FullOrder(), Names{});
  // Replacing a record's sources breaks the cycle again.
  g.Add("B", {"X"});
  EXPECT_EQ(g.UpdateOrder({"X"}), (Names{"B", "C", "D", "E"}));
}

}  // namespace
