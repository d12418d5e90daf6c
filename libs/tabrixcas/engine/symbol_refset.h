#pragma once
// Numbers the distinct symbol references (symbol with its two indices) of an expression, with an
// open-addressing hash index, and sorts them into the symbol-list order (class, name, indices).
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixcas/engine/symbol_table.h"

namespace tabrix::cas {

struct SymbolReference {
  const SymbolEntry* entry;
  int32_t first_index;
  int32_t second_index;
  uint32_t hash;
};

class SymbolRefSet {
 public:
  int32_t index_of(const SymbolReference& r);
  void rebuild_index(int32_t requested);
  // Reorders the references into symbol-list order; out[old number] = new number.
  void sort_and_renumber(std::vector<int32_t>& out);
  std::string list_text() const;
  int list_compare(int32_t i, int32_t j) const;
  int32_t count() const { return static_cast<int32_t>(records_.size()); }
  int32_t index_size() const { return static_cast<int32_t>(index_.size()); }
  const SymbolReference& at(int32_t i) const { return records_[static_cast<size_t>(i)]; }

 private:
  int32_t probe(const SymbolReference& r) const;  // slot holding r, or the empty slot
  std::vector<SymbolReference> records_;
  std::vector<int32_t> index_;
};

// Position of a class bit in the symbol-list order (0 series-like ... 5 unknown).
int class_position(uint32_t class_bits);

}  // namespace tabrix::cas
