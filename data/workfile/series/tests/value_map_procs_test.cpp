// Value map procedures reached through the map's keyword table.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/series/value_map.h"

namespace {

int run(ValMap& map, const char* word, const char* options, const char* text) {
  int code = map.ViewCodeByName(vstring(word));
  if (ErrorCode()) return -1;
  const int asked = code;
  std::string method;
  std::vector<std::string> words;
  split_method_call(std::string(word) + "(" + options + ")", method, words);
  run_object_method(map, code, method, words, vstring(text));
  return asked;
}

TEST(ValMapProcsTest, AppendReplacesOnlyWithR) {
  ClearError();
  ValMap map;
  EXPECT_EQ(run(map, "append", "", "1 low 2 high"), 201);
  ASSERT_EQ(map.Count(), 4);
  vstring label;
  ASSERT_TRUE(map.LabelOf(2, label));
  EXPECT_EQ(label.str(), "high");
  // Without R a label for an existing value is refused and the old one stays.
  run(map, "add", "", "2 top");
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  ASSERT_TRUE(map.LabelOf(2, label));
  EXPECT_EQ(label.str(), "high");
  run(map, "add", "r", "2 top");
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_TRUE(map.LabelOf(2, label));
  EXPECT_EQ(label.str(), "top");
}

TEST(ValMapProcsTest, SetMissingAndSort) {
  ClearError();
  ValMap map;
  run(map, "append", "", "3 c 1 b 2 a");
  EXPECT_EQ(run(map, "setmissing", "", "unknown"), 202);
  EXPECT_EQ(map.Entry(1).label.str(), "unknown");
  run(map, "setmissing", "string", "empty");
  EXPECT_EQ(map.Entry(0).label.str(), "empty");
  EXPECT_EQ(run(map, "sort", "", ""), 203);
  EXPECT_EQ(map.Entry(2).lower, 1);
  EXPECT_EQ(map.Entry(4).lower, 3);
  run(map, "sort", "labels", "");
  EXPECT_EQ(map.Entry(2).label.str(), "a");
  EXPECT_EQ(map.Entry(4).label.str(), "c");
  EXPECT_EQ(ErrorCode(), 0);
}

// A word a procedure does not read stops it, named, and the map stays as it was.
TEST(ValMapProcsTest, RefusedOptionsChangeNothing) {
  const struct {
    const char* word;
    const char* options;
    const char* message;
  } cases[] = {
      {"append", "replace", "replace is an unrecognized option for APPEND."},
      {"setmissing", "text", "text is an unrecognized option for SETMISSING."},
      {"sort", "value", "value is an unrecognized option for SORT."},
  };
  for (const auto& c : cases) {
    ClearError();
    ValMap map;
    run(map, "append", "", "2 b 1 a");
    ClearError();
    run(map, c.word, c.options, "1 z");
    EXPECT_EQ(ErrorMessage().str(), c.message);
    ClearError();
    ASSERT_EQ(map.Count(), 4) << c.word;
    EXPECT_EQ(map.Entry(2).label.str(), "b") << c.word;
  }
  ClearError();
}

}  // namespace

// Entries added one by one, before the index is rebuilt, are not found yet but never read past
// the index.
TEST(ValMapLookupTest, StaleIndexIsNeverReadPastItsEnd) {
  ClearError();
  ValMap map;
  for (int i = 1; i <= 20; ++i) map.AddEntry(vstring(std::to_string(i)), vstring("l" + std::to_string(i)), false, false);
  vstring label;
  EXPECT_FALSE(map.LabelOf(7, label));
  map.RebuildIndex();
  ASSERT_TRUE(map.LabelOf(7, label));
  EXPECT_EQ(label.str(), "l7");
  EXPECT_FALSE(map.LabelOf(21, label));
}
