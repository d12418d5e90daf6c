// The order of a group's members: REORDER (by vector, names, at random, reversed or ranked by a
// statistic over the current sample) and the spreadsheet's sort keys.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/group_data_ops.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/random/random_generators.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::split_words;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

constexpr int kTypeVectorObject = 42;
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// The object's own name wins; the name kept in the list entry serves when there is no object or
// its name is null or empty.
vstring object_name_of(const ListMember& m) {
  if (m.object && !m.object->GetName().isNull() && !m.object->GetName().str().empty()) return m.object->GetName();
  return m.name;
}

// The permutation a vector gives: whole numbers from 1 to n, one per member.
bool permutation_from_vector(const BaseMatrix& v, int n, std::vector<int>& perm) {
  if (v.Length() != n) return false;
  perm.clear();
  for (int k = 0; k < n; ++k) {
    // NA, infinite and fractional values are turned away before the cast to int below, which is
    // defined only for values that fit.
    const double x = v.begin()[k];
    if (IsNA(x) || !std::isfinite(x) || std::fabs(x) > kLargestExactInteger || x != std::floor(x)) return false;
    if (x < 1 || x > n) return false;
    // The vector counts members from 1, perm from 0: the vector 3, 1, 2 gives 2, 0, 1, so the
    // third member comes first.
    perm.push_back(static_cast<int>(x) - 1);
  }
  return true;
}

enum class RankKey { None, Mean, Max, Min, Median, First, FirstNA, Last, LastNA, Obs };

// The comparison is exact, so the caller passes the key in upper case. None means that the word is
// no ranking key, which Reorder reports as a bad permutation.
RankKey rank_key_of(const std::string& key) {
  static const std::pair<const char*, RankKey> keys[] = {
      {"@MEAN", RankKey::Mean},   {"@MAX", RankKey::Max},         {"@MIN", RankKey::Min},
      {"@MEDIAN", RankKey::Median}, {"@FIRST", RankKey::First},   {"@FIRSTNA", RankKey::FirstNA},
      {"@LAST", RankKey::Last},   {"@LASTNA", RankKey::LastNA},   {"@OBS", RankKey::Obs}};
  for (const auto& [word, k] : keys)
    if (key == word) return k;
  return RankKey::None;
}

// The value of member i that a key ranks, over the included observations.
double member_statistic(const var_list& list, int i, const std::vector<int>& rows, RankKey key) {
  // Missing values are collected too, because the two NA keys look at the first and last row
  // whatever they hold. For the values NA, 4, 7 @FIRST gives 4, @FIRSTNA gives NA and both @LAST
  // and @LASTNA give 7.
  std::vector<double> values;
  values.reserve(rows.size());
  for (int t : rows) values.push_back(list.ValueAt(i, t));
  auto present = [](double x) { return !IsNA(x); };
  switch (key) {
    case RankKey::FirstNA: return values.empty() ? dNA : values.front();
    case RankKey::LastNA: return values.empty() ? dNA : values.back();
    case RankKey::First: {
      const auto it = std::find_if(values.begin(), values.end(), present);
      return it == values.end() ? dNA : *it;
    }
    case RankKey::Last: {
      const auto it = std::find_if(values.rbegin(), values.rend(), present);
      return it == values.rend() ? dNA : *it;
    }
    // A count is never NA: a member without values gets 0 and is ranked lowest instead of being
    // set apart as missing.
    case RankKey::Obs: return static_cast<double>(std::count_if(values.begin(), values.end(), present));
    case RankKey::Median: return median_of(values);
    default: break;
  }
  double sum = 0, best = dNA;
  int n = 0;
  for (double x : values) {
    if (IsNA(x)) continue;
    ++n;
    sum += x;
    // best starts as NA, so the first value present is taken without a comparison. @MEAN passes
    // through here as well but returns only the sum over n.
    if (IsNA(best) || (key == RankKey::Max ? x > best : x < best)) best = x;
  }
  if (n == 0) return dNA;
  return key == RankKey::Mean ? sum / n : best;
}

}  // namespace

