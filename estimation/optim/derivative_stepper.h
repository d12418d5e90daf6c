#pragma once
// Numeric derivatives of an objective only the caller can evaluate, by reverse communication:
// the stepper displaces the caller's parameters, returns true so that the caller evaluates at
// the displaced point, reads the value at the next call and goes on; false when it has finished
// (parameters restored, f back at the base value). Analytic entries the caller supplies stand;
// only missing (exact NA) entries are computed. The same object must not be moved while a run
// is active.
#include <vector>

#include "estimation/optim/dense_ops.h"
#include "estimation/optim/resumable.h"

class DerivativeStepper {
public:
  using Vec = optim::Vec;

  static constexpr double kMachinePrecision = 2.220446049250313e-16;  // 2^-52
  static constexpr double kMinimumStep = 3.552713678800501e-15;       // 2^-48

  DerivativeStepper() = default;
  virtual ~DerivativeStepper() = default;
  DerivativeStepper(const DerivativeStepper&) = delete;
  DerivativeStepper& operator=(const DerivativeStepper&) = delete;

  // Scalar mode. order: 0 none, 1 gradient, 1.5 gradient and diagonal second derivatives, 1.75
  // or 2 gradient and full Hessian. accuracy >= 1e-4 one-point, >= 1e-6 central, smaller
  // four-point with extrapolation, 0 analytic only. A negative maxAnalyticOrder keeps the old one.
  void Init(int n, double order, int maxAnalyticOrder, double accuracy, bool stopOnNA, double precision);
  // Vector mode: the Jacobian of a vector of `rows` values, analytic columns times derivScale.
  void InitJacobian(int rows, int n, double order, int maxAnalyticOrder, double accuracy, bool stopOnNA,
                    double precision, double derivScale);
  // NA arguments leave accuracy or precision as they are.
  void SetAccuracy(double accuracy, bool stopOnNA, double precision);

  // Starts a run at x: true when the caller must evaluate the base point (false when x holds NA).
  virtual bool Start(Vec& x, double& f, Vec* g, Vec* H);
  // One turn: true = evaluate at x (f, and g and H as far as RequestedOrder asks) and call again.
  bool Advance(Vec& x, double& f, Vec* g, Vec* H);
  virtual void GetResults(double& f, Vec* g, Vec* H);

  // Vector mode: the Jacobian at x. columns[j] (when given and not null) is the analytic
  // derivative column of parameter j, of `rows` values; the others are numeric, the caller
  // filling `values` at the displaced x on each true return.
  bool JacobianStep(Vec& x, Vec& values, const std::vector<const double*>* columns);

  int Mode() const { return mode_; }
  double Order() const { return order_; }
  void SetOrder(double order) { order_ = order; }
  double MaxAnalyticOrder() const { return maxAnalyticOrder_; }
  double Accuracy() const { return accuracy_; }
  void SetRequestedAccuracy(double a) { accuracy_ = a; }
  double Precision() const { return precision_; }
  double RequestedOrder() const { return requestedOrder_; }
  double AchievedAccuracy() const { return achievedAccuracy_; }
  bool NADerivative() const { return naDerivative_; }
  bool Stepped() const { return stepped_; }
  bool StopOnNA() const { return stopOnNA_; }
  double DerivScale() const { return derivScale_; }
  void SetDerivScale(double s) { derivScale_ = s; }

  const Vec& Gradient() const { return gradient_; }
  Vec& MutableGradient() { return gradient_; }
  const Vec& Diagonal() const { return diagonal_; }
  const Vec& Hessian() const { return hessian_; }
  Vec& MutableHessian() { return hessian_; }
  // rows x n, column j at [j * rows].
  const Vec& Jacobian() const { return jacobian_; }
  int Rows() const { return rows_; }
  int Size() const { return n_; }

protected:
  int n_ = 0;

private:
  Resumable AdvanceBody();
  Resumable GradientBody(bool secondOrder);
  Resumable GradientDiffBody();
  Resumable CrossBody();
  Resumable JacobianBody(const std::vector<const double*>* columns);
  // The evaluation the caller returned, read through the pointers of the current turn.
  void Bind(Vec& x, double& f, Vec* g, Vec* H) {
    x_ = &x;
    f_ = &f;
    g_ = g;
    H_ = H;
  }
  double StepFor(double xi, double relStep, bool absoluteAtZero) const;

  int mode_ = -1;
  int rows_ = 0;
  double order_ = 0;
  double accuracy_ = 1;
  double maxAnalyticOrder_ = 2;
  double derivScale_ = 1;
  double precision_ = kMachinePrecision;
  bool stopOnNA_ = true;
  double requestedOrder_ = 0;
  double achievedAccuracy_ = 0;
  bool stepped_ = false;
  bool naDerivative_ = false;
  double base_ = 0;
  Vec savedGradient_;
  Vec gradient_;
  Vec diagonal_;
  Vec hessian_;
  Vec jacobian_;
  Vec savedValues_;

  Vec* x_ = nullptr;
  double* f_ = nullptr;
  Vec* g_ = nullptr;
  Vec* H_ = nullptr;
  Vec* values_ = nullptr;
  Resumable run_;
  Resumable jacobianRun_;
};
