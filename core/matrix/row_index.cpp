// Row-index selection: filters and masks of an index of observation numbers.
#include <algorithm>
#include <cstring>

#include "core/matrix/str_vector.h"
#include "core/matrix/bit_vector.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/vectors.h"

namespace {

template <class T>
bool relation_holds(int code, T v, T a);

// Codes 0 and 1 look at v alone. A NaN on either side makes codes 2 and 4 to 7 false but code 3
// true, because 3 negates the equality.
template <>
bool relation_holds<double>(int code, double v, double a) {
  switch (code) {
    case 0: return is_na(v);
    case 1: return is_nan_value(v);
    case 2: return v == a;
    case 3: return !(v == a);
    case 4: return v < a;
    case 5: return v >= a;
    case 6: return v > a;
    default: return v <= a;
  }
}

// Codes 0 and 1 would land in the default branch as <=, so callers must let only 2 to 7 through.
template <>
bool relation_holds<int>(int code, int v, int a) {
  switch (code) {
    case 2: return v == a;
    case 3: return v != a;
    case 4: return v < a;
    case 5: return v >= a;
    case 6: return v > a;
    default: return v <= a;
  }
}

// One pass of the filter form: keep(row) decides; negative entries are dropped unread.
template <class Keep>
int filter_rows(IntVector& out, const IntVector& in, Keep keep) {
  // n is read before out.count changes and kept never passes i, so out may be in itself. Negative
  // entries count as dropped: {4, -1, 7, 9} with 7 refused leaves {4, 9} and returns 2.
  const int n = in.count;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const int r = in.data[static_cast<long>(i) * in.stride];
    if (r < 0 || !keep(r)) continue;
    out.data[static_cast<long>(kept++) * out.stride] = r;
  }
  out.count = kept;
  return n - kept;
}

// One pass of the mask form.
template <class Keep>
int mask_rows(IntVector& out, const IntVector& in, Keep keep) {
  // Entries keep their positions and out.count is not set, so out must already hold in.count
  // places. Negative entries are copied as they are and not counted.
  int masked = 0;
  for (int i = 0; i < in.count; ++i) {
    const int r = in.data[static_cast<long>(i) * in.stride];
    int v = r;
    if (r >= 0 && !keep(r)) {
      v = kIntNA;
      ++masked;
    }
    out.data[static_cast<long>(i) * out.stride] = v;
  }
  return masked;
}

template <class Keep>
int filter_or_mask(IntVector& out, const IntVector& in, bool mask, Keep keep) {
  return mask ? mask_rows(out, in, keep) : filter_rows(out, in, keep);
}

// An unknown relation code: the filter form drops every row, the mask form leaves out as it is.
// in may be out.
int reject_unknown_code(IntVector& out, const IntVector& in, bool mask) {
  if (mask) return 0;
  const int n = in.count;
  out.count = 0;
  return n;
}

}  // namespace

// A row stays when the outcome of the relation equals invert: with code 4 and a = 10, a row
// holding 7 stays if invert is true and goes if it is false. offset is added to the row before the
// lookup.
int IntVector::FilterByIntValue(const IntVector& in, bool invert, const IntVector& column, int code, int a,
                                int offset) {
  if (code < 2 || code > 7) return reject_unknown_code(*this, in, false);
  return filter_rows(*this, in, [&](int r) {
    MATRIX_CHECK_INDEX(offset + r, column.count);
    return relation_holds<int>(code, column.data[static_cast<long>(offset + r) * column.stride], a) == invert;
  });
}

int IntVector::FilterByDblValue(const IntVector& in, bool invert, const DblVector& column, int code, double a,
                                int offset, bool mask) {
  if (code < 0 || code > 7) return reject_unknown_code(*this, in, mask);
  return filter_or_mask(*this, in, mask, [&](int r) {
    MATRIX_CHECK_INDEX(offset + r, column.count);
    return relation_holds<double>(code, column.data[static_cast<long>(offset + r) * column.stride], a) == invert;
  });
}

// A row hits as soon as one column satisfies the relation. With code 1 and invert false, the rows
// left are those without a NaN in any column.
int IntVector::FilterByGroupValue(const IntVector& in, bool invert, const GroupMatrix& group, int code, double a,
                                  int offset, bool mask) {
  if (code < 0 || code > 7) return reject_unknown_code(*this, in, mask);
  return filter_or_mask(*this, in, mask, [&](int r) {
    MATRIX_CHECK_INDEX(offset + r, group.rows);
    bool hit = false;
    for (int j = 0; j < group.cols && !hit; ++j) hit = relation_holds<double>(code, group.colPtrs[j][offset + r], a);
    return hit == invert;
  });
}

int IntVector::FilterByBits(const IntVector& in, bool keepSet, const BitVector& bits) {
  return filter_rows(*this, in, [&](int r) { return bits.Test(r) == keepSet; });
}

// Unlike in filter_rows, negative entries are compared like the others: for the range 3 to 5, {-1,
// 3, 6} becomes {3} when inside is true and {-1, 6} when it is false.
int IntVector::FilterByRange(const IntVector& in, bool inside, const IndexRange& range) {
  const int n = in.count;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const int r = in.data[static_cast<long>(i) * in.stride];
    if ((r >= range.first && r <= range.last) != inside) continue;
    data[static_cast<long>(kept++) * stride] = r;
  }
  count = kept;
  return n - kept;
}

