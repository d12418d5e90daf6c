/*
 * Turns a series, vector or row vector into a bar histogram with a text box of statistics.
 * Construction runs Build, which collects the non-NA values and optional weights, computes their
 * statistics, derives the bins from the extremes and the count, and fills one counter per bin. The
 * bin edges and counts become a graph layer, and the statistics become the text. The binning and
 * text-wrapping functions are free functions that depend only on their arguments. Each stage
 * relies on the one before, so Build returns at the first pending error.
 */
#include "analysis/tabulate/hist_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/tabulate/desc_stats.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/vectors.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/graph/layers/layer_type_codes.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kMaxBins = 40;
constexpr int kMinBins = 5;

// Scales w into [1, 10] by powers of ten; e receives the exponent.
double normalise_to_decade(double w, int& e) {
  e = 0;
  while (w > 10) {
    w /= 10;
    ++e;
  }
  // The test for w > 0 keeps zero out of a loop it could never leave. As an example, 0.03 becomes
  // 3 with e = -2.
  while (w > 0 && w < 1) {
    w *= 10;
    --e;
  }
  return w;
}

// Negative exponents divide by a positive power because 10 is exact in a double while 0.1 is not,
// which saves a rounding error in the width.
double times_power_of_ten(double m, int e) {
  return e >= 0 ? m * std::pow(10.0, e) : m / std::pow(10.0, -e);
}

bool breaks_sample_line(char c) {
  // The cast keeps bytes above 127 from turning negative where char is signed and so passing as
  // blanks.
  return static_cast<unsigned char>(c) <= ' ' || std::strchr("(*+-/<=>", c) != nullptr;
}

std::string formatted(double value, double code) {
  vstring text;
  text.format(value, code);
  return text.str();
}

// The sample observations where the series (and, when given, every weight) has a value.
std::vector<int> included_observations(const series& s, const sample* smpl, const series_list* weights) {
  workfile* page = s.Page();
  const sample* base = smpl ? smpl : page ? page->CurrentSample() : nullptr;
  // Without a sample the result is empty, which Build then reports as too few observations.
  if (!base) return {};
  sample trimmed(*base);
  series_list own(page);
  own.Add(const_cast<series*>(&s), 0, vstring(), true, -1, false);
  trimmed.AdjustForList(own, 0);
  if (weights) trimmed.AdjustForList(*weights, 0);
  const std::vector<int>* index = trimmed.GetIndex();
  return index ? *index : std::vector<int>();
}

std::string sample_text(const series& s, const sample* smpl) {
  workfile* page = s.Page();
  const sample* base = smpl ? smpl : page ? page->CurrentSample() : nullptr;
  if (!base) return std::string();
  sample copy(*base);
  return copy.GetSpec(true).str();
}

}  // namespace

// Tries k0 intervals, then fewer, until rounding the width yields at most upper bins or k reaches
// 5. For the range 0 to 100 with n = 30, k0 is 15 and upper 16: k = 15 down to 12 all give width 5
// and 21 bins, then k = 11 gives 9.09, rounded to width 10 and 11 bins.
HistBins histogram_bins(double minimum, double maximum, double n) {
  const int k0 = static_cast<int>(std::min(kMinBins + std::trunc(n / 3), static_cast<double>(kMaxBins)));
  const int upper = static_cast<int>(std::trunc(std::min(static_cast<double>(kMaxBins), 1.1 * k0)));
  HistBins bins;
  // Starts above any possible upper limit so that the loop body runs at least once.
  bins.count = 1000;
  for (int k = k0 + 1; k > kMinBins && bins.count > upper;) {
    --k;
    int e = 0;
    const double w = normalise_to_decade((maximum - minimum) / k, e);
    double m = std::floor(w + 0.5);
    if (m == 2 || m == 3) {
      m = 2.5;
    } else if (m >= 4 && m <= 8) {
      m = 5;
    } else if (m >= 9) {
      m = 1;
      ++e;
    }
    bins.width = times_power_of_ten(m, e);
    // The small nudge offsets division rounding when the minimum lies on a bin edge. The step back
    // below then ensures that the first bin does not start above the minimum.
    bins.start = std::floor((bins.width * 1e-6 + minimum) / bins.width) * bins.width;
    if (bins.start > minimum) bins.start -= bins.width;
    // The extra bin holds a maximum lying exactly on an edge: 100 with start 0 and width 10 falls
    // in the eleventh bin, 100 to 110. The next test adds one more when the maximum almost touches
    // the last upper edge.
    bins.count = static_cast<int>(std::trunc((maximum - bins.start) / bins.width)) + 1;
    if (maximum > bins.start + bins.count * 0.99999999 * bins.width) ++bins.count;
  }
  return bins;
}

