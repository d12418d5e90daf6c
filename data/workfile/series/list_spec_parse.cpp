// List specification texts: blank-separated elements such as Y C X(-1 TO -4) G(2) X* NOT Z,
// turned into the members of a variable list.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/sample/integer_text.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/object_filter.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

// Words at blanks outside parentheses and quotes: "X(-1 TO -4)" stays one element.
std::vector<vstring> list_elements(const vstring& text) {
  // Parentheses inside quotes do not count towards the depth, and a stray closing one cannot take
  // it below zero, so later blanks still separate. An unclosed parenthesis or quote keeps the rest
  // of the text in one element.
  std::vector<vstring> out;
  const std::string& s = text.str();
  std::string word;
  int depth = 0;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      if (c == ')' && depth > 0) --depth;
    }
    if (!quoted && depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) out.emplace_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) out.emplace_back(word);
  return out;
}

bool is_series_family(const nobject* obj) { return obj && obj->IsSeries(); }

}  // namespace

// Returns one lagged name per step, both ends included, and leaves ok false unless both bounds
// evaluate. For X with "-1 TO -4" the step is -1 and the lags are -1, -2, -3 and -4. An empty
// lower bound counts as 0, so "TO -2" gives 0, -1 and -2.
std::vector<vstring> var_list::ExpandLagRange(const vstring& name, const vstring& argument, bool& ok) const {
  ok = false;
  std::vector<vstring> out;
  const std::string arg = upper_ascii(argument.str());
  const size_t to = arg.find("TO");
  if (to == std::string::npos) return out;
  long from = 0, until = 0;
  const std::string head = trim_spaces_and_tabs(arg.substr(0, to));
  if (!head.empty() && !eval_integer_text(vstring(head), from)) return out;
  if (!eval_integer_text(vstring(trim_spaces_and_tabs(arg.substr(to + 2))), until)) return out;
  const long step = from < until ? 1 : -1;
  // The loop ends on equality, so the step has to point towards the end value. Equal bounds give
  // one name, since the test follows the push.
  for (long k = from;; k += step) {
    out.push_back(lagged_name_text(name, static_cast<int>(k)));
    if (k == until) break;
  }
  ok = true;
  return out;
}

// Adds to the members already present. NOT and AND end the element loop and filter the whole list,
// including members that were there before the call. Members added before a failing element stay
// in the list; SetFromText avoids this by parsing into a separate one.
bool var_list::Parse(const vstring& text, const ListParseOptions& options) {
  if (ErrorCode()) return false;
  const std::vector<vstring> elements = list_elements(text);
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string word = upper_ascii(elements[i].str());
    if (word == "NOT" || word == "AND") {
      std::string rest;
      size_t from = i + 1;
      bool keep = false;
      if (word == "AND") {
        // AND NOT means the same as NOT, while AND alone keeps the matching members and removes
        // the others.
        if (from < elements.size() && upper_ascii(elements[from].str()) == "NOT") ++from;
        else keep = true;
      }
      for (size_t k = from; k < elements.size(); ++k) rest += elements[k].str() + " ";
      Exclude(vstring(rest), keep);
      // The remaining elements were handed to Exclude and must not be added as members.
      break;
    }
    AddSpec(elements[i], options);
    if (ErrorCode()) return false;
  }
  members_.shrink_to_fit();
  return ErrorCode() == 0;
}

