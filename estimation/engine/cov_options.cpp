/*
 * Holds the covariance choices of a least-squares command: Read takes them from the options, Write
 * turns them back into option words and Check rejects combinations that cannot be computed.
 * Numeric parameters stay as the text the user typed and are parsed on each use by accessors such
 * as K1 and UserBandwidth, so a malformed number shows up as NA in Check rather than in Read.
 * Where a user kernel is chosen, LoadUserKernel copies its weights from the page.
 */
#include "estimation/engine/cov_options.h"

#include "libs/common/text/text_helpers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/matrix/na.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/page.h"

namespace {

using tabrix::common::lower_ascii;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

// Positions are the values of CovMethod: Read casts the index to the enum and Write indexes by it,
// so the two orders must change together.
const char* const kMethodWords[] = {"ordinary", "white", "glm", "hac", "hc", "hcuser", "cr"};
// The position in this list and the next is the variant number used in variant_factors. hc4m and
// cr4m are 5 and hc5 and cr5 are 6, so the digit in the word is not the number.
const char* const kHcWords[] = {"hc0", "hc1", "hc2", "hc3", "hc4", "hc4m", "hc5", "hcuser"};
const char* const kCrWords[] = {"cr0", "cr1", "cr2", "cr3", "cr4", "cr4m", "cr5", "cruser"};

// A parameter text as a number; NA when it is not one.
double number_of(const std::string& text) {
  const std::string t = trim_white_space(text);
  if (t.empty()) return na_value();
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole text has to be consumed: "1e2" is 100, while "1.5x" stops at the x and becomes NA.
  return end && *end == '\0' ? v : na_value();
}

std::string g12(double v) { return number_to_text(v, "g.12").str(); }


// Raises the error with detail as its text and returns false, so a check can report and leave in a
// single statement.
bool fail(const std::string& detail) {
  SetErrorText(kErrInvalidSpecification, "", vstring(detail));
  return false;
}

}  // namespace

