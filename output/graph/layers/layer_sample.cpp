/*
 * Narrows a calendar range to the observations a mask lets in, keeping the inherited count and gap
 * number in step with it. A mask that excludes nothing is not stored, so an empty mask means the
 * plain range. MakeLayerSample and InclusionMask convert between flags and samples under that same
 * convention.
 */
#include "output/graph/layers/layer_sample.h"

#include <algorithm>

namespace {

bool all_included(const std::vector<std::uint8_t>& mask, int n) {
  // A short mask can't count as full, since the flags it lacks mean excluded.
  if (static_cast<int>(mask.size()) < n) return false;
  return std::all_of(mask.begin(), mask.begin() + n, [](std::uint8_t v) { return v != 0; });
}

}  // namespace

LayerSample::LayerSample(const vsample& range, std::vector<std::uint8_t> included) : vsample(range) {
  if (included.empty() || all_included(included, obs_)) return;
  mask_.assign(static_cast<size_t>(std::max(obs_, 0)), 0);
  for (int t = 0; t < obs_ && t < static_cast<int>(included.size()); ++t) mask_[t] = included[t] ? 1 : 0;
  // The count and the breaks (runs of included observations after the first) follow the mask.
  count_ = 0;
  gaps_ = 0;
  bool inside = false, seen = false;
  for (int t = std::max(first_, 0); t <= last_ && t < obs_; ++t) {
    if (mask_[t]) {
      ++count_;
      // Only a return after an earlier included observation is a gap: flags 0 1 1 0 1 give a count
      // of 3 and one gap.
      if (!inside && seen) ++gaps_;
      inside = seen = true;
    } else {
      inside = false;
    }
  }
}

bool LayerSample::IsIncluded(int obs) const {
  // The range test comes first because mask_ is indexed without a bounds check.
  if (!vsample::IsIncluded(obs)) return false;
  return mask_.empty() || mask_[obs] != 0;
}

std::unique_ptr<vsample> CopyLayerSample(const vsample& sample) {
  // Copying through the base type would slice off the mask, hence the check of the dynamic type.
  if (const auto* masked = dynamic_cast<const LayerSample*>(&sample)) return std::make_unique<LayerSample>(*masked);
  return std::make_unique<vsample>(sample);
}

std::unique_ptr<vsample> MakeLayerSample(const vsample& range, const std::vector<std::uint8_t>& included) {
  auto masked = std::make_unique<LayerSample>(range, included);
  if (!masked->HasMask()) return std::make_unique<vsample>(range);
  return masked;
}

std::vector<std::uint8_t> InclusionMask(const vsample& sample) {
  const auto* masked = dynamic_cast<const LayerSample*>(&sample);
  if (masked && masked->HasMask()) return masked->Mask();
  std::vector<std::uint8_t> mask(static_cast<size_t>(std::max(sample.Obs(), 0)), 1);
  bool any = false;
  for (int t = 0; t < sample.Obs(); ++t) {
    if (!sample.IsIncluded(t)) {
      mask[static_cast<size_t>(t)] = 0;
      any = true;
    }
  }
  if (!any) mask.clear();
  return mask;
}
