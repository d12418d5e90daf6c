/*
 * Turns literal lists into matrix objects and matrix objects back into nested rows that compare
 * with ==, and empties the shared error state around each test. The builders return owning
 * pointers.
 */
#pragma once
// Small builders and readers for matrix tests.
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"

// A matrix from its rows.
inline std::unique_ptr<Matrix> matrix_of(std::initializer_list<std::initializer_list<double>> rows) {
  const int r = static_cast<int>(rows.size());
  // The first row sets the column count, so later rows must not be longer. An empty list gives 0 x
  // 0.
  const int c = r ? static_cast<int>(rows.begin()->size()) : 0;
  auto m = std::make_unique<Matrix>(c, r);
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (double v : row) m->At(i, j++) = v;
    ++i;
  }
  return m;
}

// With column false the values form a row vector.
inline std::unique_ptr<Vector> vector_of(std::initializer_list<double> values, bool column = true) {
  auto v = std::make_unique<Vector>(static_cast<int>(values.size()), column);
  int i = 0;
  for (double x : values) (*v)[i++] = x;
  return v;
}

// The full rows of any matrix object, read through its element addresses.
inline std::vector<std::vector<double>> rows_of(const BaseMatrix& m) {
  std::vector<std::vector<double>> out(static_cast<size_t>(m.Rows()), std::vector<double>(static_cast<size_t>(m.Cols())));
  for (int r = 0; r < m.Rows(); ++r)
    for (int c = 0; c < m.Cols(); ++c) out[static_cast<size_t>(r)][static_cast<size_t>(c)] = *m.Element(c, r);
  return out;
}

using Rows = std::vector<std::vector<double>>;

class MatrixTest : public ::testing::Test {
protected:
  // Clearing on both sides keeps an error that a test provokes on purpose from reaching the next
  // one.
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};
