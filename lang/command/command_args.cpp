/*
 * Splits a command into plain words, options and keyword groups, and answers queries about them by
 * name. The constructor cuts the words first, then sorts the options, then lifts out each keyword
 * with the words behind it, so that only the words before the first keyword stay plain. Names are
 * stored in lower case; Option and the keyword queries compare their argument as given, while
 * HasOption normalises it first.
 */
#include "lang/command/command_args.h"

#include <algorithm>

namespace {

std::vector<std::string> WordsOf(const vstring& text) {
  command c(text);
  std::vector<std::string> out;
  while (!c.AtEnd()) {
    const vstring& w = c.word();
    if (!w.isNull()) out.push_back(w.str());
  }
  return out;
}

// Trimmed, lower-cased and without surrounding quotes.
std::string NameForm(const vstring& s) {
  vstring t(s);
  t.trim();
  t.lwr();
  t.StripQuotes();
  return t.str();
}

// Like NameForm, but the value keeps its case.
std::string ValueForm(const vstring& s) {
  vstring t(s);
  t.trim();
  t.StripQuotes();
  return t.str();
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

CommandArgs::CommandArgs(const command* remainder, const command& words,
                         std::span<const vstring> options, const char* optionNames,
                         const char* keywordNames)
    : text_(words), words_(vstring(words)) {
  if (remainder) remainder_ = vstring(*remainder);
  const size_t n = std::min<size_t>(options.size(), kMaxOptions);
  options_.assign(options.begin(), options.begin() + static_cast<std::ptrdiff_t>(n));
  plainWords_ = WordsOf(text_);
  ParseOptions(optionNames, false);
  ParseKeywords(keywordNames);
}

void CommandArgs::SetPlainWords(const std::vector<std::string>& words) {
  plainWords_ = words;
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  words_ = vstring(joined);
}

void CommandArgs::ParseOptions(const char* names, bool reset) {
  // Without reset the new names join the earlier ones. The options are sorted afresh from options_
  // either way, so one that was unknown before can become recognised.
  if (reset) recognisedNames_.clear();
  recognised_.clear();
  other_.clear();
  for (const std::string& w : WordsOf(vstring(names ? names : ""))) {
    const std::string name = NameForm(vstring(w));
    if (!name.empty() && !Contains(recognisedNames_, name)) recognisedNames_.push_back(name);
  }
  for (const vstring& option : options_) {
    if (option.isNull()) break;
    std::string name, value;
    // Positions count from 1: in "a=5" the sign is at 2, the name is the first character and the
    // value starts at 3.
    if (const int eq = option.inchar('='); eq > 0) {
      name = NameForm(option.left(eq - 1));
      value = ValueForm(option.mid(eq + 1));
    } else {
      name = NameForm(option);
      // A bare option is its own value, in the case typed, so a recognised "Abc" is found under
      // "abc" with the value "Abc".
      value = ValueForm(option);
    }
    auto& target = IsKnownOption(name) ? recognised_ : other_;
    target.emplace(name, value);  // the first value of a name is kept
  }
}

void CommandArgs::ParseKeywords(const char* names) {
  keywordsFound_.clear();
  keywordNames_.clear();
  keywordArgs_.clear();
  for (const std::string& w : WordsOf(vstring(names ? names : ""))) {
    const std::string name = NameForm(vstring(w));
    if (!name.empty()) keywordNames_.push_back("@" + name);
  }
  // With no keyword names the plain words stay exactly as they were.
  if (keywordNames_.empty()) return;
  std::vector<std::string> plain;
  std::string group, args;
  bool open = false;
  // With the keyword "by", the words x @BY A b leave x as the plain word and give the group "@by"
  // the text "a b".
  for (const std::string& word : plainWords_) {
    vstring t(word);
    t.trim();
    t.lwr();
    if (IsKeyword(t.str())) {
      // emplace keeps the first group when a keyword is repeated, though keywordsFound_ lists both
      // occurrences.
      if (open) keywordArgs_.emplace(group, args);
      group = t.str();
      args.clear();
      open = true;
      keywordsFound_.push_back(group);
    } else if (open) {
      if (!args.empty()) args += ' ';
      args += t.str();
    } else {
      plain.push_back(word);
    }
  }
  if (open) keywordArgs_.emplace(group, args);
  // The keywords and their words are gone from plainWords_ after this, so a later ParseKeywords
  // cannot find them again.
  SetPlainWords(plain);
}

// Leaves keywordsFound_ alone and does not return the collected words to the plain ones.
void CommandArgs::ClearKeywords() {
  keywordNames_.clear();
  keywordArgs_.clear();
}

std::string CommandArgs::Word(int n) const {
  if (n < 0 || n >= WordCount()) return std::string();
  vstring w(plainWords_[static_cast<size_t>(n)]);
  w.StripQuotes();
  return w.str();
}

std::string CommandArgs::Option(const std::string& name) const {
  auto it = recognised_.find(name);
  return it == recognised_.end() ? std::string() : it->second;
}

bool CommandArgs::HasOption(const std::string& name, bool allowEmpty) const {
  auto it = recognised_.find(NameForm(vstring(name)));
  return it != recognised_.end() && (allowEmpty || !it->second.empty());
}

bool CommandArgs::IsKnownOption(const std::string& name) const {
  // An empty list of names means no restriction: every option is then recognised and other_ stays
  // empty.
  return recognisedNames_.empty() || Contains(recognisedNames_, name);
}

std::string CommandArgs::UnknownOptions() const {
  std::string out;
  // other_ is a map, so the names come out sorted and once each, not in the order typed.
  for (const auto& [name, value] : other_) {
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

std::string CommandArgs::KeywordArgs(const std::string& keyword) const {
  auto it = keywordArgs_.find(keyword);
  return it == keywordArgs_.end() ? std::string() : it->second;
}

bool CommandArgs::HasKeyword(const std::string& keyword) const {
  return keywordArgs_.count(keyword) != 0;
}

bool CommandArgs::IsKeyword(const std::string& word) const { return Contains(keywordNames_, word); }
