#pragma once
// An ordered list of observation numbers divided into nested groups: the working order of
// by-group statistics, tabulation meshes and multi-key sorts.
//  - header[0] is the depth d (grouping levels); header[m], m = 1 .. d + 1, is the number of
//    groups at level m (level 1 the finest, level d + 1 the whole list);
//  - markers[i] = 0: entry i + 1 is in the same finest group; m >= 1: entry i ends its groups at
//    levels 1 .. m. The last entry carries d + 1.
// The empty list has count 0, depth 0 and header[1] 0. Builders give the empty list while the
// thread has an error pending.
#include <cstdint>
#include <vector>

#include "core/matrix/sorting.h"
#include "core/matrix/vectors.h"

inline constexpr int kObsIndexMaxDepth = 20;

// What the list needs of a sample: its first and last observation and which it includes.
class IObsSample {
public:
  virtual ~IObsSample() = default;
  virtual int FirstObs() const = 0;
  virtual int LastObs() const = 0;
  virtual bool Includes(int obs) const = 0;
};

// A tabulation mesh as the list reads it: the dimension sizes (the first varies fastest in the
// mixed-radix cell codes) and one cell code per slot (negative: excluded).
struct ObsMeshView {
  int dimCount = 0;
  const int* sizes = nullptr;
  int cellCount = 0;
  const int* cells = nullptr;
};

class ObsIndexList {
public:
  ObsIndexList() { MakeEmpty(); }
  ObsIndexList(int n, bool eachOwnGroup) { Reset(n, eachOwnGroup); }

  int Depth() const { return header[0]; }
  int GroupCount(int level) const { return header[level]; }

  void Reset(int n, bool eachOwnGroup);
  void Copy(const ObsIndexList& other);
  void FromIndex(const IntVector& index);
  void FromSample(const IObsSample& sample);
  // Positions with a non-negative code; grouped by code (stable) when grouped is set.
  void FromGroups(const int* codes, int n, int k, bool grouped);
  // The entries of other listed by index (an ordered subsequence of other's entries).
  void RestrictToIndex(const ObsIndexList& other, const IntVector& index);
  void RestrictToSample(const ObsIndexList& other, const IObsSample& sample);
  // Other's entries, each of its groups at level ordered and split by the series' values (NA
  // first); depth 1, or 2 (other's groups kept as level 2) when flags is not 0.
  void RefineBySeries(const ObsIndexList& other, int level, const ISortSeries& series, int flags);
  // The mesh's cells in mesh order, grouped by their last `depth` dimensions.
  void FromMeshCells(const ObsMeshView& mesh, int depth);
  // The slots with a non-negative code, grouped by the category of one or more dimensions.
  void FromMeshDimension(const ObsMeshView& mesh, int dim);
  void FromMeshDimensions(const ObsMeshView& mesh, const int* dims, int dimCount);
  // All observations of a page in one group, or grouped by page mesh dimensions.
  void FromPage(int pageObservations, const ObsMeshView* pageMesh, const int* dims, int dimCount);

  // Orders the entries within their finest groups by codes[obs + offset] (mode bit 0:
  // descending) and adds one level. Error 1605 at depth 20, 503 without codes.
  bool AddLevel(const int* codes, int offset, int mode);
  // Adds one level by the category of a mesh dimension (stable within each group).
  bool AddMeshDimension(const ObsMeshView& mesh, int dim);

  int count = 0;
  int header[kObsIndexMaxDepth + 2] = {};
  IntVector entries;
  std::vector<uint8_t> markers;

private:
  void MakeEmpty();
  void Size(int n);
  void RecountHeader(int depth);
  // Stable sort of every finest group by key(obs), then the new level's markers and header.
  template <class Key>
  bool AddKeyLevel(const Key& key, bool descending);
};
