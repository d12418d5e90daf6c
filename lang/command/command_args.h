#pragma once
// CommandArgs: a command's words and options as handlers query them by name. Options are
// "name=value" or bare names, split into recognised and other ones; a keyword written with a
// leading "@" collects the words that follow it (lower-cased) up to the next keyword.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/tabrixcommon/command.h"

class CommandArgs {
public:
  static constexpr int kMaxOptions = 50;

  // words: the command's words after its keyword; options: its option strings (at most 50 are
  // kept); optionNames and keywordNames: blank-separated lists (keywords without the "@").
  CommandArgs(const command* remainder, const command& words, std::span<const vstring> options,
              const char* optionNames, const char* keywordNames);

  // Re-reads the option strings against the names (appended to the recognised names, which are
  // emptied first when reset is set). Options are read up to the first empty one.
  void ParseOptions(const char* names, bool reset);
  // Splits the plain words into keyword groups for the given keyword names.
  void ParseKeywords(const char* names);
  void ClearKeywords();

  int WordCount() const { return static_cast<int>(plainWords_.size()); }
  // The 0-based plain word without its quotes; empty outside the words.
  std::string Word(int n) const;
  // The text of the command words as given.
  const vstring& Text() const { return text_; }
  const command& Words() const { return words_; }
  const command& Remainder() const { return remainder_; }

  // The value of a recognised option (name compared exactly, lower case); empty when absent.
  std::string Option(const std::string& name) const;
  bool HasOption(const std::string& name, bool allowEmpty) const;
  bool IsKnownOption(const std::string& name) const;
  // The names of the options that are not recognised, joined by single blanks.
  std::string UnknownOptions() const;

  // The argument words of the group of keyword ("@" + lower-case name); empty when absent.
  std::string KeywordArgs(const std::string& keyword) const;
  bool HasKeyword(const std::string& keyword) const;
  bool IsKeyword(const std::string& word) const;
  const std::vector<std::string>& KeywordsFound() const { return keywordsFound_; }

private:
  void SetPlainWords(const std::vector<std::string>& words);

  vstring text_;
  command words_;
  std::vector<std::string> plainWords_;  // the words of words_ as written
  std::vector<std::string> keywordsFound_;
  std::vector<std::string> keywordNames_;
  std::map<std::string, std::string> keywordArgs_;
  std::vector<vstring> options_;
  std::vector<std::string> recognisedNames_;
  std::map<std::string, std::string> recognised_;
  std::map<std::string, std::string> other_;
  command remainder_;
};
