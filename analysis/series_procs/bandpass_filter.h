#pragma once
// Frequency (band-pass) filters of a series: the fixed-length symmetric filters of Baxter-King
// and Christiano-Fitzgerald and the full-sample Christiano-Fitzgerald filters (asymmetric, and
// symmetric with the longest window that fits), for I(0) or I(1) series with optional MA(q)
// increments, and the frequency response of the fixed weights.
#include <vector>

enum class BandPassType { kBaxterKing = 0, kFixedLength = 1, kAsymmetric = 2, kSymmetric = 3 };
enum class BandPassKind { kBand = 0, kLowPass = 1, kHighPass = 2 };

struct BandPassSpec {
  int type = 0;        // BandPassType; other codes are errors
  int detrend = 0;     // 0 none, 1 mean, 2 linear trend, 3 drift
  bool integrated = false;
  std::vector<double> theta{1.0};  // MA coefficients theta_0..theta_q
  double lowPeriod = 2.0;   // PL; negative: open
  double highPeriod = 8.0;  // PU; negative: open
  int lag = 3;              // K of the fixed-length filters
  BandPassKind kind = BandPassKind::kBand;
  int Order() const { return static_cast<int>(theta.size()) - 1; }
};

struct BandPassResult {
  std::vector<double> cycle;          // n values, NA where the filter gives none
  std::vector<double> fixedWeights;   // types 0 and 1: w_0..w_K from the centre on
  std::vector<double> windowWeights;  // type 1 with q > 0: v_0..v_2K (v_K at the centre)
  std::vector<double> weightRows;     // types 2 and 3 when asked: n x n, row t at t*n
};

// (sin(jb) - sin(ja)) / (pi |j|), (b - a) / pi at 0.
double ideal_bp_weight(int j, double a, double b);
// sin(|j|c) / (pi |j|), c / pi at 0.
double ideal_lp_weight(int j, double c);

// Removes the mean, the linear trend or the drift (x_0 and x_(n-1) made equal); error 500 for
// another code.
bool bandpass_detrend(std::vector<double>& x, int detrend);

// Filters the values over a continuous sample. Error 400 for type 4, 500 for other codes or
// inconsistent bounds, 15 for a singular system of the MA case.
bool bandpass_filter(const BandPassSpec& spec, const std::vector<double>& values, bool wantRows, BandPassResult& out);

// 128 x 4 values in row-major order: the response of the fixed weights, its abscissa (cycles
// per period, or radians), and the ideal response as a polyline (NA beyond its corners).
bool bandpass_frequency_response(const BandPassSpec& spec, const BandPassResult& weights, bool radians,
                                 std::vector<double>& out);
