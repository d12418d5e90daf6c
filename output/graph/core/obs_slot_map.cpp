/*
 * Turns a sample with excluded observations into per-observation tables of slots, counts and
 * breaks, filled in one pass and afterwards only read. SlotMapOf screens out graphs that need no
 * map, then builds one with the mode EffectiveBreakMode picks. Empty tables stand for the identity
 * map, which the lookups test for first.
 */
#include "output/graph/core/obs_slot_map.h"

#include <algorithm>
#include <cmath>

#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"

namespace {
constexpr std::uint8_t kPadBit = 0x01, kSegmentBit = 0x04;
}  // namespace

ObsSlotMap::ObsSlotMap(const vsample& s, SampleBreakMode mode, bool sharedPositions)
    : mode_(mode), shared_(sharedPositions && mode == SampleBreakMode::kSegment) {
  const int n = s.Obs();
  if (mode == SampleBreakMode::kPad || n <= 0 || s.Count() >= n) return;
  first_ = std::max(s.First(), 0);
  slot_.assign(n, 0);
  counted_.assign(n + 1, 0);
  room_.assign(n, 0);
  break_.assign(n, 0);
  int next = 0;           // the slot the next room-taking observation gets
  int counted = 0;
  bool seen = false, gap = false;
  // With observations 2 and 3 of 0..5 excluded, drop gives slots 0 1 2 2 2 3 (four slots) and
  // shared segment gives 0 1 1 1 1 2 (three). Exclusions before the first included observation
  // open no gap, so no break precedes it.
  for (int t = 0; t < n; ++t) {
    counted_[t] = counted;
    const bool in = t >= first_ && t <= s.Last() && s.IsIncluded(t);
    if (!in) {
      if (seen) gap = true;
      // Drop: where the next observation will stand; shared: the position of the gap.
      slot_[t] = shared_ && seen ? next - 1 : next;
      continue;
    }
    ++counted;
    if (gap && mode == SampleBreakMode::kSegment) break_[t] = 1;
    if (gap && shared_) {
      slot_[t] = next - 1;  // shares the position of the last observation before the gap
    } else {
      slot_[t] = next++;
      room_[t] = 1;
    }
    seen = true;
    gap = false;
  }
  counted_[n] = counted;
  slots_ = std::max(next, 1);
}

double ObsSlotMap::SlotOf(double t) const {
  if (slot_.empty()) return t;
  const int n = static_cast<int>(slot_.size());
  // Beyond either end the axis continues at one slot per observation; these exits also keep
  // slot_[i + 1] in range below.
  if (t <= 0) return slot_[0] + t;
  if (t >= n - 1) return slot_[n - 1] + (t - (n - 1));
  const int i = static_cast<int>(std::floor(t));
  const double f = t - i;
  return f == 0 ? slot_[i] : slot_[i] + f * (slot_[i + 1] - slot_[i]);
}

bool ObsSlotMap::TakesRoom(int t) const {
  if (slot_.empty()) return true;
  return t >= 0 && t < static_cast<int>(room_.size()) && room_[t];
}

bool ObsSlotMap::BreakBefore(int t) const {
  return !break_.empty() && t >= 0 && t < static_cast<int>(break_.size()) && break_[t];
}

int ObsSlotMap::CountedBefore(int t) const {
  // first_ is still 0 in an identity map, so this returns t.
  if (counted_.empty()) return t - first_;
  const int n = static_cast<int>(counted_.size()) - 1;
  if (t < 0) return t;
  // The extra last entry holds the total, from which positions past the end count on one by one.
  if (t >= n) return counted_[n] + (t - n);
  return counted_[t];
}

SampleBreakMode EffectiveBreakMode(Graph& graph) {
  const GrAttributes& a = *graph.GetAttributes();
  if ((a.dates.sampleBreaks & kPadBit) || VariantOf(graph.TypeWordAt(0)) == kLinkedCalendarVariant)
    return SampleBreakMode::kPad;
  if (!(a.dates.sampleBreaks & kSegmentBit)) return SampleBreakMode::kDrop;
  const vsample* s = graph.GetGraphSample();
  if (!s) return SampleBreakMode::kSegment;
  // Too many breaks for segments: every break would need its line.
  const int e = graph.HasType(kTypeLine) || graph.HasType(kTypeArea) ? 3 : 2;
  const int B = s->Gaps(), N = s->Count();
  // With 3 gaps and 8 included observations, a line graph drops (9 > 8) while a graph without
  // lines or areas keeps segments (6 <= 8). Seven gaps in 69 observations drop either way, since
  // 70 > 69.
  if (B * e > N || (B > 6 && 10 * B > N)) return SampleBreakMode::kDrop;
  return SampleBreakMode::kSegment;
}

ObsSlotMap SlotMapOf(Graph& graph) {
  // The layer count is tested before the first type word is read. The map built below keeps no
  // link to graph or sample, so build it again when either changes.
  if (graph.IsMultiple() || graph.LayerCount() == 0 || IsXYWord(graph.TypeWordAt(0))) return {};
  const vsample* s = graph.GetGraphSample();
  if (!s || s->Count() >= s->Obs()) return {};
  const bool shared = graph.HasType(kTypeLine) || graph.HasType(kTypeArea);
  return ObsSlotMap(*s, EffectiveBreakMode(graph), shared);
}
