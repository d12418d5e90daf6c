#pragma once
// The command splitter, the one place where a command line is cut. A line gives its command word,
// the options in parentheses right after the word and the rest; the text of an object command
// ("EQ1.LS(N) Y C X", the rest of DO, SHOW, FREEZE ... or a typed "eq1.ls y c x") gives the
// object, the method with its own options and the rest. An option list is cut at the commas
// outside double quotes and inner parentheses, each option trimmed.
#include <string>
#include <vector>

#include "core/options/command_options.h"

struct CommandParts {
  std::string word;                      // upper case
  std::vector<std::string> optionWords;  // the parenthesised list as typed, split and trimmed
  CommandOptions options;                // the list filled against the command's table by dispatch
  std::string rest;                      // as typed, trimmed
  std::string line;                      // the whole line
};

// The command word of a line, upper case: its first word, up to a blank or "(".
std::string command_word(const std::string& line);
// False, with error 14 pending, when the options are not closed.
bool split_command(const std::string& line, CommandParts& parts);

struct ObjectMethodParts {
  std::string object;                    // as typed
  std::string method;                    // upper case, without its options; empty for none
  std::vector<std::string> optionWords;  // the method's own options, as typed
  bool hasMethodOptions = false;
  std::string rest;                      // the text after the first word, as typed
};

// "EQ1.LS(N) Y C X" gives the object EQ1, the method LS with its option N and the rest "Y C X"; a
// first word without a method is the object. The method follows the last "." outside
// parentheses that a letter or "@" follows, so numbers such as 1.5 and 1.5E+3 do not split. False
// with error 189 when the text begins with ".", with error 23 when the method's options are not
// closed.
bool split_object_method(const std::string& text, ObjectMethodParts& out);

// Cuts "NAME(a, b)" into NAME and its options (none without parentheses); false when the word
// does not end in the closing parenthesis.
bool split_word_options(const std::string& word, std::string& name, std::vector<std::string>& options);
// The options joined by commas, the text that object procedures read.
std::string options_text(const std::vector<std::string>& options);

// The blank-separated words of a text; quoted parts and parentheses stay in one word.
std::vector<std::string> command_words(const std::string& text);
// The text after the first of those words, trimmed of blanks and tabs.
std::string rest_after_first_word(const std::string& text);