// A word that is not recognised leaves its setting as it was. The method is settled first, since
// it decides which of the later options are looked at.
void LsCovSettings::Read(const CommandOptions& options) {
  const std::string cov = lower_ascii(options.Value("cov"));
  if (cov.empty()) {
    // The short options h and n count only when cov= is absent, and h wins when both are given.
    if (options.Has("h")) method = CovMethod::White;
    else if (options.Has("n")) method = CovMethod::Hac;
  } else {
    for (int m = 0; m < 7; ++m)
      if (cov == kMethodWords[m]) method = static_cast<CovMethod>(m);
    // These words are aliases: Write returns them as cov=white or cov=hac.
    if (cov == "huber" || cov == "sandwich") method = CovMethod::White;
    if (cov == "newey" || cov == "nw") method = CovMethod::Hac;
  }
  const std::string info = lower_ascii(options.Value("covinfo"));
  if (info == "opg" || info == "bhhh") information = 0;
  if (info == "hessian" || info == "observed" || info == "ohessian") information = 1;
  if (info == "fisher" || info == "expected" || info == "scoring" || info == "ehessian") information = 2;
  if (options.Has("nodf")) dfAdjust = false;
  // Tested after nodf, so df wins when both are present.
  if (options.Has("df")) dfAdjust = true;

  const bool hc = method == CovMethod::Hc || method == CovMethod::HcUser;
  const bool cr = method == CovMethod::ClusterRobust;
  if (cr && !options.Value("crname").empty()) clusterNames = options.Value("crname");
  const std::string hct = lower_ascii(options.Value("hctype"));
  const std::string crt = lower_ascii(options.Value("crtype"));
  // The type is looked up only for the family in use, so a crtype given with cov=hc has no effect.
  // This has to precede the VariantType() call below, which selects the parameters to read.
  for (int t = 0; t < 8; ++t) {
    if (hc && hct == kHcWords[t]) hcType = t;
    if (cr && crt == kCrWords[t]) crType = t;
  }
  // The two families share parameter fields but not option names: crtype=cr4m reads crk1 and crk2,
  // hctype=hc4m reads hck1 and hck2.
  const std::string prefix = cr ? "cr" : "hc";
  const int type = VariantType();
  if ((hc || cr) && type == 5) {
    if (!options.Value(prefix + "k1").empty()) k1 = options.Value(prefix + "k1");
    if (!options.Value(prefix + "k2").empty()) k2 = options.Value(prefix + "k2");
  } else if ((hc || cr) && type == 6) {
    if (!options.Value(prefix + "k").empty()) k = options.Value(prefix + "k");
  } else if (UsesUserWeights()) {
    if (!options.Value(prefix + "userwt").empty()) userWeightName = options.Value(prefix + "userwt");
  }
  if (method == CovMethod::Hac) {
    HacKernel named;
    if (HacKernelFromWord(options.Value("covkern"), &named)) kernel = named;
    if (kernel == HacKernel::User) kernelWeightName = trim_white_space(options.Value("covkernwgt"));
    const std::string bw = lower_ascii(options.Value("covbw"));
    if (!bw.empty()) bandwidth = bw;
    // Derived from the bandwidth text, so it must follow the assignment of covbw just above.
    const int rule = BandwidthMethod();
    const std::string lag = trim_white_space(options.Value("covnwlag"));
    // Only a whole number is taken: "3" is stored, while "2.5" or a word is ignored and the
    // previous lag stays.
    if (rule == 2 && !lag.empty() && !is_na(number_of(lag)) && number_of(lag) == std::floor(number_of(lag))) nwLag = lag;
    const std::string offset = trim_white_space(options.Value("covbwoffset"));
    if (!offset.empty() && !is_na(number_of(offset))) bwOffset = offset;
    // Assigned outright, so leaving the option out switches it off, unlike the settings above that
    // keep their value.
    bwInteger = options.Has("covbwint");
    const std::string whiten = lower_ascii(options.Value("covlag"));
    // covlag=a asks for the lag count to be chosen by an information criterion. Other text is kept
    // as a fixed count without being tested here; Check refuses it if it is not a whole number of
    // zero or more.
    if (whiten == "a") {
      const std::string info = lower_ascii(trim_white_space(options.Value("covinfosel")));
      // The choices of covinfosel: Schwarz (the default), Akaike, Hannan-Quinn.
      whitenMethod = info == "aic" ? kWhitenAic : info == "hqc" || info == "hq" ? kWhitenHq : kWhitenSic;
      const std::string maxLag = options.Value("covmaxlag");
      if (!maxLag.empty()) whitenMaxLags = maxLag;
    } else if (!whiten.empty()) {
      whitenMethod = kWhitenFixed;
      whitenLags = whiten;
    }
  }
}

// Values such as hc2, cr1 or a fixednw bandwidth are left out. Read fills only what it finds, so
// the omitted values must match the starting values of the object, or a round trip would change
// the settings.
std::vector<std::string> LsCovSettings::Write() const {
  std::vector<std::string> words;
  if (method != CovMethod::Ordinary) words.push_back(std::string("cov=") + kMethodWords[static_cast<int>(method)]);
  if (information == 1) words.push_back("covinfo=hessian");
  if (information == 2) words.push_back("covinfo=fisher");
  if (!dfAdjust) words.push_back("nodf");
  const bool hc = method == CovMethod::Hc || method == CovMethod::HcUser;
  const bool cr = method == CovMethod::ClusterRobust;
  if (cr) words.push_back("crname=" + trim_white_space(clusterNames));
  if (hc && hcType != 2) words.push_back(std::string("hctype=") + kHcWords[hcType]);
  if (cr && crType != 1) words.push_back(std::string("crtype=") + kCrWords[crType]);
  const std::string prefix = cr ? "cr" : "hc";
  const int type = VariantType();
  if ((hc || cr) && type == 5) {
    // The comparison is between texts, not numbers: "1.0" is omitted, but an equal "1" is written
    // out as hck1=1 or crk1=1.
    if (trim_white_space(k1) != "1.0") words.push_back(prefix + "k1=" + trim_white_space(k1));
    if (trim_white_space(k2) != "1.5") words.push_back(prefix + "k2=" + trim_white_space(k2));
  } else if ((hc || cr) && type == 6) {
    if (trim_white_space(k) != ".7") words.push_back(prefix + "k=" + trim_white_space(k));
  } else if (UsesUserWeights()) {
    words.push_back(prefix + "userwt=" + trim_white_space(userWeightName));
  }
  if (method == CovMethod::Hac) {
    if (kernel != HacKernel::Bartlett) words.push_back(std::string("covkern=") + KernelInfo(kernel).word);
    if (kernel == HacKernel::User) words.push_back("covkernwgt=" + lower_ascii(kernelWeightName));
    if (bandwidth != "fixednw") words.push_back("covbw=" + bandwidth);
    if (BandwidthMethod() == 2 && nwLag != "*") words.push_back("covnwlag=" + nwLag);
    if ((BandwidthMethod() == 1 || BandwidthMethod() == 2) && bwOffset != "0") words.push_back("covbwoffset=" + bwOffset);
    if (bwInteger) words.push_back("covbwint");
    if (whitenMethod == kWhitenFixed) words.push_back("covlag=" + whitenLags);
    if (whitenMethod == kWhitenAic || whitenMethod == kWhitenSic || whitenMethod == kWhitenHq) {
      words.push_back("covlag=a");
      words.push_back(std::string("covinfosel=") + (whitenMethod == kWhitenAic ? "aic" : whitenMethod == kWhitenSic ? "sic" : "hqc"));
      if (whitenMaxLags != "*") words.push_back("covmaxlag=" + whitenMaxLags);
    }
  }
  return words;
}

