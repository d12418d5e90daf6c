#pragma once
// Moving covariance, correlation and inner product of two series over the n rows ending at the
// current observation (@MOVCOV ... @MOVINNER, and the partial-window forms @MCOV ... @MINNER).
#include <cstdint>

class ExprPage;

bool rpn_is_window_covariance_opcode(int32_t op);
// The value at page row obs for the pairs (x at obs + xLag - j, y at obs + yLag - j), j = 0 .. n-1.
// The whole-window forms need every pair present and both window ends inside the page (and the
// cross-section); the partial forms skip the pairs that are missing.
double rpn_window_covariance(int32_t op, const ExprPage& page, const double* x, int xLag, const double* y, int yLag,
                             int obs, double n);
