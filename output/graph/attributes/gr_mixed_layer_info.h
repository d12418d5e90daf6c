#pragma once
// Mixed graphs: which series of one data set are drawn with which layer type (the first series as
// bars and the rest as lines, for instance), kept in the graph attributes, and its records.
#include <cstdint>

#include "output/graph/attributes/gr_attributes.h"

class diskBuffer;
class workIOFile;
class ObjEntry;

inline constexpr int kRecMixedLayerInfoArray = 137;
inline constexpr int kRecMixedLayerInfo = 138;

namespace mixed_layers {

using Entry = GrAttributes::MixedLayerEntry;
using Entries = std::vector<Entry>;

// Positions 0..k-1 (k = 2 for area bands) drawn with w | mixed, the rest as lines.
void InitForSeries(GrAttributes& attributes, int n, std::uint64_t w);
// Same code (word & 0xff0f000ff) and stacked bit; index or -1.
int FindByType(const Entries& entries, std::uint64_t word);
int FindByChild(const Entries& entries, int position);
// The type word drawing a series position; line (16) when none holds it.
std::uint64_t TypeOfChild(const Entries& entries, int position);
int FindOrAddType(Entries& entries, std::uint64_t word);
// Moves a series position to the entry of a type (made when missing); an emptied entry goes.
int MoveChild(Entries& entries, int position, std::uint64_t word);
int InsertChild(Entry& entry, int position);
// Insertion sort by first child; with lines last, line and spike entries get priority 10.
void SortByFirstChild(GrAttributes& attributes);
// Equal entries: children and whole type words (priorities and "lines last" not compared).
bool Equals(const Entries& a, const Entries& b);
void ApplyLinesLast(GrAttributes& attributes);
// "1,2,5" for the positions 0, 1 and 4 of entry r.
std::string ChildrenText(const Entries& entries, int r);

void WriteRecord(const GrAttributes& attributes, workIOFile& file, ObjEntry& entry);
void ReadRecord(GrAttributes& attributes, diskBuffer& in);

}  // namespace mixed_layers
