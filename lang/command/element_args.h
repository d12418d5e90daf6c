#pragma once
// The element-wise argument table of the functions that take numbers and texts and apply
// element by element when an argument is a vector, a series or an alpha series: every argument
// is evaluated once and classified, the common element count found, and Load(e) presents the
// current number or text of each argument at element e.
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "lang/command/matrix_eval.h"

// Spec codes per argument position.
enum ElementSpec : int {
  kSpecText = 0,
  kSpecNumber = 1,
  kSpecScalarNumber = 3,
  kSpecVectorOnly = 5,
  kSpecAny = 6,
};

class ElementArgs {
public:
  // Errors: 2111 for a count outside minimum .. spec length, 16 for vector-like arguments of
  // different lengths, 500 for kinds it cannot classify, 194 for kinds a position refuses.
  ElementArgs(Node& node, std::vector<int> spec, int minimum);
  ~ElementArgs();
  ElementArgs(const ElementArgs&) = delete;
  ElementArgs& operator=(const ElementArgs&) = delete;

  int Count() const { return count_; }
  int Length() const { return length_; }
  bool AnyVectorLike() const { return !vectorPositions_.empty(); }
  void Load(int e);
  bool IsNumeric(int i) const { return i >= 0 && i < count_ && numeric_[i] == 1; }
  bool IsText(int i) const { return i >= 0 && i < count_ && numeric_[i] == 0; }
  bool IsVectorLike(int i) const;
  double Number(int i) const { return IsNumeric(i) ? numbers_[i] : dNA; }
  const vstring& Text(int i) const { return texts_[i]; }
  // The truncated number, kElementIntNA (function_args.h) for NA or a text.
  int IntAt(int i) const;
  vstring TextOr(int i, const vstring& fallback) const;
  // A new column Vector (or a string list for text results) of Length() when an argument is
  // vector-like; null otherwise.
  Vector* NewNumberResult() const;

private:
  Node& node_;
  int count_ = 0;
  int length_ = 0;
  std::vector<int> spec_;
  std::vector<ObjectRef> values_;
  std::vector<int> kinds_;
  std::vector<int> numeric_;
  std::vector<double> numbers_;
  std::vector<vstring> texts_;
  std::vector<int> vectorPositions_;
  std::vector<int> scalarPositions_;
};

// Runs a numeric element function over the table: a Vector when an argument is vector-like,
// else a ring Scalar; empty on error.
template <class F>
ObjectRef element_numbers(ElementArgs& args, F compute) {
  if (ErrorCode()) return {};
  Vector* out = args.NewNumberResult();
  double single = dNA;
  for (int e = 0; e < args.Length() && !ErrorCode(); ++e) {
    args.Load(e);
    const double x = compute(args);
    if (out) (*out)[e] = x;
    else single = x;
  }
  if (ErrorCode()) {
    delete out;
    return {};
  }
  if (out) return ObjectRef{out, 1};
  return ObjectRef{scalar_ring_next(single), 0};
}