double median_of(const std::vector<double>& values) {
  std::vector<double> v;
  v.reserve(values.size());
  for (double x : values)
    if (!IsNA(x)) v.push_back(x);
  if (v.empty()) return dNA;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  // With an odd count the middle value is returned, with an even count the mean of the two middle
  // ones: 1, 2, 4, 9 has m = 2 and gives (2 + 4) / 2 = 3.
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Tries the forms in a fixed order: the name of a vector on the page, quoted member names, @RAND,
// @REVERSE, then a ranking key. Apart from the quoted names, each form fills perm, where perm[k]
// is the present index of the member that moves to place k, and Reselect rebuilds the group from
// it. An empty group succeeds whatever the text says.
bool var_list::Reorder(const vstring& textIn, bool descending) {
  if (ErrorCode()) return false;
  const int n = Count();
  if (n == 0) return true;
  const std::string text = trim_spaces_and_tabs(textIn.isNull() ? std::string() : textIn.str());
  std::string bare;
  for (char c : text)
    if (c != '"') bare += c;
  bare = upper_ascii(trim_spaces_and_tabs(bare));
  std::vector<int> perm;
  // Only a single word can name an object. The quotes are already stripped, so a vector's name in
  // quotes is found here as well.
  nobject* named = page_ && !bare.empty() && bare.find(' ') == std::string::npos
                       ? page_->FindObject(vstring(bare), 0, false)
                       : nullptr;
  if (named && named->TypeCode() == kTypeVectorObject) {
    const auto* v = dynamic_cast<const BaseMatrix*>(named);
    if (!v || !permutation_from_vector(*v, n, perm)) {
      SetError(kErrBadPermutation);
      return false;
    }
  } else if (text.find('"') != std::string::npos) {
    std::string spaced = bare;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    const std::vector<std::string> words = split_words(spaced);
    // Each word claims one member not claimed before, so a name that occurs twice in the group has
    // to be given twice: members X, X, Y accept X, Y, X but not X, Y, Y.
    std::vector<bool> used(static_cast<size_t>(n), false);
    bool ok = static_cast<int>(words.size()) == n;
    for (const std::string& w : words) {
      bool matched = false;
      for (int i = 0; i < n && !matched; ++i)
        if (!used[static_cast<size_t>(i)] && upper_ascii(object_name_of(members_[static_cast<size_t>(i)]).str()) == w)
          used[static_cast<size_t>(i)] = matched = true;
      if (!matched) ok = false;
    }
    if (!ok) {
      SetError(kErrBadPermutation);
      return false;
    }
    // The names become the members as named (descending does not apply to this form).
    ListParseOptions options;
    options.linkMode = 1;
    return SetFromText(vstring(spaced), options);
  } else if (upper_ascii(text) == "@RAND") {
    perm.resize(static_cast<size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    RndGen& gen = rndgen_current();
    // Shuffles from the back: place i - 1 receives a random one of the first i entries and is then
    // left alone. The index j stays within 0 to i - 1 as long as Uniform() stays below 1.
    for (int i = n; i >= 1; --i) {
      const int j = static_cast<int>(gen.Uniform() * i);
      std::swap(perm[static_cast<size_t>(j)], perm[static_cast<size_t>(i - 1)]);
    }
  } else if (upper_ascii(text) == "@REVERSE") {
    for (int i = n - 1; i >= 0; --i) perm.push_back(i);
  } else {
    const RankKey key = rank_key_of(upper_ascii(text));
    if (key == RankKey::None) {
      SetError(kErrBadPermutation);
      return false;
    }
    // Without a page or a current sample no rows are collected; every statistic except @OBS is
    // then NA and all members count as missing.
    std::vector<int> rows;
    if (page_ && page_->CurrentSample())
      for (int t = 0; t < page_->ObsCount(); ++t)
        if (page_->CurrentSample()->IsIncluded(t)) rows.push_back(t);
    std::vector<double> value(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) value[static_cast<size_t>(i)] = member_statistic(*this, i, rows, key);
    std::vector<int> ranked, missing;
    for (int i = 0; i < n; ++i) (IsNA(value[static_cast<size_t>(i)]) ? missing : ranked).push_back(i);
    // Missing statistics were set apart first, so the comparison sees only real values. The stable
    // sort leaves members with equal statistics in their present order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](int a, int b) { return value[static_cast<size_t>(a)] < value[static_cast<size_t>(b)]; });
    // Members without a first or last value go to the end, the first of them last.
    if (key == RankKey::First || key == RankKey::FirstNA || key == RankKey::Last || key == RankKey::LastNA)
      std::reverse(missing.begin(), missing.end());
    perm = ranked;
    perm.insert(perm.end(), missing.begin(), missing.end());
  }
  // The whole permutation is turned round, the missing members included. Means of 5, NA, 2 give 2,
  // 0, 1 ascending and 1, 0, 2 descending, so the member without a mean then leads.
  if (descending) std::reverse(perm.begin(), perm.end());
  return Reselect(perm);
}

// Rebuilds the group by writing the chosen names as text and parsing it again. Indexes outside the
// group are passed over, a repeated index repeats its member, and a member whose index is left out
// is dropped.
bool var_list::Reselect(const std::vector<int>& index) {
  if (ErrorCode()) return false;
  std::string text;
  for (int k : index) {
    if (k < 0 || k >= Count()) continue;
    std::string name = object_name_of(members_[static_cast<size_t>(k)]).str();
    // Blanks separate the items of the text, so a name that contains one is put in parentheses to
    // stay a single item.
    if (name.find(' ') != std::string::npos) name = "(" + name + ")";
    text += name + " ";
  }
  ListParseOptions options;
  options.allowDuplicate = true;
  options.linkMode = 1;
  options.linkArgument = true;
  return SetFromText(vstring(text), options);
}

// Keys are member numbers from 1, negative for descending, and are stored with the members as
// signed ranks: 3, -1, 0 gives member 3 the rank 1 and member 1 the rank -2. A zero key ends the
// list.
void var_list::SetSortKeys(int first, int second, int third, bool descendingObs) {
  for (ListMember& m : members_) m.sortKey = 0;
  descending_ = descendingObs ? 1 : 0;
  const int n = Count();
  auto mark = [&](int key, int rank) {
    const int a = std::abs(key);
    if (a >= 1 && a <= n) members_[static_cast<size_t>(a - 1)].sortKey = static_cast<int8_t>(key > 0 ? rank : -rank);
  };
  // INT_MIN as the first key skips only that key and still lets the others through. It must not
  // reach mark, because std::abs cannot represent its positive value.
  if (first != INT_MIN) mark(first, 1);
  if (first != 0) mark(second, 2);
  if (first != 0 && second != 0) mark(third, 3);
  MarkModified();
}

// Turns the ranks back into signed member numbers and returns four entries: three keys, filled up
// with zeros, and the observation direction. Unused ranks are closed up, so ranks 1 and 3 come
// back as the first two entries.
std::vector<int> var_list::GetSortKeys() const {
  int slot[4] = {0, 0, 0, 0};
  for (int i = 0; i < Count(); ++i) {
    const int k = members_[static_cast<size_t>(i)].sortKey;
    if (k != 0 && k >= -3 && k <= 3) slot[std::abs(k)] = k > 0 ? i + 1 : -(i + 1);
  }
  std::vector<int> out;
  for (int k = 1; k <= 3; ++k)
    if (slot[k] != 0) out.push_back(slot[k]);
  out.resize(3, 0);
  out.push_back(descending_);
  return out;
}

// Leaves the group as it is and only delivers an order of its members. When it returns false, the
// permutation holds the present order.
bool series_list::SortMembers(std::vector<int>& permutation, int column, bool descending, int tieMode,
                              int width) const {
  const int n = Count();
  permutation.resize(static_cast<size_t>(n));
  std::iota(permutation.begin(), permutation.end(), 0);
  std::vector<std::string> keys(static_cast<size_t>(n));
  size_t longest = 0;
  for (int i = 0; i < n; ++i) {
    nobject* obj = Member(i);
    keys[static_cast<size_t>(i)] = obj ? obj->ListColumnText(column).str() : std::string();
    longest = std::max(longest, keys[static_cast<size_t>(i)].size());
  }
  // A negative width means the longest text plus one, so nothing is cut. If every text is empty
  // the width becomes 0 and there is nothing to sort by.
  if (width < 0) width = longest ? static_cast<int>(longest) + 1 : 0;
  if (CheckBreak() || width == 0) return false;
  for (std::string& k : keys) {
    if (k.size() > static_cast<size_t>(width)) k.resize(static_cast<size_t>(width));
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  auto collate = [&](int a, int b) {
    return std::strcoll(keys[static_cast<size_t>(a)].c_str(), keys[static_cast<size_t>(b)].c_str());
  };
  std::vector<int> empty, filled;
  for (int i = 0; i < n; ++i) (keys[static_cast<size_t>(i)].empty() ? empty : filled).push_back(i);
  std::stable_sort(filled.begin(), filled.end(), [&](int a, int b) { return collate(a, b) < 0; });
  if (descending) std::reverse(filled.begin(), filled.end());
  // Runs of equal texts: in member order, or shuffled.
  RndGen* gen = tieMode == 2 ? &rndgen_current() : nullptr;
  for (size_t from = 0; from < filled.size();) {
    size_t to = from + 1;
    while (to < filled.size() && collate(filled[from], filled[to]) == 0) ++to;
    // Reversing for a descending sort also reversed equal texts; sorting the indexes of a run
    // restores member order. Texts b, a, b give 1, 0, 2, reversed 2, 0, 1, and the run 2, 0
    // becomes 0, 2.
    std::sort(filled.begin() + static_cast<long>(from), filled.begin() + static_cast<long>(to));
    if (gen)
      for (size_t i = to - from; i >= 2; --i) {
        const size_t j = static_cast<size_t>(gen->Uniform() * static_cast<double>(i));
        std::swap(filled[from + j], filled[from + i - 1]);
      }
    from = to;
  }
  permutation.clear();
  // Empty texts count as the lowest: last when descending, first when ascending, and in member
  // order either way.
  if (descending) {
    permutation = filled;
    permutation.insert(permutation.end(), empty.begin(), empty.end());
  } else {
    permutation = empty;
    permutation.insert(permutation.end(), filled.begin(), filled.end());
  }
  return true;
}
