/*
 * Fills a list of strings from words or lines, and searches, measures and joins it. The error
 * state is shared with the rest of the program: while an error is pending, Add and DeleteAt do
 * nothing and the sized constructor leaves the list empty. FromWords and FromLines clear first and
 * then use Add, so they too end empty in that case.
 */
#include "core/base/number_text_string_list.h"

#include "core/errors/error_state.h"
#include "core/matrix/vectors.h"

#include <string>

namespace {

// Lines end at CR, LF or CR LF; the text after the last break is the last line.
std::vector<std::string> split_lines(const std::string& t) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p = 0; p < t.size(); ++p) {
    if (t[p] != '\r' && t[p] != '\n') continue;
    lines.push_back(t.substr(start, p - start));
    // CR LF is one break: "a\r\nb\n" gives "a", "b" and an empty last line.
    if (t[p] == '\r' && p + 1 < t.size() && t[p + 1] == '\n') ++p;
    start = p + 1;
  }
  lines.push_back(t.substr(start));
  return lines;
}

}  // namespace

vstrList::vstrList(int n) {
  if (ErrorCode() != 0 || n <= 0) return;
  items_.resize(static_cast<size_t>(n));
}

void vstrList::FromWords(const char* text) {
  items_.clear();
  const vstring t(text ? text : "");
  const int n = t.WCount();
  for (int i = 1; i <= n; ++i) Add(vstring(t.WordQ(i)));
}

void vstrList::FromLines(const char* text) {
  items_.clear();
  for (const std::string& line : split_lines(text ? text : "")) Add(vstring(line));
}

int vstrList::Add(const vstring& text) {
  if (ErrorCode() != 0) return -1;
  items_.push_back(text);
  return Count() - 1;
}

void vstrList::DeleteAt(int i) {
  if (ErrorCode() != 0 || i < 0 || i >= Count()) return;
  items_.erase(items_.begin() + i);
}

void vstrList::Resize(int n) { items_.resize(static_cast<size_t>(n > 0 ? n : 0)); }

namespace {

int matching_start(const vstring& a, const vstring& b) {
  int k = 0;
  while (k < a.len() && k < b.len() && a.at(k) == b.at(k)) ++k;
  return k;
}

bool is_prefix_of(const vstring& s, const vstring& entry) {
  return entry.len() >= s.len() && entry.str().compare(0, static_cast<size_t>(s.len()), s.str()) == 0;
}

}  // namespace

// Needs a sorted list. A negative or too large hi means the last entry.
int vstrList::FindSorted(const vstring& s, int lo, int hi, int* nearest) const {
  if (s.isNull() || items_.empty()) return -1;
  if (lo < 0) lo = 0;
  if (hi < 0 || hi >= Count()) hi = Count() - 1;
  // Each step halves the range, so the loop ends after about log2(count) steps.
  for (int guard = 0; guard < 64; ++guard) {
    const int mid = (lo + hi) / 2;
    const int c = s.compare(items_[static_cast<size_t>(mid)]);
    if (c == 0) return mid;
    if (lo == hi) return -1;
    // With two neighbours left mid would stay at lo and the loop would stop advancing. lo has been
    // compared by now but hi perhaps not; the prefix test below also finds hi when its text is the
    // same. In "alpha", "beta", "gamma", the text "gam" ends between 1 and 2 and returns 2.
    if (hi == lo + 1) break;
    if (c < 0) hi = mid;
    else lo = mid;
  }
  if (is_prefix_of(s, items_[static_cast<size_t>(lo)])) return lo;
  if (is_prefix_of(s, items_[static_cast<size_t>(hi)])) return hi;
  // Written on this path only; the earlier returns leave nearest as the caller set it.
  if (nearest) {
    const int ml = matching_start(s, items_[static_cast<size_t>(lo)]);
    const int mh = matching_start(s, items_[static_cast<size_t>(hi)]);
    *nearest = mh > ml ? hi : lo;
  }
  return -1;
}

int vstrList::WidestIndex(const TextWidthMeasure& measure) const {
  int best = -1;
  int bestWidth = 0;
  for (int i = 0; i < Count(); ++i) {
    const vstring& item = items_[static_cast<size_t>(i)];
    const int width = measure ? measure(item) : item.len();
    // The first entry is taken even at width 0, and the strict comparison keeps the earliest of
    // equals.
    if (best < 0 || width > bestWidth) {
      best = i;
      bestWidth = width;
    }
  }
  return best;
}

vstring vstrList::Widest(const TextWidthMeasure& measure) const {
  const int i = WidestIndex(measure);
  return i < 0 ? vstring("") : items_[static_cast<size_t>(i)];
}

vstring vstrList::Join(const IntVector* order) const {
  vstring out;
  // With an order its count decides, so entries may be left out or repeated; its values are
  // zero-based positions.
  const int n = order ? order->count : Count();
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += " ";
    out += items_[static_cast<size_t>(order ? (*order)[i] : i)];
  }
  return out;
}
