/*
 * Turns argument values into the one kind a built-in function asks for, and reports a misfit as a
 * pending error. The ValueAs conversions check the object, set the error and then throw or return
 * NA or null as the caller chose. ArgList's typed accessors evaluate a slot through Get and throw
 * on a misfit, so whoever calls them receives either a usable value or NodeArgumentError. The
 * slots keep what was evaluated until the list is destroyed, which also happens while that
 * exception unwinds.
 */
#include "lang/command/function_args.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/vstring_tb.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"

namespace {

// Passed as the received kind when a value has no object; function_operand_error then leaves the
// type word empty.
constexpr int kMissingKind = 227;

bool is_text_kind(int type) { return type == kObjString || type == kObjStringObj; }

// Other kinds give an empty text without an error, so callers test is_text_kind first.
vstring text_value(const ObjectRef& value) {
  if (const auto* s = dynamic_cast<const vstring_tb*>(value.obj)) return s->Text();
  if (const auto* s = dynamic_cast<const StringObj*>(value.obj)) return vstring(s->Text());
  return vstring();
}

// The exception carries no details, so the pending error has to be set before this is called.
[[noreturn]] void raise_now() { throw NodeArgumentError{}; }

std::string integer_text(double x) {
  if (IsNA(x)) return "NA";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  return buffer;
}

}  // namespace

void function_operand_error(int receivedKind, int expectedKind, const vstring& receivedName) {
  vstring name = receivedKind == kMissingKind ? vstring() : capitalised_type_word(receivedKind);
  if (!receivedName.isNull()) name += " " + receivedName;
  SetErrorText(operand_error_code('('), name, lower_type_word(expectedKind));
}

bool check_operand_kind_range(const ObjectRef& value, int lowestKind, int expectedKind) {
  const int kind = object_ref_type(value);
  // The lower bound holds for ROWVECTOR too; only the upper limit is waived for it.
  if (value.obj && kind >= lowestKind && (kind < 46 || kind == kObjRowVector)) return true;
  argument_kind_error(value, expectedKind, kObjNoType);
  return false;
}

double ValueAsNumber(const ObjectRef& value, bool raise) {
  if (!value.obj) {
    function_operand_error(kMissingKind, kObjScalar);
    if (raise) raise_now();
    return dNA;
  }
  const int kind = object_ref_type(value);
  // A scalar's value is passed on as it is, so an NA scalar gives NA with no error set here.
  // Without raise, the result alone does not tell that from a failure.
  if (kind == kObjScalar) return static_cast<const Scalar*>(value.obj)->Value();
  if (!is_text_kind(kind)) {
    function_operand_error(kind, kObjScalar);
    if (raise) raise_now();
    return dNA;
  }
  const vstring text = text_value(value);
  if (text.isNumber()) return text.dval();
  SetError(kErrNonNumeric);
  if (raise) raise_now();
  return dNA;
}

BaseMatrix* ValueAsBaseMatrix(const ObjectRef& value, bool raise) {
  const int kind = value.obj ? object_ref_type(value) : kMissingKind;
  // SYM is accepted here but not in ValueAsMatrix. A listed kind that as_matrix cannot serve falls
  // through to the same error.
  if (kind == kObjSym || kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector)
    if (BaseMatrix* m = as_matrix(value.obj)) return m;
  function_operand_error(kind, kObjMatrix);
  if (raise) raise_now();
  return nullptr;
}

Matrix* ValueAsMatrix(const ObjectRef& value, bool raise) {
  const int kind = value.obj ? object_ref_type(value) : kMissingKind;
  if (kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector)
    if (auto* m = dynamic_cast<Matrix*>(value.obj)) return m;
  function_operand_error(kind, kObjMatrix);
  if (raise) raise_now();
  return nullptr;
}

TriangularMatrix* ValueAsSym(const ObjectRef& value, bool raise) {
  // The cast of a null object gives null, so a missing value takes the error path too.
  if (auto* s = dynamic_cast<TriangularMatrix*>(value.obj)) return s;
  function_operand_error(value.obj ? object_ref_type(value) : kMissingKind, kObjSym);
  if (raise) raise_now();
  return nullptr;
}

