/*
 * Turns a split index text into a list of 1-based sub-period numbers. check_split_pages turns away
 * null pages and pages with identifiers, then hands both frequencies to split_index_spec, which
 * works out the split count and reads the text item by item through ReadItem, ReadBound and
 * ParseInteger. A failure goes through Fail, which sets the thread error and yields false, so
 * callers can return its result directly. Both entry points first reset the list to the single
 * index 1, so an early exit leaves nothing stale in it.
 */
#include "data/merge/split_index.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/freq_axis_math.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// A whole decimal number (an optional sign, digits only) that fits an int.
bool ParseInteger(const std::string& s, long& out) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  // strtol skips leading blanks and stops quietly at the first odd character, so the digits are
  // checked beforehand; "2x" fails here.
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // strtol reports overflow through errno and does not clear it on success. The int limits matter
  // where long is wider than int.
  errno = 0;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && out >= INT_MIN && out <= INT_MAX;
}

void AddOnce(std::vector<int>& indices, int k) {
  if (std::find(indices.begin(), indices.end(), k) == indices.end()) indices.push_back(k);
}

bool Fail(int code, const std::string& name) {
  SetErrorText(code, vstring(name), vstring());
  return false;
}

bool ReadBound(const std::string& part, const std::string& item, long& out) {
  if (!ParseInteger(part, out)) return Fail(kErrSplitIndex, part.empty() ? item : part);
  if (out < 1) return Fail(kErrSplitIndex, part);
  return true;
}

bool ReadItem(const std::string& item, std::vector<int>& indices) {
  long k = 0;
  // The item is tried as a number before a dash is looked for, so "-3" is a signed number below 1,
  // not a range without a start.
  if (ParseInteger(item, k)) {
    if (k < 1 || k > kMaxSplitIndex) return Fail(kErrSplitIndex, item);
    AddOnce(indices, static_cast<int>(k));
    return true;
  }
  const size_t dash = item.find('-');
  if (dash == std::string::npos || dash == 0) return Fail(kErrSplitIndex, item);
  const std::string first = trim_spaces_and_tabs(item.substr(0, dash));
  const std::string second = trim_spaces_and_tabs(item.substr(dash + 1));
  long a = 0, b = 0;
  if (!ReadBound(first, item, a) || !ReadBound(second, item, b)) return false;
  if (a >= b) return Fail(kErrSplitRangeOrder, item);
  // Checked before the loop, so a huge bound cannot fill the list and the casts to int stay in
  // range.
  if (b > kMaxSplitIndex) return Fail(kErrSplitIndex, item);
  for (long i = a; i <= b; ++i) AddOnce(indices, static_cast<int>(i));
  return true;
}

bool Undated(const FreqSpec& f) { return f.unit == FreqNone || f.unit == FreqUndated; }

}  // namespace

bool split_index_spec(const FreqSpec& source, const FreqSpec& destination, const vstring& text,
                      std::vector<int>& indices) {
  indices.assign(1, 1);
  if (Undated(source)) return Fail(kErrSplitUndated, "source frequency");
  if (Undated(destination)) return Fail(kErrSplitUndated, "destination frequency");
  if (tabrix::cal::freq_compare(source, destination) <= 0) return true;

  const double ratio = freq_conversion_ratio(source, destination.unit, destination.mult);
  // Tested before the cast below, since converting a double too large for int is undefined.
  if (std::isfinite(ratio) && ratio > kMaxSplitIndex) return Fail(kErrSplitIndex, "split count");
  // A part period still needs an index: a ratio of 4.35 gives 5, or 6 when either side is
  // FreqDaily5.
  int count = std::isfinite(ratio) ? static_cast<int>(std::ceil(ratio)) : 1;
  if (source.unit == FreqDaily5 || destination.unit == FreqDaily5) ++count;

  const std::string spec = trim_spaces_and_tabs(text.str());
  if (spec.empty()) {
    indices.clear();
    for (int i = 1; i <= count; ++i) indices.push_back(i);
    return true;
  }
  indices.clear();
  size_t pos = 0;
  while (true) {
    const size_t comma = spec.find(',', pos);
    const std::string item = trim_spaces_and_tabs(spec.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    // An empty item passes only when no comma follows it: "1,2," gives 1 and 2, while "1,,2" is
    // refused.
    if (item.empty()) {
      if (comma == std::string::npos) break;
      return Fail(kErrSplitIndex, item);
    }
    if (!ReadItem(item, indices)) return false;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  if (indices.empty()) indices.assign(1, 1);
  return true;
}

bool check_split_pages(workfile* source, workfile* destination, const vstring& text, std::vector<int>& indices) {
  indices.assign(1, 1);
  auto hasIds = [](workfile* page) {
    WFStructure* s = page->Structure();
    return s != nullptr && s->UseIrregular() && s->Irregular() != nullptr && s->Irregular()->IdCount() > 0;
  };
  if (source == nullptr) return Fail(kErrSplitInvalid, "source workfile");
  // hasIds dereferences the page, so the null test has to come first.
  if (hasIds(source)) return Fail(kErrSplitIrregular, "source workfile");
  if (destination == nullptr) return Fail(kErrSplitInvalid, "destination workfile");
  if (hasIds(destination)) return Fail(kErrSplitIrregular, "destination workfile");
  return split_index_spec(source->Frequency(), destination->Frequency(), text, indices);
}
