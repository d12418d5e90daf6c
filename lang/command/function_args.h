#pragma once
// The typed argument list of the built-in functions that compute on whole objects, and the
// single-kind conversions of argument values. An accessor that finds a missing argument or a
// kind its position does not take sets the pending error and throws NodeArgumentError; the
// handler catches it at its edge, lets the list free what it holds and returns an empty value.
#include <vector>

#include "data/workfile/matrix/matrix_object.h"
#include "lang/command/matrix_eval.h"

class series;
class seriesAlpha;

struct NodeArgumentError {};

// The integer NA of the element readers: one above the smallest int.
inline constexpr int kElementIntNA = -2147483647;

// Error 247 for a function argument ("<Received> sent to function which operates on a <expected>").
void function_operand_error(int receivedKind, int expectedKind, const vstring& receivedName = vstring());
// Accepts kinds from lowest up to 45 and ROWVECTOR; otherwise error 601 naming expectedKind.
bool check_operand_kind_range(const ObjectRef& value, int lowestKind, int expectedKind);

// Conversions; on failure the error is pending and they throw when raise is set, else they give
// NA or null.
double ValueAsNumber(const ObjectRef& value, bool raise);
BaseMatrix* ValueAsBaseMatrix(const ObjectRef& value, bool raise);
Matrix* ValueAsMatrix(const ObjectRef& value, bool raise);
TriangularMatrix* ValueAsSym(const ObjectRef& value, bool raise);
series* ValueAsSeries(const ObjectRef& value, bool raise);
seriesAlpha* ValueAsAlpha(const ObjectRef& value, bool raise);

// Argument counts of a function node: error 215 below minimum, 216 above maximum (a negative
// maximum has no limit). The name, when given, follows as "in <name>". True when accepted.
bool check_argument_count(const Node& node, int minimum, int maximum, const char* name = nullptr);

class ArgList {
public:
  explicit ArgList(Node& node);
  ~ArgList();
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;

  int Count() const { return static_cast<int>(slots_.size()); }
  bool Has(int i) const { return i >= 0 && i < Count(); }
  // Evaluates slot i (again, when it holds an owned value from an earlier read; a workfile
  // object is kept and reused). Throws on a pending error when raise is set.
  ObjectRef& Get(int i, bool raise = true);
  int Kind(int i) { return object_ref_type(Get(i)); }

  vstring TextArg(int i);
  double NumberArg(int i);
  int IntArg(int i);
  BaseMatrix* BaseMatrixArg(int i);
  Matrix* MatrixArg(int i);
  Vector* VectorArg(int i);
  TriangularMatrix* SymArg(int i);
  // Optional forms: the default when the argument is absent.
  double NumberArgOr(int i, double fallback) { return Has(i) ? NumberArg(i) : fallback; }
  int IntArgOr(int i, int fallback) { return Has(i) ? IntArg(i) : fallback; }
  // Takes the value of slot i out of the list (the caller then owns an owned value).
  ObjectRef Release(int i);

private:
  void RequireSlot(int i);

  Node& node_;
  std::vector<ObjectRef> slots_;
};