int histogram_bin_of(const HistBins& bins, double x) {
  // A bin owns its lower edge. The slight stretch corrects quotients that round just below a whole
  // number: 0.3 / 0.1 computes as 2.9999999999999996 but must land in bin 3. The clamp keeps the
  // result a valid index into the counts.
  const int b = static_cast<int>(std::trunc((x - bins.start) * 1.0000000001 / bins.width));
  return std::clamp(b, 0, bins.count - 1);
}

std::string histogram_sample_lines(const std::string& header, const std::string& sampleText) {
  std::string text = "Sample " + sampleText;
  const int l = std::max(28, static_cast<int>(header.size()) + 2);
  const int s = static_cast<int>(text.size());
  int width;
  if (s <= 300) {
    // A text of 120 characters after a short header gets width 35; one that would nearly fit on a
    // line gets a width beyond its length and stays whole.
    width = std::max(s / 6 + 15, l);
    if (width > s - 3) width = s + 1;
  } else {
    text = text.substr(0, 40) + " ...";
    width = 60;
  }
  std::string out;
  for (bool first = true; !text.empty(); first = false) {
    const int w = first ? width : width - 3;
    const int length = static_cast<int>(text.size());
    // The search runs backwards and cuts in front of the break character, so an operator starts
    // the next line. It stops at 18 to avoid very short lines.
    int cut = -1;
    // Past the end counts as a break, so a remainder that fits is taken whole.
    for (int i = std::min(w - 1, length); i >= 18 && cut < 0; --i)
      if (i == length || breaks_sample_line(text[static_cast<size_t>(i)])) cut = i;
    // With no break found the text is cut hard at w, unless only one character would be left over.
    if (cut < 0) cut = length >= w + 2 ? w : length;
    out += "\r\n";
    if (!first) out += std::string(5, ' ');
    out += text.substr(0, static_cast<size_t>(cut));
    text.erase(0, static_cast<size_t>(cut));
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  }
  return out;
}

// Only the pointer to data is kept, so the object must outlive uses of Data and IsSeriesData.
// After a failure the graph is incomplete and commandOut untouched; the caller has to check the
// pending error.
HistGraph::HistGraph(const nobject& data, const sample* smpl, const series_list* weights, vstring* commandOut)
    : Graph(kTypeXYBar, nullptr, nullptr), data_(&data) {
  Build(smpl, weights);
  if (commandOut && !ErrorCode()) *commandOut = data.CommandName() + ".hist";
}

bool HistGraph::IsSeriesData() const { return data_ && data_->TypeCode() == kObjSeries; }

