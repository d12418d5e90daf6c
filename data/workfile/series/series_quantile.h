#pragma once
// The quantile of a series' values over a sample, missing values set aside.
class series;
class sample;

// The q-quantile of x(i + shift) over the sample's observations i (method as quantile_definition,
// 0..5). NA with an error pending or q outside [0, 1]; without a sample, error 41 and NA.
double series_quantile(const series& s, double q, const sample* smpl, int shift, int method);
