#pragma once
// The hook through which samples evaluate IF conditions. The expression engine registers a
// compiler at start-up; the data layer only asks it for a value per observation.
#include <memory>

#include "platform/tabrixcommon/vstring.h"

class workfile;

// A compiled condition over the observations of one page.
class SampleCondition {
public:
  virtual ~SampleCondition() = default;
  // The value at observation t: NA or 0 excludes t. An evaluation error is reported through the
  // thread's error state (the caller clears it and excludes t).
  virtual double ValueAt(int t) = 0;
  // The condition in the compiler's normalised form.
  virtual vstring NormalizedText() const = 0;
};

class SampleConditionCompiler {
public:
  virtual ~SampleConditionCompiler() = default;
  // Compiles text over page (rangeText: the sample's range part, for @-functions of the sample).
  // Null with the thread's error set when the text does not compile. tolerant: names that do
  // not exist stand for all-NA series (stored samples whose series are gone still load).
  virtual std::unique_ptr<SampleCondition> Compile(workfile& page, const vstring& text, const vstring& rangeText,
                                                   bool tolerant) = 0;
};

// The registered compiler (none until the expression engine is there).
SampleConditionCompiler* sample_condition_compiler();
// Registers a compiler; returns the previous one (tests put it back).
SampleConditionCompiler* set_sample_condition_compiler(SampleConditionCompiler* compiler);
