/*
 * Holds the tables of methods for converting series between frequencies and translates between
 * their codes, keywords and display names. One integer packs a down method, an up method and a
 * partial flag, kept apart by the kFreqConv masks. parse_freq_conv_words turns words into such a
 * code and the keyword functions turn it back, while Describe and the choice functions work with
 * names. Both tables are built at first use and then stay unchanged, so pointers to entries remain
 * valid. Table order matters: lookups return the first hit, and up entries of one name must be
 * adjacent.
 */
#include "lang/command/freq_conv_methods.h"

#include <algorithm>

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;

namespace {

// Bars, slashes and spaces all separate, and runs of them give no blank words: "average|a" becomes
// "average" and "a". The first word of a list is the one the keyword functions write back.
std::vector<std::string> SplitKeywords(std::string_view text) {
  std::string t(text);
  for (char& c : t)
    if (c == '|' || c == '\\' || c == '/') c = ' ';
  std::vector<std::string> out;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    const size_t start = i;
    while (i < t.size() && t[i] != ' ') ++i;
    if (i > start) out.push_back(t.substr(start, i - start));
  }
  return out;
}

// Only the searched word is trimmed and lower-cased, so keywords in the tables must be written in
// lower case. A blank word matches nothing.
bool InList(const std::vector<std::string>& list, std::string_view word) {
  const std::string w = lower_ascii(trim_spaces_and_tabs(word));
  if (w.empty()) return false;
  return std::find(list.begin(), list.end(), w) != list.end();
}

struct Tables {
  std::vector<FreqConvMethod> down;
  std::vector<FreqConvMethod> up;
};

Tables build_tables() {
  Tables t;
  // The fourth argument lists the words that also set the partial bit. Left blank, as for the
  // split methods, it makes hasPartialVariant false.
  auto down = [&](const char* name, int code, const char* kw, const char* na, bool split = false,
                  bool source = false) {
    t.down.emplace_back(name, code, kw, na, "", source, split, false, false);
  };
  down("Specified in source", 0, "", "", false, true);
  down("Average observations", 1, "average|a", "an|na");
  down("Sum observations", 2, "sum|s", "sn|ns");
  down("First observation", 3, "first|f", "fn|nf");
  down("Last observation", 4, "last|l", "ln|nl");
  down("Max observation", 5, "max|x", "xn|nx");
  down("Min observation", 6, "min|m", "mn|nm");
  down("Split observations", 8, "split", "", true);
  down("Split last observations", 9, "splitlast", "", true);
  // Code 7 comes after 8 and 9 because entries are found by their code field, not by position; the
  // order here is the order of the choices.
  down("No down conversions", 7, "none|v", "vn|nv");

  auto up = [&](const char* name, const char* match, int code, const char* kw, bool interp = false,
                bool rho = false, bool source = false) {
    t.up.emplace_back(name, code, kw, "", match, source, false, interp, rho);
  };
  up("Specified in source", "", 0, "", false, false, true);
  // The numbered up codes are multiples of 256, leaving the low byte to the down method: 1 | 256 =
  // 257 means average down and constant (average) up.
  up("Constant", "Average", 256, "repeata|r");
  up("Constant", "Sum", 512, "repeats|d");
  up("Quadratic", "Average", 768, "quada|q");
  up("Quadratic", "Sum", 1024, "quads|t");
  up("Linear", "First", 1280, "linearf");
  up("Linear", "Last", 1536, "linearl|i");
  up("Cubic", "First", 1792, "cubicf");
  up("Cubic", "Last", 2048, "cubicl|c");
  up("Point", "First", 2304, "pointf");
  up("Point", "Last", 2560, "pointl");
  // Entries sharing a name must stay next to each other, since NextSameName and up_method_choices
  // compare neighbours only.
  up("Denton", "First", 2816, "dentonf", true);
  up("Denton", "Last", 3072, "dentonl", true);
  up("Denton", "Average", 3328, "dentona", true);
  up("Denton", "Sum", 3584, "dentons", true);
  up("Chow-Lin", "First", 3840, "chowlinf", true, true);
  up("Chow-Lin", "Last", 4096, "chowlinl", true, true);
  up("Chow-Lin", "Average", 4352, "chowlina", true, true);
  up("Chow-Lin", "Sum", 4608, "chowlins", true, true);
  up("Litterman", "First", 4864, "litmanf", true, true);
  up("Litterman", "Last", 5120, "litmanl", true, true);
  up("Litterman", "Average", 5376, "litmana", true, true);
  up("Litterman", "Sum", 5632, "litmans", true, true);
  up("No up conversions", "", kFreqConvNoUp, "u");
  return t;
}

