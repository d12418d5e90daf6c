/*
 * Checks the words of a command's option list against the command's table and remembers which
 * entry each word matched. Fill trims the words, looks each one up with find_spec and turns to the
 * table's parser test when no entry takes it; one refused word discards the whole list. The
 * readers that ask by name go through Find, which first makes sure the table declares that name in
 * the form asked for. Matched words keep pointers into the table, so the table must outlive the
 * object.
 */
#include "core/options/command_options.h"

#include <algorithm>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_white_space;

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && equal_ignoring_case(text.substr(0, start.size()), start);
}

bool spelling_matches(std::string_view key, std::string_view name, const OptionSpec& spec) {
  switch (spec.match) {
    case OptionMatch::Exact: return equal_ignoring_case(key, name);
    case OptionMatch::Prefix:
      // With abbreviation 4, "coef" names "coefficients" but "coe" does not. The empty key is
      // ruled out apart, because abbreviation defaults to 0.
      return !key.empty() && static_cast<int>(key.size()) >= spec.abbreviation && key.size() <= name.size() &&
             starts_with_ignoring_case(name, key);
    // The arguments are the other way round from Prefix: here the written key is the longer text,
    // so "maxit" matches the name "m".
    case OptionMatch::Initial: return starts_with_ignoring_case(key, name);
  }
  return false;
}

bool key_matches(std::string_view key, const OptionSpec& spec) {
  if (spelling_matches(key, spec.name, spec)) return true;
  std::string_view rest = spec.spellings;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    const std::string_view spelling = rest.substr(0, blank);
    // Two blanks in a row give an empty spelling. It must be skipped, since under
    // OptionMatch::Initial any key starts with it.
    if (!spelling.empty() && spelling_matches(key, spelling, spec)) return true;
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  return false;
}

