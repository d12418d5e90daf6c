#pragma once
// Fills the missing values of a vector that lie between known values, the position being the
// abscissa: linear, cardinal (Catmull-Rom when the tension is 0 or NA) or natural cubic spline,
// each optionally on the logarithms of the known values. Values before the first and after the
// last known value stay missing.
#include <cstddef>

enum class GapFillMethod { Linear, Cardinal, Cubic };

// tension: the cardinal spline's tension c (interior slopes scaled by 1 - c; NA counts as 0).
// logForm: each run of known values of one sign is filled on ln|y| and returned with its sign;
// a gap next to a zero or between values of different signs stays missing.
void fill_gaps(double* y, size_t n, GapFillMethod method, bool logForm, double tension);
