// Comparison, logical and NA-test operators and @IIF.
#include "lang/command/matrix_eval_compare.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/na_compare.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/symbol_table.h"

namespace {

bool is_text_kind(int type) { return type == kObjStringObj || type == kObjString; }

bool is_ordering(int id) { return id == kCmpGE || id == kCmpLE || id == kCmpGT || id == kCmpLT; }

// The whole-matrix relation code of an ordering or equality id (-1 when there is none).
int relation_of(int id) {
  switch (id) {
    case kCmpGE: return 2;
    case kCmpLE: return 4;
    case kCmpGT: return 1;
    case kCmpLT: return 3;
    // Both ids ask whether all elements are equal; the callers turn the answer round for kCmpNe.
    case kCmpEq: case kCmpNe: return 0;
    case kCmpEqNA: return 7;
    case kCmpNeNA: return 8;
    default: return -1;
  }
}

double number_relation(int id, double a, double b) {
  switch (id) {
    case kCmpGE: return cmp_ge(a, b);
    case kCmpLE: return cmp_le(a, b);
    case kCmpGT: return cmp_gt(a, b);
    case kCmpLT: return cmp_lt(a, b);
    case kCmpEq: return cmp_eq(a, b);
    case kCmpNe: return cmp_ne(a, b);
    case kCmpOr: return na_or(a, b);
    case kCmpAnd: return na_and(a, b);
    case kCmpEqNA: return cmp_eq_na_equal(a, b);
    case kCmpNeNA: return cmp_ne_na_equal(a, b);
    default: return 0.0;
  }
}

// A matrix without elements counts as all NA, since the loop finds nothing against it.
bool all_na(const BaseMatrix& m) {
  for (const double* p = m.begin(); p != m.end(); ++p)
    if (!IsNA(*p)) return false;
  return true;
}

// Kinds that cannot be compared: 0, with error 217 for the orderings, AND and OR.
double kind_mismatch(int id, int leftType, int rightType) {
  if (is_ordering(id) || id == kCmpOr || id == kCmpAnd) operand_type_error(id, leftType, rightType);
  return 0.0;
}

// The tests that need no right operand come first, so hasRight matters only for real comparisons.
// The answer is a single number for the whole matrix.
double compare_matrix(int id, const BaseMatrix& a, const ObjectRef& right, bool hasRight) {
  if (id == kCmpNot) {
    SetError(kErrLogicalNotAvailable);
    return 0.0;
  }
  // These two are not opposites: a matrix holding 1 and NA answers 0 to both, as not all of it is
  // NA and not all of it is present.
  if (id == kCmpIsNA) return all_na(a) ? 1.0 : 0.0;
  if (id == kCmpNotNA) return a.HasNA() ? 0.0 : 1.0;
  if (id == kCmpOr || id == kCmpAnd) {
    SetError(kErrLogicalNotAvailable);
    return 0.0;
  }
  if (!hasRight) return kind_mismatch(id, a.TypeCode(), 0);
  const int rightType = object_ref_type(right);
  const int relation = relation_of(id);
  if (object_ref_is_number(right)) {
    if (relation < 0 || relation > 4) return 0.0;
    const int all = a.AllElementsRelate(object_ref_number(right), relation);
    // Unequal means "not all equal": for elements 1 and 2 compared with 1, all is 0 and the answer
    // is 1, although one element matches.
    return id == kCmpNe ? 1.0 - all : all;
  }
  const BaseMatrix* b = as_matrix(right.obj);
  if (!b) return kind_mismatch(id, a.TypeCode(), rightType);
  const bool naAsValue = id == kCmpEqNA || id == kCmpNeNA;
  // One NA on either side makes the whole answer NA, unless the operator treats NA as an ordinary
  // value.
  if (!naAsValue && (a.HasNA() || b->HasNA())) return dNA;
  if (relation < 0) return 0.0;
  const int all = all_elements_relate(a, *b, relation);
  return id == kCmpNe ? 1.0 - all : all;
}

// String vectors compare element by element; the answers reduce to one: for <>, not-NA and
// @NEQNA 1 when any element gives 1, for the others when all do; NA when any element is NA.
double compare_svector(int id, const vecAlpha& a, const ObjectRef& right, bool hasRight) {
  // Owns the vector built from a single text; b may point into it, so it must live until
  // svector_compare has returned.
  std::unique_ptr<vecAlpha> expanded;
  const vecAlpha* b = nullptr;
  if (id != kCmpIsNA && id != kCmpNotNA) {
    if (!hasRight) {
      SetError(kErrLogicalNotAvailable);
      return 0.0;
    }
    const int rightType = object_ref_type(right);
    if (rightType == kObjSVector) {
      b = static_cast<const vecAlpha*>(right.obj);
    } else if (is_text_kind(rightType)) {
      // A single text is repeated to the length of the left vector, so both cases go through the
      // same element comparison.
      expanded = std::make_unique<vecAlpha>(a.Count(), 1);
      expanded->FillAll(object_ref_text(right));
      b = expanded.get();
    } else {
      return kind_mismatch(id, kObjSVector, rightType);
    }
  }
  std::unique_ptr<Vector> answers(svector_compare(a, b, id));
  if (ErrorCode()) return 0.0;
  // Answers 1 and 0 reduce to 1 in this mode and to 0 in the other. With no elements at all, this
  // mode gives 0 and the other 1.
  const bool any = id == kCmpNe || id == kCmpNotNA || id == kCmpNeNA;
  bool sawNA = false, sawOne = false, sawZero = false;
  for (const double v : *answers) {
    if (IsNA(v)) sawNA = true;
    else if (v == 1.0) sawOne = true;
    else sawZero = true;
  }
  if (sawNA) return dNA;
  return any ? (sawOne ? 1.0 : 0.0) : (sawZero ? 0.0 : 1.0);
}

// Looks at the written literal only. A variable that happens to hold NA or empty text is not
// recognised and takes part in an ordinary comparison.
bool is_na_or_empty_literal(const Node* n) {
  if (!n) return false;
  if (n->kind == kNodeNumber) return IsNA(n->number);
  return n->kind == kNodeString && n->symbol && n->symbol->LiteralText().isNull();
}

// Leaves only child keep of the node.
void keep_only_child(Node& node, int keep) {
  // The kept child is taken out first, because replacing the array destroys the children still in
  // it.
  std::unique_ptr<Node> kept = node.children->Release(keep);
  node.children = std::make_unique<NodeArray>();
  node.children->Append(std::move(kept));
}

bool argument_count(Node& node, int exact) {
  if (node.ChildCount() > exact) {
    SetError(kErrTooManyArguments);
    return false;
  }
  if (node.ChildCount() < exact) {
    SetError(kErrMoreArguments);
    return false;
  }
  return true;
}

}  // namespace

