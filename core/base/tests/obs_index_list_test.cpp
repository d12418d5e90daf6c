/*
 * Checks the list that holds observation numbers in a chosen order together with nested groups. An
 * entry's marker tells how many levels end there, and the last entry also ends the list itself, so
 * its marker is the depth plus one. The header holds the depth, then the group count of each level
 * from the innermost outwards, then a closing 1. Lists are built from group codes, samples, meshes
 * or another list, and entries, markers and header must agree after each step.
 */
#include "core/base/obs_index_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

std::vector<int> entries_of(const ObsIndexList& l) {
  std::vector<int> v;
  for (int i = 0; i < l.count; ++i) v.push_back(l.entries[i]);
  return v;
}

std::vector<int> markers_of(const ObsIndexList& l) { return std::vector<int>(l.markers.begin(), l.markers.end()); }

IntVector vec(const std::vector<int>& v) {
  IntVector out(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i)] = v[i];
  return out;
}

// One flag for each observation, with the first and last observation taken from the size of the
// vector.
struct Sample : IObsSample {
  std::vector<bool> in;
  int FirstObs() const override { return 0; }
  int LastObs() const override { return static_cast<int>(in.size()) - 1; }
  bool Includes(int obs) const override { return in[static_cast<size_t>(obs)]; }
};

}  // namespace

