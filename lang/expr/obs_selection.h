#pragma once
// The observations an evaluation visits: a range of page rows and, optionally, a mask of the
// included ones. Built from the data layer's sample, or directly by callers and tests.
#include <cstddef>
#include <cstdint>
#include <vector>

class ObsSelection {
public:
  ObsSelection() = default;
  // Every row from first to last.
  static ObsSelection Range(int first, int last);
  // The rows whose mask byte is nonzero (first and last: the first and last such row).
  static ObsSelection FromMask(const std::vector<uint8_t>& mask);

  int First() const { return first_; }
  int Last() const { return last_; }
  bool Includes(int row) const {
    if (row < first_ || row > last_) return false;
    return mask_.empty() || mask_[static_cast<size_t>(row)] != 0;
  }
  // Number of included rows.
  int Count() const { return mask_.empty() ? (last_ >= first_ ? last_ - first_ + 1 : 0) : static_cast<int>(index_.size()); }
  // The k-th included row (0-based, k < Count()).
  int RowAt(size_t k) const { return mask_.empty() ? first_ + static_cast<int>(k) : index_[k]; }

private:
  int first_ = 0;
  int last_ = -1;
  std::vector<uint8_t> mask_;
  std::vector<int> index_;  // the included rows of a masked selection
};
