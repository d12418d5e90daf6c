/*
 * Checks the generated keyword tables and the lookups over them. Command words are found by a
 * search that depends on their sort order and that cuts the input at the first blank or tab.
 * Language keywords must match as a whole, without regard to case, and give both a token and an
 * id.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/base/string_routines.h"
#include "lang/command/keyword_lookup.h"
#include "lang/command/keyword_tables.h"

namespace {

// Fixed counts make a lost or added entry show up at once.
TEST(KeywordTables, SizesOfTheGeneratedTables) {
  EXPECT_EQ(kCommandWords.count, 302);
  EXPECT_EQ(kStatementKeywords.count, 58);
  EXPECT_EQ(kFunctionWords.count, 587);
  EXPECT_EQ(kEquationMembers.count, 22);
  EXPECT_EQ(kObjectTypeWords.count, 26);
  EXPECT_EQ(kWindowWords.count, 9);
  EXPECT_EQ(kUserObjectMembers.count, 2);
}

// The binary search relies on this order.
TEST(KeywordTables, CommandWordsAreSortedByNameCompare) {
  // Strictly less also rules out a repeated command word, not just a wrong order.
  for (int i = 1; i < kCommandWords.count; ++i) {
    EXPECT_LT(name_compare(kCommandWords.entries[i - 1].word, kCommandWords.entries[i].word), 0)
        << kCommandWords.entries[i - 1].word << " / " << kCommandWords.entries[i].word;
  }
}

// In ASCII the underscore comes after the capital letters, so a plain byte comparison would put
// DOT before DO_. The table and the search must therefore use the same name_compare. A word that
// is the beginning of another sorts first.
TEST(KeywordTables, NameCompareSortsUnderscoreBeforeLetters) {
  EXPECT_LT(name_compare("DO_", "DOT"), 0);
  EXPECT_GT(name_compare("DOT", "DO_"), 0);
  EXPECT_EQ(name_compare("LS", "LS"), 0);
  EXPECT_LT(name_compare("LS", "LSX"), 0);
}

// An expected value of 0 stands for no match.
struct CommandCase {
  const char* word;
  int expected;
};

class CommandWordLookup : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandWordLookup, FindsWholeWordsOnly) {
  EXPECT_EQ(find_command_word(vstring(GetParam().word)), GetParam().expected) << GetParam().word;
}

// The cases cover mixed case, shortened and lengthened words, and the characters that end a word.
// A leading blank ends the word before it begins, so that text finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandWordLookup,
    ::testing::Values(CommandCase{"ls", 2000}, CommandCase{"Ls", 2000}, CommandCase{"LS", 2000},
                      CommandCase{"LSX", 0}, CommandCase{"L", 0},
                      CommandCase{"ls(", 0},          // the parenthesis belongs to the word
                      CommandCase{"ls y c x", 2000},  // the blank ends the word
                      CommandCase{"ls\tx", 2000},
                      CommandCase{"RESTORECERTERROR", 2000},
                      // A longer word that starts with a 16-character command word is no command.
                      CommandCase{"RESTORECERTERRORX", 0}, CommandCase{"restorecerterrorx y", 0},
                      CommandCase{"DO_", 2000}, CommandCase{"DOT", 2000}, CommandCase{"do", 2000},
                      CommandCase{"ADD", 2000}, CommandCase{"XYPAIR", 2000}, CommandCase{"AAA", 0},
                      CommandCase{"ZZZ", 0}, CommandCase{"", 0}, CommandCase{" ls", 0}));

// Several words can share a token, as @sqr and @abs share 293, so the id is needed to tell them
// apart. For other words, such as CALL, both numbers are equal.
struct KeywordCase {
  const KeywordTable* table;
  const char* word;
  int token;
  int id;
};

class LanguageKeywordLookup : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(LanguageKeywordLookup, ExactWordAfterUpperCasing) {
  const KeywordCase& c = GetParam();
  // Starts at a value that no case expects, so the rows with id 0 prove that a failed search
  // really writes the zero.
  int id = -7;
  EXPECT_EQ(find_keyword(*c.table, vstring(c.word), &id), c.token) << c.word;
  EXPECT_EQ(id, c.id) << c.word;
}

// The function words here are found with or without the leading @, and different spellings can
// lead to one id: @sqr, @SQRT and SQR all give 837. The word @cov is in two tables with different
// results, so the order in which a caller searches them matters.
INSTANTIATE_TEST_SUITE_P(
    Words, LanguageKeywordLookup,
    ::testing::Values(KeywordCase{&kFunctionWords, "@sqr", 293, 837}, KeywordCase{&kFunctionWords, "@SQRT", 293, 837},
                      KeywordCase{&kFunctionWords, "SQR", 293, 837},
                      // The function table is searched before the equation members.
                      KeywordCase{&kFunctionWords, "@cov", 293, 1529}, KeywordCase{&kEquationMembers, "@cov", 264, 264},
                      KeywordCase{&kFunctionWords, "@pi", 294, 845}, KeywordCase{&kFunctionWords, "and", 276, 276},
                      KeywordCase{&kFunctionWords, "NRND", 1313, 1313}, KeywordCase{&kFunctionWords, "@abs", 293, 700},
                      KeywordCase{&kFunctionWords, "@mindif", 293, 1773},
                      KeywordCase{&kStatementKeywords, "CALL", 281, 281},
                      KeywordCase{&kStatementKeywords, "else", 285, 1201},
                      KeywordCase{&kStatementKeywords, "NEXT", 285, 1206},
                      KeywordCase{&kStatementKeywords, "MATRIX", 258, 1406},
                      KeywordCase{&kStatementKeywords, "rnorm", 278, 626},
                      KeywordCase{&kStatementKeywords, "WEND", 0, 0},
                      KeywordCase{&kStatementKeywords, "MATR", 0, 0},      // no abbreviations
                      KeywordCase{&kStatementKeywords, "MATRIXX", 0, 0},   // no prefixes
                      KeywordCase{&kEquationMembers, "@stderrs", 264, 304},
                      KeywordCase{&kEquationMembers, "@tstats", 264, 305},
                      KeywordCase{&kObjectTypeWords, "symmetricmatrix", 1418, 1418},
                      KeywordCase{&kUserObjectMembers, "@HASMEMBER", 1401, 1370},
                      KeywordCase{&kWindowWords, "DEFAULT", 1, 1}));

// A failed search sets the id to 0, but a word over 16 characters is turned away before that and
// leaves the caller's value. Callers must go by the returned token, not by the id.
TEST(KeywordLookup, WordsLongerThanSixteenCharactersMatchNothingAndLeaveTheIdAlone) {
  int id = 42;
  EXPECT_EQ(find_keyword(kStatementKeywords, vstring("SYMMETRICMATRIXX"), &id), 0);  // 16: searched
  EXPECT_EQ(id, 0);
  id = 42;
  EXPECT_EQ(find_keyword(kObjectTypeWords, vstring("SYMMETRICMATRIXXX"), &id), 0);  // 17
  EXPECT_EQ(id, 42);
}

TEST(KeywordLookup, TokenSearchSetsTheValueOnlyOnAMatch) {
  // Starting as a double makes any write visible, since a match changes the kind to integer.
  // Unlike the id of find_keyword, the value is left alone when nothing matches.
  TokenValue v = TokenValue::OfDouble(2.5);
  EXPECT_EQ(find_keyword_token(kFunctionWords, vstring("@log"), v), 293);
  EXPECT_EQ(v.kind, TokenValue::kInteger);
  EXPECT_EQ(v.integer, 801);
  v = TokenValue::OfDouble(2.5);
  EXPECT_EQ(find_keyword_token(kFunctionWords, vstring("@nosuchthing"), v), 0);
  EXPECT_EQ(v.kind, TokenValue::kDouble);
}

// @IENISNA stands in the function table twice. Both entries carry code 1597, so it makes no
// difference which one a search reaches.
TEST(KeywordTables, DuplicateEntryAndFlags) {
  int entries = 0;
  for (int i = 0; i < kFunctionWords.count; ++i) {
    if (std::strcmp(kFunctionWords.entries[i].word, "@IENISNA") == 0) {
      ++entries;
      EXPECT_EQ(kFunctionWords.entries[i].code, 1597);
    }
    if (std::strcmp(kFunctionWords.entries[i].word, "@WEXPAND") == 0) {
      EXPECT_EQ(kFunctionWords.entries[i].flags, 516);
    }
  }
  EXPECT_EQ(entries, 2);
  // Entries are picked by word and not by position, so the flag checks still hold when the table
  // grows.
  for (int i = 0; i < kCommandWords.count; ++i) {
    const std::string w = kCommandWords.entries[i].word;
    const int flags = kCommandWords.entries[i].flags;
    if (w == "SCAT") {
      EXPECT_EQ(flags, 12);
    } else if (w == "GRAPH") {
      EXPECT_EQ(flags, 20);
    } else if (w == "LS") {
      EXPECT_EQ(flags, 0);
    }
  }
}

}  // namespace
