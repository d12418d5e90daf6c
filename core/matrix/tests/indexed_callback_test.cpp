// The indexed callback loop with and without its index lists.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/matrix/indexed_callback.h"

namespace {

// Records the index pairs in call order and checks that both context pointers arrive unchanged.
struct RecordingSink : IIndexedSink {
  void Apply(void* c1, int target, void* c2, int second) override {
    EXPECT_EQ(c1, &ctx1);
    EXPECT_EQ(c2, &ctx2);
    calls.emplace_back(target, second);
  }
  int ctx1 = 0, ctx2 = 0;
  std::vector<std::pair<int, int>> calls;
};

TEST(IndexedCallback, ListsAndOffsets) {
  const int targets[] = {7, 3};
  const int seconds[] = {0, 10, 20, 30};
  struct Case {
    const int* t;
    const int* s;
    // The offset moves only the second index, and it is added before the list lookup. With offset
    // 2, positions 0 and 1 read seconds[2] = 20 and seconds[3] = 30, while the targets stay 7 and
    // 3. A null list stands for the position itself.
    int offset;
    std::vector<std::pair<int, int>> expected;
  } cases[] = {
      {nullptr, nullptr, 5, {{0, 5}, {1, 6}}},
      {targets, nullptr, 0, {{7, 0}, {3, 1}}},
      {targets, seconds, 2, {{7, 20}, {3, 30}}},
      {nullptr, seconds, 1, {{0, 10}, {1, 20}}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    apply_indexed_callback(2, &sink.ctx1, c.t, &sink.ctx2, c.s, sink, c.offset);
    EXPECT_EQ(sink.calls, c.expected);
  }
  RecordingSink none;
  apply_indexed_callback(0, &none.ctx1, targets, &none.ctx2, seconds, none, 0);
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