series* ValueAsSeries(const ObjectRef& value, bool raise) {
  auto* s = dynamic_cast<series*>(value.obj);
  // The cast alone does not decide: a series that reports IsAlpha is refused as a wrong kind.
  if (s && !s->IsAlpha()) return s;
  function_operand_error(value.obj ? object_ref_type(value) : kMissingKind, kObjSeries);
  if (raise) raise_now();
  return nullptr;
}

seriesAlpha* ValueAsAlpha(const ObjectRef& value, bool raise) {
  if (auto* s = dynamic_cast<seriesAlpha*>(value.obj)) return s;
  function_operand_error(value.obj ? object_ref_type(value) : kMissingKind, kObjAlpha);
  if (raise) raise_now();
  return nullptr;
}

bool check_argument_count(const Node& node, int minimum, int maximum, const char* name) {
  const int count = node.ChildCount();
  const vstring detail = name ? vstring("in ") + name : vstring();
  if (count < minimum) {
    SetErrorText(kErrMoreArguments, "", detail);
    return false;
  }
  if (maximum >= 0 && count > maximum) {
    SetErrorText(kErrTooManyArguments, "", detail);
    return false;
  }
  return true;
}

// ---- ArgList ----

ArgList::ArgList(Node& node) : node_(node), slots_(static_cast<size_t>(node.ChildCount())) {}

// Pointers the accessors gave out to owned values end with the list; a result that must outlive it
// has to be taken with Release.
ArgList::~ArgList() {
  for (ObjectRef& r : slots_) object_ref_release(r);
}

// Slots count from 0 but the message counts from 1, so a missing slot 0 is reported as "Required
// argument 1".
void ArgList::RequireSlot(int i) {
  if (Has(i)) return;
  SetErrorText(kErrRequiredArgument, "Required argument " + std::to_string(i + 1), "");
  raise_now();
}

ObjectRef& ArgList::Get(int i, bool raise) {
  RequireSlot(i);
  ObjectRef& slot = slots_[static_cast<size_t>(i)];
  // Reading an owned slot a second time frees the first value, so pointers and references to that
  // value must not be used after another Get of the same slot.
  if (slot.owned) object_ref_release(slot);
  if (!slot.obj) slot = eval_arg(node_, i, true);
  // This tests the pending error as a whole, so one set before this call throws as well.
  if (raise && ErrorCode()) raise_now();
  return slot;
}

// Nothing is evaluated here: a slot that was never read comes back empty, so call Get first.
// Clearing the slot keeps the destructor from freeing what the caller now holds.
ObjectRef ArgList::Release(int i) {
  RequireSlot(i);
  ObjectRef out = slots_[static_cast<size_t>(i)];
  object_ref_clear(slots_[static_cast<size_t>(i)]);
  return out;
}

vstring ArgList::TextArg(int i) {
  const ObjectRef& v = Get(i);
  if (v.obj && is_text_kind(object_ref_type(v))) return text_value(v);
  function_operand_error(v.obj ? object_ref_type(v) : kMissingKind, kObjString);
  raise_now();
}

double ArgList::NumberArg(int i) { return ValueAsNumber(Get(i), true); }

int ArgList::IntArg(int i) {
  const double x = NumberArg(i);
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined. For example 3.0 gives 3, while 2.5 fails with the text "2.5" and NA with "NA".
  if (IsNA(x) || !std::isfinite(x) || x - std::trunc(x) != 0.0 || x < -2147483648.0 || x > 2147483647.0) {
    SetErrorText(kErrNotInteger, integer_text(x), "");
    raise_now();
  }
  return static_cast<int>(x);
}

BaseMatrix* ArgList::BaseMatrixArg(int i) { return ValueAsBaseMatrix(Get(i), true); }
Matrix* ArgList::MatrixArg(int i) { return ValueAsMatrix(Get(i), true); }
TriangularMatrix* ArgList::SymArg(int i) { return ValueAsSym(Get(i), true); }

Vector* ArgList::VectorArg(int i) {
  const ObjectRef& v = Get(i);
  const int kind = v.obj ? object_ref_type(v) : kMissingKind;
  // COEF is refused here, although ValueAsMatrix accepts it.
  if (kind == kObjVector || kind == kObjRowVector)
    if (auto* vec = dynamic_cast<Vector*>(v.obj)) return vec;
  function_operand_error(kind, kObjVector);
  raise_now();
}
