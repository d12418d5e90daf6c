#pragma once
// Roots of square systems of nonlinear equations F(x) = 0 by trust-region (dogleg) methods of
// the hybrid Powell kind: NewtonSolver recomputes the Jacobian after every trial step,
// BroydenSolver updates the QR factors of its Jacobian by rank-one updates and recomputes it
// only when the updates stop working. Statuses as for the optimisers: 0 converged, 101
// iteration limit, 102 no progress, 1000-1004 failures at the starting values.
#include <vector>

#include "estimation/optim/dense_ops.h"

class VectorFunction {
public:
  using Vec = optim::Vec;
  virtual ~VectorFunction() = default;
  // Relative precision of the computed values.
  virtual double Precision() const { return 2.220446049250313e-16; }
  // f = F(x); 0 on success.
  virtual int Evaluate(const Vec& x, Vec& f) = 0;
  // J (n x n row-major, J[j*n+i] = dF_j/dx_i) at x with f = F(x). The default fills the columns
  // AnalyticColumns leaves unmasked by differences: method 1 forward, 2 central, 3
  // extrapolated central. 0 on success.
  virtual int Jacobian(Vec& x, Vec& f, Vec& J, std::vector<int>& mask, int method);
  // Equations and unknowns; the solvers use the first.
  virtual void GetSize(int& equations, int& unknowns) const = 0;
  // The columns the function can give analytically, with their mask entries set.
  virtual int AnalyticColumns(const Vec& x, const Vec& f, Vec& J, std::vector<int>& mask);
};

// The dogleg step on the QR factors J = QR of the model |f + J p|^2, in the scaled norm |D p|.
class SolverDoglegHelper {
public:
  using Vec = optim::Vec;
  // Bound to the solver's factors; the order is that of Q'f.
  SolverDoglegHelper(const Vec& R, const Vec& qtf, const Vec& scale, const int& rank)
      : R_(R), qtf_(qtf), scale_(scale), rank_(rank) {}
  void Reset() { ready_ = false; }
  // True when the Gauss-Newton step was taken. predictedQtf receives Q'f + R p.
  bool Step(Vec& p, double& length, double& slope, double& predicted, double radius, Vec* predictedQtf);

private:
  void Prepare();
  const Vec& R_;  // upper triangular, n x n row-major
  const Vec& qtf_;
  const Vec& scale_;
  const int& rank_;
  int n_ = 0;
  bool ready_ = false;
  Vec gaussNewton_, cauchy_, rCauchy_;
  double gnLength_ = 0, nu_ = 0, gamma_ = 0, cauchyLength_ = 0;
};

class NewtonLikeSolver {
public:
  using Vec = optim::Vec;
  explicit NewtonLikeSolver(VectorFunction& function);
  virtual ~NewtonLikeSolver() = default;
  NewtonLikeSolver(const NewtonLikeSolver&) = delete;
  NewtonLikeSolver& operator=(const NewtonLikeSolver&) = delete;

  void SetTolerances(double functionTolerance, double stepTolerance, int iterationLimit) {
    functionTolerance_ = functionTolerance;
    stepTolerance_ = stepTolerance;
    iterationLimit_ = iterationLimit;
  }
  // options bit 0x200: scale the variables by the Jacobian's column norms. method: the Jacobian
  // method (0: 1 at the start, 3 during iterations).
  virtual bool Start(const Vec& x0, int options, int method);
  virtual bool Iterate(int method);
  bool Solve(const Vec& x0, int options, int method);

  double ResidualNorm() const { return residualNorm_; }
  const Vec& Solution() const { return x_; }
  int Status() const { return status_; }
  int Iterations() const { return iterations_; }
  int FunctionEvaluations() const { return functionEvaluations_; }
  int JacobianEvaluations() const { return jacobianEvaluations_; }

protected:
  // After the trial (accepted or not): the solver's own Jacobian stage. Returns whether the step
  // stays accepted.
  virtual bool JacobianStage(bool accepted, int failures, int method) = 0;
  // J at x into the factors; false when it fails (non-zero status or a non-finite column norm).
  bool EvaluateJacobian(int method);
  // QR of J, Q'f from f, R packed; false when R is exactly singular.
  bool Factorise(const Vec& f);
  void RestoreTrial();
  void UpdateScaledNorm();
  void BroydenUpdate(bool accepted);

  VectorFunction& function_;
  int n_ = 0;
  int status_ = -1000;
  int iterations_ = -1;
  double functionTolerance_ = 0;
  double stepTolerance_ = 1e-12;
  int iterationLimit_ = 500;
  int options_ = 0;
  Vec x_, f_, J_, Q_, R_, qtf_, columnNorms_, scale_, step_, predictedQtf_, savedX_, savedF_;
  std::vector<int> mask_;
  int rank_ = 0;
  SolverDoglegHelper dogleg_;
  int functionEvaluations_ = 0;
  int jacobianEvaluations_ = 0;
  double residualNorm_ = 0;
  double savedResidualNorm_ = 0;
  double scaledXNorm_ = 0;
  double radius_ = 1;
  int successes_ = 0, failures_ = 0, slowSteps_ = 0;
  double rcond_ = 0;
  double pnorm_ = 0;
};

class NewtonSolver : public NewtonLikeSolver {
public:
  using NewtonLikeSolver::NewtonLikeSolver;

protected:
  bool JacobianStage(bool accepted, int failures, int method) override;
};

class BroydenSolver : public NewtonLikeSolver {
public:
  using NewtonLikeSolver::NewtonLikeSolver;
  bool Start(const Vec& x0, int options, int method) override;

protected:
  bool JacobianStage(bool accepted, int failures, int method) override;

private:
  bool jacobianFailed_ = false;
  bool jacobianFresh_ = true;
};
