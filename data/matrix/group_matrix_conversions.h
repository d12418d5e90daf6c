#pragma once
// Copies between the matrix-like objects (matrix, sym, vector, coef, row vector, svector) and the
// series-like ones (series, group, alpha series) over a sample: the engine behind "matrix m = g",
// "vector v = x", "series x = v", "group g = m" and the STOM, STOMNA and MTOS commands.
// Observation t of the sample's included observations (in page order) is row t of the matrix.
class nobject;
class sample;

struct MatrixSeriesCopy {
  bool resizeAllowed = true;
  // Null: the current sample of the series' page.
  const sample* smpl = nullptr;
  // 1-based member of a group source (STOM) or group target (MTOS) that alone takes part; 0 all.
  int sourceMember = 0;
  int targetMember = 0;
  // Series into a matrix: observations where any column is NA are left out.
  bool dropNA = false;
};

// target <- source, where one of them is matrix-like and the other series-like. A matrix's rows
// must not outnumber the sample's observations (error 129); when fewer, the observations past
// them keep their values. False with the error set.
bool copy_matrix_series(nobject& target, nobject& source, const MatrixSeriesCopy& how);

// Installs the conversions into matrix assignment (replacing the default that refuses them).
void install_group_matrix_conversions();
