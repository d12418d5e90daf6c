/*
 * Turns value texts into numbers, intervals or plain texts, stores them with their labels and
 * finds the label for a value. New pairs pass through parsing and an overlap check before they are
 * appended to the entry list. Lookups by value do not scan that list: they search two sorted
 * indexes of entry positions, so an index rebuild has to follow any change that adds or moves
 * entries. The first two entries are fixed and stay outside the indexes, and the lookups answer
 * for them directly.
 */
#include "data/workfile/series/value_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "platform/tabrixcommon/na.h"

namespace {

vstring trimmed(const vstring& t) {
  vstring r(t);
  r.trim();
  return r;
}

// Removes one surrounding pair of quotes; blanks inside the quotes are kept. The length check
// stops a lone quote from counting as both the opening and the closing one.
vstring unquoted(vstring w) {
  w.trim();
  if (w.len() >= 2 && w.at(0) == '"' && w.last() == '"') w = vstring(w.str().substr(1, w.str().size() - 2));
  return w;
}

// Words separated by blanks; a double-quoted stretch is one word (quotes kept).
std::vector<vstring> split_words(const vstring& text) {
  // A quote toggles the quoted state wherever it stands, so 1 "Very low" gives two words, and a
  // quote that is not closed takes the rest of the text into its word.
  std::vector<vstring> out;
  const std::string& s = text.str();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string w;
    bool quoted = false;
    while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
      if (s[i] == '"') quoted = !quoted;
      w += s[i++];
    }
    out.emplace_back(w);
  }
  return out;
}

// A single number has equal bounds, so the closed test amounts to equality. Types with the 0x80
// bit, plain texts included, reach the default and contain nothing.
bool in_interval(double x, const ValLabel& e) {
  switch (e.type) {
    case kValClosed:
    case kValNumber: return e.lower <= x && x <= e.upper;
    case kValLowerClosedUpperOpen: return e.lower <= x && x < e.upper;
    case kValLowerOpenUpperClosed: return e.lower < x && x <= e.upper;
    case kValOpen: return e.lower < x && x < e.upper;
    default: return false;
  }
}

// The step is relative, since a fixed one would vanish next to a large number: for 5 it is 5e-13,
// well above double rounding. Zero has no relative size and gets a tiny absolute step.
double nudge(double v) { return v == 0 ? 1e-200 : std::fabs(v) * 1e-13; }

}  // namespace

// The positions matter: LookupText answers 0 for blank text, LookupNumber answers 1 for NA, and
// the loops and sorts over user entries begin at 2.
ValMap::ValMap() {
  entries_.push_back(ValLabel{});
  entries_.push_back(ValLabel{vstring("NA"), vstring(kValNaText), dNA, dNA, kValNumber});
  MarkModified();
}

// On failure the number is left at kValNoNumber. NA is refused here, so ParseValue classes a typed
// NA as text.
bool ValMap::ParseBound(const vstring& text, double& number) {
  number = kValNoNumber;
  const vstring t = trimmed(text);
  if (t == "INF" || t == "+INF") {
    number = kValInfinity;
    return true;
  }
  if (t == "-INF") {
    number = -kValInfinity;
    return true;
  }
  if (t.isNull() || t == "NA") return false;
  char* end = nullptr;
  const double v = std::strtod(t.optr(), &end);
  // The whole text has to be used up, so "5x" is not a number.
  if (!end || *end != '\0') return false;
  number = v;
  return true;
}

