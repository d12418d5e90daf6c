#pragma once
// The shape of an n-dimensional by-group table: dimensions with their sizes, strides, flag words
// and labellers, a base offset, and a cursor that walks a box of its cells. Copies share the
// per-dimension arrays until one of them changes; each structure holds one reference to each of
// its labellers.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/workfile/match_merge/contraction.h"
#include "data/merge/nd_labels.h"

class series;
class NdCursor;

class NdStructure {
public:
  NdStructure();  // no dimension, one cell
  explicit NdStructure(const std::vector<int>& sizes);
  NdStructure(const NdStructure& other);
  NdStructure& operator=(const NdStructure& other);
  virtual ~NdStructure();
  // The dimensions whose mask entry is false; the others fixed at their last ("All") category.
  static NdStructure Masked(const NdStructure& source, const std::vector<bool>& fixedMask);
  // The dimensions whose entry is negative; the others fixed at the category given.
  static NdStructure Fixed(const NdStructure& source, const std::vector<int>& categories);

  // Adds a dimension (first with kDimFirst, else last); takes over the caller's reference to
  // labeller. False, unchanged, when the cell count would overflow a 32-bit int or size < 1.
  bool AddDimension(int size, int flags, DimLabelInfo* labeller);
  // target gets this structure's dimensions reordered: with scatter dimension i goes to
  // position order[i], without it position i takes dimension order[i]. Cells are not moved.
  NdStructure& Permuted(NdStructure& target, const std::vector<int>& order, bool scatter) const;

  int Dimensions() const { return static_cast<int>(d_->sizes.size()); }
  int CellCount() const { return cells_; }
  int Size(int i) const { return d_->sizes[static_cast<size_t>(i)]; }
  int Stride(int i) const { return d_->strides[static_cast<size_t>(i)]; }
  int Flags(int i) const { return d_->flags[static_cast<size_t>(i)]; }
  DimLabelInfo* Labeller(int i) const { return d_->labellers[static_cast<size_t>(i)]; }
  int BaseOffset() const { return base_; }

  int CategoryLabel(char* buffer, int length, int dimension, int category, int flags, int suppressed) const;
  int CellLabel(char* buffer, int length, const NdCursor& cursor, int flags, int suppressed) const;
  int CellLabelMasked(char* buffer, int length, const NdCursor& cursor, const std::vector<uint8_t>& mask, bool select,
                      int flags, int suppressed) const;
  int CellCountMasked(const std::vector<uint8_t>& mask, bool select) const;
  bool IsTotalCell(const NdCursor& cursor) const;

private:
  struct Dims {
    std::vector<int> sizes;
    std::vector<int> strides;  // one more than sizes: the end entry
    std::vector<int> flags;
    std::vector<DimLabelInfo*> labellers;
  };
  void Own();       // a private copy of the arrays before a change
  void AddRefs();
  void ReleaseRefs();

  std::shared_ptr<Dims> d_;
  int cells_ = 1;
  int base_ = 0;
};

class NdCursor {
public:
  explicit NdCursor(const NdStructure& s);
  // Dimension k limited to categories first..last.
  NdCursor(const NdStructure& s, int k, int first, int last);

  void Reset();
  bool Advance();
  bool AdvanceMasked(const std::vector<uint8_t>& mask, bool select);
  void CopyPosition(const NdCursor& other, const std::vector<int>& map);
  int CellCount() const;
  int CellCountMasked(const std::vector<uint8_t>& mask, bool select) const;

  int Offset() const { return offset_; }
  int Current(int i) const { return current_[static_cast<size_t>(i)]; }
  const NdStructure& Structure() const { return *s_; }

private:
  const NdStructure* s_;
  std::vector<int> lower_, upper_, current_;
  int offset_ = 0;
};

// A table of doubles over a structure (dimension 0 varying fastest).
class DblNdArray : public NdStructure {
public:
  explicit DblNdArray(const NdStructure& s) : NdStructure(s), cells(static_cast<size_t>(s.CellCount()), dNA) {}
  std::vector<double> cells;
};

// Observations classified into the cells of a structure, one cell index per observation.
class NdCategorisation : public NdStructure {
public:
  explicit NdCategorisation(int observations) : cellIndex(static_cast<size_t>(observations), 0) {}

  enum SeriesKind { kAutomatic = 0, kQuantiles = 1, kRanges = 2, kDistinct = 3 };
  // A dimension from a series over the observations of obs (reordered by the kernels); rowMap
  // gives each observation's position in cellIndex (null: the observation itself).
  bool AddSeriesDimension(const series& s, int base, std::vector<int>& obs, const int* rowMap, int kind, int bins,
                          const std::vector<double>* breaks, int flags);
  bool AddDistinctValues(const series& s, int base, std::vector<int>& obs, const int* rowMap, int limit, int flags);
  bool AddQuantileBins(const series& s, int base, std::vector<int>& obs, const int* rowMap, int bins, int flags);
  bool AddRangeBins(const series& s, int base, std::vector<int>& obs, const int* rowMap, int bins,
                    const std::vector<double>* breaks, int flags);
  bool AddColumnDimension(const ColumnNameSource& columns, int statistic, double quantile, int flags);

  // The entries of obs whose observations lie in the cursor's cell (dimensions at "All" match
  // every category).
  void SelectCellObservations(std::vector<int>& out, const std::vector<int>& obs, const NdCursor& cursor) const;
  // One statistic per cell, totals included, of values[row] (rows through rowIndex when given).
  void CellStatistics(std::vector<double>& out, const double* values, const int* rowIndex, const ContractSpec& spec) const;

  std::vector<int> cellIndex;
};
