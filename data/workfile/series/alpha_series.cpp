/*
 * Keeps texts in one flat block of count x width bytes, element i starting at byte i x width, and
 * builds the alpha series on top of it. Set stores a single text: it may call the virtual Widen,
 * which goes through SetWidth to rebuild the block, then copies the text in and pads it with zero
 * bytes. The series' own Widen caps that growth by a global length setting, kept here within 1 to
 * 8000.
 */
#include "data/workfile/series/alpha_series.h"

#include <algorithm>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series_values_monotonic.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace {
int g_maxAlphaLength = 80;
}

int max_alpha_length() { return g_maxAlphaLength; }
void set_max_alpha_length(int n) { g_maxAlphaLength = std::clamp(n, 1, kMaxAlphaWidth); }

void fstringArray::SetSize(int count, int width) {
  count_ = std::max(count, 0);
  width_ = std::max(width, 0);
  bytes_.assign(static_cast<size_t>(count_) * static_cast<size_t>(width_), '\0');
}

// The length scan stops at the width, because a text that fills its element has no closing zero
// byte.
vstring fstringArray::Get(int i) const {
  if (i < 0 || i >= count_ || width_ == 0) return vstring();
  const char* p = bytes_.data() + static_cast<size_t>(i) * width_;
  return vstring(p, static_cast<int>(strnlen(p, static_cast<size_t>(width_))));
}

int fstringArray::Set(int i, const vstring& text, bool widen) {
  if (i < 0 || i >= count_ || ErrorCode()) return 0;
  int widened = 0;
  if (text.len() > width_ && widen) widened = Widen(text.len(), false);
  if (width_ == 0) return widened;
  char* p = bytes_.data() + static_cast<size_t>(i) * width_;
  const int n = std::min(width_, text.len());
  std::memcpy(p, text.optr(), static_cast<size_t>(n));
  // Clears the rest of the element; otherwise "ab" stored over "hello" would read back as "abllo".
  if (n < width_) std::memset(p + n, 0, static_cast<size_t>(width_ - n));
  return widened;
}

int fstringArray::Widen(int n, bool report) {
  if (n <= width_) return 0;
  if (n > kMaxAlphaWidth && report) SetError(kErrAlphaTruncation);
  return SetWidth(std::min(n, kMaxAlphaWidth)) ? 1 : 0;
}

bool fstringArray::SetWidth(int n) {
  if (n > kMaxAlphaWidth || n < 0) {
    SetError(kErrBadStringLength);
    return false;
  }
  // Multiplied in 64 bits because the product can overflow an int: 300000 elements of 8000 bytes
  // need 2400000000 bytes, past the limit of 2147483648. On failure the array keeps its old width
  // and texts.
  if (static_cast<int64_t>(count_) * n >= (int64_t{1} << 31)) {
    SetError(kErrOutOfMemory);
    return false;
  }
  std::vector<char> fresh(static_cast<size_t>(count_) * static_cast<size_t>(n), '\0');
  const int keep = std::min(width_, n);
  for (int i = 0; i < count_ && keep > 0; ++i)
    std::memcpy(fresh.data() + static_cast<size_t>(i) * n, bytes_.data() + static_cast<size_t>(i) * width_,
                static_cast<size_t>(keep));
  bytes_.swap(fresh);
  width_ = n;
  return true;
}

int fstringArray::LongestLength() const {
  int longest = 0;
  for (int i = 0; i < count_; ++i) {
    const char* p = bytes_.data() + static_cast<size_t>(i) * width_;
    const int n = static_cast<int>(strnlen(p, static_cast<size_t>(width_)));
    if (n == width_) return width_;
    longest = std::max(longest, n);
  }
  return longest;
}

// n is the least width wanted. With width 80, a longest text of 12 and n = 1, the width becomes
// 12. The first test saves the scan when n alone rules out shrinking.
int fstringArray::ShrinkToFit(int n) {
  int target = std::max(n, 1);
  if (target >= width_) return 0;
  target = std::max(target, LongestLength());
  if (target >= width_) return 0;
  return SetWidth(target) ? 1 : 0;
}

bool fstringArray::IsEmptyAt(int i) const {
  return i < 0 || i >= count_ || width_ == 0 || bytes_[static_cast<size_t>(i) * width_] == '\0';
}

int fstringArray::Find(const vstring& text) const {
  for (int i = 0; i < count_; ++i)
    if (equal_ignoring_case(Get(i).str(), text.str())) return i;
  return -1;
}

void fstringArray::CopyFrom(const fstringArray& other) {
  width_ = other.width_;
  count_ = other.count_;
  bytes_ = other.bytes_;
}

// The width stays, so element offsets do not move and the block is simply cut or extended at its
// end.
void fstringArray::Resize(int count) {
  count_ = std::max(count, 0);
  bytes_.resize(static_cast<size_t>(count_) * static_cast<size_t>(width_), '\0');
}

seriesAlpha::seriesAlpha(workfile& page, int width) : series(page, kSeriesText), fstringArray(page.ObsCount(), width) {}

seriesAlpha::seriesAlpha(const seriesAlpha& source, int k)
    : series(*source.Page(), kSeriesText), fstringArray(source.Page()->ObsCount(), source.Width()) {
  SetFormatCode(source.FormatCode());
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (page_->HasObs(i, k)) Set(i, source.Get(i + k), true);
}

void seriesAlpha::Rebase(int observations) { Resize(observations); }

int seriesAlpha::SetText(int obs, const vstring& text) {
  MarkModified();
  return Set(obs, text, true);
}

// With a setting of 80 and a width of 20, a text of 200 widens the series to 80 and Set cuts it
// there. A series already 100 wide keeps its 100.
int seriesAlpha::Widen(int n, bool report) {
  if (n <= Width()) return 0;
  const int limit = std::max(max_alpha_length(), Width());
  return fstringArray::Widen(std::min(n, limit), report);
}

int seriesAlpha::NonEmptyCount() const {
  int c = 0;
  for (int i = 0; i < Count(); ++i) c += IsEmptyAt(i) ? 0 : 1;
  return c;
}

bool seriesAlpha::Monotonic() const { return series_monotonic(*this) == kMonotonicIncreasing; }
