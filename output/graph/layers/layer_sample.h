#pragma once
// The observations of a graph layer: a range of a calendar (or of undated rows) and, when the
// sample it was drawn from leaves some of them out, which observations of the range are in.
// Excluded observations are what the sample-break modes (pad, segment, drop) place.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/workfile/sample/calendar_base.h"

class LayerSample : public vsample {
 public:
  // The range with one flag per observation (non-zero: included); an empty or all-set mask keeps
  // no mask. Flags beyond the mask's end count as excluded.
  LayerSample(const vsample& range, std::vector<std::uint8_t> included);

  bool IsIncluded(int obs) const override;
  bool HasMask() const { return !mask_.empty(); }
  const std::vector<std::uint8_t>& Mask() const { return mask_; }

 private:
  std::vector<std::uint8_t> mask_;
};

// A copy of a layer's sample that keeps its mask when it has one.
std::unique_ptr<vsample> CopyLayerSample(const vsample& sample);
// The layer sample of a range and an inclusion mask: a plain copy without a mask.
std::unique_ptr<vsample> MakeLayerSample(const vsample& range, const std::vector<std::uint8_t>& included);
// The mask of a sample over its observations (empty when every observation is included).
std::vector<std::uint8_t> InclusionMask(const vsample& sample);
