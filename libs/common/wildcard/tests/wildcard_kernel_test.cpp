/*
 * Checks wildcard matching of names and the pairing of a source pattern with a destination
 * pattern, mostly through tables of cases. The helpers take terminated strings and pass their
 * lengths, while one test passes shorter lengths directly.
 */
#include "libs/common/wildcard/wildcard_kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tc = tabrix::common;

namespace {

bool match(const char* name, const char* pattern, bool caseless = false) {
  return tc::wildcard_match(name, static_cast<int>(std::strlen(name)), pattern, static_cast<int>(std::strlen(pattern)),
                            caseless);
}

bool compatible(const char* s, const char* d) {
  return tc::patterns_compatible(s, static_cast<int>(std::strlen(s)), d, static_cast<int>(std::strlen(d)));
}

}  // namespace

// A star may match nothing, a question mark takes exactly one character. ACBC against A*C needs a
// second try, as stopping at the first C leaves BC over. A*C*C needs two Cs and A*AA three As.
TEST(WildcardKernel, MatchTable) {
  struct { const char* name; const char* pattern; bool caseless; bool expected; } cases[] = {
      {"ABC", "A*C", false, true},   {"ABC", "A?C", false, true},    {"ABC", "*B*", false, true},
      {"ABC", "*", false, true},     {"ABC", "AB", false, false},    {"ABC", "A*D", false, false},
      {"ABC", "a*c", false, false},  {"ABC", "a*c", true, true},     {"AXBXC", "A*B*C", false, true},
      {"ACBC", "A*C", false, true},  {"AXBXC", "A*C*C", false, false}, {"GDP", "GDP*", false, true},
      {"XGDP", "GDP*", false, false}, {"abc", "a?c", false, true},   {"ac", "a?c", false, false},
      {"abbc", "a?c", false, false}, {"c", "*c", false, true},       {"aXbYbZc", "a*b*c", false, true},
      {"", "*", false, true},        {"", "", false, true},          {"A", "", false, false},
      {"AB", "A**B", false, true},   {"ABA", "A*?A", false, true},   {"AA", "A*AA", false, false},
  };
  for (auto& c : cases) EXPECT_EQ(match(c.name, c.pattern, c.caseless), c.expected) << c.name << " ~ " << c.pattern;
}

// With length 3 the name is ABC: the C ends it and the F must stay unseen.
TEST(WildcardKernel, CountedTextsAreNotReadBeyondTheirLength) {
  EXPECT_TRUE(tc::wildcard_match("ABCDEF", 3, "A*C", 3, false));
  EXPECT_FALSE(tc::wildcard_match("ABCDEF", 3, "A*F", 3, false));
}

// Literal text may differ, but the wildcards must agree in kind and order, so a?* does not pair
// with b*?. Equal wildcards are not enough: a** with b** and *?* with itself are refused. Two
// patterns without wildcards pair.
TEST(WildcardKernel, CompatibleTable) {
  struct { const char* s; const char* d; bool expected; } cases[] = {
      {"X*", "NEW_X*", true}, {"X*", "NEW_?", false}, {"X?Y*", "A?B*", true}, {"X**", "Y*", false},
      {"X*", "Y**", false},   {"a*", "b*", true},     {"a*", "b?", false},    {"a?*", "b*?", false},
      {"a**", "b**", false},  {"*?*", "*?*", false},  {"ab", "cd", true},     {"ab", "c*", false},
  };
  for (auto& c : cases) EXPECT_EQ(compatible(c.s, c.d), c.expected) << c.s << " -> " << c.d;
}
