/*
 * Evaluates the arguments of an element-wise function once, sorts them into numbers, texts and
 * vector-like values, and checks them against the code of each position. A caller builds the
 * table, tests ErrorCode(), then calls Load(e) for each element and reads the current values, as
 * element_numbers does. Scalars are stored once by the constructor and stay the same for every
 * element; Load replaces the vector-like entries alone.
 */
#include "lang/command/element_args.h"

#include <cmath>

#include "core/errors/error_codes.h"
#include "core/objects/vstring_tb.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/command/function_args.h"

namespace {

bool is_text_kind(int type) { return type == kObjString || type == kObjStringObj; }
bool is_vector_kind(int type) {
  return type == kObjVector || type == kObjSeries || type == kObjSVector || type == kObjAlpha;
}

vstring text_value(const object* obj) {
  if (const auto* s = dynamic_cast<const vstring_tb*>(obj)) return s->Text();
  if (const auto* s = dynamic_cast<const StringObj*>(obj)) return vstring(s->Text());
  return vstring();
}

int element_count(const object* obj, int kind) {
  if (kind == kObjVector) return static_cast<const BaseMatrix*>(as_matrix(obj))->Length();
  if (const auto* sv = dynamic_cast<const vecAlpha*>(obj)) return sv->Count();
  if (const auto* s = dynamic_cast<const series*>(obj)) return s->Length();
  return 0;
}

}  // namespace

// Works in three passes: evaluate and find the common length, store scalars and classify, then
// test each position's code. The entries of numeric_ start at -1, which is neither number nor
// text, so an early return leaves positions that answer false to both questions.
ElementArgs::ElementArgs(Node& node, std::vector<int> spec, int minimum)
    : node_(node), count_(node.ChildCount()), spec_(std::move(spec)) {
  values_.resize(static_cast<size_t>(count_));
  kinds_.assign(static_cast<size_t>(count_), 0);
  numeric_.assign(static_cast<size_t>(count_), -1);
  numbers_.assign(static_cast<size_t>(count_), dNA);
  texts_.resize(static_cast<size_t>(count_));
  if (count_ < minimum || count_ > static_cast<int>(spec_.size())) {
    SetError(kErrIncorrectCount);
    return;
  }
  for (int i = 0; i < count_ && !ErrorCode(); ++i) {
    values_[i] = eval_arg(node_, i, true);
    if (ErrorCode()) return;
    const int kind = object_ref_type(values_[i]);
    kinds_[i] = kind;
    if (is_vector_kind(kind)) {
      const int n = element_count(values_[i].obj, kind);
      // The first vector-like argument sets the length and later ones must match it: 5 and 5 pass,
      // 5 and 4 give the size error.
      if (vectorPositions_.empty()) length_ = n;
      else if (n != length_) {
        SetError(kErrSizeMismatch);
        return;
      }
      vectorPositions_.push_back(i);
    } else if (kind != kObjScalar && !is_text_kind(kind)) {
      SetError(kErrInternal);
      return;
    }
  }
  for (int i = 0; i < count_; ++i) {
    const int kind = kinds_[i];
    const int code = spec_[i];
    if (kind == kObjScalar) {
      numeric_[i] = 1;
      numbers_[i] = static_cast<const Scalar*>(values_[i].obj)->Value();
      scalarPositions_.push_back(i);
    } else if (is_text_kind(kind)) {
      scalarPositions_.push_back(i);
      vstring text = text_value(values_[i].obj);
      vstring upper = text;
      upper.upr();
      // A text that reads as a number counts as one just where the position asks for a number:
      // "12" becomes 12 under kSpecNumber but stays a text under kSpecAny.
      if ((code == kSpecNumber || code == kSpecScalarNumber) && upper.isNumber()) {
        numeric_[i] = 1;
        numbers_[i] = upper.dval();
      } else {
        numeric_[i] = 0;
        texts_[i] = text;
      }
    } else {
      numeric_[i] = kind == kObjVector || kind == kObjSeries ? 1 : 0;
    }
  }
  // With scalars alone the length becomes 1, so the element loop runs once.
  if (length_ == 0) length_ = 1;
  for (int i = 0; i < count_; ++i) {
    const int code = spec_[i];
    const bool vectorLike = IsVectorLike(i);
    bool fails;
    // A position coded kSpecVectorOnly takes numeric and text vectors alike and refuses single
    // values; kSpecAny refuses nothing.
    if (numeric_[i] == 1)
      fails = code == kSpecText || code == 2 || (code == kSpecScalarNumber && vectorLike) ||
              (code == kSpecVectorOnly && !vectorLike);
    else
      fails = code == kSpecNumber || code == kSpecScalarNumber || (code == kSpecVectorOnly && !vectorLike);
    if (fails) {
      SetErrorText(kErrInvalidArgument, "", "type passed to function");
      return;
    }
  }
}

ElementArgs::~ElementArgs() {
  // This also runs after a constructor that returned early with an error, so the values evaluated
  // up to then are released too.
  for (ObjectRef& r : values_) object_ref_release(r);
}

bool ElementArgs::IsVectorLike(int i) const { return i >= 0 && i < count_ && is_vector_kind(kinds_[i]); }

// There is no range check: e must lie from 0 to Length() - 1.
void ElementArgs::Load(int e) {
  for (int i : vectorPositions_) {
    object* obj = values_[i].obj;
    switch (kinds_[i]) {
      case kObjVector: numbers_[i] = as_matrix(obj)->Payload()[e]; break;
      case kObjSeries: numbers_[i] = static_cast<const series*>(dynamic_cast<series*>(obj))->Value(e); break;
      case kObjAlpha: texts_[i] = dynamic_cast<seriesAlpha*>(obj)->GetText(e); break;
      case kObjSVector: texts_[i] = dynamic_cast<vecAlpha*>(obj)->GetString(e); break;
      default: break;
    }
  }
}

int ElementArgs::IntAt(int i) const {
  if (!IsNumeric(i) || IsNA(numbers_[i])) return kElementIntNA;
  // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int>(std::trunc(numbers_[i]));
}

vstring ElementArgs::TextOr(int i, const vstring& fallback) const {
  // The fallback stands for an argument that was not passed; a passed empty text is returned as it
  // is.
  if (i < 0 || i >= count_) return fallback;
  return texts_[i];
}

Vector* ElementArgs::NewNumberResult() const {
  // Null tells the caller to return a single value instead; a vector that is returned belongs to
  // the caller.
  if (vectorPositions_.empty()) return nullptr;
  return new Vector(length_, true, false);
}
