#pragma once
// Observation binning for by-group tables and categorical graphs: the observations of one
// classifying key are sorted through an index, cut into categories (distinct values, quantile
// bins or value ranges) and each observation's category number is added into the cell code that
// several keys build together. Missing values form a category of their own.
#include <cstdint>

#include "core/matrix/str_vector.h"

// Bits of the caller's flag word (in and out).
inline constexpr int kBinDescending = 0x1;        // index and group sizes reversed at the end
inline constexpr int kBinNAFirst = 0x2;           // the NA group comes first (else last)
inline constexpr int kBinRightClosed = 0x4;       // a value equal to a cut goes to the lower bin
inline constexpr int kBinWithinRuns = 0x80;       // sort within the groups marked in the run flags
inline constexpr int kBinKeepNACategory = 0x100;  // keep an NA category even without NA values
inline constexpr int kBinNoNAGroup = 0x200;       // the index holds no missing values
inline constexpr int kBinTotalCategory = 0x400;   // one extra category after the last (the total)
inline constexpr int kBinHadNA = 0x1000;          // set on return when the key had NA values
inline constexpr int kBinFastest = 0x8000;        // the new key varies fastest in the cell code

// Where the category numbers go: codes[rowMap[obs]] (or codes[obs]).
struct CellCodes {
  int* codes = nullptr;
  const int* rowMap = nullptr;
};

// One category per distinct value. runFlags (n bytes) receive the run ends. Returns the category
// count; when it exceeds limit the codes are left alone. multiplier: the product of the earlier
// keys' category counts.
int CategoriseByValue(CellCodes cells, int n, const double* values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier);
int CategoriseByValue(CellCodes cells, int n, const StrnVector& values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier);

// The same over a key given with a lag: an observation is missing when its lagged position falls
// outside the series or its value is exactly NA.
int CategoriseByValue(CellCodes cells, int n, const DblVectorL& values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier);
int CategoriseByValue(CellCodes cells, int n, const StrnVectorL& values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier);

// bins quantile bins; groupSizes holds bins + 1 entries (the NA group first or last unless bit
// 0x200). probabilities: bins - 1 cut probabilities, or null for i / bins; one outside [0, 1] is
// error 605 and no category.
int CategoriseByQuantile(CellCodes cells, int n, const double* values, int* index, int* groupSizes, int bins,
                         const double* probabilities, int* flags, int multiplier);

int CategoriseByQuantile(CellCodes cells, int n, const DblVectorL& values, int* index, int* groupSizes, int bins,
                         const double* probabilities, int* flags, int multiplier);

// Range bins. *binCount > 0: edges holds its *binCount - 1 inner edges; *binCount < 0: automatic
// round edges, at most -*binCount bins, written to edges (room for that many - 1) with the bounds.
// groupSizes holds bin count + 1 entries.
int CategoriseByRange(CellCodes cells, int n, const double* values, int* index, int* groupSizes, int* binCount,
                      double* edges, double* lowerBound, double* upperBound, int* flags, int multiplier);

int CategoriseByRange(CellCodes cells, int n, const DblVectorL& values, int* index, int* groupSizes, int* binCount,
                      double* edges, double* lowerBound, double* upperBound, int* flags, int multiplier);

// Afterwards index[k] refers to the k-th smallest of values[index[i] * stride] (from 0), the
// entries before it to values not greater, those after to values not smaller.
void SelectNthByIndex(int n, int* index, const double* values, int stride, int k);
