#pragma once
// Maths errors. The C library reports no errors through a hook here, so the calls whose errors
// the program turns into error codes go through these wrappers, which test domain, pole and
// overflow themselves. On an error they return NA and, unless an argument was NA or an error is
// already pending, set the code that MathErrorHandler chooses. Underflow returns 0 silently.

// Kinds of maths error.
enum MathErrorKind : int {
  kMathDomain = 1,
  kMathSingularity = 2,
  kMathOverflow = 3,
  kMathUnderflow = 4,
  kMathTotalLoss = 5,
  kMathPartialLoss = 6,
};

// Sets the code for an error of kind in the function name (a C library name in lower case, or
// null) with arguments x and y: 60 overflow; 63 kinds other than domain or singularity; for
// domain and singularity 64 (log, x <= 0), 67 (sqrt, x <= 0), 471 (pow, x < 0, y not whole),
// 61 (no name) and otherwise 68 with the name upper-cased ("^" for pow, "SQR", "ARCSIN",
// "ARCCOS", "ARCTAN").
void MathErrorHandler(int kind, const char* name, double x, double y);

// What the hook does for an error: NA arguments give NA without error; underflow gives 0; else
// MathErrorHandler when no error is pending. Returns the result to use.
double math_error_result(int kind, const char* name, double x, double y);

double checked_log(double x);
double checked_log10(double x);
double checked_sqrt(double x);
double checked_pow(double x, double y);
double checked_exp(double x);
double checked_asin(double x);
double checked_acos(double x);
double checked_sinh(double x);
double checked_cosh(double x);
