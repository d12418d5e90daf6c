#pragma once
// The name-and-method split of object commands: "EQ1.LS(N) Y C X" gives the object EQ1, the
// method LS with its options N and the rest "Y C X". Numbers such as 1.5 and 1.5E+3 do not split.
#include <cstdint>
#include <string>
#include <vector>

struct ObjectMethodSplit {
  std::string object;                // as typed
  std::string method;                // upper case, without its options
  std::vector<std::string> options;  // the method's own options, as typed
  bool hasMethodOptions = false;
  std::string rest;                  // the line after the first word, as typed
};

// False with error 189 when the text begins with ".".
bool split_object_method(const std::string& line, ObjectMethodSplit& out);
// The comma-separated options text that object procedures read.
std::string options_text(const std::vector<std::string>& options);
// Splits "NAME(a, b)" into NAME and its options; false when the parentheses do not close.
bool split_word_options(const std::string& word, std::string& name, std::vector<std::string>& options);
