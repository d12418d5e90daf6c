#pragma once
// Ready-made graphs of estimation results: the actual, fitted and residual graph of an equation,
// one residual graph per column of a system or pool, and the forecast graph with its bands.
#include <memory>
#include <string>
#include <vector>

#include "output/graph/core/graph.h"

// The residuals an estimated equation hands to its residual graph.
struct ResidGraphData {
  std::unique_ptr<vsample> sample;  // the whole date range of the estimation sample
  std::vector<double> residual;     // one per observation of sample (NA where missing)
  std::vector<double> actual;
  std::vector<bool> inEstimation;   // observation lies in the estimation sample
  int kind = 0;                     // 0 ordinary, 2 generalised, 3 standardised
};

// What a residual graph asks of its equation; the equation object implements it.
class ResidualSource {
 public:
  virtual ~ResidualSource() = default;
  // kind 0 ordinary, 3 standardised; false with the error set on failure.
  virtual bool MakeResiduals(int kind, ResidGraphData& out) const = 0;
  // The band half-width of ordinary residuals (the regression's standard error); NA for none.
  virtual double BandWidth() const = 0;
  virtual bool NoResidualBand(bool standardised) const = 0;
  // Methods whose standardised residuals are the Pearson residuals.
  virtual bool PearsonResiduals() const = 0;
  virtual std::string DependentName() const = 0;
};

class ResidGraph : public Graph {
 public:
  // mode 0 actual, fitted and residual; 1 residuals; 2 standardised residuals.
  ResidGraph(const ResidualSource* equation, int mode);
  // (Re)builds the graph from the equation.
  virtual void Build();

  const ResidualSource* equation;
  bool standardised;
  bool showActualFitted;
  bool noBand;
};

// One residual graph per column, titled from the words of names, with ±se lines.
Graph* MakeMultipleResidGraph(const std::vector<std::vector<double>>& residuals, const std::string& names,
                              const std::vector<double>* standardErrors, const vsample* sample, double standardError,
                              bool structural, bool errors);

// The forecast, the actuals (with the flag), then forecast + 2 s.e. and forecast - 2 s.e. when
// given. names[0] names the forecast.
Graph* MakeForecastGraph(std::uint64_t typeWord, const std::vector<std::vector<double>>& series,
                         const std::vector<std::string>& names, const vsample* sample, GraphObject* parent,
                         bool actuals);