// Evaluates one or two operands and picks the comparison by the kind of the left one: matrix,
// string vector, number, then text. A left operand of another kind leaves the answer at 0.
ObjectRef eval_compare(Node& node) {
  const int id = node.kind;
  ObjectRef left = eval_arg(node, 0, true);
  const bool hasRight = node.ChildCount() > 1;
  // If the left operand failed, eval_arg returns at once and the right one is not evaluated.
  ObjectRef right = hasRight ? eval_arg(node, 1, true) : ObjectRef{};
  double answer = 0.0;
  if (!ErrorCode()) {
    const int leftType = object_ref_type(left), rightType = object_ref_type(right);
    const BaseMatrix* matrix = is_matrix_type(leftType, true) ? as_matrix(left.obj) : nullptr;
    if (matrix) {
      answer = compare_matrix(id, *matrix, right, hasRight);
    } else if (leftType == kObjSVector) {
      // Numeric text on the left is compared as a number when the right side is a Scalar: "5"
      // against 5 compares 5 with 5. Text such as "abc" falls to the text branch and ends as a
      // kind mismatch.
      answer = compare_svector(id, *static_cast<const vecAlpha*>(left.obj), right, hasRight);
    } else if (leftType == kObjScalar || (object_ref_is_number(left) && rightType == kObjScalar)) {
      const double x = object_ref_number(left);
      switch (id) {
        // NOT of NA stays NA; otherwise 0 gives 1 and any other number gives 0.
        case kCmpNot: answer = IsNA(x) ? dNA : (x == 0.0 ? 1.0 : 0.0); break;
        case kCmpIsNA: answer = IsNA(x) ? 1.0 : 0.0; break;
        case kCmpNotNA: answer = IsNA(x) ? 0.0 : 1.0; break;
        case kCmpIsEmpty: answer = 0.0; break;
        default:
          if (hasRight && object_ref_is_number(right)) answer = number_relation(id, x, object_ref_number(right));
          else answer = kind_mismatch(id, leftType, rightType);
      }
    } else if (is_text_kind(leftType)) {
      const vstring text = object_ref_text(left);
      switch (id) {
        // Empty text plays the part of NA for strings, so these three tests agree.
        case kCmpNot: case kCmpIsNA: case kCmpIsEmpty: answer = text.isNull() ? 1.0 : 0.0; break;
        case kCmpNotNA: answer = text.isNull() ? 0.0 : 1.0; break;
        default:
          if (hasRight && is_text_kind(rightType)) answer = text_relation(id, text, object_ref_text(right));
          else answer = kind_mismatch(id, leftType, rightType);
      }
    }
  }
  // Both operands are released before the error check, so owned values are freed on failure too.
  object_ref_release(left);
  object_ref_release(right);
  if (ErrorCode()) return {};
  return ObjectRef{scalar_ring_next(answer), 0};
}

