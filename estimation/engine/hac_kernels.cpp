/*
 * Turns a kernel word into an enum value, then supplies that kernel's table row, its weight at a
 * given point and the number of lags to sum. One static table drives the lookups: its rows are
 * indexed by the enum value, so table order and enum order must change together. The weight
 * formulas are separate from the table, so a new kernel needs both a row and a case in the weight
 * switch. Nothing here changes after start-up.
 */
#include "estimation/engine/hac_kernels.h"

#include <cmath>

#include "core/matrix/na.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

constexpr double kPi = 3.141592653589793;
// Must stay above the table, whose rows copy it during initialisation.
const double kNa = na_value();

// Constants of Andrews (1991) and Newey and West (1994) where those papers give them.
const HacKernelInfo kKernels[kHacKernelCount] = {
    {"none", "None", kNa, kNa, kNa, kNa, 0, HacLagSpan::LagZeroOnly},
    {"bart", "Bartlett", 1.144714242553332, 1.0 / 3.0, 2.0 / 9.0, 2.0 / 9.0, 1, HacLagSpan::BelowBandwidth},
    {"bohman", "Bohman", 2.420137903856042, 0.2, 0.16, 0.16, 2, HacLagSpan::BelowBandwidth},
    {"daniell", "Daniell", 0.4461855737994884, 0.2, 0.16, kNa, 2, HacLagSpan::AllLags},
    {"parzen", "Parzen", 2.661354429095762, 0.2, 0.16, 0.16, 2, HacLagSpan::BelowBandwidth},
    {"parzriesz", "Parzen-Riesz", 1.133966577633027, 0.2, 0.16, 0.16, 2, HacLagSpan::BelowBandwidth},
    {"parzgeo", "Parzen-Geometric", 1.0, 1.0 / 3.0, 2.0 / 9.0, 2.0 / 9.0, 1, HacLagSpan::ThroughBandwidth},
    {"parzcauchy", "Parzen-Cauchy", 1.092442189813228, 0.2, 0.16, 0.16, 2, HacLagSpan::ThroughBandwidth},
    {"quadspec", "Quadratic-Spectral", 1.322120058385883, 0.2, 0.08, 0.08, 2, HacLagSpan::AllLags},
    {"trunc", "Truncated-Uniform", 0.6610600291929415, 0.2, 0.16, kNa, 2, HacLagSpan::ThroughBandwidth},
    {"thamm", "Tukey-Hamming", 1.669419415225431, 0.2, 0.16, 0.16, 2, HacLagSpan::ThroughBandwidth},
    {"thann", "Tukey-Hanning", 1.746182566793397, 0.2, 0.16, 0.16, 2, HacLagSpan::ThroughBandwidth},
    {"tparz", "Tukey-Parzen", 1.857585522797631, 0.2, 0.16, 0.16, 2, HacLagSpan::BelowBandwidth},
    {"user", "User-specified", kNa, kNa, kNa, kNa, 0, HacLagSpan::UserWeights},
};

}  // namespace

// Unchecked index: the value must be below kHacKernelCount.
const HacKernelInfo& KernelInfo(HacKernel kernel) { return kKernels[static_cast<int>(kernel)]; }

// Matches the whole word in any letter case; on failure *kernel keeps its old value.
bool HacKernelFromWord(const std::string& word, HacKernel* kernel) {
  const std::string w = lower_ascii(word);
  // Short alias; the table row itself is spelled "parzen".
  if (w == "parz") {
    *kernel = HacKernel::Parzen;
    return true;
  }
  for (int i = 0; i < kHacKernelCount; ++i)
    if (w == kKernels[i].word) {
      *kernel = static_cast<HacKernel>(i);
      return true;
    }
  return false;
}

// Symmetric in x, since only the absolute value is used.
double HacKernelWeight(HacKernel kernel, double x) {
  const double a = std::fabs(x);
  if (kernel == HacKernel::None) return 1;
  if (kernel == HacKernel::QuadraticSpectral) {
    // The formula below would be 0/0 at zero, so its limit is returned.
    if (a == 0) return 1;
    const double z = 6 * kPi * a / 5;
    return 3 / (z * z) * (std::sin(z) / z - std::cos(z));
  }
  // Must follow the quadratic-spectral branch, which has weight beyond 1.
  if (a > 1) return 0;
  switch (kernel) {
    case HacKernel::Bartlett: return 1 - a;
    case HacKernel::Bohman: return (1 - a) * std::cos(kPi * a) + std::sin(kPi * a) / kPi;
    case HacKernel::Daniell: return a == 0 ? 1 : std::sin(kPi * a) / (kPi * a);
    // The two pieces meet at 0.5, where both give 0.25.
    case HacKernel::Parzen: return a <= 0.5 ? 1 - 6 * a * a * (1 - a) : 2 * (1 - a) * (1 - a) * (1 - a);
    case HacKernel::ParzenRiesz: return 1 - a * a;
    case HacKernel::ParzenGeometric: return 1 / (1 + a);
    case HacKernel::ParzenCauchy: return 1 / (1 + a * a);
    case HacKernel::TruncatedUniform: return 1;
    case HacKernel::TukeyHamming: return 0.54 + 0.46 * std::cos(kPi * a);
    case HacKernel::TukeyHanning: return 0.5 + 0.5 * std::cos(kPi * a);
    case HacKernel::TukeyParzen: return 0.436 + 0.564 * std::cos(kPi * a);
    default: return 0;
  }
}

// The count includes lag 0: bandwidth 4 gives 4 lags (0 to 3) below the bandwidth but 5 (0 to 4)
// through it, while 4.5 gives 5 either way.
int HacKernelLagCount(HacKernel kernel, double bandwidth, int rows) {
  double count = rows;
  switch (KernelInfo(kernel).span) {
    case HacLagSpan::LagZeroOnly:
    case HacLagSpan::UserWeights: count = 1; break;
    case HacLagSpan::BelowBandwidth: count = std::ceil(bandwidth); break;
    case HacLagSpan::ThroughBandwidth: count = std::floor(bandwidth) + 1; break;
    case HacLagSpan::AllLags: break;
  }
  // Capped while still a double, so a huge bandwidth cannot overflow the int conversion.
  if (count > rows) count = rows;
  // Lag 0 is counted even with zero rows or bandwidth.
  return count < 1 ? 1 : static_cast<int>(count);
}