// Compacts this vector in place, looking its entries up in other by a forward merge, a bitmap or a
// binary search. An empty other has no members, so all entries stay or all go.
int IntVector::FilterByMembership(const IntVector& other, bool removeMembers, bool sorted) {
  const int n = count;
  if (other.count == 0) {
    if (!removeMembers) count = 0;
    return removeMembers ? 0 : n;
  }
  auto compact = [&](auto isMember) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      const int e = data[static_cast<long>(i) * stride];
      if (isMember(e) == removeMembers) continue;
      data[static_cast<long>(kept++) * stride] = e;
    }
    count = kept;
    return n - kept;
  };
  if (sorted) {
    // The merge needs both vectors ascending, as j only moves forward. Answering entries above top
    // first keeps the while loop inside other: with {2, 5, 9}, 6 stops at 9 and 10 never enters
    // the loop.
    const int top = other[other.count - 1];
    int j = 0;
    return compact([&](int e) {
      if (e > top) return false;
      while (other[j] < e) ++j;
      return other[j] == e;
    });
  }
  int lo = other[0], hi = other[0];
  for (int i = 1; i < other.count; ++i) {
    lo = std::min(lo, other[i]);
    hi = std::max(hi, other[i]);
  }
  const long width = static_cast<long>(hi) - lo + 1;
  if (width < other.count / 32) {
    BitVector bits(static_cast<int>(width), thread_temp_allocator());
    if (!bits.words) return 0;
    const int all[2] = {0, static_cast<int>(width) - 1};
    bits.ClearRange(all);
    for (int i = 0; i < other.count; ++i) bits.Set(other[i] - lo);
    return compact([&](int e) { return e >= lo && e <= hi && bits.Test(e - lo); });
  }
  // A contiguous copy is sorted, so other keeps its order. If the allocation fails, this vector
  // stays unchanged and 0 is returned.
  IntVector values(other.count, thread_temp_allocator());
  if (!values.data) return 0;
  for (int i = 0; i < other.count; ++i) values.data[i] = other[i];
  std::sort(values.data, values.data + values.count);  // any ascending sort serves here
  return compact([&](int e) { return std::binary_search(values.data, values.data + values.count, e); });
}

int IntVector::RestrictToRange(const IntVector& in, bool invert, int n, const int offsets[2], bool mask) {
  // With lo > hi or both shifts zero, every row counts as valid whatever n is: the result is a
  // plain copy, or with invert an empty or wholly NA vector.
  const int hi = offsets[0], lo = offsets[1];
  if (lo > hi || (hi == 0 && lo == 0)) {
    const int len = in.count;
    if (!invert) {
      if (data != in.data || stride != in.stride)
        for (int i = 0; i < len; ++i) data[static_cast<long>(i) * stride] = in.data[static_cast<long>(i) * in.stride];
      count = len;
      return 0;
    }
    if (mask) {
      for (int i = 0; i < len; ++i) data[static_cast<long>(i) * stride] = kIntNA;
    } else {
      count = 0;
    }
    return len;
  }
  // One test can cover both shifts. When 0 <= lo < hi, r + hi < n settles r + lo too, since r is
  // not negative here; when lo < hi <= 0, r + lo >= 0 settles r + hi for rows below n. With n = 10
  // and shifts -1 to 2 both tests run, and rows 0, 8 and 9 fail.
  const bool testLow = !(lo >= 0 && lo < hi);
  const bool testHigh = !(lo < hi && hi <= 0);
  auto valid = [&](int r) {
    const long rl = static_cast<long>(r) + lo, rh = static_cast<long>(r) + hi;
    const bool ok = (!testLow || (rl >= 0 && rl < n)) && (!testHigh || (rh >= 0 && rh < n));
    return ok != invert;
  };
  return filter_or_mask(*this, in, mask, valid);
}

int IntVector::RestrictToWorkfileRange(const IntVector& in, bool invert, const ILagValidity& shiftTest,
                                       const int offsets[2], bool mask) {
  const int hi = offsets[0], lo = offsets[1];
  // For these shifts RestrictToRange returns from its first branch without reading n, so 0 will
  // do.
  if (lo > hi || (hi == 0 && lo == 0)) return RestrictToRange(in, invert, 0, offsets, mask);
  const bool testLow = !(lo >= 0 && lo < hi);
  const bool testHigh = !(lo < hi && hi <= 0);
  auto valid = [&](int r) {
    const bool ok = (!testLow || shiftTest.Accepts(r, lo)) && (!testHigh || shiftTest.Accepts(r, hi));
    return ok != invert;
  };
  return filter_or_mask(*this, in, mask, valid);
}

// Only this vector's NA entries decide; the companions are compacted at the same positions.
// Elements are addressed without a stride, so all the vectors must be contiguous.
int IntVector::DropNA(IntVector* companion1, IntVector* companion2) {
  if (companion1 == this) companion1 = nullptr;
  if (companion2 == this) companion2 = nullptr;
  const int n = count;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (data[i] == kIntNA) continue;
    data[kept] = data[i];
    if (companion1) companion1->data[kept] = companion1->data[i];
    if (companion2) companion2->data[kept] = companion2->data[i];
    ++kept;
  }
  count = kept;
  if (companion1) companion1->count = kept;
  if (companion2) companion2->count = kept;
  return n - kept;
}

// Builds a histogram in this vector's count slots: code 11 with mask 7 and base 1 gives 3 and
// lands in slot 2. A code is left out if it has a bit that is in both mask and exclude.
void IntVector::CountByteCodes(const ByteVector& codes, int base, int mask, int exclude) {
  for (int i = 0; i < count; ++i) data[static_cast<long>(i) * stride] = 0;
  for (int i = 0; i < codes.count; ++i) {
    const int c = codes.data[static_cast<long>(i) * codes.stride];
    if (exclude != 0 && (c & mask & exclude) != 0) continue;
    const int slot = (c & mask) - base;
    MATRIX_CHECK_INDEX(slot, count);
    ++data[static_cast<long>(slot) * stride];
  }
}