// Tries a single number first, then an interval; whatever fits neither stays a text with both
// bounds at kValNoNumber. Blanks and case are dropped in a local copy, so the caller's value text
// keeps its spelling.
void ValMap::ParseValue(const vstring& text, double& lower, double& upper, int& type) {
  vstring t(text);
  t.removeWhiteSpace();
  t.upr();
  double single = 0;
  if (ParseBound(t, single)) {
    lower = upper = single;
    type = kValNumber;
    return;
  }
  lower = upper = kValNoNumber;
  type = kValText;
  const std::string& s = t.str();
  const size_t comma = s.find(',');
  // The shortest interval has five characters, as in "[1,2]".
  if (s.size() < 5 || comma == std::string::npos || comma < 1) return;
  const char open = s.front(), close = s.back();
  if ((open != '[' && open != '(') || (close != ']' && close != ')')) return;
  double a = 0, b = 0;
  if (!ParseBound(vstring(s.substr(1, comma - 1)), a) || !ParseBound(vstring(s.substr(comma + 1, s.size() - comma - 2)), b))
    return;
  bool lowClosed = open == '[', highClosed = close == ']';
  // Reversed bounds are put in order and their brackets move with them: "[5,1)" becomes lower 1,
  // open, and upper 5, closed, which is kValLowerOpenUpperClosed.
  if (a > b) {
    std::swap(a, b);
    std::swap(lowClosed, highClosed);
  }
  if (a == -kValInfinity) lowClosed = false;
  if (b == kValInfinity) highClosed = false;
  lower = a;
  upper = b;
  // Equal bounds make a single number when both ends are closed, as in "[3,3]". "[3,3)" holds no
  // value, so its type stays kValText.
  if (a != b) {
    type = lowClosed ? (highClosed ? kValClosed : kValLowerClosedUpperOpen) : (highClosed ? kValLowerOpenUpperClosed : kValOpen);
  } else if (lowClosed && highClosed) {
    type = kValNumber;
  }
}

// Two intervals overlap when an end of one lies in the other. Open ends are first moved slightly
// inward: otherwise [1,5) and [5,9] would clash at 5, and two equal open intervals would seem
// apart because neither contains its own bounds.
bool ValMap::Overlaps(const ValLabel& cur, const ValLabel& other) {
  if (!cur.IsNumeric() || !other.IsNumeric()) return false;
  auto lowerOf = [](const ValLabel& e) { return (e.type & 4) ? e.lower + nudge(e.lower) : e.lower; };
  auto upperOf = [](const ValLabel& e) { return (e.type & 2) ? e.upper - nudge(e.upper) : e.upper; };
  return in_interval(lowerOf(other), cur) || in_interval(upperOf(other), cur) || in_interval(lowerOf(cur), other) ||
         in_interval(upperOf(cur), other);
}

// Binary search by value that returns an entry position, or -1. Both lo and hi lie outside the
// range still to be searched, hence the start at -1 and at the size.
int ValMap::LookupNumber(double x) const {
  if (IsNA(x)) return 1;
  // The search stays within the index as built (entries added since are not in it yet).
  int lo = -1, hi = static_cast<int>(numericIndex_.size());
  while (hi - lo > 1) {
    const int mid = (lo + hi) >> 1;
    const int pos = numericIndex_[static_cast<size_t>(mid)];
    const ValLabel& e = entries_[static_cast<size_t>(pos)];
    double d = 0;
    switch (e.type) {
      case kValClosed: if (e.lower <= x && x <= e.upper) return pos; d = x - e.lower; break;
      case kValLowerClosedUpperOpen: if (e.lower <= x && x < e.upper) return pos; d = x - e.lower; break;
      // The distance is taken from the upper bound here: for (1,5] and x = 1 it is -4 and the
      // search goes left, while the distance from the lower bound would be 0 and count as a hit.
      case kValLowerOpenUpperClosed: if (e.lower < x && x <= e.upper) return pos; d = x - e.upper; break;
      // At the open lower bound the distance would be 0, so 1 is taken off to send the search
      // left.
      case kValOpen: if (e.lower < x && x < e.upper) return pos; d = x - e.lower - (x == e.lower ? 1 : 0); break;
      case kValNumber: d = x - e.lower; break;
      // Entries that are not numeric sort behind the numeric ones, so the search goes left.
      default: hi = mid; continue;
    }
    if (d > 0) lo = mid;
    else if (d < 0) hi = mid;
    else return pos;
  }
  return -1;
}

// The comparison must be the one RebuildIndex sorts by. Numeric entries are in this index too, so
// the text "1" finds the entry for the number 1.
int ValMap::LookupText(const vstring& text) const {
  const vstring t = trimmed(text);
  if (t.isNull()) return 0;
  int lo = 0, hi = static_cast<int>(textIndex_.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int pos = textIndex_[static_cast<size_t>(mid)];
    const int c = entries_[static_cast<size_t>(pos)].valueText.compareX(t);
    if (c == 0) return pos;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// Scans the entries themselves, so it also sees those added since the last index rebuild; AddEntry
// relies on that to detect repeated values within one DefineLabels call.
int ValMap::FindByValueText(const vstring& text) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[static_cast<size_t>(i)].valueText == text) return i;
  return -1;
}

