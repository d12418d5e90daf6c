// The arithmetic operators, element references and the display line of the evaluator.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/matrix_eval.h"
#include "lang/command/symbol_table.h"

namespace {

// Set through set_log_evaluation and cleared by eval_show, so one request covers one displayed
// value.
bool log_evaluation = false;

bool is_text_kind(int type) { return type == kObjStringObj || type == kObjString; }

// A value seen by the operators: its kind, whether it is a number, and that number.
struct Operand {
  // The flags overlap: a text that reads as a number has both text and numeric set, and number is
  // meaningful only when numeric is set.
  int type = 0;
  bool numeric = false;
  bool text = false;
  bool matrix = false;
  double number = dNA;
};

Operand classify(const ObjectRef& r) {
  Operand o;
  o.type = object_ref_type(r);
  o.text = is_text_kind(o.type);
  o.matrix = is_matrix_type(o.type, true);
  // A text is tested for being a number only here, so the operators can let "3" stand for 3
  // without parsing it again.
  if (o.type == kObjScalar || (o.text && object_ref_is_number(r))) {
    o.numeric = true;
    o.number = object_ref_number(r);
  }
  return o;
}

// The number lives in the scalar ring, so the reference is marked as not owned.
ObjectRef ring_value(double x) { return ObjectRef{scalar_ring_next(x), 0}; }

// The matrix kinds answer through their objects; anything else (a series without its layer)
// cannot be indexed here.
BaseMatrix* indexable(const ObjectRef& r) { return as_matrix(r.obj); }

// Index i of an element reference: a number (1-based), or a label looked up in the row
// (isRow) or column labels. -1 with an error pending when it fails.
int element_index(Node& node, int i, bool required, const BaseMatrix& m, bool isRow) {
  // A missing optional index counts as the first position, 0. A missing required one also returns
  // 0, so callers have to look at ErrorCode and not at the returned value alone.
  if (!node.Child(i)) {
    if (required) SetErrorText(kErrRequiredArgument, "Required argument " + std::to_string(i + 1), "");
    return 0;
  }
  ObjectRef v = evaluate_node(*node.Child(i));
  if (ErrorCode()) {
    object_ref_release(v);
    return -1;
  }
  int index = -1;
  const int type = object_ref_type(v);
  // A text that reads as a number is taken as a position before any label lookup, so a label "2"
  // cannot be reached by writing "2". Positions lose their fraction and become 0-based: 2.9 gives
  // 1, and 0 gives -1 with no error pending.
  if (type == kObjScalar || (is_text_kind(type) && object_ref_is_number(v))) {
    const double x = object_ref_number(v);
    if (IsNA(x)) SetError(kErrNAIndex);
    else index = static_cast<int>(x) - 1;
  } else if (is_text_kind(type)) {
    const vstring label = object_ref_text(v);
    index = isRow ? m.RowIndex(label, true) : m.ColumnIndex(label, true);
  } else {
    object_ref_number(v);  // error 193 with the object's name
  }
  object_ref_release(v);
  return index;
}

}  // namespace

void set_log_evaluation(bool on) { log_evaluation = on; }

// Works on plain numbers and reports trouble in two ways: an error with NA for a zero divisor or
// an infinite result, and a quiet NA for an NA divisor, an NA on either side of a power, or an
// unknown operator.
double scalar_binary_op(double a, double b, int op) {
  double r;
  switch (op) {
    case '*': case kNodeKronecker: r = a * b; break;
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '/':
      if (b == 0.0) {
        SetError(kErrDivisionByZero);
        return dNA;
      }
      if (IsNA(b)) return dNA;
      r = a / b;
      break;
    case '^':
      if (IsNA(a) || IsNA(b)) return dNA;
      r = std::pow(a, b);
      break;
    default: return dNA;
  }
  // Covers the operators that reach this point in one place: 1e200 * 1e200 exceeds the range of a
  // double and ends here as an overflow error.
  if (std::isinf(r)) {
    SetError(kErrMathOverflow);
    return dNA;
  }
  return r;
}

