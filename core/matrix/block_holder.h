#pragma once
// The storage slot that every container holds: one reference to a RefBuf. Copying a holder shares
// the block (views); the destructor lets go of it.
#include <utility>

#include "core/matrix/storage.h"

class BlockHolder {
public:
  BlockHolder() : block_(thread_empty_block()) { refbuf_addref(block_); }
  BlockHolder(const BlockHolder& o) : block_(o.block_) { refbuf_addref(block_); }
  BlockHolder(BlockHolder&& o) noexcept : block_(o.block_) {
    o.block_ = thread_empty_block();
    refbuf_addref(o.block_);
  }
  BlockHolder& operator=(const BlockHolder& o) {
    refbuf_addref(o.block_);  // before the release: safe for self-assignment
    refbuf_release(&block_);
    block_ = o.block_;
    return *this;
  }
  BlockHolder& operator=(BlockHolder&& o) noexcept {
    std::swap(block_, o.block_);
    return *this;
  }
  ~BlockHolder() { refbuf_release(&block_); }

  RefBuf* block() const { return block_; }
  RefBuf** slot() { return &block_; }

private:
  RefBuf* block_;
};

// Byte counts with the library's overflow rule (matrix error 1 and 0 bytes).
uint64_t bytes_of_doubles(int64_t n);
uint64_t bytes_of_ints(int64_t n);
uint64_t bytes_of_matrix(int64_t rows, int64_t cols, int elementBytes);
uint64_t bytes_of_symm(int64_t n);
inline uint64_t bytes_of_int_matrix(int64_t rows, int64_t cols) { return bytes_of_matrix(rows, cols, 4); }
