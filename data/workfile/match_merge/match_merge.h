#pragma once
// Match-merge kernels: the values of one source series are written into one destination series
// along a match table that pairs groups of source observations with runs of destination
// observations sharing a key. Each source group is contracted to one value and spread over its
// destination run by an expansion method under a write mode. The kernels work on plain arrays,
// so links, imports and page operations all call them.
#include <cstdint>

#include "core/matrix/str_vector.h"
#include "data/workfile/match_merge/contraction.h"

// Expansion methods (the words of the low-to-high conversion).
enum ExpansionMethod : int {
  kExpandDefault = 0,           // "repeata" for numbers; the anchor row only for texts
  kExpandPointFirst = 2,        // "pointf"
  kExpandPointLast = 3,         // "pointl"
  kExpandRepeatAverage = 4,     // "repeata"
  kExpandRepeatSum = 5,         // "repeats": the value divided by the regular run length
  kExpandLinearFirst = 6,       // "linearf"
  kExpandLinearLast = 7,        // "linearl"
  kExpandCubicFirst = 8,        // "cubicf"
  kExpandCubicLast = 9,         // "cubicl"
  kExpandQuadraticAverage = 10, // "quada"
  kExpandQuadraticSum = 11,     // "quads"
};

// Write-mode bits.
inline constexpr int kMergeOverwrite = 0x01;           // "o"
inline constexpr int kMergeUseSource = 0x02;           // "u"
inline constexpr int kMergePreferSource = 0x04;        // "ms"
inline constexpr int kMergePreferDestination = 0x08;   // "md"
inline constexpr int kMergeOverwriteClass = 0x71;      // "o", "r", "p" and the further overwrite bit
inline constexpr int kMergeIncludeMarked = 0x100;      // steps marked 0x80 take part

// Match table step codes and marks.
inline constexpr uint8_t kStepDestination = 0x01;
inline constexpr uint8_t kStepSource = 0x02;
inline constexpr uint8_t kStepExcluded = 0x40;
inline constexpr uint8_t kStepMarked = 0x80;  // excluded unless kMergeIncludeMarked

// Group flag bytes: non-zero ends a group; bits 0x20 and 0x40 flag it (see ContractNumeric).
inline constexpr uint8_t kGroupFlagged = 0x60;

// One side of a merge: positions in key order. rowIndex[p] is the row of position p (absent:
// p itself); groupFlags (one byte per position, absent: every position is its own group).
struct MergeSide {
  const int* rowIndex = nullptr;
  const uint8_t* groupFlags = nullptr;
  int positions = 0;
};

struct MergePlan {
  MergeSide destination;
  MergeSide source;
  const uint8_t* matchTable = nullptr;  // absent: positions paired one to one
  int stepCount = 0;
  int appendPosition = -1;  // first row for unmatched source groups; -1: not appended
  int mode = kMergeOverwrite;
  // A later part of a plan cut in parts: rows outside its destination positions are left alone
  // (the first part clears them under overwriting).
  bool partOfWhole = false;
};

// The method itself, or "repeata" for the default.
int DefaultExpansionMethod(int method);

// Numeric source into a numeric destination of destRows rows. Contraction errors land in the
// thread error state; the walk goes on with NA.
void MergeNumericToNumeric(double* destination, int destRows, const double* source, const MergePlan& plan,
                           int method, const ContractSpec& spec);

// Text source into a text destination; texts are cut to the destination's cell width. The smooth
// methods (8 to 11) write nothing.
void MergeAlphaToAlpha(StrnVector& destination, const StrnVector& source, const MergePlan& plan, int method,
                       const ContractSpec& spec);

// Translation between texts and numbers for the mixed merges; the implementation holds what it
// needs of the series (value map, display format, date settings). Both return true.
class IAlphaToNumericConverter {
public:
  virtual ~IAlphaToNumericConverter() = default;
  // target[position] = the number that the text of source row `row` stands for (NA if none).
  virtual bool Convert(double* target, int position, const StrnVector& source, int row) const = 0;
};
class INumericToAlphaConverter {
public:
  virtual ~INumericToAlphaConverter() = default;
  // Writes the text of source[row] into cell `position` of target (cut to its width).
  virtual bool Convert(StrnVector& target, int position, const double* source, int row) const = 0;
};

// Text source into a numeric destination: each group's texts are converted, then contracted as
// numbers. The cubic methods run the spline over the converted values.
void MergeAlphaToNumeric(double* destination, int destRows, const StrnVector& source, const MergePlan& plan,
                         int method, const ContractSpec& spec, const IAlphaToNumericConverter& converter);

// Numeric source into a text destination: each group's numbers become texts of the destination's
// width, contracted as texts. The cubic methods write nothing.
void MergeNumericToAlpha(StrnVector& destination, const double* source, const MergePlan& plan, int method,
                         const ContractSpec& spec, const INumericToAlphaConverter& converter);

// The destination rows in key order, appended rows included; returns their number. out needs room
// for the destination positions plus the source groups.
int ListMergedRows(int* out, const MergePlan& plan);
