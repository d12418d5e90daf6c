/*
 * Builds CommandArgs from a command text, a list of option words and two lists of accepted names,
 * and checks how these are sorted into plain words, options and keyword groups. Options are looked
 * up without regard to case, and a name missing from a non-empty list is reported as unknown. The
 * options can be parsed again against other names, and the keywords cleared, without touching the
 * plain words.
 */
#include "lang/command/command_args.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CommandArgs Make(const char* words, std::vector<vstring> options, const char* optionNames,
                 const char* keywordNames) {
  return CommandArgs(nullptr, command(words), options, optionNames, keywordNames);
}

TEST(CommandArgs, WordsOptionsAndKeywordGroups) {
  const CommandArgs a = Make("x Y @keep A B", {"LOG", "mode=Fast"}, "ignoredate log", "keep");
  ASSERT_EQ(a.WordCount(), 2);
  EXPECT_EQ(a.Word(0), "x");
  EXPECT_EQ(a.Word(1), "Y");
  // The group comes back in lower case, while the plain word Y above keeps its case.
  EXPECT_EQ(a.KeywordArgs("@keep"), "a b");
  EXPECT_TRUE(a.HasKeyword("@keep"));
  EXPECT_FALSE(a.HasKeyword("keep"));
  EXPECT_EQ(a.Option("log"), "LOG");
  EXPECT_EQ(a.Option("mode"), "");  // not recognised
  EXPECT_EQ(a.UnknownOptions(), "mode");
  EXPECT_TRUE(a.IsKnownOption("ignoredate"));
  EXPECT_FALSE(a.IsKnownOption("mode"));
  EXPECT_EQ(a.KeywordsFound(), (std::vector<std::string>{"@keep"}));
  EXPECT_EQ(std::string(a.Words().optr()), "x Y");
}

TEST(CommandArgs, NoWords) {
  const CommandArgs a = Make("", {}, "", "");
  EXPECT_EQ(a.WordCount(), 0);
  // An index outside the words gives an empty string, not a failure.
  EXPECT_EQ(a.Word(0), "");
  EXPECT_EQ(a.Word(-1), "");
}

TEST(CommandArgs, QuotedWordsAndOptionValues) {
  const CommandArgs a = Make("\"my file.csv\" b", {" \"Name\" = \"Some Value\" ", "t"}, "", "");
  EXPECT_EQ(a.Word(0), "my file.csv");
  EXPECT_EQ(a.Option("name"), "Some Value");  // name lower-cased, value keeps its case
  EXPECT_EQ(a.Option("t"), "t");
}

TEST(CommandArgs, EmptyOptionStopsTheList) {
  const CommandArgs a = Make("", {"a=1", "", "b=2"}, "", "");
  EXPECT_TRUE(a.HasOption("a", false));
  // Parsing ends at the empty entry, so b=2 behind it is not seen.
  EXPECT_FALSE(a.HasOption("b", true));
}

TEST(CommandArgs, WithoutNamesEveryOptionIsRecognised) {
  const CommandArgs a = Make("", {"x=1", "Y"}, "", "");
  EXPECT_EQ(a.UnknownOptions(), "");
  EXPECT_EQ(a.Option("y"), "Y");
}

TEST(CommandArgs, FirstValueAndFirstGroupWin) {
  const CommandArgs a = Make("w @k one @K two", {"o=1", "O=2"}, "", "k");
  EXPECT_EQ(a.Option("o"), "1");
  EXPECT_EQ(a.KeywordArgs("@k"), "one");
  // Both occurrences are listed, though only the first group's text is kept; "two" does not become
  // a plain word either.
  EXPECT_EQ(a.KeywordsFound(), (std::vector<std::string>{"@k", "@k"}));
  EXPECT_EQ(a.WordCount(), 1);
}

TEST(CommandArgs, HasOptionAndEmptyValues) {
  const CommandArgs empty = Make("", {"log="}, "", "");
  const CommandArgs one = Make("", {"log=1"}, "", "");
  // With false the option must have a value, so "log=" does not count; with true its presence is
  // enough.
  EXPECT_FALSE(empty.HasOption("log", false));
  EXPECT_TRUE(one.HasOption("log", false));
  EXPECT_TRUE(empty.HasOption("log", true));
  EXPECT_TRUE(one.HasOption(" \"LOG\" ", true));
}

TEST(CommandArgs, ReparsingOptionsAndClearingKeywords) {
  CommandArgs a = Make("p @g q", {"a=1", "b=2"}, "a", "g");
  EXPECT_EQ(a.UnknownOptions(), "b");
  a.ParseOptions("b", false);  // names are added to the list
  EXPECT_EQ(a.UnknownOptions(), "");
  a.ParseOptions("b", true);  // the list starts again
  EXPECT_EQ(a.UnknownOptions(), "a");
  a.ClearKeywords();
  EXPECT_FALSE(a.HasKeyword("@g"));
  EXPECT_FALSE(a.IsKeyword("@g"));
  EXPECT_EQ(a.WordCount(), 1);  // the plain words stay as parsed
}

TEST(CommandArgs, KeepsAtMostFiftyOptions) {
  std::vector<vstring> options;
  for (int i = 0; i < 60; ++i) options.emplace_back(("o" + std::to_string(i)).c_str());
  const CommandArgs a = Make("", options, "", "");
  EXPECT_TRUE(a.HasOption("o49", false));
  // o0 to o49 make fifty, so o50 is the first one dropped.
  EXPECT_FALSE(a.HasOption("o50", true));
}

}  // namespace