// Stops at the first problem and leaves its error pending. It changes no setting and looks only at
// the parameters the chosen method uses.
bool LsCovSettings::Check() const {
  const bool cr = method == CovMethod::ClusterRobust;
  if (cr) {
    const std::vector<std::string> names = ClusterSeries();
    if (names.empty()) return fail("for the cluster series");
    if (names.size() > 2) return fail("(\"" + trim_white_space(clusterNames) + "\") for the cluster series");
  }
  const bool variants = method == CovMethod::Hc || method == CovMethod::HcUser || cr;
  if (variants && VariantType() == 5) {
    const std::string type = cr ? "CR4m" : "HC4m";
    const double a = K1(), b = K2();
    if (is_na(a) || a < 0) return fail("for the " + type + " parameters (k1 must be >= 0).");
    if (is_na(b) || b < 0) return fail("for the " + type + " parameters (k2 must be >= 0).");
    // With both at zero the exponent in variant_factors would be zero for each row, so the factors
    // would all be 1 and the variant would make no adjustment.
    if (a == 0 && b == 0) return fail("for the " + type + " parameters (either k1 or k2 must be > 0).");
  }
  if (variants && VariantType() == 6) {
    const double v = K();
    if (is_na(v) || v < 0 || v > 1)
      return fail(std::string("for the ") + (cr ? "CR5" : "HC5") + " parameter k (must be [0, 1]).");
  }
  if (UsesUserWeights() && UserWeightSeries().empty())
    return fail(std::string("for the user-specified ") + (cr ? "CR" : "HC") + " weight series");
  if (method == CovMethod::Hac) {
    if (kernel == HacKernel::User && kernelWeightName.empty())
      return fail("for the user-specified kernel function. You must provide a name for the kernel weight vector.");
    const int rule = BandwidthMethod();
    // Rule 4 is BandwidthMethod's answer for text that is neither a number nor a known word, so a
    // misspelt covbw is caught here.
    if (rule == 4) return fail("for the kernel bandwidth.");
    // Daniell has no automatic rule; kernels without a published lag exponent need a given lag.
    if ((rule == 1 || rule == 2) && kernel == HacKernel::Daniell) {
      SetError(kErrAutomaticBandwidth);
      return false;
    }
    if (rule == 2 && nwLag == "*" && is_na(KernelInfo(kernel).neweyWestExponent)) {
      SetErrorText(kErrAutomaticBandwidth, "", vstring("without a Newey-West lag length (covnwlag=)"));
      return false;
    }
    if (rule == 3 && (is_na(UserBandwidth()) || UserBandwidth() < 0))
      return fail("for the user-specified bandwidth (must be greater than or equal to 0)");
    if (whitenMethod == kWhitenFixed && (is_na(number_of(whitenLags)) || number_of(whitenLags) < 0 ||
                                         number_of(whitenLags) != std::floor(number_of(whitenLags)))) {
      SetErrorText(kErrIllegalSpecification, "",
                   vstring("for the user-specified number of lags (must be greater than or equal to 0)."));
      return false;
    }
    // The >= comparison relies on the automatic criteria being numbered from kWhitenAic upward.
    // The negated form of the last test also rejects a NaN, which compares false with everything.
    if (whitenMethod >= kWhitenAic && whitenMaxLags != "*" && !(number_of(whitenMaxLags) >= 1)) {
      SetErrorText(kErrIllegalSpecification, "", vstring("for the maximum number of lags (must be greater than 0)."));
      return false;
    }
  }
  return true;
}

