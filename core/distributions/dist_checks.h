#pragma once
// Argument checks and shared conventions of the distribution and special functions.
//
// Every routine returns NA (dNA) for missing or rejected input. The checks below reject NA
// silently; they set 603 and 605 only when no error is pending (so the first error of an
// evaluation is the one reported), and 606 always.
#include <cmath>

#include "platform/tabrixcommon/na.h"

// 0 accepted, 1 rejected. A non-negative value; with integer_required also a whole number.
int dist_check_count(double x, int integer_required);
// 0 accepted, 1 rejected. A value > 0.
int dist_check_positive(double x);
// 0 accepted, 1 rejected. A value in [0, 1].
int dist_check_prob(double x);

// True when the thread has a pending error.
bool dist_error_pending();
// Sets the error only when none is pending.
void dist_set_error_once(int code);
// Sets error 188 ("Invalid parameter of") with the detail "derivative type".
void dist_bad_derivative_type();

// The upper-tail flag given as a double: NA gives -1 (the caller returns NA), zero 0, else 1.
inline int dist_tail_flag(double u) { return IsNA(u) ? -1 : (u != 0.0 ? 1 : 0); }
// A type argument: truncated to an integer; NA gives -1.
inline int dist_type_arg(double t) { return IsNA(t) ? -1 : static_cast<int>(t); }