// Tries the readings of an element in a fixed order: category term, constant, group or group
// entry, existing series, wildcard, then computed member, placeholder, new series or expression.
// The order decides what an ambiguous text means. Callers test the error state and not the result,
// because -1 can also come back without an error.
int var_list::AddSpec(const vstring& elementText, const ListParseOptions& options) {
  if (ErrorCode()) return -1;
  std::string element = trim_spaces_and_tabs(elementText.str());
  // A categorical term adds one dummy per category combination.
  if (upper_ascii(element).find("@EXPAND") != std::string::npos) {
    ExpandCategories(vstring(element), nullptr);
    return ErrorCode() ? -1 : Count() - 1;
  }
  std::string name, argument;
  const size_t open = element.find('(');
  name = trim_spaces_and_tabs(element.substr(0, open));
  if (open != std::string::npos) {
    // The last closing parenthesis is taken so that nested ones stay in the argument: LOG(X(-1))
    // gives the name LOG and the argument X(-1).
    const size_t close = element.rfind(')');
    argument = element.substr(open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
  }
  // An element that opens with a parenthesis is unwrapped. Single blanks beside an equals sign are
  // dropped, so (A = B) becomes A=B, and (X(-1)) is split again into X and -1. If other blanks
  // remain, the whole element is kept as the name, without an argument.
  if (name.empty() && open != std::string::npos) {
    std::string inner;
    for (size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] == ' ' && ((i + 1 < argument.size() && argument[i + 1] == '=') || (!inner.empty() && inner.back() == '=')))
        continue;
      inner += argument[i];
    }
    inner = trim_spaces_and_tabs(inner);
    if (inner.find(' ') == std::string::npos) {
      name = element = inner;
      const size_t o2 = name.find('(');
      argument.clear();
      if (o2 != std::string::npos) {
        const size_t c2 = name.rfind(')');
        argument = name.substr(o2 + 1, c2 == std::string::npos ? std::string::npos : c2 - o2 - 1);
        name = trim_spaces_and_tabs(name.substr(0, o2));
      }
    } else {
      name = element;
      argument.clear();
    }
  }
  // The lag: a plain integer, or an integer expression; anything else makes no lag.
  bool lagValid = true, plainLag = true;
  long lagValue = 0;
  // A leading @ rules out a lag, so an unknown name of this kind goes on to be computed as an
  // expression.
  if (!name.empty() && name[0] == '@') {
    lagValid = false;
  } else if (!trim_spaces_and_tabs(argument).empty()) {
    lagValid = eval_integer_text(vstring(argument), lagValue, &plainLag);
    if (!lagValid) plainLag = false;
  }
  const int lag = static_cast<int>(lagValue);
  const std::string upperName = upper_ascii(name);

  nobject* found = nullptr;
  if (upperName == "C") {
    // A skipped constant is no error; in an empty list this returns -1 with the error state clear.
    if (!options.includeConstant) return Count() - 1;
  } else if (page_ && !upperName.empty()) {
    found = page_->FindObject(vstring(upperName), 0, false);
  }
  // Group members are parsed again from their names, so wildcards, ownership by the list and
  // placeholders are switched off for them.
  ListParseOptions inner = options;
  inner.wildcards = false;
  inner.own = false;
  inner.linkArgument = false;
  if (found && found->TypeCode() == kTypeGroupObject && lagValid && plainLag) {
    const auto* group = static_cast<const var_list*>(found);
    if (!trim_spaces_and_tabs(argument).empty()) {
      // For a group the number in parentheses is an index counted from 1, not a lag: G(2) reads
      // Entry(1).
      if (lag < 1 || lag > group->Count()) {
        SetErrorText(kErrInvalidIndex, vstring(argument), vstring(upperName));
        return -1;
      }
      const ListMember& m = group->Entry(lag - 1);
      if (m.object && m.object->IsSeries() && static_cast<series*>(m.object)->IsSharedNAView()) {
        SetErrorText(kErrDeletedSeries, vstring(upperName), m.name);
        return -1;
      }
      // The entry comes with the lag it has inside the group, and a repeated member is accepted.
      return Add(m.object, m.lag, vstring(), true, -1, false);
    }
    if (!options.groups) {
      SetErrorText(kErrWrongKind, vstring("Group"), vstring("series"));
      return -1;
    }
    // A group contributes its members, each parsed again by its name text.
    std::vector<ListMember> members;
    // The loop runs over a copy, so adding to this list cannot disturb it even if the group is
    // this same list.
    for (int i = 0; i < group->Count(); ++i) members.push_back(group->Entry(i));
    int position = options.position;
    for (const ListMember& m : members) {
      if (m.object && m.object->IsSeries() && static_cast<series*>(m.object)->IsSharedNAView()) {
        SetErrorText(kErrDeletedSeries, vstring(upperName), m.name);
        return -1;
      }
      inner.position = position;
      AddSpec(m.name, inner);
      if (ErrorCode()) return -1;
      // Advancing the position keeps the group's order: three members inserted at 3 go to 3, 4 and
      // 5. A negative position is passed on unchanged.
      if (position >= 0) ++position;
    }
    return Count() - 1;
  }
  // Groups and samples get past this check because the element may still be an expression that
  // begins with such a name.
  if (found && !is_series_family(found) && found->TypeCode() != kTypeSampleObject &&
      found->TypeCode() != kTypeGroupObject) {
    SetErrorText(kErrNotASeries, vstring(element), vstring());
    return -1;
  }
  if (is_series_family(found)) {
    // With a series name, an argument that is no integer can only be a lag range, and only where
    // the options admit one. Each expanded name carries a single lag, so the recursive call ends
    // in the plain Add below.
    if (!lagValid) {
      bool ok = false;
      const std::vector<vstring> expanded =
          options.lagRanges ? ExpandLagRange(vstring(upperName), vstring(argument), ok) : std::vector<vstring>();
      if (!ok) {
        SetErrorText(kErrInvalidIndex, vstring(argument), vstring(upperName));
        return -1;
      }
      int last = -1;
      ListParseOptions again = options;
      again.lagRanges = true;
      for (const vstring& e : expanded) {
        last = AddSpec(e, again);
        if (ErrorCode()) return -1;
      }
      return last;
    }
    return Add(found, lag, vstring(), options.allowDuplicate, options.position, false);
  }

  // An unknown name: wildcard matches, a placeholder or a new series.
  const bool plainName = check_object_name(upperName.c_str(), false) == 0 && upperName.size() <= 300;
  // A product such as X*Y contains a star too, so where wildcards are allowed it is tried as a
  // name pattern first and computed only if no object matches.
  std::vector<nobject*> matches;
  if (options.wildcards && upperName.find_first_of("*?") != std::string::npos && page_)
    page_->MatchObjects(matches, vstring(upperName), true, true, true);
  if (!matches.empty()) {
    if (!lagValid) {
      SetErrorText(kErrInvalidIndex, vstring(argument), vstring(upperName));
      return -1;
    }
    int last = -1;
    // One lag applies to every match: X*(-1) adds each matching object at lag -1.
    for (nobject* m : matches) last = Add(m, lag, vstring(), true, -1, false);
    return last;
  }
  // Where missing names stand as placeholders (a list read from a file), expressions are still
  // computed members.
  if (options.linkArgument && page_ && !found && (!lagValid || !plainName)) {
    if (series* computed = page_->MakeLink(vstring(upper_outside_quotes(element)), true))
      return Add(computed, 0, vstring(upper_outside_quotes(element)), options.allowDuplicate, options.position, false);
    // A text that cannot be computed is not final here; the name may still become a placeholder or
    // a new series, or fail with the message at the end.
    ClearError();
  }
  const bool mayCreate = plainName && (options.create || options.linkArgument) && !found;
  if (mayCreate && page_) {
    // Checked before anything is made, so a bad lag leaves no new series behind.
    if (!lagValid) {
      SetErrorText(kErrInvalidIndex, vstring(argument), vstring(upperName));
      return -1;
    }
    if (!options.create) {
      // The member stands for a name that does not exist yet (resolved when it appears).
      return Add(page_->PlaceholderSeries(), lag, lagged_name_text(vstring(upperName), lag), options.allowDuplicate,
                 options.position, false);
    }
    auto fresh = std::make_unique<series>(*page_);
    fresh->SetName(vstring(upperName), false);
    series* made = fresh.get();
    // Ownership splits here. An owned series is released to the list and hidden from the user;
    // otherwise the page takes it and the list holds a plain pointer, which is why that pointer is
    // fetched before the move.
    if (options.own) {
      made->SetUserVisible(false);
      return Add(fresh.release(), lag, vstring(), options.allowDuplicate, options.position, true);
    }
    page_->AddObject(std::move(fresh));
    return Add(made, lag, vstring(), options.allowDuplicate, options.position, false);
  }
  // An expression (LOG(X), D(Y), X/Y): the page's expression series of the text.
  if (page_ && (!lagValid || !plainName) && !options.linkArgument) {
    const std::string text = upper_outside_quotes(element);
    if (series* computed = page_->MakeLink(vstring(text), true))
      return Add(computed, 0, vstring(text), options.allowDuplicate, options.position, false);
    // Where new series may be made, a text that computes nothing was meant as a name.
    if (options.create && !plainName) ClearError();
    // Outside the cleared case the message from the failed computation is more exact than the
    // general one below, so it is kept.
    if (ErrorCode()) return -1;
  }
  // The message shows the bare name when the lag was readable, else the full element. An illegal
  // name is reported only where a new series could have been made; otherwise the name counts as
  // not defined.
  const vstring front = (!upperName.empty() && lagValid) ? vstring(upperName) : vstring(element);
  SetErrorText((plainName || !options.create) ? kErrNotDefined : kErrIllegalName, front, vstring());
  return -1;
}

