/*
 * Checks the graph data members that report where an axis begins and ends and how far along the
 * frame a value or observation lies. A small line graph is built from four numbers, with or
 * without a dated sample, and each query passes through one helper that returns a number or NA
 * together with the error code. Dated and undated graphs of the same data are compared with each
 * other.
 */
#include "output/graph_commands/graph_data_members.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_procedures.h"
#include "platform/tabrixcommon/na.h"

namespace {

DatePair ymd(int y, int m, int d) {
  tabrix::cal::CalDate c;
  tabrix::cal::date_from_ymd(c, y, m, d, tabrix::cal::kNoWindow);
  return DatePair(c.day, 0);
}

// A line graph of one series over four observations, its left axis fixed at 0 to 10.
struct MemberGraph {
  // A null sample makes the observation axis undated. The left axis is fixed at 0 to 10 because
  // the data only run from 2 to 8, and the expected positions need known ends.
  explicit MemberGraph(const vsample* sample = nullptr) {
    ClearError();
    install_graph_axes();
    GraphSourceData data;
    data.columns.push_back({2, 8, 4, 6});
    data.names.push_back("Y");
    data.sample = sample;
    graph = build_graph_from_data(0x10, GraphCommandSettings{}, data);
    run_graph_procedure(*graph, kProcAxis, "L", "RANGE(0, 10)");
  }
  // A result that is not a number comes back as NA. The error is overwritten by each call, so it
  // speaks only for the latest one.
  double Member(int code, const std::string& argument, int* error) {
    ClearError();
    MemberResult result;
    graph->GetAttribute(result, vstring(), vstring(argument), code);
    *error = ErrorCode();
    ClearError();
    return result.kind == MemberResult::Kind::Number ? result.number : dNA;
  }
  std::unique_ptr<Graph> graph;
};

TEST(GraphDataMembers, ValueAxisEndsAndPositions) {
  MemberGraph g;
  int e = 0;
  EXPECT_DOUBLE_EQ(g.Member(kMemberAxisMin, "\"left\"", &e), 0);
  EXPECT_EQ(e, 0);
  EXPECT_DOUBLE_EQ(g.Member(kMemberAxisMax, "l", &e), 10);
  const double low = g.Member(kMemberAxisPos, "left, 0", &e);
  const double high = g.Member(kMemberAxisPos, "left, 10", &e);
  const double middle = g.Member(kMemberAxisPos, "left, 5", &e);
  EXPECT_EQ(e, 0);
  // Inches from the frame top: the range 0 to 10 spans the frame's 3 inches of height.
  EXPECT_NEAR(high, 0, 0.01);
  EXPECT_NEAR(low, 3, 0.01);
  // The scale runs downward from the frame top, so 5, halfway up the range, lies 1.5 inches down.
  EXPECT_NEAR(middle, 1.5, 0.01);
}

// Undated observations are numbered from 1, so the ends are 1 and 4. The first and last points lie
// inside the frame and the spacing is even: from 1 to 4 is three steps.
TEST(GraphDataMembers, ObservationAxisOfUndatedAndDatedSamples) {
  MemberGraph undated;
  int e = 0;
  EXPECT_DOUBLE_EQ(undated.Member(kMemberAxisMin, "b", &e), 1);
  EXPECT_DOUBLE_EQ(undated.Member(kMemberAxisMax, "bottom", &e), 4);
  const double p1 = undated.Member(kMemberAxisPos, "b, 1", &e);
  const double p2 = undated.Member(kMemberAxisPos, "b, 2", &e);
  const double p4 = undated.Member(kMemberAxisPos, "b, 4", &e);
  EXPECT_EQ(e, 0);
  EXPECT_GT(p1, 0);
  EXPECT_LT(p4, undated.graph->FrameWidthInches());
  EXPECT_NEAR(p4 - p1, 3 * (p2 - p1), 0.01);

  FreqSpec quarterly;
  ASSERT_TRUE(freq_spec_for_code(quarterly, 12, ymd(1990, 1, 1)));
  const vsample sample(quarterly, ymd(1990, 1, 1), ymd(1990, 12, 31));
  MemberGraph dated(&sample);
  // Day numbers counted from Monday 0001-01-01: 1990-01-01 and 1990-10-01.
  EXPECT_DOUBLE_EQ(dated.Member(kMemberAxisMin, "b", &e), 726467);
  // The maximum is the first day of the last quarter, 273 days after the minimum, and not the
  // sample's closing day of 31 December.
  EXPECT_DOUBLE_EQ(dated.Member(kMemberAxisMax, "b", &e), 726740);
  // Quarters differ in length, yet the dated positions equal the undated ones, because points are
  // placed by observation and not by day.
  EXPECT_NEAR(dated.Member(kMemberAxisPos, "b, 1990q4", &e), p4, 0.01);
  EXPECT_NEAR(dated.Member(kMemberAxisPos, "b, \"1990q1\"", &e), p1, 0.01);
  EXPECT_EQ(e, 0);
}

// A faulty axis gives 2062 and a faulty position on a good axis 2060; the member is NA in both
// cases.
TEST(GraphDataMembers, Errors) {
  MemberGraph g;
  struct Case {
    int code;
    const char* argument;
    int error;
  } cases[] = {
      {kMemberAxisMin, "\"Q\"", 2062},      // no such axis
      {kMemberAxisMax, "", 2062},           // no axis at all
      {kMemberAxisMax, "right", 2062},      // an axis without elements
      {kMemberAxisPos, "left, \"\"", 2060},  // no value
      {kMemberAxisPos, "left, abc", 2060},  // not a number
      {kMemberAxisPos, "b, \"zz\"", 2060},  // not an observation
  };
  for (const Case& c : cases) {
    int e = 0;
    EXPECT_TRUE(IsNA(g.Member(c.code, c.argument, &e))) << c.argument;
    EXPECT_EQ(e, c.error) << c.argument;
  }
}

}  // namespace
