/*
 * Builds the two forms of selection: a range with no mask, or a mask with the list of its nonzero
 * rows.
 */
#include "lang/expr/obs_selection.h"

ObsSelection ObsSelection::Range(int first, int last) {
  ObsSelection s;
  s.first_ = first;
  s.last_ = last;
  return s;
}

ObsSelection ObsSelection::FromMask(const std::vector<uint8_t>& mask) {
  ObsSelection s;
  s.mask_ = mask;
  for (size_t t = 0; t < mask.size(); ++t) {
    if (mask[t]) s.index_.push_back(static_cast<int>(t));
  }
  if (!s.index_.empty()) {
    s.first_ = s.index_.front();
    s.last_ = s.index_.back();
  } else {
    // An empty mask would mean a plain range.
    s.mask_.assign(1, 0);  // stays a masked (empty) selection
    s.first_ = 0;
    s.last_ = -1;
  }
  return s;
}