const Tables& method_tables() {
  // A function-local static is initialised once, at the first call, even when several threads
  // arrive together.
  static const Tables tables = build_tables();
  return tables;
}

}  // namespace

// hasPartialVariant is worked out from the parameter and not from the partialKeywords member, so
// it does not depend on that member being initialised first.
FreqConvMethod::FreqConvMethod(std::string name_, int code_, std::string_view keywords_,
                               std::string_view partialKeywords_, std::string match_,
                               bool fromSource_, bool needsSplitIndex_, bool interpolation_,
                               bool takesRho_)
    : fromSource(fromSource_),
      needsSplitIndex(needsSplitIndex_),
      hasPartialVariant(!SplitKeywords(partialKeywords_).empty()),
      interpolation(interpolation_),
      takesRho(takesRho_),
      name(std::move(name_)),
      keywords(SplitKeywords(keywords_)),
      partialKeywords(SplitKeywords(partialKeywords_)),
      match(std::move(match_)),
      code(static_cast<uint16_t>(code_)) {}

void init_freq_conv_methods() { method_tables(); }

const std::vector<FreqConvMethod>& down_methods() {
  init_freq_conv_methods();
  return method_tables().down;
}

const std::vector<FreqConvMethod>& up_methods() {
  init_freq_conv_methods();
  return method_tables().up;
}

// The position comes from the entry's address, so a copy of an entry, or a down entry, yields
// null. From Denton/First the chain runs through Last, Average and Sum, then ends because Chow-Lin
// follows.
const FreqConvMethod* FreqConvMethod::NextSameName() const {
  const auto& up = up_methods();
  if (this < up.data() || this >= up.data() + up.size()) return nullptr;  // not an up entry
  const size_t next = static_cast<size_t>(this - up.data()) + 1;
  return next < up.size() && equal_ignoring_case(up[next].name, name) ? &up[next] : nullptr;
}

bool FreqConvMethod::MatchesKeyword(std::string_view word) const { return InList(keywords, word); }

bool FreqConvMethod::MatchesNaKeyword(std::string_view word) const {
  return InList(partialKeywords, word);
}

// Code 0 is a real entry, "Specified in source"; null means that no entry has the code.
const FreqConvMethod* find_down_method(int code) {
  for (const FreqConvMethod& m : down_methods())
    if (m.code == code) return &m;
  return nullptr;
}

const FreqConvMethod* find_up_method(int code) {
  for (const FreqConvMethod& m : up_methods())
    if (m.code == code) return &m;
  return nullptr;
}

const FreqConvMethod* find_down_method_by_name(std::string_view name) {
  for (const FreqConvMethod& m : down_methods())
    if (equal_ignoring_case(m.name, name)) return &m;
  return nullptr;
}

// A blank match accepts the first entry of the name, so "Linear" alone finds the one that matches
// First.
const FreqConvMethod* find_up_method_by_name(std::string_view name, std::string_view match) {
  for (const FreqConvMethod& m : up_methods())
    if (equal_ignoring_case(m.name, name) && (match.empty() || equal_ignoring_case(m.match, match))) return &m;
  return nullptr;
}

// Starts from the given code and lets each known word replace its own half, so the last word for a
// half wins. From 0, "a q" gives 1 and then 1 | 768 = 769.
int parse_freq_conv_words(std::string_view text, int code) {
  std::string rest = trim_spaces_and_tabs(text);
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(" \t");
    const std::string word = trim_spaces_and_tabs(rest.substr(0, end));
    rest = end == std::string::npos ? std::string() : trim_spaces_and_tabs(rest.substr(end));
    bool known = false;
    for (const FreqConvMethod& m : down_methods()) {
      if (m.MatchesKeyword(word)) {
        // Keeping only the up half also clears the partial bit, so a plain word after a partial
        // one, as in "an s", ends up not partial.
        code = (code & kFreqConvUpMask) | m.code;
        known = true;
        break;
      }
      if (m.MatchesNaKeyword(word)) {
        code = (code & kFreqConvUpMask) | m.code | kFreqConvPartialBit;
        known = true;
        break;
      }
    }
    if (!known) {
      for (const FreqConvMethod& m : up_methods()) {
        if (m.MatchesKeyword(word)) {
          // The partial bit belongs to the down method, so an up word must carry it over along
          // with the down half.
          code = (code & (kFreqConvDownMask | kFreqConvPartialBit)) | m.code;
          known = true;
          break;
        }
      }
    }
    if (!known) break;  // words after an unknown word are not read
  }
  return code;
}