namespace {

// "+" with a string vector on either side: element-wise concatenation; null with the error set.
object* string_vector_sum(const ObjectRef& left, const Operand& l, const ObjectRef& right, const Operand& r) {
  // Each pointer stays null unless that side is an svector, so the tests below tell vector with
  // vector, vector with text and text with vector apart. The last two need separate calls because
  // the order of the joined texts matters.
  auto* lv = l.type == kObjSVector ? dynamic_cast<vecAlpha*>(left.obj) : nullptr;
  auto* rv = r.type == kObjSVector ? dynamic_cast<vecAlpha*>(right.obj) : nullptr;
  if (lv && rv) return lv->Concat(*rv, nullptr);
  if (lv && r.text) return lv->ConcatText(object_ref_text(right), nullptr);
  if (rv && l.text) return ConcatTextFirst(object_ref_text(left), *rv, nullptr);
  operand_type_error('+', l.type, r.type);
  return nullptr;
}

}  // namespace

// Dispatches on the kinds of both operands, and the first matching branch wins, so the order of
// the tests is part of the rules. Operands are released only after the result has been built from
// them.
ObjectRef eval_binary_op(Node& node) {
  if (node.ChildCount() > 2) {
    SetError(kErrTooManyArguments);
    return {};
  }
  const int op = node.kind;
  ObjectRef right = eval_arg(node, 1, true);
  ObjectRef left = eval_arg(node, 0, true);
  ObjectRef result;
  if (!ErrorCode()) {
    const Operand l = classify(left);
    const Operand r = classify(right);
    // With a number on one side a Kronecker product is plain scaling, so scalar_op is given '*' in
    // its place.
    const int elementOp = op == kNodeKronecker ? '*' : op;
    if (!ErrorCode()) {
      // A number paired with a numeric text is arithmetic, but two texts under "+" are joined even
      // if both read as numbers: 2 + "3" gives 5, while "2" + "3" gives "23". Two numeric texts
      // under another operator match no branch and end in the type error.
      if (l.type == kObjScalar && r.numeric) {
        result = ring_value(scalar_binary_op(l.number, r.number, op));
      } else if (l.text && r.text && op == '+') {
        result = make_string_value(object_ref_text(left) + object_ref_text(right));
      } else if (l.text && l.numeric && r.type == kObjScalar) {
        result = ring_value(scalar_binary_op(l.number, r.number, op));
      } else if (l.matrix && r.numeric && op != '^') {
        result = ObjectRef{scalar_op(left.obj, r.number, nullptr, elementOp), 1};
      } else if (l.numeric && r.matrix && (elementOp == '*' || op == '+')) {
        // scalar_op takes the matrix first, so a number on the left is accepted only where the
        // order of the operands does not matter. 2 + m works, while 2 - m and 2 / m go on to the
        // type error.
        result = ObjectRef{scalar_op(right.obj, l.number, nullptr, elementOp), 1};
      } else if (l.matrix && r.matrix && (op == '*' || op == '+' || op == '-')) {
        result = ObjectRef{matrix_op(left.obj, right.obj, nullptr, op), 1};
      } else if (l.matrix && r.matrix && op == kNodeKronecker && as_matrix(left.obj)) {
        result = ObjectRef{kronecker(*as_matrix(left.obj), right.obj, nullptr), 1};
      } else if (op == '+' && (l.type == kObjSVector || r.type == kObjSVector)) {
        result = ObjectRef{string_vector_sum(left, l, right, r), 1};
        // A null sum would otherwise leave a reference marked as owned with no object in it.
        if (!result.obj) result = {};
      } else {
        operand_type_error(op, l.type, r.type);
      }
    }
  }
  // A ring value survives an error: the permissive-math step turns it into NA.
  if (ErrorCode() && result.owned) object_ref_release(result);
  object_ref_release(left);
  object_ref_release(right);
  return result;
}