TEST(ObsIndexList, Constructors) {
  // With true, each entry is a group of its own: markers 1, 1, 1 and a 2 at the end, with four
  // groups in the header.
  ObsIndexList own(4, true);
  EXPECT_EQ(entries_of(own), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(markers_of(own), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(own.header[0], 1);
  EXPECT_EQ(own.header[1], 4);
  EXPECT_EQ(own.header[2], 1);
  ObsIndexList empty(0, false);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.header[1], 0);
  // A pending error makes the constructor build an empty list, so the error has to be cleared
  // before other lists are made.
  SetError(42);
  ObsIndexList pending(5, false);
  EXPECT_EQ(pending.count, 0);
  ClearError();
}

TEST(ObsIndexList, FromGroupsAndSample) {
  const std::vector<int> codes = {1, -1, 0, 1};
  ObsIndexList l;
  // The negative code drops observation 1. Group 0 is {2} and group 1 is {0, 3}, so the markers
  // are 1 for the end of group 0, 0 inside group 1 and 2 at the end of the list.
  l.FromGroups(codes.data(), 4, 2, true);
  EXPECT_EQ(entries_of(l), (std::vector<int>{2, 0, 3}));
  EXPECT_EQ(markers_of(l), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(l.header[0], 1);
  EXPECT_EQ(l.header[1], 2);
  EXPECT_EQ(l.header[2], 1);
  // Fewer entries than groups: the level comes from the level-adding step, same result.
  ObsIndexList few;
  few.FromGroups(codes.data(), 4, 10, true);
  EXPECT_EQ(entries_of(few), (std::vector<int>{2, 0, 3}));
  EXPECT_EQ(markers_of(few), (std::vector<int>{1, 0, 2}));
  Sample s;
  s.in = {false, false, false, true, false, true, true};
  ObsIndexList fs;
  // A sample has no groups: the depth is 0 and only the last entry carries a marker.
  fs.FromSample(s);
  EXPECT_EQ(entries_of(fs), (std::vector<int>{3, 5, 6}));
  EXPECT_EQ(markers_of(fs), (std::vector<int>{0, 0, 1}));
}

TEST(ObsIndexList, RestrictKeepsGroupsConsistent) {
  ObsIndexList base;
  const std::vector<int> codes = {0, 0, 1, 1};
  base.FromGroups(codes.data(), 4, 2, true);  // markers 0, 1, 0, 2
  ASSERT_EQ(markers_of(base), (std::vector<int>{0, 1, 0, 2}));
  ObsIndexList r;
  // The index holds positions in base. Positions 2 and 3 are the whole second group, so one group
  // remains.
  r.RestrictToIndex(base, vec({2, 3}));
  EXPECT_EQ(markers_of(r), (std::vector<int>{0, 2}));
  EXPECT_EQ(r.header[1], 1);
  // Position 1, which ended the first group, is dropped. Its marker must pass to position 0, or
  // the two groups would merge.
  r.RestrictToIndex(base, vec({0, 2}));
  EXPECT_EQ(markers_of(r), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.header[1], 2);
  // Two levels: dropping a one-entry group that ends at level 2 removes it from both levels.
  ObsIndexList two(3, true);  // markers 1 1 2 at depth 1
  const std::vector<int> outer = {0, 1, 2};
  // The new level raises the existing markers by one, from 1, 1, 2 to 2, 2, 3.
  two.AddLevel(outer.data(), 0, 0);  // markers 2 2 3, depth 2
  ASSERT_EQ(markers_of(two), (std::vector<int>{2, 2, 3}));
  r.RestrictToIndex(two, vec({0, 2}));
  EXPECT_EQ(markers_of(r), (std::vector<int>{2, 3}));
  EXPECT_EQ(r.header[1], 2);
  EXPECT_EQ(r.header[2], 2);
  EXPECT_EQ(r.header[3], 1);
}

TEST(ObsIndexList, AddLevelLimit) {
  ObsIndexList l(3, false);
  const std::vector<int> codes = {2, 1, 2};
  ClearError();
  for (int i = 0; i < kObsIndexMaxDepth; ++i) ASSERT_TRUE(l.AddLevel(codes.data(), 0, 0));
  // One level beyond the maximum is refused with an error, and the depth stays at 20.
  EXPECT_FALSE(l.AddLevel(codes.data(), 0, 0));
  EXPECT_EQ(ErrorCode(), kErrTooManySortKeys);
  // An error left pending here would make the list constructors in later tests return empty lists.
  ClearError();
  EXPECT_EQ(l.Depth(), 20);
  EXPECT_EQ(l.header[21], 1);
}

TEST(ObsIndexList, MeshLists) {
  const int sizes[] = {2, 3};
  // The first dimension runs fastest, so two neighbouring cells share the same d1.
  const int cells[] = {0, 1, 2, 3, 4, 5};  // (d0, d1) = (0,0) (1,0) (0,1) (1,1) (0,2) (1,2)
  ObsMeshView mesh{2, sizes, 6, cells};
  ObsIndexList l;
  l.FromMeshCells(mesh, 0);
  EXPECT_EQ(markers_of(l), (std::vector<int>{0, 0, 0, 0, 0, 1}));
  // The second argument is the number of levels. With 1, a group is a pair of cells with the same
  // d1; with 2, each cell is also a group of its own, which adds one to the markers.
  l.FromMeshCells(mesh, 1);
  EXPECT_EQ(markers_of(l), (std::vector<int>{0, 1, 0, 1, 0, 2}));
  l.FromMeshCells(mesh, 2);
  EXPECT_EQ(markers_of(l), (std::vector<int>{1, 2, 1, 2, 1, 3}));
  EXPECT_EQ(l.header[1], 6);
  EXPECT_EQ(l.header[2], 3);
  // The first dimension listed becomes the outer group: cells 0, 2, 4 have d0 = 0 and come before
  // 1, 3, 5. Cell 4 ends that group and its own, hence the marker 2.
  const int dims[] = {0, 1};
  l.FromMeshDimensions(mesh, dims, 2);
  EXPECT_EQ(entries_of(l), (std::vector<int>{0, 2, 4, 1, 3, 5}));
  EXPECT_EQ(markers_of(l), (std::vector<int>{1, 1, 2, 1, 1, 3}));
}

TEST(ObsIndexList, RefineBySeries) {
  struct Values : ISortSeries {
    // Mutable because ValueView is const but hands out a view that needs a writable pointer.
    mutable std::vector<double> v = {3, 1, 3, 2};
    bool IsAlpha() const override { return false; }
    StrnVectorL TextView(int) const override { return {}; }
    DblVectorL ValueView(int lag) const override { return DblVectorL(v.data(), 4, lag); }
  } series;
  ObsIndexList base(4, false);
  ObsIndexList r;
  // Sorting the values 3, 1, 3, 2 gives observations 1, 3, 0, 2. The two threes stay in their old
  // order and form one group, so observation 0 has marker 0.
  r.RefineBySeries(base, 1, series, 0);
  EXPECT_EQ(entries_of(r), (std::vector<int>{1, 3, 0, 2}));
  EXPECT_EQ(markers_of(r), (std::vector<int>{1, 1, 0, 2}));
  EXPECT_EQ(r.header[0], 1);
  EXPECT_EQ(r.header[1], 3);
}
