#pragma once
// Smooth expansion of lower-frequency source values over higher-frequency destination runs: a
// natural cubic spline through one knot per source observation ("cubicf", "cubicl") and the
// quadratic match that keeps each period's average or sum ("quada", "quads"). They replace the
// step-by-step walk for the whole merge; each source observation contributes its own value.
#include "data/workfile/match_merge/match_merge.h"

// Do nothing while the thread error state holds an error.
void SplineExpandNumeric(double* destination, int destRows, const double* source, const MergePlan& plan,
                         int method);
// Texts converted to numbers: the first converted value of each source group stands for it.
void SplineExpandAlphaToNumeric(double* destination, int destRows, const StrnVector& source, const MergePlan& plan,
                                int method, const IAlphaToNumericConverter& converter);
void QuadraticExpandNumeric(double* destination, int destRows, const double* source, const MergePlan& plan,
                            int method);