// A label held by two entries is ambiguous and gives -1, the same as a label not found.
int ValMap::FindByLabel(const vstring& text, bool numericOnly) const {
  int found = -1;
  for (int i = 0; i < Count(); ++i) {
    const ValLabel& e = entries_[static_cast<size_t>(i)];
    if (numericOnly && e.type == kValText) continue;
    if (e.label == text) {
      if (found >= 0) return -1;
      found = i;
    }
  }
  return found;
}

// Intervals are refused because they have no single value. The NA entry is a single number, so its
// label gives true with dNA; the result, not the number, tells success.
bool ValMap::NumberForLabel(const vstring& label, double& number) const {
  const int i = FindByLabel(label, true);
  if (i >= 0 && entries_[static_cast<size_t>(i)].type == kValNumber) {
    number = entries_[static_cast<size_t>(i)].lower;
    return true;
  }
  number = dNA;
  return false;
}

bool ValMap::LabelOf(double x, vstring& label) const {
  const int i = LookupNumber(x);
  if (i < 0) return false;
  label = entries_[static_cast<size_t>(i)].label;
  return true;
}

bool ValMap::LabelOfText(const vstring& text, vstring& label) const {
  const int i = LookupText(text);
  if (i < 0) return false;
  label = entries_[static_cast<size_t>(i)].label;
  return true;
}

// Does not rebuild the index, so the caller has to do it before a new entry can be found by the
// lookups.
bool ValMap::AddEntry(const vstring& valueText, const vstring& label, bool replace, bool allowEmptyLabel) {
  if (label.isNull() && !allowEmptyLabel) {
    SetError(kErrLabelBlank);
    return false;
  }
  const vstring value = trimmed(valueText);
  const int found = FindByValueText(value);
  if (found < 0) {
    ValLabel e;
    e.label = label;
    e.valueText = value;
    ParseValue(value, e.lower, e.upper, e.type);
    if (e.IsNumeric())
      for (int i = 2; i < Count(); ++i)
        if (Overlaps(e, entries_[static_cast<size_t>(i)])) {
          // The bit makes IsNumeric false, so a value that overlaps an earlier one is kept but not
          // matched as a number. With [1,5] present, adding 3 gives type 0x88.
          e.type |= 0x80;
          break;
        }
    if (ErrorCode()) return false;
    entries_.push_back(e);
    MarkModified();
    return true;
  }
  if (replace) {
    // The value text and bounds stay the same, so the index order still holds.
    entries_[static_cast<size_t>(found)].label = label;
    MarkModified();
    return true;
  }
  SetErrorText(kErrLabelExists, vstring(), value.isNull() ? vstring("<blank>") : value);
  return false;
}

bool ValMap::DefineLabels(const vstring& text, bool replace) {
  if (ErrorCode()) return false;
  const std::vector<vstring> words = split_words(text);
  for (size_t i = 0; i < words.size() && !ErrorCode(); i += 2) {
    const vstring value = unquoted(words[i]);
    if (value.isNull()) break;
    vstring label = i + 1 < words.size() ? unquoted(words[i + 1]) : vstring();
    // A value without a label word, such as the last of an odd count, gets this label, since
    // AddEntry refuses a blank one here.
    if (label.isNull()) label = "<blank>";
    AddEntry(value, label, replace, false);
  }
  // RebuildIndex returns at once while an error is pending, so the error is saved around it; the
  // pairs added before a failure would otherwise stay out of the lookups.
  ErrorState saved;
  SaveError(saved);
  RebuildIndex();
  RestoreError(saved);
  if (ErrorCode()) {
    ErrorState& st = CurrentErrorState();
    st.name = vstring("in valmap label specification: '") + text + "' " + st.name;
    return false;
  }
  return true;
}

void ValMap::SetNaLabel(const vstring& label) {
  for (ValLabel& e : entries_)
    if (e.type == kValNumber && IsNA(e.lower)) e = ValLabel{label, vstring(kValNaText), dNA, dNA, kValNumber};
  RebuildIndex();
  MarkModified();
}

