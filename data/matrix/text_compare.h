#pragma once
// Comparisons of texts and of string vectors element by element. The ids are those of the
// language's comparison operators and of the position (@IE...) and element-wise NA functions.
#include <cstdint>

#include "data/workfile/matrix/matrix_object.h"

class vecAlpha;

enum CompareId : int32_t {
  kCmpGE = 269, kCmpLE = 270, kCmpEqParsed = 271, kCmpNeParsed = 272, kCmpGT = 273, kCmpLT = 274,
  kCmpOr = 275, kCmpAnd = 276, kCmpNot = 277, kCmpEq = 296, kCmpNe = 297,
  kCmpIsNA = 1204, kCmpNotNA = 1707, kCmpEqNA = 1728, kCmpNeNA = 1729, kCmpIIf = 1730, kCmpIsEmpty = 1731,
};

// Two texts: = and <> are case-sensitive and NA when either text is empty; the orderings use
// the locale's collation; OR and AND test for non-empty texts; @EQNA and @NEQNA compare exactly.
// 0 for other ids.
double text_relation(int id, const vstring& a, const vstring& b);

// A new column vector with one entry per element of left. NOT, @ISNA and @ISEMPTY give 1 for an
// empty text, not-NA 1 for a non-empty one (right is not used). The other ids compare with
// right's element at the same position by text_relation (error 127 when the lengths differ; a
// missing element counts as empty). The position ids 1590..1599 run as their comparisons and
// give the element's 0-based position where the answer is 1 or NA, -1 where it is 0.
Vector* svector_compare(const vecAlpha& left, const vecAlpha* right, int id);

// A new column vector of 0 and 1 per element of a string vector or an alpha series: 1 for an
// empty text under NOT, @ISNA, @ISEMPTY and @EISNA, for a non-empty one under not-NA and
// @ENISNA; 0 throughout for other ids. Null for objects holding no texts.
Vector* svector_empty_flags(const object& texts, int id);
