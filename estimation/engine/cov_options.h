#pragma once
// The coefficient-covariance choice of a least-squares estimation, read from the equation's
// options: the method (ordinary, Huber-White, HAC, heteroskedasticity-consistent,
// cluster-robust), its variant and parameters, the degrees-of-freedom adjustment and the HAC
// kernel and bandwidth. Values stay as typed until they are checked.
#include <string>
#include <vector>

#include "core/options/command_options.h"
#include "estimation/engine/hac_kernels.h"

class workfile;

enum class CovMethod { Ordinary = 0, White = 1, Glm = 2, Hac = 3, Hc = 4, HcUser = 5, ClusterRobust = 6 };

// HC and CR variants: 0 HC0/CR0 ... 6 HC5/CR5, 7 user weights.
inline constexpr int kCovTypeUser = 7;


// Pre-whitening lag methods of the HAC covariance (single bits).
inline constexpr int kWhitenNone = 1;
inline constexpr int kWhitenFixed = 2;
inline constexpr int kWhitenAic = 4;
inline constexpr int kWhitenSic = 8;
inline constexpr int kWhitenHq = 16;

// The covariance options. Where a setting has several keys, the first of them in the order of
// the table that is written wins. Words with a fixed set of values are choices; numbers that
// only apply under their method (the HC and CR parameters, the bandwidth and lags) are checked
// by Check, with their own messages.
inline constexpr OptionSpec kCovarianceOptionSpecs[] = {
    {.name = "cov", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "ordinary white glm hac hc hcuser cr huber sandwich newey nw"},
    // The letters of older workfiles: White and HAC, read without "cov=".
    {.name = "h"},
    {.name = "n"},
    {.name = "covinfo", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "opg bhhh hessian observed ohessian fisher expected scoring ehessian"},
    {.name = "nodf"},
    {.name = "df"},
    {.name = "crname", .form = OptionForm::Value},
    {.name = "hctype", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "hc0 hc1 hc2 hc3 hc4 hc4m hc5 hcuser"},
    {.name = "crtype", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "cr0 cr1 cr2 cr3 cr4 cr4m cr5 cruser"},
    {.name = "hck1", .form = OptionForm::Value},
    {.name = "hck2", .form = OptionForm::Value},
    {.name = "hck", .form = OptionForm::Value},
    {.name = "hcuserwt", .form = OptionForm::Value},
    {.name = "crk1", .form = OptionForm::Value},
    {.name = "crk2", .form = OptionForm::Value},
    {.name = "crk", .form = OptionForm::Value},
    {.name = "cruserwt", .form = OptionForm::Value},
    {.name = "covkern", .spellings = "covkernel",
     .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = kHacKernelWords},
    {.name = "covkernwgt", .form = OptionForm::Value},
    // A rule (fixednw, andrews, neweywest) or a number.
    {.name = "covbw", .spellings = "covb covband", .form = OptionForm::Value},
    {.name = "covnwlag", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "covbwoffset", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "covbwint"},
    // "a" (chosen by covinfosel) or a number of lags.
    {.name = "covlag", .spellings = "covlags", .form = OptionForm::Value},
    {.name = "covinfosel", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "sic sc bic aic hqc hq"},
    {.name = "covmaxlag", .spellings = "covmaxlags", .form = OptionForm::Value},
    // Pre-whitening without centring, with a diagonal VAR and with row weights: accepted, not
    // applied by this build.
    {.name = "covnoc"},
    {.name = "covdiag"},
    {.name = "covrwgt", .form = OptionForm::Value},
};
inline constexpr OptionTable kCovarianceOptions{kCovarianceOptionSpecs};

struct LsCovSettings {
  CovMethod method = CovMethod::Ordinary;
  int information = 0;   // 0 opg, 1 observed Hessian, 2 expected Hessian
  bool dfAdjust = true;  // d.f. adjustment of the ordinary, White and HAC covariances
  int hcType = 2;
  int crType = 1;
  std::string clusterNames;  // one or two series names, blank-separated
  std::string k1 = "1.0", k2 = "1.5", k = ".7";
  std::string userWeightName;
  HacKernel kernel = HacKernel::Bartlett;
  std::string kernelWeightName;              // the user kernel's workfile vector
  std::vector<double> userKernelWeights;     // its values, one per lag from lag 0 (LoadUserKernel)
  std::string bandwidth = "fixednw";  // "fixednw", "andrews", "neweywest" or a number
  std::string nwLag = "*";            // lag of the Newey-West automatic rule; "*" computed
  std::string bwOffset = "0";         // added to an automatic bandwidth
  bool bwInteger = false;             // round the bandwidth down
  int whitenMethod = kWhitenNone;
  std::string whitenLags = "1";       // lags of the fixed method
  std::string whitenMaxLags = "*";    // largest lag of the criteria; "*" floor(T^(1/3))

  // Reads options filled against a table that includes kCovarianceOptions.
  void Read(const CommandOptions& options);
  // The option words that differ from the defaults, lower case.
  std::vector<std::string> Write() const;
  // False with error 1912 ("Invalid specification") and a detail naming the fault.
  bool Check() const;
  // The user kernel's weights from the page's vector of that name (nothing to do for the other
  // kernels); false with error 6 when there is no such vector, 1912 when it is empty or holds NA.
  bool LoadUserKernel(workfile& page);

  bool Robust() const { return method != CovMethod::Ordinary; }
  int VariantType() const { return method == CovMethod::ClusterRobust ? crType : hcType; }
  bool UsesUserWeights() const {
    return (method == CovMethod::Hc && hcType == kCovTypeUser) || method == CovMethod::HcUser ||
           (method == CovMethod::ClusterRobust && crType == kCovTypeUser);
  }
  // The parameters as numbers; NA when the text is no number.
  double K1() const;
  double K2() const;
  double K() const;
  // HAC bandwidth rule: 0 Newey-West fixed, 1 Andrews, 2 Newey-West automatic, 3 a given value,
  // 4 unrecognised.
  int BandwidthMethod() const;
  double UserBandwidth() const;  // NA unless the rule is 3
  double Offset() const;         // 0 unless a number
  // The maximum pre-whitening lag for T observations.
  int MaxWhitenLags(int observations) const;
  std::vector<std::string> ClusterSeries() const;  // upper case
  std::string UserWeightSeries() const;             // upper case
};

// The description pieces of the output lines.
std::string cov_param_text(const LsCovSettings& s);  // " (k1 = 1,  k2 = 1.5)"
std::string cov_k_text(const LsCovSettings& s);      // CR5: " (k = 0.7)"; HC5: " (k=.7)" as typed
