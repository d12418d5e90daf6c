#pragma once
// The end of every optimisation and equation solve: one integer status, turned into the user's
// message, an outcome class and, on request, the pending error.
#include "platform/tabrixcommon/vstring.h"

// Statuses shared by the optimisers and the solvers.
inline constexpr int kOptIterating = -1;
inline constexpr int kOptDerivatives = -2;
inline constexpr int kOptBacktracking = -3;
inline constexpr int kOptFinalEval = -4;
inline constexpr int kOptConverged = 0;
inline constexpr int kOptUserBreak = 100;
inline constexpr int kOptIterationLimit = 101;
inline constexpr int kOptNoProgress = 102;
inline constexpr int kOptNonZeroGradient = 103;
inline constexpr int kOptSingularHessian = 104;
inline constexpr int kOptStartNA = 1000;
inline constexpr int kOptStartObjectiveNA = 1001;
inline constexpr int kOptStartGradientNA = 1002;
inline constexpr int kOptStartGradientSingular = 1003;
inline constexpr int kOptStartGradientZero = 1004;
inline constexpr int kOptRunning = -100;
inline constexpr int kOptNoResults = -1000;

// Outcome classes.
inline constexpr int kOutcomeConverged = 0;
inline constexpr int kOutcomeFailed = 1;
inline constexpr int kOutcomeSingular = 2;
inline constexpr int kOutcomeConditionsFailed = 3;
inline constexpr int kOutcomeNotConverged = 4;

// The message of a status after `iterations` iterations; name is the word for the objective
// (lower-cased). With setError the status's error code is raised. False for the failures
// 1000-1004, -100 and -1000.
bool OptStatusText(int status, int iterations, int& outcomeClass, vstring& text, bool setError, const char* name);
bool OptConverged(int status);

// The status and iteration count an estimation keeps of its optimisation.
struct OptOutcome {
  int status = kOptNoResults;
  int niter = 0;
};
