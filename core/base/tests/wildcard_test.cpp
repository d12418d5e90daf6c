/*
 * Checks renaming by wildcard pairs, where the text matched by * or ? in the source pattern is put
 * into the target, along with list matching and translation to regular expressions. A list of
 * renames alternates source and target patterns, and the pair that fits the name supplies the
 * result.
 */
#include "core/base/wildcard.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/errors/error_state.h"

namespace {

// Lengths of -1 let the routine take the whole terminated text. Failure is returned as a marker
// string so that one table can hold both outcomes.
std::string rename(const char* name, const char* s, const char* d, bool validate = true) {
  char out[64];
  int len = 0;
  if (!rename_by_pattern(out, sizeof out, &len, name, -1, s, -1, d, -1, false, validate, false)) return "<fail>";
  return std::string(out, static_cast<size_t>(len));
}

}  // namespace

TEST(Wildcard, RenameByPatternPairs) {
  struct { const char* name; const char* s; const char* d; const char* expected; } cases[] = {
      {"GDP_US", "*_US", "*_UK", "GDP_UK"},
      {"TAX", "T?X", "T_?_X", "T_A_X"},
      {"X1", "X*", "NEW_X*", "NEW_X1"},
      {"ABC", "*", "P_*", "P_ABC"},
      {"A.B", "A.*", "C$*", "C$B"},
      {"ABC", "X*", "NEW_?", "<fail>"},
      {"ABC", "ABC", "NEW", "NEW"},
  };
  for (auto& c : cases) EXPECT_EQ(rename(c.name, c.s, c.d), c.expected) << c.name << " " << c.s << " " << c.d;
}

TEST(Wildcard, ResultThatDoesNotFitFails) {
  char out[6];
  int len = 0;
  // GDP_UKRAINE needs 12 bytes with its terminator and out has 6; A_UK needs 5.
  EXPECT_FALSE(rename_by_pattern(out, sizeof out, &len, "GDP_US", -1, "*_US", -1, "*_UKRAINE", -1, false, true, false));
  EXPECT_TRUE(rename_by_pattern(out, sizeof out, &len, "A_US", -1, "*_US", -1, "*_UK", -1, false, true, false));
  EXPECT_STREQ(out, "A_UK");
}

TEST(Wildcard, RegexTranslation) {
  vstring e, r;
  wildcard_to_regex(e, "A.B*", false, true, true);
  // The dot is escaped to stay literal, and * becomes a lazy capture group.
  EXPECT_EQ(e.str(), "^A\\.B(.*?)$");
  wildcard_to_regex(r, "X$?", true, true, true);
  // The $ is doubled to stay literal in a replacement, and the ? becomes a reference to group 1.
  EXPECT_EQ(r.str(), "X$$$01");
  std::string many(100, '?');
  ClearError();
  wildcard_to_regex(r, many.c_str(), true, true, true);
  EXPECT_EQ(ErrorCode(), 500);
  EXPECT_TRUE(r.isNull());
  ClearError();
}

TEST(Wildcard, ListsAndValidation) {
  EXPECT_TRUE(validate_rename_list("A* B*"));
  // The rejected lists break one rule apiece: differing wildcards, a source without a target, and
  // a character not allowed in names.
  EXPECT_FALSE(validate_rename_list("A* B?"));
  EXPECT_FALSE(validate_rename_list("A*"));
  EXPECT_FALSE(validate_rename_list("A-* B*"));
  EXPECT_TRUE(match_pattern_list("GDP", -1, "X* G?P Y", -1, false));
  EXPECT_FALSE(match_pattern_list("GDP", -1, "X* Y", -1, false));
  EXPECT_TRUE(match_pattern_list("gdp", -1, "x GDP", -1, true));
  EXPECT_TRUE(match_first_token("GDP US", "G* rest", false));
  char out[32];
  int len = 0;
  EXPECT_TRUE(rename_with_list(out, sizeof out, &len, "X1", -1, "Y* Z* X* NEW_X*", nullptr, false));
  EXPECT_STREQ(out, "NEW_X1");
  // X1 is in the exclusion list when case is ignored, so the fitting pair is not applied.
  EXPECT_FALSE(rename_with_list(out, sizeof out, &len, "X1", -1, "X* NEW_X*", "A x1", true));
  vstring name("X7");
  EXPECT_TRUE(rename_name_by_list(name, "X* OLD_*", nullptr, false));
  EXPECT_EQ(name.str(), "OLD_7");
}
