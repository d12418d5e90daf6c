#pragma once
// Comparison, logical and NA-test operators: every one gives a single ring value, 1 true,
// 0 false, NA where the answer is unknown.
#include "lang/command/matrix_eval.h"

enum CompareId : int32_t {
  kCmpGE = 269, kCmpLE = 270, kCmpEqParsed = 271, kCmpNeParsed = 272, kCmpGT = 273, kCmpLT = 274,
  kCmpOr = 275, kCmpAnd = 276, kCmpNot = 277, kCmpEq = 296, kCmpNe = 297,
  kCmpIsNA = 1204, kCmpNotNA = 1707, kCmpEqNA = 1728, kCmpNeNA = 1729, kCmpIIf = 1730, kCmpIsEmpty = 1731,
};

ObjectRef eval_compare(Node& node);
// "=" and "<>" as parsed: a literal NA or empty-text operand turns the node into an NA or
// emptiness test (the operand is removed); otherwise the node becomes 296 or 297.
ObjectRef eval_equality(Node& node);
ObjectRef eval_na_test(Node& node);
ObjectRef eval_eqna(Node& node);
ObjectRef eval_iif(Node& node);
