#pragma once
// Word handling shared by the graph commands and procedures: words separated by blanks or commas
// outside parentheses and quotes, a word split into its name and parenthesised arguments, and
// option lists searched without regard to case.
#include <string>
#include <utility>
#include <vector>

// The words of text: separated by blanks (and with commas, by commas too) outside parentheses
// and quotes; parenthesised arguments stay with their word ("within(a, b)").
std::vector<std::string> split_graph_words(const std::string& text, bool commas = false);

// name(arg, arg, ...): the name (trimmed) and the trimmed arguments; false when the parentheses
// do not match.
bool split_word_arguments(const std::string& word, std::string* name, std::vector<std::string>* arguments);

// An option list: plain words and key=value pairs, matched without regard to case.
class GraphOptionWords {
 public:
  explicit GraphOptionWords(std::vector<std::string> words) : words_(std::move(words)) {}
  bool Has(const std::string& word) const;
  // The value of key=value, unquoted; empty when absent.
  std::string Value(const std::string& key) const;

 private:
  std::vector<std::string> words_;
};
