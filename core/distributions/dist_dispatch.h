#pragma once
// The language's scalar mathematical, statistical and random functions by function code, as the
// matrix functions apply them element by element: one dispatcher per argument count (the
// arguments in their written order) and one for comparisons of two texts. An unknown code sets
// error 281 and gives NA. Random draws use the calling thread's generator.
#include <string>

double dist_call0(int code);
double dist_call1(double x, int code);
double dist_call2(double a, double b, int code);
double dist_call3(double a, double b, double c, int code);
double dist_call4(double a, double b, double c, double d, int code);

// Comparisons of two texts; an empty text plays the part of NA. NA when an error is pending.
double str_compare_call(const std::string& s1, const std::string& s2, int code);
// The program-wide flag (owned by the command language) that makes text comparisons ignore case.
void dist_set_string_case_folding(bool on);
