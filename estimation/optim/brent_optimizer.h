#pragma once
// Minimises or maximises a function of one variable by Brent's method (golden-section steps and
// parabolic interpolation) by reverse communication: each Step reads f at the current x, writes
// the next x and returns true while an evaluation is wanted. The interval is given (SetBracket)
// or searched for from the starting point.
#include "estimation/optim/resumable.h"

class BrentOptimizer {
public:
  // flags 0x1000: maximise. tolerance is absolute on x.
  BrentOptimizer(int flags, double tolerance, int maxIterations);
  BrentOptimizer(const BrentOptimizer&) = delete;
  BrentOptimizer& operator=(const BrentOptimizer&) = delete;

  void Reset();
  void SetBracket(double a, double b);
  bool Step(double& x, double& f);

  int Status() const { return status_; }
  int Iterations() const { return counter_ < 0 ? 0 : counter_; }
  double Lower() const { return a_; }
  double Upper() const { return b_; }

private:
  Resumable Body();
  Resumable BracketBody();
  // Yields for an evaluation at x (f set to NA), then reads the signed value.
  double Value() const { return sign_ * *f_; }

  double sign_;
  double tolerance_;
  int maxIterations_;
  bool bracketKnown_ = false;
  double a_, b_, fa_ = 0, fb_ = 0;
  int status_ = -1000;
  int counter_ = -1;
  double* x_ = nullptr;
  double* f_ = nullptr;
  Resumable body_;
};
