/*
 * Translates between the contraction and expansion methods and the packed conversion codes, and
 * supplies words for them. An expansion is held as a multiple of 256, which lets
 * import_conversion_code combine it with a contraction and the NA bit by OR. The contraction words
 * come from tables here, while the conversion keywords come from callbacks that
 * set_conversion_keyword_source has to install first; without them those lookups return an empty
 * string.
 */
#include "data/workfile/match_merge/conversion_codes.h"

#include <iterator>

#include "data/workfile/match_merge/contraction.h"
#include "data/workfile/match_merge/match_merge.h"

namespace {
// Held in a function so that it is constructed at first use, whatever the start-up order of other
// files.
ConversionKeywordSource& KeywordSource() {
  static ConversionKeywordSource source;
  return source;
}
}  // namespace

// The mapping loses detail: "none" and not-allowed share one code, which reads back as
// not-allowed, and methods without a conversion, such as the median, give 0.
int contraction_to_conversion(int contraction) {
  switch (contraction) {
    case kContractMean: return kConvAverage;
    case kContractSum: return kConvSum;
    case kContractFirst: return kConvFirst;
    case kContractLast: return kConvLast;
    case kContractMax: return kConvMax;
    case kContractMin: return kConvMin;
    case kContractNone:
    case kContractNotAllowed: return kConvNoDown;
    case kContractSplit: return kConvSplit;
    case kContractSplitLast: return kConvSplitLast;
    default: return 0;
  }
}

int conversion_to_contraction(int code) {
  // The mask drops what lies above the low 16 bits; the expansion values 256 to 2560 are inside
  // them and stay.
  switch (code & 0xffff) {
    case kConvAverage: return kContractMean;
    case kConvSum: return kContractSum;
    case kConvFirst: return kContractFirst;
    case kConvLast: return kContractLast;
    case kConvMax: return kContractMax;
    case kConvMin: return kContractMin;
    case kConvNoDown: return kContractNotAllowed;
    case kConvSplit: return kContractSplit;
    case kConvSplitLast: return kContractSplitLast;
    default: return kContractDefault;
  }
}

// The results are 1 to 10 shifted up by eight bits, and conversion_to_expansion must list the same
// values. An unknown expansion gives 0.
int expansion_to_conversion(int expansion) {
  switch (expansion) {
    case kExpandRepeatAverage: return 256;
    case kExpandRepeatSum: return 512;
    case kExpandQuadraticAverage: return 768;
    case kExpandQuadraticSum: return 1024;
    case kExpandLinearFirst: return 1280;
    case kExpandLinearLast: return 1536;
    case kExpandCubicFirst: return 1792;
    case kExpandCubicLast: return 2048;
    case kExpandPointFirst: return 2304;
    case kExpandPointLast: return 2560;
    default: return 0;
  }
}

int conversion_to_expansion(int code) {
  // A code with no bit in the mask is taken as the small form and moved up: 3 becomes 768, the
  // quadratic average. Zero stays zero and gives 0.
  if ((code & kConvLowToHighMask) == 0) code <<= 8;
  switch (code & kConvLowToHighMask) {
    case 256: return kExpandRepeatAverage;
    case 512: return kExpandRepeatSum;
    case 768: return kExpandQuadraticAverage;
    case 1024: return kExpandQuadraticSum;
    case 1280: return kExpandLinearFirst;
    case 1536: return kExpandLinearLast;
    case 1792: return kExpandCubicFirst;
    case 2048: return kExpandCubicLast;
    case 2304: return kExpandPointFirst;
    case 2560: return kExpandPointLast;
    default: return 0;
  }
}

int import_conversion_code(int expansion, int contraction, int naHandling) {
  // A method without a conversion adds no bits, so the other part survives alone. Keep and Skip
  // yield the same code; only Propagate is recorded.
  int code = expansion_to_conversion(expansion) | contraction_to_conversion(contraction);
  if (naHandling == kContractNAPropagate) code |= kConvPropagateNA;
  return code;
}

std::string contraction_keyword(int contraction) {
  // Indexed by method code, so the order must follow ContractMethod.
  static constexpr const char* kWords[] = {"mean", "med", "max",   "min",  "sum",  "sumsq",
                                           "var",  "sd",  "skew",  "kurt", "quant", "obs",
                                           "nas",  "first", "last", "unique", "none"};
  // Code 18 lies past the table's 17 words and needs its own test; the default and split methods
  // get an empty string.
  if (contraction == kContractNotAllowed) return "none";
  if (contraction >= 0 && contraction < static_cast<int>(std::size(kWords))) return kWords[contraction];
  return {};
}

std::string contraction_long_name(int contraction) {
  // Also indexed by method code, but one entry longer, so that the default, 17, has a name; codes
  // from 18 up give an empty string.
  static constexpr const char* kNames[] = {"Mean",          "Median",          "Maximum",
                                           "Minimum",       "Sum",             "Sum of Squares",
                                           "Variance (population)", "Std. Deviation (sample)", "Skewness",
                                           "Kurtosis",      "Quantile",        "Number of obs",
                                           "Number of NAs", "First",           "Last",
                                           "Unique values", "No contractions allowed", "Default"};
  if (contraction >= 0 && contraction < static_cast<int>(std::size(kNames))) return kNames[contraction];
  return {};
}

void set_conversion_keyword_source(const ConversionKeywordSource& source) { KeywordSource() = source; }

std::string high_to_low_keyword(int code, int variant) {
  const ConversionKeywordSource& source = KeywordSource();
  if (source.highToLow == nullptr) return {};
  // A positive variant asks for the NA form, -1 takes it from the code's own bit, and other values
  // leave it out.
  const bool na = variant > 0 || (variant == -1 && (code & kConvPropagateNA) != 0);
  return source.highToLow(code & 0xf, na);
}

std::string low_to_high_keyword(int code) {
  const ConversionKeywordSource& source = KeywordSource();
  if (source.lowToHigh == nullptr) return {};
  // Accepts the small form as conversion_to_expansion does: 2 is looked up as 512.
  if ((code & kConvLowToHighMask) == 0) code <<= 8;
  return source.lowToHigh(code & kConvLowToHighMask);
}
