/*
 * Tests how CommandOptions matches words to a table, reads them back and refuses them. Most tests
 * fill an object from kTable, which mixes the entry forms and includes a second table, and then
 * check the values read or the pending error. Tables for free text, for a parser's vocabulary and
 * for no options at all cover the remaining paths. The error state is shared between tests, so the
 * fixture clears it before and after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/options/command_options.h"

namespace {

// A reader's own table, included by the command's.
constexpr OptionSpec kCovSpecs[] = {
    {.name = "cov", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "ordinary white hac"},
    {.name = "nodf"},
};
constexpr OptionTable kCovTable{kCovSpecs};

// The entry "lags" leaves position at its default 0, the first place in the list. The specs of
// kCovTable are reached through kIncludes, so "cov" and "nodf" in the tests also exercise the
// search of included tables.
constexpr OptionSpec kSpecs[] = {
    {.name = "fwgt", .form = OptionForm::Value},
    {.name = "w", .spellings = "wgt weight", .form = OptionForm::Value},
    {.name = "m", .form = OptionForm::Value, .value = OptionValueKind::Number, .match = OptionMatch::Initial},
    {.name = "coefficients", .match = OptionMatch::Prefix, .abbreviation = 4},
    {.name = "x", .form = OptionForm::Switch},
    {.name = "showopts", .form = OptionForm::Switch},
    {.name = "order", .form = OptionForm::Entry},
    {.name = "lags", .form = OptionForm::Positional, .value = OptionValueKind::Number},
};
constexpr const OptionTable* kIncludes[] = {&kCovTable};
constexpr OptionTable kTable{kSpecs, kIncludes};

// Accepts one exact word, so a test can tell a word taken by the parser from one matched to an
// entry.
bool graph_word(std::string_view word) { return word == "legend(off)"; }
constexpr OptionTable kParserTable{.accepts = graph_word};

class CommandOptionsTest : public ::testing::Test {
protected:
  // Find reports an unknown name just when no error is pending, so one left over from an earlier
  // test would hide the internal error.
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(CommandOptionsTest, AcceptedWordsAreReadByTheirEntries) {
  CommandOptions o;
  // The blanks around "cov=White" check that Fill trims before it stores, "maxit" is read back
  // under "m", and "coef" is exactly as long as the shortest prefix allowed.
  ASSERT_TRUE(o.Fill({" cov=White ", "fwgt=\"w 1\"", "maxit=100", "coef", "-x", "order(2, 3)", "nodf", "+showopts"},
                     kTable, "LS"));
  EXPECT_EQ(o.Value("cov"), "White");
  EXPECT_EQ(o.Value("fwgt"), "w 1");
  EXPECT_EQ(o.Value("m"), "100");
  EXPECT_TRUE(o.Has("coefficients"));
  EXPECT_TRUE(o.Has("nodf"));
  EXPECT_EQ(o.Switch("x"), -1);
  EXPECT_EQ(o.Switch("showopts"), 1);
  EXPECT_EQ(o.Entry("order"), "2, 3");
  // The entry is declared but was written once, so a second one reads as empty and sets no error.
  EXPECT_EQ(o.Entry("order", 2), "");
  EXPECT_EQ(o.Words().front(), "cov=White");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(CommandOptionsTest, EverySpellingOfAnEntryAnswersToItsName) {
  for (const char* word : {"w=x", "WGT=x", "weight=x"}) {
    CommandOptions o;
    ASSERT_TRUE(o.Fill({word}, kTable, "LS")) << word;
    EXPECT_EQ(o.Value("w"), "x") << word;
  }
  CommandOptions both;
  // Two spellings of one entry share a single count: "weight=a" is the first word of "w" and "w=b"
  // the second.
  ASSERT_TRUE(both.Fill({"weight=a", "w=b"}, kTable, "LS"));
  EXPECT_EQ(both.Value("w"), "a");
  EXPECT_EQ(both.Value("w", 2), "b");
  EXPECT_EQ(both.Value("w", 3), "");
  // The entry matches by whole spellings, so "weigh" is not taken as a short form of "weight".
  EXPECT_FALSE(both.Fill({"weigh=a"}, kTable, "LS"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
}

TEST_F(CommandOptionsTest, AbsentOptionsReadEmpty) {
  CommandOptions o;
  ASSERT_TRUE(o.Fill({}, kTable, "LS"));
  EXPECT_TRUE(o.Empty());
  EXPECT_FALSE(o.Has("nodf"));
  EXPECT_EQ(o.Value("cov"), "");
  EXPECT_EQ(o.Switch("x"), 0);
  EXPECT_EQ(o.Positional("lags"), "");
  // Reading a declared option that was not written is no error, unlike reading one the table
  // lacks.
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(CommandOptionsTest, APositionalWordTakesItsPlaceOnly) {
  CommandOptions o;
  ASSERT_TRUE(o.Fill({"24", "x"}, kTable, "CORREL"));
  EXPECT_EQ(o.Positional("lags"), "24");
  EXPECT_EQ(o.Switch("x"), 1);
  CommandOptions late;
  // Here "24" stands in place 1 while "lags" wants place 0. The named entries do not take it
  // either, so it is unknown.
  EXPECT_FALSE(late.Fill({"x", "24"}, kTable, "CORREL"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
}

TEST_F(CommandOptionsTest, AnEntryOfAnyPlaceTakesOneWordNoOtherEntryNames) {
  // Static, because a constexpr table holds the address of its specs, and a local array without
  // static storage has no constant address.
  static constexpr OptionSpec specs[] = {
      {.name = "mode", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "o overwrite"},
      {.name = "r"},
      {.name = "name", .form = OptionForm::Positional, .position = kAnyPlace},
  };
  static constexpr OptionTable table{specs};
  const struct {
    std::vector<std::string> words;
    const char* name;
  } accepted[] = {
      {{"t1"}, "t1"},
      {{"mode=o", "t1"}, "t1"},
      {{"t1", "mode=o"}, "t1"},
      {{"r", "1990 2000 if x=1"}, "1990 2000 if x=1"},  // free text may hold "="
      {{"mode=o"}, ""},
  };
  // The any-place entry gets its word before or after "mode=o", since named entries are tried
  // first. With "mode=o" alone nothing is left for it, and it reads empty.
  for (const auto& c : accepted) {
    CommandOptions o;
    ASSERT_TRUE(o.Fill(c.words, table, "FREEZE")) << c.name;
    EXPECT_EQ(o.Positional("name"), c.name);
  }
  CommandOptions o;
  // The first word, "a", uses up the any-place entry, so "b" has nowhere to go and is the one
  // named in the message.
  EXPECT_FALSE(o.Fill({"a", "b"}, table, "FREEZE"));
  EXPECT_EQ(ErrorMessage().str(), "b is an unrecognized option for FREEZE.");
  ClearError();
  // The free-text entry is already taken by "a", but "mode=bogus" never gets that far: its key
  // names "mode", which ends the search with a bad value.
  EXPECT_FALSE(o.Fill({"a", "mode=bogus"}, table, "FREEZE"));  // a named entry's bad value is still refused
  EXPECT_EQ(ErrorCode(), kErrInvalidOption);
}

TEST_F(CommandOptionsTest, RefusedWordsNameThemselvesAndTheCommand) {
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* message;
  };
  // The messages quote the word as written, "maxit=many", and not the entry's name "m". In the
  // last case two good words come before the bad one, which shows that they are dropped as well.
  const Case cases[] = {
      {{"bogus"}, kErrUnknownOption, "bogus is an unrecognized option for LS."},
      {{"cov=whitee"}, kErrInvalidOption, "'cov=whitee' is an invalid option for LS."},
      {{"maxit=many"}, kErrInvalidOption, "'maxit=many' is an invalid option for LS."},
      // A prefix shorter than the abbreviation, a flag written with a value, a letter that is no switch.
      {{"coe"}, kErrUnknownOption, "coe is an unrecognized option for LS."},
      {{"nodf=1"}, kErrUnknownOption, "nodf=1 is an unrecognized option for LS."},
      {{"+y"}, kErrUnknownOption, "+y is an unrecognized option for LS."},
      {{"cov=hac", "fwgt=w", "bogus"}, kErrUnknownOption, "bogus is an unrecognized option for LS."},
  };
  for (const Case& c : cases) {
    ClearError();
    CommandOptions o;
    EXPECT_FALSE(o.Fill(c.words, kTable, "LS")) << c.message;
    EXPECT_EQ(ErrorCode(), c.code) << c.message;
    EXPECT_EQ(ErrorMessage().str(), c.message);
    EXPECT_TRUE(o.Empty());
  }
}

TEST_F(CommandOptionsTest, AReaderRefusesAValueAsFillWould) {
  CommandOptions o;
  // The second word has blanks around "=" and quotes about its value; the message must show both
  // unchanged, although Value would strip them.
  ASSERT_TRUE(o.Fill({"fwgt=x", "FWGT = \"y z\""}, kTable, "LS"));
  EXPECT_FALSE(o.RefuseValue("fwgt", 2));
  EXPECT_EQ(ErrorCode(), kErrInvalidOption);
  EXPECT_EQ(ErrorMessage().str(), "'FWGT = \"y z\"' is an invalid option for LS.");
}

TEST_F(CommandOptionsTest, MoreThanFiftyWordsAreASyntaxError) {
  CommandOptions o;
  // The list holds one word more than kMaxOptionWords. The call with 50 shows that the limit
  // itself is allowed and that a repeated flag is not refused.
  EXPECT_FALSE(o.Fill(std::vector<std::string>(51, "nodf"), kTable, "LS"));
  EXPECT_EQ(ErrorCode(), kErrSyntax);
  ClearError();
  EXPECT_TRUE(o.Fill(std::vector<std::string>(50, "nodf"), kTable, "LS"));
}

TEST_F(CommandOptionsTest, AParserOwnedVocabularyKeepsItsWords) {
  CommandOptions o;
  // The word has the form of an entry, but kParserTable has no specs, so the parser test alone
  // decides.
  ASSERT_TRUE(o.Fill({"legend(off)"}, kParserTable, "LINE"));
  EXPECT_EQ(o.ParserWords(), std::vector<std::string>{"legend(off)"});
  EXPECT_FALSE(o.Fill({"legend(of)"}, kParserTable, "LINE"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
}

// Commands whose options act one after another read the entries in the order written, whatever
// spelling named them; a word the parser test took has no entry.
TEST_F(CommandOptionsTest, NamesFollowTheWordsInOrder) {
  constexpr OptionTable kMixed{.specs = kSpecs, .includes = kIncludes, .accepts = graph_word};
  CommandOptions o;
  ASSERT_TRUE(o.Fill({"wgt=x", "legend(off)", "-x", "NODF", "maxit=5", "wgt=y"}, kMixed, "LS"));
  // Each name is the entry's own: both "wgt" words give "w", "maxit" gives "m", and "legend(off)"
  // gives an empty name that holds its place in the order.
  EXPECT_EQ(o.Names(), (std::vector<std::string_view>{"w", "", "x", "nodf", "m", "w"}));
  ASSERT_TRUE(o.Fill({}, kMixed, "LS"));
  EXPECT_TRUE(o.Names().empty());
}

TEST_F(CommandOptionsTest, ReadingAnOptionTheTableLacksIsAnInternalError) {
  CommandOptions o;
  ASSERT_TRUE(o.Fill({"nodf"}, kTable, "LS"));
  // No form of "robust" is declared, so Has returns false and also reports the reader's mistake.
  EXPECT_FALSE(o.Has("robust"));
  EXPECT_EQ(ErrorCode(), kErrInternal);
}

TEST_F(CommandOptionsTest, CommandsWithoutOptionsRefuseAny) {
  CommandOptions o;
  // Blank words are dropped before any lookup, so a list made up of them passes even a table that
  // accepts nothing.
  EXPECT_TRUE(o.Fill({"", " "}, kNoOptions, "WFCLOSE"));
  EXPECT_FALSE(o.Fill({"p"}, kNoOptions, "WFCLOSE"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
}

}  // namespace
