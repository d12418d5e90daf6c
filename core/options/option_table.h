#pragma once
// The options a command accepts, kept as data beside the code that reads them. Each entry names
// an option as the design spells it, the form it is written in and the values it admits. A
// command's table includes the tables of the readers it hands its options to (the covariance
// choice, the weights, the optimiser), so each reader owns the entries it reads and a command
// accepts exactly what its readers read.
#include <span>
#include <string_view>

enum class OptionForm {
  Flag,        // a bare word: "nodf"
  Value,       // key=value: "fwgt=x"
  Switch,      // a word alone or after "+" or "-": "x", "+x", "-x", "-showopts"
  Entry,       // name(arguments): "order(2)"
  Positional,  // a bare word in a fixed place of the list, e.g. the first: "24"
};

// The place of a Positional entry that takes the first word no other entry of the table names,
// wherever it stands and whatever it holds ("=" included): a name, a sample text. A second such
// word is not the entry's.
inline constexpr int kAnyPlace = -1;

// How a written key (or flag) is matched against the entry's name, ignoring case.
enum class OptionMatch {
  Exact,    // the whole name
  Prefix,   // a leading part of the name at least `abbreviation` characters long
  Initial,  // any word that starts with the name ("m" takes "m", "max" and "maxit")
};

// What the value of a Value or Positional entry may be.
enum class OptionValueKind {
  Text,     // any text, validated (if at all) by the reader
  Choice,   // one of the blank-separated words of `choices`, ignoring case
  Number,   // a decimal number
};

struct OptionSpec {
  std::string_view name;
  // Other spellings of the same option, blank-separated ("convergence converge conv"); readers
  // ask by name, and the first word written in any spelling answers.
  std::string_view spellings = {};
  OptionForm form = OptionForm::Flag;
  OptionValueKind value = OptionValueKind::Text;
  std::string_view choices = {};
  OptionMatch match = OptionMatch::Exact;
  int abbreviation = 0;  // shortest accepted prefix for OptionMatch::Prefix
  int position = 0;      // place in the list (from 0) of a Positional entry, or kAnyPlace
};

// A command's accepted options: its own entries, the tables it includes and, for vocabularies
// that another parser owns (the graph options), that parser's test of one word. The tables are
// constant data built at compile time.
struct OptionTable {
  std::span<const OptionSpec> specs = {};
  std::span<const OptionTable* const> includes = {};
  bool (*accepts)(std::string_view word) = nullptr;
};

// A command that takes no options.
inline constexpr OptionTable kNoOptions{};
