#pragma once
// Classic exponential smoothing of one series over a continuous sample: single, double, and
// Holt-Winters without seasonals or with additive or multiplicative seasonals; parameters not
// fixed are chosen by minimising the mean squared one-step-ahead error.
#include <string>
#include <vector>

enum class SmoothMethod { kSingle = 0, kHoltWinters = 1, kHwMultiplicative = 2, kHwAdditive = 3, kDouble = 4 };

int smooth_parameter_count(SmoothMethod method);
const char* smooth_method_name(SmoothMethod method);

class SmoothRun {
public:
  // values: the page's observations of the series; the sample is first..last (inclusive, at
  // least 4 observations, no NA inside); cycle: the seasonal period (ignored unless seasonal).
  // Fixed parameters are in [0, 1]; a negative one is estimated.
  SmoothRun(SmoothMethod method, const std::vector<double>& values, int first, int last, int cycle, double alpha,
            double beta, double gamma);

  // Estimates, makes the final pass and fills the fitted values over the sample and the
  // forecasts to the end of the page. False with the thread's error set (66, 419, 29, a break).
  bool Run();

  const std::vector<double>& Output() const { return output_; }
  double Alpha() const { return best_[0]; }
  double Beta() const { return best_[1]; }
  double Gamma() const { return best_[2]; }
  double BestMse() const { return bestMse_; }
  double FinalLevel() const { return level_; }
  double FinalTrend() const { return trend_; }
  // The factor computed at page observation t (the one applied a cycle later).
  double SeasonalAt(int t) const { return seasonal_[t + cycle_]; }
  int Count() const { return last_ - first_ + 1; }
  SmoothMethod Method() const { return method_; }
  int Cycle() const { return cycle_; }

private:
  bool Seasonal() const { return method_ == SmoothMethod::kHwAdditive || method_ == SmoothMethod::kHwMultiplicative; }
  bool Evaluate(int mode);
  void Renormalise(int from);
  bool EstimateSingleDouble();
  bool EstimateHoltWinters();
  bool CoordinateSearch();
  void Forecast();

  SmoothMethod method_;
  const std::vector<double>& values_;
  int first_, last_, cycle_;
  double fixed_[3];
  double current_[3] = {0, 0, 0};
  double best_[3] = {-1, -1, -1};
  double a0_ = 0, b0_ = 0;
  double level_ = 0, trend_ = 0;
  double bestMse_ = 1e37;
  std::vector<double> seasonal_;
  std::vector<double> output_;
};
