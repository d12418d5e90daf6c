/*
 * Checks the frequency conversion codes, the method tables behind them and the texts shown in
 * dialogs. One integer holds a whole choice: the down method in the low bits, the flag 0x80 for
 * the na form, and the up method in multiples of 256. Keywords are parsed into such a code, and
 * table lookups and descriptions go from a code back to words.
 */
#include "lang/command/freq_conv_methods.h"

#include <gtest/gtest.h>

namespace {

// The words are applied on top of the code in from, so an empty or blank text returns it
// unchanged.
struct ParseCase {
  const char* text;
  int from;
  int expected;
};

TEST(FreqConvKeywords, ParseWords) {
  // Each word replaces only its own part. In nf on 256, the up part 256 stays and 128 + 3 is
  // added, giving 387; split on 0x205 changes the down part 5 to 8 and keeps 0x200. A later plain
  // a also removes the 0x80 set by na. Parsing stops at an unknown word, so the r after bogus has
  // no effect.
  const ParseCase cases[] = {
      {"a", 0, 1},           {"na", 0, 1 | 0x80},    {"r", 0, 256},
      {"a r", 0, 257},       {"sum linearl", 0, 1538}, {"nf", 256, 387},
      {"x bogus r", 0, 5},   {"", 77, 77},           {"  ", 3, 3},
      {"AVERAGE", 0, 1},     {"u", 0x83, 0x83 | 5888}, {"na a", 0, 1},
      {"split", 0x205, 0x208}, {"cubicl c", 1, 1 | 2048},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(parse_freq_conv_words(c.text, c.from), c.expected) << '"' << c.text << '"';
}

// With -1 the 0x80 bit of the code chooses the plain or the na keyword, while 0 or 1 chooses it
// directly. For down codes, nullopt means the entry exists but has no such keyword, and an empty
// text means there is no entry.
TEST(FreqConvKeywords, KeywordOfACode) {
  EXPECT_EQ(down_method_keyword(129, -1), "an");
  EXPECT_EQ(down_method_keyword(1, -1), "average");
  EXPECT_EQ(down_method_keyword(1, 0), "average");
  EXPECT_EQ(down_method_keyword(8, 1), std::nullopt);  // the split method has no partial form
  EXPECT_EQ(down_method_keyword(10, 0), "");           // no method 10
  EXPECT_EQ(down_method_keyword(0, 0), std::nullopt);  // the source entry has no keywords
  // A small up code is scaled by 256: 3 * 256 = 768.
  EXPECT_EQ(up_method_keyword(3), "quada");            // taken as 768
  EXPECT_EQ(up_method_keyword(1536), "linearl");
  EXPECT_EQ(up_method_keyword(0x1F00), "");
  EXPECT_EQ(up_method_keyword(0), "");
}

TEST(FreqConvTables, LookupsAndEntries) {
  ASSERT_EQ(down_methods().size(), 10u);
  ASSERT_EQ(up_methods().size(), 24u);
  const FreqConvMethod* split = find_down_method(8);
  ASSERT_NE(split, nullptr);
  EXPECT_TRUE(split->needsSplitIndex);
  EXPECT_FALSE(split->hasPartialVariant);
  EXPECT_TRUE(find_down_method(1)->hasPartialVariant);
  EXPECT_EQ(find_down_method_by_name("no DOWN conversions")->code, 7);
  const FreqConvMethod* cl = find_up_method_by_name("chow-lin", "sum");
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->code, 4608);
  EXPECT_TRUE(cl->interpolation && cl->takesRho);
  // Several up entries share a name and differ in what they match. The name alone finds the first
  // of them, and a match that the name does not offer finds nothing.
  EXPECT_EQ(find_up_method_by_name("Denton")->code, 2816);
  EXPECT_FALSE(find_up_method(2816)->takesRho);
  EXPECT_EQ(find_up_method_by_name("Denton", "Median"), nullptr);
  EXPECT_EQ(find_up_method(1280)->NextSameName()->code, 1536);
  EXPECT_EQ(find_up_method(1536)->NextSameName(), nullptr);
  EXPECT_EQ(find_down_method(1)->NextSameName(), nullptr);  // a down entry has no such neighbour
  // Case and surrounding blanks do not matter, but an empty keyword must not match an entry.
  EXPECT_TRUE(find_up_method(256)->MatchesKeyword(" R "));
  EXPECT_FALSE(find_up_method(256)->MatchesKeyword(""));
  EXPECT_FALSE(find_up_method(256)->MatchesNaKeyword("r"));
}

// Each up method name is listed once although it may stand for several codes; the match list then
// separates those. The options passed to the constructor decide whether the longer lists are
// offered.
TEST(FreqConvChoices, ListsOfTheDialogs) {
  FreqConvOption plain(false, false, 0);
  EXPECT_EQ(up_method_choices(plain), (std::vector<std::string>{"Constant", "Quadratic", "Linear",
                                                                "Cubic", "Point",
                                                                "No up conversions"}));
  FreqConvOption full(true, true, 0);
  const auto up = up_method_choices(full);
  ASSERT_EQ(up.size(), 10u);
  EXPECT_EQ(up.front(), "Specified in source");
  EXPECT_EQ(up[6], "Denton");
  EXPECT_EQ(down_method_choices(plain).size(), 9u);
  EXPECT_EQ(down_method_choices(full).front(), "Specified in source");
  EXPECT_EQ(match_choices(1280), (std::vector<std::string>{"First", "Last"}));
  EXPECT_EQ(match_choices(3840), (std::vector<std::string>{"First", "Last", "Average", "Sum"}));
  EXPECT_TRUE(match_choices(5888).empty());
  // The parts add up from 2 for the sum, 0x80 for the flag and 1536 for Linear matched to Last.
  // Unknown or empty choices contribute nothing.
  EXPECT_EQ(code_from_choices("Sum observations", true, "Linear", "Last"), 2 | 0x80 | 1536);
  EXPECT_EQ(code_from_choices("", false, "Unknown", ""), 0);
}

// The first argument selects both halves, the down half or the up half, as 0, 1 or 2. The code 257
// splits into 1 and 256. The second argument changes only the wording used for an unset code.
TEST(FreqConvOption, Describe) {
  FreqConvOption o(true, true, 0);
  o.code = 257;
  EXPECT_EQ(o.Describe(0, false), "Average observations/Constant-match average");
  EXPECT_EQ(o.Describe(1, false), "Average observations");
  EXPECT_EQ(o.Describe(2, false), "Constant-match average");
  o.code = 4 | 3072;
  EXPECT_EQ(o.Describe(0, false), "Last observation/Denton match last");
  o.code = 0;
  EXPECT_EQ(o.Describe(0, true), "Tabrix default/Tabrix default");
  EXPECT_EQ(o.Describe(0, false), "Specified in source/Specified in source");
  // Describe also keeps its latest result in the object.
  EXPECT_EQ(o.description, "Specified in source/Specified in source");
  o.code = 7 | 5888;
  EXPECT_EQ(o.Describe(0, false), "No down conversions/No up conversions");
}

}  // namespace
