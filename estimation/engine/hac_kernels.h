#pragma once
// The kernels of long-run (HAC) covariances: their option words and names, weight functions,
// the constants of the automatic bandwidth rules and how many lags a bandwidth uses.
#include <string>
#include <string_view>

// Codes in the order of the kernel table.
enum class HacKernel {
  None = 0,
  Bartlett = 1,
  Bohman = 2,
  Daniell = 3,
  Parzen = 4,
  ParzenRiesz = 5,
  ParzenGeometric = 6,
  ParzenCauchy = 7,
  QuadraticSpectral = 8,
  TruncatedUniform = 9,
  TukeyHamming = 10,
  TukeyHanning = 11,
  TukeyParzen = 12,
  User = 13,  // the weights of a workfile vector, one per lag from lag 0
};
inline constexpr int kHacKernelCount = 14;

// How many lags a bandwidth b gives weight: up to below b, up to b itself, or every lag.
enum class HacLagSpan { BelowBandwidth, ThroughBandwidth, AllLags, LagZeroOnly, UserWeights };

struct HacKernelInfo {
  const char* word;           // option word ("bart")
  const char* name;           // display name ("Bartlett")
  double andrewsConstant;     // c of b = c (T alpha)^r
  double bandwidthExponent;   // r
  double fixedLagExponent;    // e0 of the fixed rule floor(4 (T/100)^e0)
  double neweyWestExponent;   // e of the automatic lag floor(4 (T/100)^e); NA where none is published
  int order;                  // characteristic exponent q of the Andrews and Newey-West statistics
  HacLagSpan span;
};

// The option words HacKernelFromWord takes, blank-separated (the choices of the kernel options).
inline constexpr std::string_view kHacKernelWords =
    "none bart bohman daniell parzen parz parzriesz parzgeo parzcauchy quadspec trunc thamm thann tparz user";

const HacKernelInfo& KernelInfo(HacKernel kernel);
// The kernel of an option word (any letter case; "parz" is Parzen); false when none matches.
bool HacKernelFromWord(const std::string& word, HacKernel* kernel);
// The weight k(x) at x = lag / bandwidth.
double HacKernelWeight(HacKernel kernel, double x);
// The number of weights w(0), w(1), ... a bandwidth uses, at most rows (lags beyond the sample
// add nothing).
int HacKernelLagCount(HacKernel kernel, double bandwidth, int rows);
