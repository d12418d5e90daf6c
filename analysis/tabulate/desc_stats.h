#pragma once
// The descriptive statistics engine: any subset of count, missing count, weight sums, sum, sum of
// squares, means, variances, standard deviations, skewness, kurtosis, Jarque-Bera, extremes,
// median, product, geometric mean and mean of reciprocals of a set of numbers, asked for by flag
// bits. A record remembers which statistics it holds, so a later request on the same record
// computes only what is still missing. Values may be selected through an index, weighted by
// frequency weights and by analytic weights raised to a power, and are centred on a shift before
// the sums are taken when their magnitude would otherwise cost precision.
#include <cstdint>

class DblVector;
class IntVector;

inline constexpr uint32_t DS_OBS = 0x1;
inline constexpr uint32_t DS_SUM = 0x2;
inline constexpr uint32_t DS_SUMSQ = 0x4;
inline constexpr uint32_t DS_NAS = 0x8;
inline constexpr uint32_t DS_MEAN1 = 0x10;
inline constexpr uint32_t DS_MEAN = 0x20;
inline constexpr uint32_t DS_VARP = 0x40;
inline constexpr uint32_t DS_VARS = 0x80;
inline constexpr uint32_t DS_SSD = 0x100;
inline constexpr uint32_t DS_STDEVP = 0x200;
inline constexpr uint32_t DS_STDEVS = 0x400;
inline constexpr uint32_t DS_SKEW = 0x1000;
inline constexpr uint32_t DS_KURT = 0x2000;
inline constexpr uint32_t DS_MIN = 0x4000;
inline constexpr uint32_t DS_MAX = 0x8000;
inline constexpr uint32_t DS_MEDIAN = 0x10000;
inline constexpr uint32_t DS_PROD = 0x100000;
inline constexpr uint32_t DS_GMEAN = 0x200000;
inline constexpr uint32_t DS_RECIP = 0x400000;
inline constexpr uint32_t DS_MEANC = 0x800000;
inline constexpr uint32_t DS_JB = 0x1000000;
inline constexpr uint32_t DS_SUMW = 0x2000000;
inline constexpr uint32_t DS_SUMW2 = 0x4000000;

// What the first pass can produce, what needs the second pass, and the count group.
inline constexpr uint32_t DS_PASS1 = 0x70c01f;
inline constexpr uint32_t DS_PASS2 = 0x1803fe0;
inline constexpr uint32_t DS_COUNTS = 0x6000001;
// Every statistic of the statistics views (all but the weight sums and the power means).
inline constexpr uint32_t DS_ALL = 0x101ffff;
inline constexpr uint32_t DS_ALL_BUT_MEDIAN = 0x100ffff;

struct DescStats {
  double obs = 0;
  double nas = 0;
  double sumWeights;
  double sumWeights2;
  double sum;
  double mean;
  double mean1;
  double meanCentred;
  double varp;
  double vars;
  double sumsq;
  double ssd;
  double stdevp;
  double stdevs;
  double skew;
  double kurt;
  double jb;
  double min;
  double max;
  double median;
  double prod;
  double recip;
  double gmean;
  // The constant every value of the record is centred on; NA when none.
  double shift;
  uint32_t known = 0;

  DescStats() { Reset(); }
  // known 0, counts 0, weight sums NA, every field from sum through shift set to v.
  void Reset(double v);
  void Reset();
  void Copy(const DescStats& other) { *this = other; }
  // The field of one flag; NA for any other value or while an error is pending.
  double Get(uint32_t flag) const;
  // Records s as the record's shift; error 194 when another shift is in force. False on error.
  bool CheckShift(double s);
  // Moves the shifted fields back into the units of the data and clears the shift.
  void Unshift();
  // sumWeights when set, else obs.
  double WeightTotal() const;
  // obs when not yet known, then the median of the selected values (frequency weights only);
  // with applyShift and s not 0 the median is stored less s under shift s.
  void ComputeMedian(const DblVector& x, const IntVector* index, const DblVector* f, const IntVector* fIndex,
                     double s, bool applyShift);
};

// w, 1/w, w^2, 1/w^2, sqrt(w), 1/sqrt(w) or 1 for p = 1, -1, 2, -2, 0.5, -0.5, 0; else w^p.
double WeightPower(double w, double p);

// The driver. Nothing happens while an error is pending.
void ComputeDescStats(uint32_t flags, DescStats& stats, const DblVector& x, const IntVector* index,
                      const DblVector* f, const IntVector* fIndex, const DblVector* a, const IntVector* aIndex,
                      double p, double s, bool keepShifted);

// Fixed-flag forms of the driver.
void DescMeanVar(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
                 const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
                 bool keepShifted);
void DescObsMinMax(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
                   const IntVector* fIndex, double s, bool keepShifted);
void DescAllButMedian(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
                      const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
                      bool keepShifted);
void DescAll(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
             const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
             bool keepShifted);
void DescSumSq(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
               const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
               bool keepShifted);

// For DS_OBS and DS_NAS not yet known: obs = the count (weight sum) of the positions whose value
// is not NA, nas = the total count less that.
void CountValidAndNA(uint32_t flags, DescStats& stats, const DblVector& x, const IntVector* index,
                     const DblVector* f, const IntVector* fIndex);
