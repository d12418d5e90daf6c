#pragma once
// The options of one command: the words of its parenthesised list, filled once against the
// command's table (option_table.h). A word the table does not accept is refused, naming it, so a
// mistyped option never changes silently what a command does. Readers ask by an entry's name;
// the table's match rules decide which written word answers.
#include <string>
#include <string_view>
#include <vector>

#include "core/options/option_table.h"

// A command's list holds at most this many options; more is a syntax error, since options
// dropped past the limit would change what the command does.
inline constexpr int kMaxOptionWords = 50;

class CommandOptions {
public:
  CommandOptions() = default;

  // Fills from the words as written against the table; command names the command in messages.
  // Empty words are dropped. False, with the error pending and no options kept, when there are
  // more than kMaxOptionWords words (14), when a word matches no entry (1014: "bogus is an
  // unrecognized option for LS.") or when a value is not one its entry admits (1401:
  // "'cov=whitee' is an invalid option for LS.").
  bool Fill(const std::vector<std::string>& words, const OptionTable& table, std::string_view command);

  bool Empty() const { return words_.empty(); }
  // The words as written, in order: what an object keeps to estimate again or write back.
  const std::vector<std::string>& Words() const { return words_; }

  // A Flag, Value or Entry entry of that name was written.
  bool Has(std::string_view name) const;
  // The value of the n-th (from 1) word of a Value entry: trimmed, without enclosing double
  // quotes; empty when there are fewer.
  std::string Value(std::string_view name, int n = 1) const;
  // A Switch entry: 1 for "x" or "+x", -1 for "-x", 0 when absent.
  int Switch(std::string_view name) const;
  // The text between the parentheses of the n-th (from 1) word of an Entry entry; empty when
  // there are fewer.
  std::string Entry(std::string_view name, int n = 1) const;
  // The word of a Positional entry; empty when absent.
  std::string Positional(std::string_view name) const;
  // The words that the table's parser test accepted, in order (for that parser to read).
  std::vector<std::string> ParserWords() const;
  // The names of the entries the words matched, in the order written (empty for a word the
  // parser test took): for commands whose options act one after another.
  std::vector<std::string_view> Names() const;
  // Refuses the n-th word of the Value entry called name as Fill refuses a value outside an
  // entry's choices (1401, naming the word as written and the command), for values that only
  // the reader can check (a type keyword of the dataset library). Always false.
  bool RefuseValue(std::string_view name, int n = 1) const;

private:
  struct Word {
    std::string text;
    const OptionSpec* spec = nullptr;  // null: accepted by the table's parser test
  };
  // The word matched to the entry called name; null when none was written. Names a reader asks
  // for must be entries of the table: asking for another is a fault of the program, reported as
  // an internal error.
  const Word* Find(std::string_view name, OptionForm form, int n = 1) const;

  std::vector<std::string> words_;
  std::vector<Word> parsed_;
  const OptionTable* table_ = nullptr;
  std::string command_;
};