void HistGraph::Build(const sample* smpl, const series_list* weights) {
  if (ErrorCode()) return;
  const int type = data_->TypeCode();
  const std::string name = data_->GetName().str();
  std::string header;
  if (type == kObjSeries && dynamic_cast<const series*>(data_))
    header = "Series: ";
  else if (type == kObjVector)
    header = "Vector: ";
  else if (type == kObjRowVector)
    header = "Rowvector: ";
  else {
    SetError(kErrNotForThisType);
    return;
  }
  header += name;

  // freq is either empty, meaning unweighted, or parallel to values, entry i weighting value i.
  std::vector<double> values, freq;
  std::string sampleLines;
  if (const auto* s = dynamic_cast<const series*>(data_)) {
    // Only the first weight series supplies weights, yet observations are dropped where any series
    // in the list is NA.
    const series* w = weights && weights->Count() > 0 ? weights->GetMember(0) : nullptr;
    if (ErrorCode()) return;
    for (int t : included_observations(*s, smpl, weights)) {
      values.push_back(s->Value(t));
      if (w) freq.push_back(w->Value(t));
    }
    sampleLines = histogram_sample_lines(header, sample_text(*s, smpl));
  } else {
    const auto& m = dynamic_cast<const BaseMatrix&>(*data_);
    const int elements = m.Length();
    for (const double* v = m.begin(); v != m.end(); ++v)
      if (!IsNA(*v)) values.push_back(*v);
    header += std::string("\r\n") + (type == kObjVector ? "Rows: " : "Columns: ") + std::to_string(elements);
    if (static_cast<int>(values.size()) < elements) header += "\n\nObservations: " + std::to_string(values.size());
  }
  if (values.size() < 2) {
    SetError(kErrTooFewObservations);
    return;
  }

  DescStats st;
  const DblVector xv(values.data(), static_cast<int>(values.size()));
  const DblVector fv(freq.data(), static_cast<int>(freq.size()));
  ComputeDescStats(DS_ALL, st, xv, nullptr, freq.empty() ? nullptr : &fv, nullptr, nullptr, nullptr, 1, 0, false);
  if (ErrorCode()) return;
  // Equal extremes would give a zero bin width and a division by zero in the binning.
  if (st.min == st.max) {
    SetError(kErrZeroVariance);
    return;
  }

  bins_ = histogram_bins(st.min, st.max, st.obs);
  counts_.assign(static_cast<size_t>(bins_.count), 0.0);
  for (size_t i = 0; i < values.size(); ++i)
    counts_[static_cast<size_t>(histogram_bin_of(bins_, values[i]))] += freq.empty() ? 1.0 : freq[i];

  // Each bar spans its bin on a numeric axis: the bins' lower and upper edges and the counts.
  GraphData layerData;
  std::vector<double> lower, upper;
  for (int b = 0; b < bins_.count; ++b) {
    // Edges are computed from the start rather than accumulated, so each bar's upper edge equals
    // the next bar's lower edge exactly.
    lower.push_back(bins_.start + b * bins_.width);
    upper.push_back(bins_.start + (b + 1) * bins_.width);
  }
  layerData.columns = {lower, upper, counts_};
  layerData.names = {"", "", name};
  AddDataLayers(layerData);
  if (ErrorCode()) return;
  GetAxis(kAxisLeft).scaleType = 1;
  GetAttributes()->fillAttr &= static_cast<std::uint16_t>(~kFillBarSpace);
  InitElementDefaults(false, true);
  // The text box names the data; a legend beside one set of bars would only repeat it.
  GetAttributes()->legend.attr &= static_cast<std::uint8_t>(~kLegendShown);

  text_ = header + sampleLines;
  text_ += "\r\nObservations " + number_to_text(st.obs, "g.12").str();
  text_ += "\r\n\r\nMean      \t" + formatted(st.mean, -9);
  text_ += "\r\nMedian  \t" + formatted(st.median, -9);
  text_ += "\r\nMaximum \t" + formatted(st.max, -9);
  text_ += "\r\nMinimum \t" + formatted(st.min, -9);
  // An NA standard deviation drops this whole block, including the test and its probability.
  if (!IsNA(st.stdevs)) {
    text_ += "\r\nStd. Dev.  \t" + formatted(st.stdevs, -9);
    text_ += "\r\nSkewness  \t" + formatted(st.skew, -9);
    text_ += "\r\nKurtosis  \t" + formatted(st.kurt, -9);
    text_ += "\r\n\r\nJarque-Bera\t" + formatted(st.jb, -9);
    text_ += "\r\nProbability\t" + formatted(IsNA(st.jb) ? dNA : chisq_pvalue(st.jb, 2), 9.6);
    text_ += "\n";
  }
  // A text box to the right of the frame, level with its top.
  const int x = static_cast<int>(std::floor(FrameWidthInches() * kUnitsPerInch + 0.5)) + kUnitsPerInch / 4;
  AddTextAt(text_, x, 0, 12, 1, 6, 1);
}
