#pragma once
// Contraction: how a group of observations becomes one value, for numbers and for texts. Used by
// the match-merge kernels (one source group per destination run) and by by-group tables (the
// observations of one cell). The kernels take plain arrays, so any caller can use them.
#include "core/matrix/str_vector.h"
#include "platform/tabrixcommon/na.h"

// Method codes; the words are those of the contraction option "c=".
enum ContractMethod : int {
  kContractMean = 0,       // "mean"
  kContractMedian = 1,     // "med"
  kContractMax = 2,        // "max"
  kContractMin = 3,        // "min"
  kContractSum = 4,        // "sum"
  kContractSumSq = 5,      // "sumsq"
  kContractVar = 6,        // "var", divisor n
  kContractSd = 7,         // "sd", divisor n - 1
  kContractSkew = 8,       // "skew"
  kContractKurt = 9,       // "kurt", not excess
  kContractQuantile = 10,  // "quant"
  kContractObs = 11,       // "obs"
  kContractNas = 12,       // "nas"
  kContractFirst = 13,     // "first"
  kContractLast = 14,      // "last"
  kContractUnique = 15,    // "unique"
  kContractNone = 16,      // "none": a single value only
  kContractDefault = 17,   // the series' default, replaced before use
  kContractNotAllowed = 18,
  kContractSplit = 19,     // "split": k-th from the earliest
  kContractSplitLast = 20  // "splitlast": k-th from the latest
};

// NA handling of a contraction.
enum ContractNAHandling : int {
  kContractNAKeep = 0,       // no screening
  kContractNASkip = 1,       // missing values are passed over
  kContractNAPropagate = 2,  // any missing value (or a flagged group) gives a missing result
};

struct ContractSpec {
  int method = kContractDefault;
  int naHandling = kContractNASkip;
  double quantile = dNA;         // p of "quant"
  int quantileDefinition = 0;    // sample-quantile definition 0-5
  char optionText[301] = {};     // split positions of the import option "indexes="; not read here
  int splitPosition = 0;         // k of "split"/"splitlast"; below 1 counts as 1
  int splitCount = 0;            // number of split series; not read here

  // The method used for a numeric contraction: method 17 becomes mean with NA skipped.
  static const ContractSpec& ForNumeric(const ContractSpec& spec);
  // The method used for a text contraction: a method with no text form becomes "unique".
  static const ContractSpec& ForAlpha(const ContractSpec& spec);
};

// The group is values[rowIndex[start + i]] (or values[start + i]) for i < n. scratch, when given,
// holds n ints for the median and the quantile. flagged: the group's last flag byte had bit 0x20
// or 0x40. Errors go to the thread error state; the result is then NA.
double ContractNumeric(int n, const double* values, const int* rowIndex, const ContractSpec& spec, int start,
                       int* scratch, bool flagged);

// The same for texts: a reference to the chosen cell (nothing copied), or an empty reference.
StrnRef ContractAlpha(int n, const StrnVector& texts, const int* rowIndex, const ContractSpec& spec, int start,
                      bool flagged);
