// Word lists as pointer arrays into a text, and wildcard renaming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/word_lists.h"

namespace {

// Words are pointers into the original text, not terminated strings, so copying stops at the
// separator or at the end of the text.
std::vector<std::string> as_strings(const char* const* words, int count, char separator) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string w;
    for (const char* p = words[i]; *p && *p != separator; ++p) w += *p;
    out.push_back(w);
  }
  return out;
}

TEST(WordLists, SplitSkipsRunsOfSeparators) {
  const char* text = "  a   b  ";
  // Without an array the call only counts, so the capacity of 0 does not limit the result.
  EXPECT_EQ(split_words(nullptr, 0, text, ' ', false, false), 2);
  const char* words[4];
  ASSERT_EQ(split_words(words, 4, text, ' ', false, true), 2);
  EXPECT_EQ(as_strings(words, 2, ' '), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_words(words, 1, text, ' ', false, true), 1);  // capacity bounds the stored words
  EXPECT_EQ(split_words(nullptr, 0, "   ", ' ', false, false), 0);
  EXPECT_EQ(split_words(nullptr, 0, "a,,b", ',', true, false), 3);  // strict: the empty word counts
}

TEST(WordLists, SortOrderIsByUnsignedBytesWithPrefixesFirst) {
  const char* text = "abc aa ab";
  const char* words[3];
  split_words(words, 3, text, ' ', false, true);
  // The comparison has to end at the separator: ab followed by the terminator sorts before abc
  // followed by a space.
  sort_words(words, 3, ' ');
  EXPECT_EQ(as_strings(words, 3, ' '), (std::vector<std::string>{"aa", "ab", "abc"}));
}

TEST(WordLists, UniqueAndDuplicatesOnly) {
  const char* text = "a a a b c c";
  const char* words[6];
  split_words(words, 6, text, ' ', false, true);
  const char* copy[6];
  // unique_words rewrites the array it is given, so the second mode needs its own copy.
  std::copy(words, words + 6, copy);
  EXPECT_EQ(as_strings(words, unique_words(words, 6, false, ' '), ' '), (std::vector<std::string>{"a", "b", "c"}));
  // Duplicates-only keeps one pointer for a word that occurs at least twice: a and c stay, b goes.
  EXPECT_EQ(as_strings(copy, unique_words(copy, 6, true, ' '), ' '), (std::vector<std::string>{"a", "c"}));
}

TEST(WordLists, UnionJoinAndList) {
  EXPECT_EQ(word_list_union("b a b", "c a", ' ').str(), "a b c");
  EXPECT_EQ(word_list_union("", "x", ',').str(), "x");
  const char* words[2] = {"alpha rest", "beta"};
  char small[6];
  // The result is the full joined length, 5 + 1 + 4 = 10, whatever fits in the buffer; "alpha
  // rest" counts only up to its separator.
  EXPECT_EQ(join_words(small, sizeof small, words, 2, ' '), 10);
  EXPECT_STREQ(small, "alpha");  // cut at the buffer, terminated
  // Sorting and dropping duplicates turn z y z x into x y z in the joined text.
  WordList list("z y z x", kWordsSorted | kWordsUnique | kWordsJoined);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Text().str(), "x y z");
}

TEST(WildcardRename, TargetsAndInconsistentPatterns) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* want;  // null: error 828
  } cases[] = {
      {"GDPUS", "GDP*", "Y_*", "Y_US"},
      {"gdpus", "GDP*", "Y*", "Yus"},  // the matched text keeps its case
      {"ABC", "A?C", "X?Y", "XBY"},
      {"XYZ", "A*", "B*", nullptr},   // the name does not fit the source pattern
      {"ABC", "A*", "B?", nullptr},   // inconsistent wildcards
  };
  for (const Case& c : cases) {
    // An error left by the previous case would otherwise satisfy the check below.
    ClearError();
    vstring out;
    const bool ok = wildcard_rename(c.name, out, c.from, c.to, true);
    if (c.want) {
      EXPECT_TRUE(ok) << c.name;
      EXPECT_EQ(out.str(), c.want) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(ErrorCode(), kErrBadWildcards) << c.name;
    }
  }
  ClearError();
}

}  // namespace
