#pragma once
// Where the observations of a graph's sample stand along its observation axis when the sample
// leaves some of them out. The sample-break mode decides:
//   pad      every observation of the range keeps its slot; excluded ones leave it empty;
//   drop     excluded observations take no room;
//   segment  as drop, with a break line at each gap; on line and area graphs the observations on
//            both sides of a gap share one position, where the break line stands.
// The layers, the calendar axis and the objects placed by observation all read positions from
// the same map, so labels and data stay in step.
#include <cstdint>
#include <vector>

class vsample;
class Graph;

enum class SampleBreakMode { kDrop, kPad, kSegment };

class ObsSlotMap {
 public:
  // The identity map: observation t stands in slot t.
  ObsSlotMap() = default;
  ObsSlotMap(const vsample& sample, SampleBreakMode mode, bool sharedPositions);

  bool IsIdentity() const { return slot_.empty(); }
  SampleBreakMode Mode() const { return mode_; }
  bool SharedPositions() const { return shared_; }
  // The number of slots the observation axis is divided into (0 for the identity map).
  int SlotCount() const { return slots_; }
  // The slot of observation t (fractions for positions between observations). An excluded
  // observation stands where the next room-taking observation stands (drop), at the shared
  // position of its gap (segment on lines and areas), or in its own slot (pad).
  double SlotOf(double t) const;
  // Whether observation t takes room of its own along the axis.
  bool TakesRoom(int t) const;
  // Segment mode: t is the first included observation after excluded ones (a break line
  // stands before it, or at it when positions are shared).
  bool BreakBefore(int t) const;
  // The observations before t that count as observations of the axis (all of them when padded,
  // else the included ones).
  int CountedBefore(int t) const;

 private:
  SampleBreakMode mode_ = SampleBreakMode::kPad;
  bool shared_ = false;
  int first_ = 0;
  int slots_ = 0;
  std::vector<int> slot_;
  std::vector<int> counted_;
  std::vector<std::uint8_t> room_;
  std::vector<std::uint8_t> break_;
};

// The mode in force on a graph: PAD (also for graphs of linked series on their own calendars),
// SEGMENT unless the sample is broken into so many pieces that breaks would crowd the axis
// (then drop), else drop.
SampleBreakMode EffectiveBreakMode(Graph& graph);
// The map of a graph's sample under its mode (identity without a sample with excluded
// observations, and for XY graphs, whose observations have no axis of their own).
ObsSlotMap SlotMapOf(Graph& graph);
