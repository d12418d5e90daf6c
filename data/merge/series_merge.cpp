/*
 * Merges one series into another by a prepared plan, choosing among four kernels by whether each
 * side holds text or numbers. A numeric destination is written in place. An alpha destination is
 * first widened for the incoming texts, then copied to fixed-width cells, merged there and stored
 * back, after which surplus width is given up. The converters serve the two mixed cases, one row
 * at a time.
 */
#include "data/merge/series_merge.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/date_parse.h"
#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"

namespace {

constexpr int kNumberTextWidth = 24;

// A fixed-width copy of an alpha series' texts, which the kernels read and write.
struct TextCells {
  std::vector<char> bytes;
  StrnVector cells;

  // cells points into bytes, so the buffer must live as long as the cells are used. The width is
  // at least 1, and texts longer than it are cut.
  TextCells(const seriesAlpha& s, int width) {
    const int n = s.Count();
    width = std::max(width, 1);
    bytes.assign(static_cast<size_t>(n) * static_cast<size_t>(width) + 1, '\0');
    cells.width = width;
    cells.count = n;
    cells.data = bytes.data();
    for (int i = 0; i < n; ++i) {
      const std::string t = s.Get(i).str();
      std::memcpy(cells.Slot(i), t.data(), std::min<size_t>(t.size(), static_cast<size_t>(width)));
    }
  }
  std::string Text(int i) const {
    const char* p = cells.Slot(i);
    // A text that fills its slot has no terminator, so the length is bounded by the width.
    return std::string(p, strnlen(p, static_cast<size_t>(cells.width)));
  }
};

// Outer blanks and tabs are dropped and the rest must be a number to its last character: " 12 "
// gives 12, while "12a", blank text and the out-of-range "1e999" fail. out may be written even on
// failure, so the caller resets it.
bool ReadNumber(const std::string& text, double& out) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return false;
  const std::string t = text.substr(a, text.find_last_not_of(" \t") - a + 1);
  // strtod sets errno only on an error, so an old ERANGE would otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && errno != ERANGE;
}

// Text that can't be read becomes NA in the target and still counts as converted. Whether to read
// dates or numbers is settled once, from the destination.
class AlphaToNumericSeriesConverter final : public IAlphaToNumericConverter {
public:
  explicit AlphaToNumericSeriesConverter(const series& destination) : dates_(destination.HoldsDates()) {}
  bool Convert(double* target, int position, const StrnVector& source, int row) const override {
    const char* p = source.Slot(row);
    const std::string text(p, strnlen(p, static_cast<size_t>(source.width)));
    double v = dNA;
    if (dates_) {
      int day = 0, ms = 0, used = 0;
      // A time becomes a fraction of the day: 43200000 ms adds 0.5.
      if (!text.empty() && date_parse(&day, &ms, text.c_str(), static_cast<int>(text.size()), &used, false, false,
                                      nullptr, DateHintFromOrder(CurrentDateSettings().dateOrder)))
        v = day + ms / 86400000.0;
    } else if (!ReadNumber(text, v)) {
      v = dNA;
    }
    target[position] = v;
    return true;
  }

private:
  bool dates_;
};

class NumericToAlphaSeriesConverter final : public INumericToAlphaConverter {
public:
  explicit NumericToAlphaSeriesConverter(const series& source) : source_(source) {}
  bool Convert(StrnVector& target, int position, const double* values, int row) const override {
    // The text comes from the source series by row, not from values, so row must index both alike;
    // NaN gives empty text.
    std::string text = std::isnan(values[row]) ? std::string() : source_.DisplayText(row).str();
    const size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
    char* slot = target.Slot(position);
    // Clearing the slot first keeps the tail of an older text out: "56" over "1234" would
    // otherwise read "5634".
    std::memset(slot, 0, static_cast<size_t>(target.width));
    std::memcpy(slot, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(target.width)));
    return true;
  }

private:
  const series& source_;
};

// Writes the cells back, shrinking a width that was raised only for the merge.
void StoreTexts(seriesAlpha& destination, const TextCells& cells, int oldWidth, const MergePlan& plan) {
  for (int i = 0; i < cells.cells.count; ++i) destination.Set(i, vstring(cells.Text(i)), false);
  if (cells.cells.width > oldWidth) {
    int longest = 0;
    // Measuring the plan's destination rows is enough, as other rows keep texts that fitted the
    // old width, which is the lower limit below. From 8 widened to 24, a longest text of 11
    // shrinks to 11 and one of 5 to 8.
    for (int p = 0; p < plan.destination.positions; ++p) {
      const int r = plan.destination.rowIndex ? plan.destination.rowIndex[p] : p;
      if (r >= 0 && r < cells.cells.count) longest = std::max(longest, static_cast<int>(cells.Text(r).size()));
    }
    if (longest < cells.cells.width) destination.ShrinkToFit(std::max(longest, oldWidth));
  }
}

// Raises the destination's width to at least width; a refusal leaves the old width.
int WidenFor(seriesAlpha& destination, int width) {
  const int old = destination.Width();
  if (width > old) {
    destination.Widen(width, false);
    // A refused widening must not fail the merge, which then goes on with texts cut to the old
    // width.
    if (ErrorCode()) ClearError();
  }
  return old;
}

}  // namespace

void MergeSeriesByPlan(series& destination, const MergePlan& plan, int expansion, const series& source,
                       const ContractSpec& spec) {
  if (!destination.IsAlpha()) {
    double* out = destination.MutableValues();
    if (out == nullptr) {
      SetError(kErrContractionInternal);
      return;
    }
    if (!source.IsAlpha()) {
      MergeNumericToNumeric(out, destination.Length(), source.Values(), plan, expansion, spec);
    } else {
      const auto& a = static_cast<const seriesAlpha&>(source);
      const TextCells texts(a, a.Width());
      MergeAlphaToNumeric(out, destination.Length(), texts.cells, plan, expansion, spec,
                          AlphaToNumericSeriesConverter(destination));
    }
    return;
  }
  auto& d = static_cast<seriesAlpha&>(destination);
  if (source.IsAlpha()) {
    const auto& a = static_cast<const seriesAlpha&>(source);
    const int old = WidenFor(d, a.Width());
    // The cells take their width from the destination, so they must be built after the widening.
    TextCells cells(d, d.Width());
    const TextCells texts(a, a.Width());
    MergeAlphaToAlpha(cells.cells, texts.cells, plan, expansion, spec);
    StoreTexts(d, cells, old, plan);
  } else {
    const int old = WidenFor(d, kNumberTextWidth);
    TextCells cells(d, d.Width());
    MergeNumericToAlpha(cells.cells, source.Values(), plan, expansion, spec, NumericToAlphaSeriesConverter(source));
    StoreTexts(d, cells, old, plan);
  }
}