// Accepts a number, a numeric text or a matrix kind; the text "3" gives the number -3.
ObjectRef eval_negate(Node& node) {
  if (node.ChildCount() > 1) {
    SetError(kErrTooManyArguments);
    return {};
  }
  ObjectRef operand = eval_arg(node, 0, true);
  ObjectRef result;
  if (!ErrorCode()) {
    if (object_ref_is_number(operand)) {
      result = ring_value(-object_ref_number(operand));
    } else if (BaseMatrix* m = as_matrix(operand.obj)) {
      // The sign is changed in a copy, because the operand may be a stored object that the
      // expression must not alter.
      BaseMatrix* copy = m->Clone();
      copy->Negate();
      result = ObjectRef{copy, 1};
    } else {
      object_ref_number(operand);  // error 193 (200 for nothing)
    }
  }
  object_ref_release(operand);
  return result;
}

ObjectRef eval_element(Node& node) {
  if (node.ChildCount() > 3) {
    SetError(kErrTooManyArguments);
    return {};
  }
  ObjectRef target = eval_arg(node, 0, true);
  ObjectRef result;
  if (ErrorCode()) {
    object_ref_release(target);
    return {};
  }
  const int type = object_ref_type(target);
  // A group is excluded even if is_matrix_type accepts it, and a null pointer from either test
  // sends the target on to the branches below.
  if (BaseMatrix* m = is_matrix_type(type, true, true) && type != kObjGroup ? indexable(target) : nullptr) {
    // For a row vector a label given as the first index is looked up among the column labels,
    // since that is where its elements are named.
    const int row = element_index(node, 1, true, *m, type != kObjRowVector);
    const int col = ErrorCode() ? 0 : element_index(node, 2, false, *m, false);
    // Position 0 arrives as -1 without an error, so a negative index still has to go through the
    // bounds check.
    if (!ErrorCode() && (row < 0 || col < 0)) m->CheckIndex(col, row, true);
    // Element is reached only after CheckIndex has accepted both 0-based indices, column first.
    if (!ErrorCode() && m->CheckIndex(col, row, true)) result = ring_value(*m->Element(col, row));
  } else if (auto* texts = type == kObjSVector ? dynamic_cast<vecAlpha*>(target.obj) : nullptr) {
    // An svector takes a single 1-based row, and CheckRow must accept it before the text is read.
    const int row = eval_arg_int(node, 1, 1, true) - 1;
    if (!ErrorCode() && texts->CheckRow(row, true)) result = make_string_value(texts->GetString(row));
  } else if (type == kObjStringObj) {
    const Node* objectNode = node.Child(0);
    SetErrorText(kErrStringElements, objectNode && objectNode->symbol ? objectNode->symbol->name : vstring(), "");
  } else if (node.Child(1)) {
    // Elements of the other kinds (tables, alpha series, groups) are read by
    // their own layers; here they have none.
    SetError(kErrSyntax);
  } else {
    // With no index written, the target is simply read as a number.
    const double x = object_ref_number(target);
    if (!ErrorCode()) result = ring_value(x);
  }
  object_ref_release(target);
  return result;
}

// Displays a value and yields nothing: texts and scalars go to the status line, other objects to
// their default view.
ObjectRef eval_show(Node& node) {
  if (node.ChildCount() > 1) {
    SetError(kErrTooManyArguments);
    return {};
  }
  EvaluatorHost& host = evaluator_host();
  ObjectRef value = eval_arg(node, 0, true);
  if (!ErrorCode() && value.obj) {
    const int type = object_ref_type(value);
    if (type == kObjStringObj) {
      const vstring text = object_ref_text(value);
      if (host.ScreenUpdateAllowed()) host.StatusLine(text.isNull() ? vstring("Empty string") : "String = " + text);
      if (log_evaluation && !text.isNull()) host.LogEvaluation(text);
    } else if (type == kObjScalar) {
      vstring number;
      number.format(object_ref_scalar(value), 0);
      host.StatusLine("Scalar " + value.obj->GetName() + " = " + number);
      if (log_evaluation) host.LogEvaluation(number);
    } else if (host.ShowDefaultView(*value.obj)) {
      // Once the host shows the object, the reference gives up ownership, so that the release
      // below does not destroy what is on display.
      value.owned = 0;
    }
  }
  // The flag is dropped even when the evaluation failed, so it does not carry over to the next
  // displayed value.
  log_evaluation = false;
  object_ref_release(value);
  return {};
}
