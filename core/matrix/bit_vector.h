#pragma once
// Bit vectors and column-major bit matrices: bit i lies in 32-bit word i / 32 at position i mod 32.
// New containers are not cleared; bits at positions n and above in the last word carry no meaning.
#include <cstdint>

#include "core/matrix/vectors.h"

inline int BitVector_WordCount(int n) { return n / 32 + (n % 32 != 0 ? 1 : 0); }
// Index 0..31 of the lowest set bit, 32 for a zero word.
int lowest_bit_index(uint32_t w);

class BitVector {
public:
  BitVector() = default;
  explicit BitVector(int n, IAllocator* allocator = DefaultAllocator());
  virtual ~BitVector() = default;
  BitVector(const BitVector&) = default;
  BitVector& operator=(const BitVector&) = default;

  bool Test(int i) const {
    MATRIX_CHECK_INDEX(i, count);
    return (words[i >> 5] >> (i & 31)) & 1u;
  }
  void Set(int i, bool on = true) {
    MATRIX_CHECK_INDEX(i, count);
    if (on) words[i >> 5] |= 1u << (i & 31);
    else words[i >> 5] &= ~(1u << (i & 31));
  }

  bool Any() const;
  int CountBits(bool set) const;
  int NextSet(int from) const;
  int NextClear(int from) const;
  void SetIndices(const IntVector& idx, int offset);
  void ClearIndices(const IntVector& idx, int offset);
  void SetRange(const int range[2]);
  void ClearRange(const int range[2]);
  // Advances this, read as a binary number over the positions set in mask, by one.
  void NextSubset(const BitVector& mask);

  BlockHolder holder;
  uint32_t* words = nullptr;
  int32_t count = 0;
};

class BitMatrix {
public:
  BitMatrix() = default;
  BitMatrix(int rows, int cols, IAllocator* allocator = DefaultAllocator());
  virtual ~BitMatrix() = default;
  BitMatrix(const BitMatrix&) = default;
  BitMatrix& operator=(const BitMatrix&) = default;

  bool SetSize(int r, int c, IAllocator* allocator = nullptr);
  void Clear();
  bool Test(int r, int c) const {
    MATRIX_CHECK_INDEX(r, rows);
    MATRIX_CHECK_INDEX(c, cols);
    const long b = r + static_cast<long>(c) * rows;
    return (words[b >> 5] >> (b & 31)) & 1u;
  }
  void Set(int r, int c, bool on = true) {
    MATRIX_CHECK_INDEX(r, rows);
    MATRIX_CHECK_INDEX(c, cols);
    const long b = r + static_cast<long>(c) * rows;
    if (on) words[b >> 5] |= 1u << (b & 31);
    else words[b >> 5] &= ~(1u << (b & 31));
  }

  BlockHolder holder;
  uint32_t* words = nullptr;
  int32_t rows = 0;
  int32_t cols = 0;
};