// Rewrites the node in place, then evaluates it: x = NA keeps only x and becomes kCmpIsNA, and x
// <> NA becomes kCmpNotNA. It must run once per node, since a second run would no longer see
// kCmpEqParsed and would take an equality for an inequality.
ObjectRef eval_equality(Node& node) {
  const bool equal = node.kind == kCmpEqParsed;
  // With a literal on both sides the first is dropped and the second is the one tested.
  if (is_na_or_empty_literal(node.Child(0)) && node.ChildCount() > 1) {
    keep_only_child(node, 1);
    node.kind = equal ? kCmpIsNA : kCmpNotNA;
  } else if (is_na_or_empty_literal(node.Child(1))) {
    keep_only_child(node, 0);
    node.kind = equal ? kCmpIsNA : kCmpNotNA;
  } else {
    node.kind = equal ? kCmpEq : kCmpNe;
  }
  return eval_compare(node);
}

ObjectRef eval_na_test(Node& node) {
  if (!argument_count(node, 1)) return {};
  return eval_compare(node);
}

ObjectRef eval_eqna(Node& node) {
  if (!argument_count(node, 2)) return {};
  return eval_compare(node);
}

ObjectRef eval_iif(Node& node) {
  if (!argument_count(node, 3)) return {};
  const double condition = eval_arg_double(node, 0, dNA, true);
  if (ErrorCode()) return {};
  // Only the chosen branch is evaluated, so an error in the other cannot arise. Exactly 1 picks
  // the second argument; 0, 2 and NA pick the third.
  ObjectRef chosen = eval_arg(node, condition == 1.0 ? 1 : 2, true);
  ObjectRef result;
  if (!ErrorCode()) {
    if (object_ref_type(chosen) == kObjStringObj) {
      // The result is a fresh value, so releasing chosen below cannot free what is returned.
      result = make_string_value(object_ref_text(chosen));
    } else {
      const double x = object_ref_number(chosen);
      if (!ErrorCode()) result = ObjectRef{scalar_ring_next(x), 0};
    }
  }
  object_ref_release(chosen);
  return result;
}