bool LsCovSettings::LoadUserKernel(workfile& page) {
  // Cleared before the early return, so switching to another kernel leaves no old weights behind.
  // If an NA turns up, the weights before it stay in the vector, so it is to be used only after a
  // true result.
  userKernelWeights.clear();
  if (method != CovMethod::Hac || kernel != HacKernel::User) return true;
  const std::string name = upper_ascii(kernelWeightName);
  nobject* found = page.FindObject(vstring(name), 0, false);
  const auto* weights = dynamic_cast<const Vector*>(found);
  // The cast yields null for a missing object as well as for a wrong type, so both end in the same
  // error. The type code also rules out an object that casts to Vector but is registered as
  // something else.
  if (!weights || weights->TypeCode() != kObjVector) {
    SetErrorText(kErrNotDefined, vstring(name), vstring("- the kernel weight vector must be a vector"));
    return false;
  }
  for (int i = 0; i < weights->Length(); ++i) {
    const double w = (*weights)[i];
    if (is_na(w)) return fail("for the user-specified kernel function (the weight vector holds NA).");
    userKernelWeights.push_back(w);
  }
  if (userKernelWeights.empty()) return fail("for the user-specified kernel function (the weight vector is empty).");
  return true;
}

// Returns 3 for a number, 0, 1 or 2 for fixednw, andrews or neweywest, and 4 for anything else.
// "12" gives 3, and UserBandwidth then returns 12.
int LsCovSettings::BandwidthMethod() const {
  const std::string b = lower_ascii(trim_white_space(bandwidth));
  if (!is_na(number_of(b))) return 3;
  if (b == "fixednw") return 0;
  if (b == "andrews") return 1;
  if (b == "neweywest") return 2;
  return 4;
}

double LsCovSettings::UserBandwidth() const { return BandwidthMethod() == 3 ? number_of(bandwidth) : na_value(); }

// Unlike the other parameters, an unreadable offset counts as zero rather than NA.
double LsCovSettings::Offset() const {
  const double v = number_of(bwOffset);
  return is_na(v) ? 0 : v;
}

// For "*" the limit is the cube root of the sample size rounded down: 100 observations give 4.
// Negative results are signals, not limits: -1 for a negative sample size, -2 for text that is not
// a number.
int LsCovSettings::MaxWhitenLags(int observations) const {
  if (trim_white_space(whitenMaxLags) == "*")
    return observations < 0 ? -1 : static_cast<int>(std::floor(std::pow(observations, 1.0 / 3.0)));
  const double v = number_of(whitenMaxLags);
  return is_na(v) ? -2 : static_cast<int>(v);
}

double LsCovSettings::K1() const { return number_of(k1); }
double LsCovSettings::K2() const { return number_of(k2); }
double LsCovSettings::K() const { return number_of(k); }

std::vector<std::string> LsCovSettings::ClusterSeries() const {
  std::vector<std::string> names;
  std::string word;
  // The added space closes the last name, which would otherwise never be stored. Spaces and commas
  // both separate and empty pieces are skipped, so "firm, year" gives FIRM and YEAR.
  for (char c : clusterNames + " ") {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (!word.empty()) names.push_back(upper_ascii(word));
      word.clear();
    } else {
      word += c;
    }
  }
  return names;
}

std::string LsCovSettings::UserWeightSeries() const { return upper_ascii(trim_white_space(userWeightName)); }

std::string cov_param_text(const LsCovSettings& s) { return " (k1 = " + g12(s.K1()) + ",  k2 = " + g12(s.K2()) + ")"; }

std::string cov_k_text(const LsCovSettings& s) {
  // Cluster-robust output prints the parsed number, the HC form the text as typed, so ".7" stays
  // ".7" there.
  if (s.method == CovMethod::ClusterRobust) return " (k = " + g12(s.K()) + ")";
  return " (k=" + trim_white_space(s.k) + ")";
}
