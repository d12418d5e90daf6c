#pragma once
// Comparison, logical and NA-test operators: every one gives a single ring value, 1 true,
// 0 false, NA where the answer is unknown.
#include "data/matrix/text_compare.h"
#include "lang/command/matrix_eval.h"

ObjectRef eval_compare(Node& node);
// "=" and "<>" as parsed: a literal NA or empty-text operand turns the node into an NA or
// emptiness test (the operand is removed); otherwise the node becomes 296 or 297.
ObjectRef eval_equality(Node& node);
ObjectRef eval_na_test(Node& node);
ObjectRef eval_eqna(Node& node);
ObjectRef eval_iif(Node& node);
