// Text and string-vector comparisons.
#include "data/matrix/text_compare.h"

#include <cstring>
#include <functional>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"

namespace {

// The comparison that a position id runs; 0 for other ids.
int comparison_of_position_id(int id) {
  // 0 can mean "not a position id" because no CompareId has that value.
  switch (id) {
    case kFnIEEQ: return kCmpEq;
    case kFnIEEQNA: return kCmpEqNA;
    case kFnIEGE: return kCmpGE;
    case kFnIEGT: return kCmpGT;
    case kFnIELE: return kCmpLE;
    case kFnIELT: return kCmpLT;
    case kFnIEISNA: return kCmpIsNA;
    case kFnIENISNA: return kCmpNotNA;
    case kFnIENEQ: return kCmpNe;
    case kFnIENEQNA: return kCmpNeNA;
    default: return 0;
  }
}

// 1 for an empty text (want empty) or a non-empty one (want non-empty); -1 when the id is not
// an emptiness test.
int emptiness_wanted(int id) {
  switch (id) {
    case kCmpNot: case kCmpIsNA: case kCmpIsEmpty: case kFnEISNA: return 1;
    case kCmpNotNA: case kFnENISNA: return 0;
    default: return -1;
  }
}

// Reads each text through the callback, so string vectors and alpha series share one loop. For an
// id that is no emptiness test the vector goes back as it was made.
Vector* flags_of(int n, int id, const std::function<vstring(int)>& text) {
  auto* out = new Vector(n, true, true);
  const int want = emptiness_wanted(id);
  if (want < 0) return out;
  // The flag is 1 when being empty agrees with what is wanted: an empty text gives 1 for want 1
  // and 0 for want 0.
  for (int i = 0; i < n; ++i) (*out)[i] = text(i).isNull() == (want == 1) ? 1.0 : 0.0;
  return out;
}

}  // namespace

double text_relation(int id, const vstring& a, const vstring& b) {
  const bool emptyA = a.isNull(), emptyB = b.isNull();
  // The collation order follows the current locale, and 0 need not mean that a == b, so equality
  // is tested on the texts themselves. Two empty texts collate as equal, which makes >= and <=
  // answer 1 where = answers NA.
  const int order = std::strcoll(a.optr(), b.optr());
  switch (id) {
    case kCmpEq: return emptyA || emptyB ? dNA : (a == b ? 1.0 : 0.0);
    case kCmpNe: return emptyA || emptyB ? dNA : (a == b ? 0.0 : 1.0);
    case kCmpGE: return order >= 0;
    case kCmpLE: return order <= 0;
    case kCmpGT: return order > 0;
    case kCmpLT: return order < 0;
    case kCmpOr: return !emptyA || !emptyB;
    case kCmpAnd: return !emptyA && !emptyB;
    case kCmpEqNA: return a == b;
    case kCmpNeNA: return !(a == b);
    default: return 0.0;
  }
}

// A position id is first mapped to its comparison, which fills the vector with 0, 1 or NA; a last
// pass turns these into positions. The caller owns the result.
Vector* svector_compare(const vecAlpha& left, const vecAlpha* right, int id) {
  const int positionOf = comparison_of_position_id(id);
  const int relation = positionOf ? positionOf : id;
  const int n = left.Count();
  auto left_text = [&](int i) { return left.GetString(i); };
  // Emptiness ids are finished here, so a null or shorter right raises no error for them.
  Vector* out = emptiness_wanted(relation) == -1 ? nullptr : flags_of(n, relation, left_text);
  if (!out) {
    // Made before the error is raised: a matrix made while one is pending holds nothing.
    out = new Vector(n, true, true);
    // A null right raises the same error as a wrong length, and the loop still answers every
    // element.
    if (!right || right->Count() != n) SetError(kErrSizesDoNotMatch);
    for (int i = 0; i < n; ++i) {
      const vstring y = right && i < right->Count() ? right->GetString(i) : vstring();
      (*out)[i] = text_relation(relation, left.GetString(i), y);
    }
  }
  // NA is not equal to 0 and so counts as a hit: answers 1, 0, NA become 0, -1, 2. A miss needs -1
  // because 0 is a valid position.
  if (positionOf)
    for (int i = 0; i < n; ++i) (*out)[i] = (*out)[i] == 0.0 ? -1.0 : i;
  return out;
}

// Position ids are not mapped to their comparisons here, so they give zeros.
Vector* svector_empty_flags(const object& texts, int id) {
  if (const auto* vector = dynamic_cast<const vecAlpha*>(&texts))
    return flags_of(vector->Count(), id, [vector](int i) { return vector->GetString(i); });
  if (const auto* alpha = dynamic_cast<const seriesAlpha*>(&texts))
    return flags_of(alpha->Length(), id, [alpha](int i) { return alpha->GetText(i); });
  return nullptr;
}