// Marks members first and removes them afterwards, so every word is compared with the full list.
// The same marks serve both modes: removal takes the marked members, or the unmarked ones when
// keepMatching is set.
void var_list::Exclude(const vstring& text, bool keepMatching) {
  std::vector<bool> marked(members_.size(), false);
  for (const vstring& w : list_elements(text)) {
    // Blanks within an element are dropped so that X( -1) compares equal to X(-1).
    std::string word;
    for (char c : w.str())
      if (!std::isspace(static_cast<unsigned char>(c))) word += c;
    word = upper_ascii(word);
    if (word.find_first_of("*?") != std::string::npos) {
      const ObjectFilter filter = ObjectFilter::ForNames(word);
      for (size_t i = 0; i < members_.size(); ++i)
        if (filter.NameMatches(members_[i].name)) marked[i] = true;
      continue;
    }
    // A group name stands for the names of its members; another word stands for itself.
    nobject* obj = page_ ? page_->FindObject(vstring(word), kTypeGroupObject, false) : nullptr;
    std::vector<std::string> names;
    if (obj) {
      const auto* group = static_cast<const var_list*>(obj);
      for (int i = 0; i < group->Count(); ++i) names.push_back(group->ItemName(i).str());
    } else {
      names.push_back(word);
    }
    // Each plain name marks one member that is not yet marked, so with X listed twice NOT X
    // removes the first and NOT X X removes both. A wildcard marks all its matches.
    for (const std::string& n : names)
      for (size_t i = 0; i < members_.size(); ++i)
        if (!marked[i] && upper_ascii(members_[i].name.str()) == upper_ascii(n)) {
          marked[i] = true;
          break;
        }
  }
  // Going from the end keeps the lower indexes, and with them the marks, in step with the list.
  for (int i = Count() - 1; i >= 0; --i)
    if (marked[static_cast<size_t>(i)] != keepMatching) Remove(i);
}

