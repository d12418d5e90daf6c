#pragma once
// The "Histogram and Stats" view of a series or a vector: a bar histogram of the values with a
// text box beside it listing the descriptive statistics and the Jarque-Bera normality test.
#include <string>
#include <vector>

#include "output/graph/core/graph.h"

class nobject;
class sample;
class series_list;

// The bins of a histogram: the lower edge of the first bin, the bin width and the count.
struct HistBins {
  double start = 0;
  double width = 0;
  int count = 0;
};

// Bins of a "nice" width (1, 2.5 or 5 times a power of ten) for the range [minimum, maximum] of
// n observations (or of the weight total n).
HistBins histogram_bins(double minimum, double maximum, double n);
// The bin of a value: trunc((x - start) * 1.0000000001 / width).
int histogram_bin_of(const HistBins& bins, double x);
// The sample line of the text box: "Sample " + the sample text, wrapped after the header.
std::string histogram_sample_lines(const std::string& header, const std::string& sampleText);

class HistGraph : public Graph {
public:
  // data: a series (over the sample, the page's current sample when null), a vector or a row
  // vector; weights, when given, supplies frequency weights in its first series. commandOut,
  // when given, receives the data object's name followed by ".hist". Errors 1324 (another kind of
  // object), 29 (fewer than two observations) and 74 (no variation) stop the construction.
  HistGraph(const nobject& data, const sample* smpl, const series_list* weights, vstring* commandOut);

  // True for the histogram of a series.
  bool IsSeriesData() const;
  const nobject* Data() const { return data_; }
  // The counts (weight sums) per bin and the bins.
  const std::vector<double>& BinCounts() const { return counts_; }
  const HistBins& Bins() const { return bins_; }
  const std::string& StatisticsText() const { return text_; }

private:
  void Build(const sample* smpl, const series_list* weights);

  const nobject* data_;
  std::vector<double> counts_;
  HistBins bins_;
  std::string text_;
};