// A partial of -1 follows the bit in the code; any other value overrides it. An unknown code gives
// a blank string, while a known method without a word of the wanted kind gives nullopt, as code 8
// does when partial is asked for.
std::optional<std::string> down_method_keyword(int code, int partial) {
  const FreqConvMethod* m = find_down_method(code & kFreqConvDownMask);
  if (!m) return std::string();
  const bool usePartial = partial == -1 ? (code & kFreqConvPartialBit) != 0 : partial != 0;
  const std::vector<std::string>& list = usePartial ? m->partialKeywords : m->keywords;
  if (list.empty()) return std::nullopt;
  return list.front();
}

std::string up_method_keyword(int code) {
  int up = code & kFreqConvUpMask;
  // With nothing in the up half the code is read as an up number not yet shifted: 3 becomes 768
  // and gives "quada". Code 0 stays 0 and gives a blank keyword.
  if (up == 0) up = (code << 8) & kFreqConvUpMask;
  const FreqConvMethod* m = find_up_method(up);
  return m && !m->keywords.empty() ? m->keywords.front() : std::string();
}

FreqConvOption::FreqConvOption(bool showSource_, bool showInterpolation_, int callerValue_)
    : showSource(showSource_), showInterpolation(showInterpolation_), callerValue(callerValue_) {
  init_freq_conv_methods();
}

// The result refers to the description member, so the next call on the same option overwrites it.
// Part 1 gives the down text, 2 the up text, and any other value both, joined by a slash.
const std::string& FreqConvOption::Describe(int part, bool sourceAsDefault) {
  const FreqConvMethod* d = find_down_method(code & kFreqConvDownMask);
  const FreqConvMethod* u = find_up_method(code & kFreqConvUpMask);
  std::string down = d ? d->name : std::string();
  std::string up = u ? u->name : std::string();
  // Code 768 reads "Quadratic-match average", while an interpolation method takes a space, as in
  // "Denton match first".
  if (u && !u->match.empty()) up += (u->interpolation ? " " : "-") + std::string("match ") + lower_ascii(u->match);
  if (sourceAsDefault) {
    for (std::string* s : {&down, &up}) {
      static constexpr std::string_view kSource = "Specified in source";
      // The search resumes at the replaced spot and ends, because the new wording does not contain
      // the phrase searched for.
      for (size_t at = s->find(kSource); at != std::string::npos; at = s->find(kSource, at))
        s->replace(at, kSource.size(), "Tabrix default");
    }
  }
  description = part == 1 ? down : part == 2 ? up : down + "/" + up;
  return description;
}

std::vector<std::string> down_method_choices(const FreqConvOption& option) {
  std::vector<std::string> out;
  for (const FreqConvMethod& m : down_methods())
    if (!m.fromSource || option.showSource) out.push_back(m.name);
  return out;
}

std::vector<std::string> up_method_choices(const FreqConvOption& option) {
  std::vector<std::string> out;
  for (const FreqConvMethod& m : up_methods()) {
    if (m.fromSource && !option.showSource) continue;
    if (m.interpolation && !option.showInterpolation) continue;
    // Comparing with the last name added is enough to list each name once, given the table's
    // order. With both show flags off the list is Constant, Quadratic, Linear, Cubic, Point and
    // "No up conversions".
    if (out.empty() || !equal_ignoring_case(out.back(), m.name)) out.push_back(m.name);
  }
  return out;
}

std::vector<std::string> match_choices(int code) {
  std::vector<std::string> out;
  if (code == kFreqConvNoUp) return out;
  const FreqConvMethod* entry = find_up_method(code & kFreqConvUpMask);
  if (!entry) return out;
  // Restarts at the first entry of the name, so 1536 (Linear/Last) lists First and Last just as
  // 1280 does.
  for (const FreqConvMethod* m = find_up_method_by_name(entry->name); m; m = m->NextSameName())
    if (!m->match.empty()) out.push_back(m->match);
  return out;
}

// Builds the packed code from display names: "Sum observations" with Denton and Sum gives 2 | 3584
// = 3586, plus the partial bit if asked for. A name that is not found adds 0, the same as
// "Specified in source".
int code_from_choices(std::string_view downName, bool partial, std::string_view upName,
                      std::string_view match) {
  const FreqConvMethod* d = find_down_method_by_name(downName);
  const FreqConvMethod* u = find_up_method_by_name(upName, match);
  return (d ? d->code : 0) | (u ? u->code : 0) | (partial ? kFreqConvPartialBit : 0);
}