void ValMap::SetBlankLabel(const vstring& label) {
  for (ValLabel& e : entries_)
    if (e.type == kValText && e.valueText.isNull()) e = ValLabel{label, vstring(), kValNoNumber, kValNoNumber, kValText};
  RebuildIndex();
  MarkModified();
}

// Numeric entries come first, in value order, then the rest by value text. An entry is above
// another when it reaches past the other's lower bound but not the reverse: [5,9] comes after
// [1,5) because 9 > 1 holds and 5 > 5 does not.
int ValMap::NumericOrder(int p, int q) const {
  const ValLabel& a = entries_[static_cast<size_t>(p)];
  const ValLabel& b = entries_[static_cast<size_t>(q)];
  if (a.IsNumeric() != b.IsNumeric()) return a.IsNumeric() ? -1 : 1;
  if (!a.IsNumeric()) return a.valueText.compareX(b.valueText);
  if (a.upper > b.lower && !(b.upper > a.lower)) return 1;
  if (b.upper > a.lower && !(a.upper > b.lower)) return -1;
  // Touching or equal bounds: by lower, then upper, so the order stays strict and weak.
  if (a.lower != b.lower) return a.lower < b.lower ? -1 : 1;
  if (a.upper != b.upper) return a.upper < b.upper ? -1 : 1;
  return 0;
}

// The indexes hold positions, not entries, so they go stale as soon as entries move.
void ValMap::RebuildIndex() {
  if (ErrorCode()) return;
  numericIndex_.clear();
  textIndex_.clear();
  for (int i = 2; i < Count(); ++i) {
    numericIndex_.push_back(i);
    textIndex_.push_back(i);
  }
  std::stable_sort(numericIndex_.begin(), numericIndex_.end(), [this](int p, int q) { return NumericOrder(p, q) < 0; });
  std::stable_sort(textIndex_.begin(), textIndex_.end(), [this](int p, int q) {
    return entries_[static_cast<size_t>(p)].valueText.compareX(entries_[static_cast<size_t>(q)].valueText) < 0;
  });
}

void ValMap::Sort(int kind) {
  if (Count() < 3) return;
  auto first = entries_.begin() + 2;
  if (kind == 1) {
    std::stable_sort(first, entries_.end(), [](const ValLabel& a, const ValLabel& b) { return a.valueText.compareX(b.valueText) < 0; });
  } else if (kind == 2) {
    std::stable_sort(first, entries_.end(), [](const ValLabel& a, const ValLabel& b) {
      const int c = a.label.compareX(b.label);
      return c != 0 ? c < 0 : a.valueText.compareX(b.valueText) < 0;
    });
  } else {
    RebuildIndex();
    std::vector<ValLabel> sorted(entries_.begin(), entries_.begin() + 2);
    // The numeric index also lists the text entries, so copying in its order keeps every user
    // entry.
    for (int pos : numericIndex_) sorted.push_back(entries_[static_cast<size_t>(pos)]);
    entries_.swap(sorted);
  }
  RebuildIndex();
}

bool ValMap::FromAlpha(const seriesAlpha& alpha, bool sort) {
  std::vector<std::string> texts;
  std::unordered_map<std::string, int> seen;
  for (int i = 0; i < alpha.Count(); ++i) {
    std::string t = alpha.GetText(i).str();
    // The insertion succeeds just for a text not met before, which keeps the order of first
    // appearance.
    if (seen.emplace(t, static_cast<int>(texts.size())).second) texts.push_back(t);
  }
  std::vector<std::string> nonEmpty;
  for (const std::string& t : texts)
    if (!t.empty()) nonEmpty.push_back(t);
  if (nonEmpty.empty()) {
    SetError(kErrAlphaNoData);
    return false;
  }
  if (sort) std::sort(nonEmpty.begin(), nonEmpty.end(), [](const std::string& a, const std::string& b) {
      return std::strcoll(a.c_str(), b.c_str()) < 0;
    });
  // Two texts such as No and Yes become 0 and 1; three texts become 1, 2 and 3.
  int number = nonEmpty.size() > 2 ? 1 : 0;
  for (const std::string& t : nonEmpty) {
    const double v = number++;
    entries_.push_back(ValLabel{vstring(t), vstring(std::to_string(static_cast<int>(v))), v, v, kValNumber});
  }
  RebuildIndex();
  MarkModified();
  return true;
}
