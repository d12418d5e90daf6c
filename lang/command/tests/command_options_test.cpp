// The option helpers of the command handlers, as tables of option lists and answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/command/command_options.h"

namespace {

TEST(CommandOptions, LetterOptionValue) {
  struct Case {
    OptionWords options;
    char letter;
    std::string value;
  };
  const std::vector<Case> cases = {
      {{"t=5"}, 'T', "5"},
      {{"T = 5 "}, 't', "5"},                   // either case, trimmed
      {{"timeout=9", "t=5"}, 'T', "9"},         // the first word that begins with the letter
      {{"t", "t=5"}, 'T', "5"},                 // a word without "=" is passed over
      {{"o=a=b"}, 'O', "a=b"},                  // the text after the first "="
      {{"x=1"}, 'T', ""},
      {{}, 'T', ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get_letter_option_value(c.letter, c.options), c.value) << testing::PrintToString(c.options);
}

TEST(CommandOptions, SwitchSign) {
  struct Case {
    OptionWords options;
    char letter;
    int sign;
  };
  const std::vector<Case> cases = {
      {{"b"}, 'B', 1},   {{"+b"}, 'B', 1},  {{"-B"}, 'b', -1},
      {{"bi"}, 'B', 0},            // two letters are no switch
      {{"-bx"}, 'B', 0},           // nor a sign and two letters
      {{"*b"}, 'B', 0},            // only "+" and "-" are signs
      {{"i", "-b", "b"}, 'B', -1}, // the first switch of the letter counts
      {{}, 'B', 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(switch_option_sign(c.letter, c.options), c.sign) << testing::PrintToString(c.options);
}

TEST(CommandOptions, RemoveOption) {
  struct Case {
    std::string option;
    OptionWords options;
    bool removed;
    OptionWords after;
  };
  const std::vector<Case> cases = {
      // A key removes that key whatever its value; the next option moves up.
      {"type=xls", {"a", "TYPE=csv", "b"}, true, {"a", "b"}},
      {"t=", {"t=1", "x", "T = 2", "y"}, true, {"x", "y"}},  // every one, not only the first
      {"type=", {"type", "b"}, true, {"b"}},                   // a bare word of the key too
      // A bare option removes only the same word, ignoring case.
      {"aspage", {"ASPAGE", "aspage=1", "c"}, true, {"aspage=1", "c"}},
      {"aspage", {"aspages"}, false, {"aspages"}},
      {"", {"a"}, false, {"a"}},
      {"x", {}, false, {}},
  };
  for (const Case& c : cases) {
    OptionWords options = c.options;
    EXPECT_EQ(remove_option(c.option, options), c.removed) << c.option;
    EXPECT_EQ(options, c.after) << c.option;
  }
}

TEST(CommandOptions, ParenEntries) {
  const OptionWords entries = {"@date(a,b)", "@DATE(c)", "@dater(x)", "@date", "@date(open"};
  EXPECT_EQ(paren_argument("@date", entries, 1), "a,b");
  EXPECT_EQ(paren_argument("@date", entries, 2), "c");   // either case
  EXPECT_EQ(paren_argument("@date", entries, 3), "");    // an unclosed entry does not count
  EXPECT_EQ(paren_argument("@date", entries, 0), "");
  EXPECT_EQ(paren_argument("@dater", entries, 1), "x");
  EXPECT_EQ(paren_argument("@date", {"@date()"}, 1), "");

  EXPECT_TRUE(has_paren_entry("@DATE", entries));
  EXPECT_TRUE(has_paren_entry("@date", {"@date(open"}));  // only the opening is asked for
  EXPECT_FALSE(has_paren_entry("@date", {"@date", "@date (a)", "x@date(a)"}));
  EXPECT_FALSE(has_paren_entry("@date", {}));
}

TEST(CommandOptions, SplitSignedWord) {
  struct Case {
    std::string text;
    bool found;
    std::string word;
    bool positive;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"-error +logmsg", true, "error", false, " +logmsg"},
      {"  +all", true, "all", true, ""},
      {"program x", true, "program", true, " x"},
      {"-", true, "", false, ""},  // a lone sign is an empty word
      {"", false, "", true, ""},
      {"  \t", false, "", true, ""},
  };
  for (const Case& c : cases) {
    std::string_view rest = "unchanged";
    std::string word;
    bool positive = true;
    EXPECT_EQ(split_signed_word(c.text, rest, word, positive), c.found) << c.text;
    if (!c.found) {
      EXPECT_EQ(rest, "unchanged");
      continue;
    }
    EXPECT_EQ(word, c.word) << c.text;
    EXPECT_EQ(positive, c.positive) << c.text;
    EXPECT_EQ(std::string(rest), c.rest) << c.text;
  }
}

}  // namespace
