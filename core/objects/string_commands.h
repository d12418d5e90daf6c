#pragma once
// Small command parsers over a text: the PARAM statement, filling a numeric vector from numbers
// or from another object, the classification of an estimation specification, and the string
// object's cloud-path and clipboard tests. The vector classes, the expression engine and the
// cloud layer live above this layer; they reach these routines through StringCommandHooks.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class object;

// A numeric vector that commands fill (coefficient vectors and the matrix layer's vectors).
class NumericVectorTarget {
public:
  virtual ~NumericVectorTarget() = default;
  virtual int Length() const = 0;
  virtual void SetElement(int index, double value) = 0;
  // Copies a vector-like object's values under the target's copy rule for mode; false with an
  // error pending when they do not fit.
  virtual bool CopyFrom(object& source, int mode) = 0;
  virtual void MarkChanged() {}
};

// Implemented by scalar objects, whose one value can fill a vector.
class ScalarValueSource {
public:
  virtual ~ScalarValueSource() = default;
  virtual double ScalarValue() const = 0;
};

// What the expression engine tells of a compiled specification.
struct CompiledSpecification {
  bool hasAr = false;
  bool hasMa = false;
  bool hasDifference = false;
  bool linear = false;
};

class StringCommandHooks {
public:
  virtual ~StringCommandHooks() = default;
  // Compiles an upper-cased specification; false with an error pending when it does not compile.
  // The default has no expression engine and compiles nothing (and sets no error).
  virtual bool CompileSpecification(const vstring& text, CompiledSpecification& out) { return false; }
  // The current page's coefficient vector of that name, created when missing; null (with an
  // error pending) when none can be had.
  virtual NumericVectorTarget* CoefficientVector(const vstring& name) { return nullptr; }
  // Whether a path names a cloud storage location; with raise an error is set when cloud
  // support is off. The default knows no cloud locations.
  virtual bool IsCloudPath(const vstring& path, bool raise) { return false; }
  // A new alpha vector (the series layer's) holding elements, sorted by the upper-cased option
  // unless it is empty; null when none can be made (the default, without a series layer).
  virtual object* MakeAlphaVector(const std::vector<vstring>& elements, const vstring& sortOption) {
    return nullptr;
  }
};

StringCommandHooks& string_command_hooks();
void set_string_command_hooks(StringCommandHooks* hooks);  // not owned; null restores the default

// The ARMA flags of a specification: AR terms, MA terms, differencing.
inline constexpr int kSpecHasAr = 1;
inline constexpr int kSpecHasMa = 2;
inline constexpr int kSpecHasDifference = 4;

// Classifies a specification text: an expression (list 0; linear and ARMA flags from the
// expression engine) or a list of regressors (list and linear 1; ARMA flags from the words).
// True when no error is pending at the end.
bool classify_specification(const vstring& text, bool& isList, bool& isLinear, int& armaFlags);

// The PARAM statement: pairs of a coefficient reference (n, or NAME(n)) and a number.
void param_statement(const vstring& line);

// Fills target from the words of text: every element NA first; one number fills all unless
// singleAllowed; otherwise exactly one number per element. A first word that is no number names
// an object to copy from (fill_vector_from_object).
void fill_vector_from_words(NumericVectorTarget& target, const vstring& text, bool singleAllowed);
// Fills target from the one object named in text: a vector-like object (copied by the target's
// rule for mode) or, except in mode 1, a scalar.
void fill_vector_from_object(NumericVectorTarget& target, const vstring& text, int mode);