// The old members are cleared after a successful parse, so a failure leaves this list as it was
// and the text may refer to a group that is this list itself.
bool var_list::SetFromText(const vstring& text, const ListParseOptions& options) {
  series_list parsed(page_);
  if (!parsed.Parse(text, options)) return false;
  Clear();
  Append(parsed);
  return true;
}

// Both patterns are checked before anything is added; a null second pattern means there is just
// one. The words A B with X* and *_Y add XA, A_Y, XB and B_Y in that order.
bool var_list::AddPatternPairs(const vstring& words, const vstring& patternOne, const vstring& patternTwo) {
  for (const vstring* pattern : {&patternOne, &patternTwo}) {
    if (pattern == &patternTwo && patternTwo.isNull()) continue;
    if (pattern->str().find('*') == std::string::npos) {
      SetErrorText(kErrBadNamePattern, *pattern, vstring());
      return false;
    }
  }
  auto fill = [](const vstring& pattern, const std::string& word) {
    std::string s = pattern.str();
    // Replaces the first star and leaves later ones in place. It relies on the check above, as a
    // pattern without a star would give replace an invalid position.
    s.replace(s.find('*'), 1, word);
    return vstring(s);
  };
  for (const vstring& w : list_elements(words)) {
    AddSpec(fill(patternOne, w.str()), ListParseOptions{});
    if (!patternTwo.isNull()) AddSpec(fill(patternTwo, w.str()), ListParseOptions{});
    // One check covers both calls, because AddSpec does nothing while an error is pending.
    if (ErrorCode()) return false;
  }
  return true;
}

// Takes a bare name without lags or expressions and demands an exact type match, except that a
// group contributes its members with their own lags. Without a page it returns -1 and sets no
// error.
int series_list::AddByName(const vstring& name, int type, bool create, int length) {
  if (ErrorCode() || !page_) return -1;
  vstring upperName(name);
  upperName.upr();
  nobject* obj = page_->FindObject(upperName, 0, false);
  if (obj) {
    if (obj->TypeCode() == kTypeGroupObject) {
      const auto* group = static_cast<const var_list*>(obj);
      // Stays -1 for an empty group, which is not reported as an error.
      int last = -1;
      for (int i = 0; i < group->Count() && !ErrorCode(); ++i)
        last = Add(group->Member(i), group->Lag(i), vstring(), true, -1, false);
      return last;
    }
    if (obj->TypeCode() != type) {
      SetErrorText(kErrOtherType, upperName, vstring());
      return -1;
    }
    if (type == kTypeAlphaObject) {
      auto* alpha = static_cast<seriesAlpha*>(obj);
      // The width is only ever raised, so an existing alpha series is not narrowed by a smaller
      // length.
      if (alpha->Width() < length) alpha->SetWidth(length);
    } else if (type != kTypeSeriesObject) {
      SetErrorText(kErrWrongType, upperName, vstring());
      return -1;
    }
    return Add(obj, 0, vstring(), true, -1, false);
  }
  if (!create) {
    SetErrorText(kErrNotDefined, upperName, vstring());
    return -1;
  }
  if (check_object_name(upperName.optr(), true) != 0) return -1;
  std::unique_ptr<series> made;
  // A new alpha series gets a width of at least 1 even when the length is zero or negative.
  if (type == kTypeAlphaObject) made = std::make_unique<seriesAlpha>(*page_, std::max(length, 1));
  else if (type == kTypeSeriesObject) made = std::make_unique<series>(*page_);
  else return -1;
  made->SetName(upperName, false);
  // The pointer is taken before the move, since the unique pointer is empty once the page has the
  // series.
  series* raw = made.get();
  page_->AddObject(std::move(made));
  return Add(raw, 0, vstring(), true, -1, false);
}