std::string unquoted(std::string_view text) {
  std::string v = trim_white_space(text);
  // Two characters are needed so that a lone quote is not taken for both ends. Trimming comes
  // before this, so blanks inside the quotes survive.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

bool is_number(const std::string& text) {
  // On an empty string strtod stops at once on the terminator, which the test below would take for
  // a fully read number.
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

bool is_choice(std::string_view value, std::string_view choices) {
  size_t i = 0;
  while (i < choices.size()) {
    while (i < choices.size() && choices[i] == ' ') ++i;
    size_t j = i;
    while (j < choices.size() && choices[j] != ' ') ++j;
    // Blanks at the end of choices leave j equal to i; without that test an empty value would
    // match the empty word there.
    if (j > i && equal_ignoring_case(value, choices.substr(i, j - i))) return true;
    i = j;
  }
  return false;
}

bool value_admitted(const OptionSpec& spec, const std::string& value) {
  switch (spec.value) {
    case OptionValueKind::Text: return true;
    case OptionValueKind::Choice: return is_choice(value, spec.choices);
    case OptionValueKind::Number: return is_number(value);
  }
  return false;
}

// None lets find_spec go on to the next entry, while BadValue ends the search: the word did name
// the entry, so no other may claim it.
enum class Match { None, Accepted, BadValue };

// Whether the word (at its place in the list) is written in the entry's form and names it, and
// whether its value is one the entry admits.
Match match_word(const std::string& word, size_t place, const OptionSpec& spec) {
  const size_t eq = word.find('=');
  const size_t paren = word.find('(');
  switch (spec.form) {
    case OptionForm::Flag:
      return eq == std::string::npos && paren == std::string::npos && key_matches(word, spec) ? Match::Accepted
                                                                                               : Match::None;
    case OptionForm::Value: {
      // The key ends at the first "=" and is trimmed, so "FWGT = x" still names fwgt.
      if (eq == std::string::npos || !key_matches(trim_white_space(std::string_view(word).substr(0, eq)), spec))
        return Match::None;
      return value_admitted(spec, unquoted(std::string_view(word).substr(eq + 1))) ? Match::Accepted : Match::BadValue;
    }
    case OptionForm::Switch: {
      std::string_view name(word);
      // One sign is dropped, and a word that is just "+" or "-" keeps it, so the name never
      // becomes empty.
      if (name.size() > 1 && (name[0] == '+' || name[0] == '-')) name.remove_prefix(1);
      return eq == std::string::npos && paren == std::string::npos && key_matches(name, spec) ? Match::Accepted
                                                                                               : Match::None;
    }
    case OptionForm::Entry:
      // An "=" may stand inside the parentheses but not before them: "f=g(2)" is a key with a
      // value, not an entry.
      return paren != std::string::npos && paren > 0 && word.back() == ')' &&
                     (eq == std::string::npos || eq > paren) &&
                     key_matches(std::string_view(word).substr(0, paren), spec)
                 ? Match::Accepted
                 : Match::None;
    case OptionForm::Positional:
      if (spec.position == kAnyPlace) return value_admitted(spec, word) ? Match::Accepted : Match::None;
      // The place counts all the words kept by Fill, whichever entries they matched. A value that
      // is not admitted gives None, not BadValue, so the word is reported as unknown unless
      // something else takes it.
      if (static_cast<int>(place) != spec.position || eq != std::string::npos) return Match::None;
      return value_admitted(spec, word) ? Match::Accepted : Match::None;
  }
  return Match::None;
}

// The first entry of the table (its own entries before those of the tables it includes) that
// the word names; bad is set when that entry refuses the word's value. taken holds the entries
// the earlier words matched: an entry of any place takes one word only.
const OptionSpec* find_spec(const OptionTable& table, const std::string& word, size_t place,
                            const std::vector<const OptionSpec*>& taken, bool& bad) {
  // Named entries win over positional ones, so a flag in the first place is still the flag.
  for (int pass = 0; pass < 2; ++pass) {
    for (const OptionSpec& spec : table.specs) {
      if ((spec.form == OptionForm::Positional) != (pass == 1)) continue;
      // Entries are compared by address, so this holds as long as the table's specs stay where
      // they are during Fill.
      if (spec.form == OptionForm::Positional && spec.position == kAnyPlace &&
          std::find(taken.begin(), taken.end(), &spec) != taken.end())
        continue;
      const Match m = match_word(word, place, spec);
      if (m == Match::None) continue;
      bad = m == Match::BadValue;
      return &spec;
    }
    // Included tables are searched in the first pass alone, because the recursive call makes both
    // passes over its own table.
    if (pass == 0) {
      for (const OptionTable* included : table.includes)
        if (const OptionSpec* spec = find_spec(*included, word, place, taken, bad)) return spec;
    }
  }
  return nullptr;
}

// Fill asks this after find_spec has found nothing, so a table's entries come before any parser's
// vocabulary.
bool parser_accepts(const OptionTable& table, std::string_view word) {
  if (table.accepts && table.accepts(word)) return true;
  for (const OptionTable* included : table.includes)
    if (parser_accepts(*included, word)) return true;
  return false;
}

// Compares the entry's name and not its other spellings: a reader must ask for "w", even where the
// user may write "wgt".
bool declares(const OptionTable& table, std::string_view name, OptionForm form) {
  for (const OptionSpec& spec : table.specs)
    if (spec.form == form && equal_ignoring_case(spec.name, name)) return true;
  for (const OptionTable* included : table.includes)
    if (declares(*included, name, form)) return true;
  return false;
}

}  // namespace

// Works on local lists and moves them into the object at the end, so a refusal part of the way
// through leaves it empty. The words must not be this object's own Words(), which are cleared
// before they are read.
bool CommandOptions::Fill(const std::vector<std::string>& words, const OptionTable& table, std::string_view command) {
  words_.clear();
  parsed_.clear();
  table_ = &table;
  command_ = command;
  std::vector<std::string> given;
  for (const std::string& w : words) {
    std::string t = trim_white_space(w);
    if (!t.empty()) given.push_back(std::move(t));
  }
  // Counted after blank words are dropped, so these do not use up the limit.
  if (static_cast<int>(given.size()) > kMaxOptionWords) {
    SetErrorText(kErrSyntax, vstring(), vstring("- more than 50 options"));
    return false;
  }
  std::vector<Word> parsed;
  std::vector<const OptionSpec*> taken;
  for (size_t place = 0; place < given.size(); ++place) {
    const std::string& word = given[place];
    bool bad = false;
    const OptionSpec* spec = find_spec(table, word, place, taken, bad);
    // A bad value is refused before the parser test is asked, so that test cannot rescue a word
    // whose key names an entry.
    if (spec && bad) {
      SetErrorText(kErrInvalidOption, vstring("'" + word + "'"), vstring("for " + command_));
      return false;
    }
    if (!spec && !parser_accepts(table, word)) {
      SetErrorText(kErrUnknownOption, vstring(word), vstring(std::string(command)));
      return false;
    }
    parsed.push_back({word, spec});
    taken.push_back(spec);
  }
  words_ = std::move(given);
  parsed_ = std::move(parsed);
  return true;
}

// Counts matching words down from n, in the order written: for n = 2, "weight=a" brings n to 1 and
// "w=b" to 0, so the second is returned. An n below 1 finds nothing. The pointer is good until the
// next Fill.
const CommandOptions::Word* CommandOptions::Find(std::string_view name, OptionForm form, int n) const {
  if (!table_ || !declares(*table_, name, form)) {
    // A reader asks for an option its command's table lacks: the table and the reader disagree.
    if (table_ && ErrorCode() == 0)
      SetErrorText(kErrInternal, vstring(std::string(name)), vstring("- the option is not in the command's table"));
    return nullptr;
  }
  for (const Word& w : parsed_) {
    if (!w.spec || w.spec->form != form || !equal_ignoring_case(w.spec->name, name)) continue;
    if (--n == 0) return &w;
  }
  return nullptr;
}

bool CommandOptions::Has(std::string_view name) const {
  if (!table_) return false;
  bool declared = false;
  for (OptionForm form : {OptionForm::Flag, OptionForm::Value, OptionForm::Entry}) {
    // Find would report an error for a form in which the name is not declared, so such forms are
    // passed over.
    if (!declares(*table_, name, form)) continue;
    declared = true;
    if (Find(name, form)) return true;
  }
  if (!declared) Find(name, OptionForm::Flag);  // reports the reader's fault
  return false;
}

std::string CommandOptions::Value(std::string_view name, int n) const {
  if (!table_) return {};
  const Word* w = Find(name, OptionForm::Value, n);
  if (!w) return {};
  // The form guarantees an "=", and cutting at the first one, as match_word does, keeps later ones
  // in the value: "fwgt=a=b" gives "a=b".
  return unquoted(std::string_view(w->text).substr(w->text.find('=') + 1));
}

int CommandOptions::Switch(std::string_view name) const {
  if (!table_) return 0;
  const Word* w = Find(name, OptionForm::Switch);
  if (!w) return 0;
  return w->text[0] == '-' ? -1 : 1;
}

std::string CommandOptions::Entry(std::string_view name, int n) const {
  if (!table_) return {};
  const Word* w = Find(name, OptionForm::Entry, n);
  if (!w) return {};
  const size_t paren = w->text.find('(');
  // Leaves out the name, "(" and the final ")": "order(2, 3)" has 11 characters with "(" at 5, so
  // 11 - 5 - 2 = 4 characters are taken, "2, 3".
  return w->text.substr(paren + 1, w->text.size() - paren - 2);
}

std::string CommandOptions::Positional(std::string_view name) const {
  if (!table_) return {};
  const Word* w = Find(name, OptionForm::Positional);
  return w ? w->text : std::string();
}

std::vector<std::string> CommandOptions::ParserWords() const {
  std::vector<std::string> out;
  for (const Word& w : parsed_)
    if (!w.spec) out.push_back(w.text);
  return out;
}

// The views point at the names in the table and not into this object, so they stay good after
// another Fill.
std::vector<std::string_view> CommandOptions::Names() const {
  std::vector<std::string_view> out;
  for (const Word& w : parsed_) out.push_back(w.spec ? w.spec->name : std::string_view());
  return out;
}

// Without an n-th word no error is set, though the result is still false. Unlike a refusal in
// Fill, this leaves the words in place.
bool CommandOptions::RefuseValue(std::string_view name, int n) const {
  const Word* w = Find(name, OptionForm::Value, n);
  if (w) SetErrorText(kErrInvalidOption, vstring("'" + w->text + "'"), vstring("for " + command_));
  return false;
}
