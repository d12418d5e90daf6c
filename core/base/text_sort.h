#pragma once
// Sorting of texts with empty texts in the place of NA values: the empty ones are kept together
// at one end (flag bit 1: first), the others ordered by the user locale's collation (bit 0:
// descending). One family sorts (text, length) pairs in place, the other an index into a string
// column, and can refine an earlier sort group by group (sorting by several alpha keys).
#include <cstdint>

#include "core/base/str_vector.h"

struct TextPair {
  const char* text;
  int32_t length;
};

// A column of text pointers with a stride and a fixed element width; a null pointer or a text
// beginning with NUL is empty.
struct StringColumn {
  const char* const* texts = nullptr;
  int stride = 1;
  int width = 0;
  StrnRef At(int row) const {
    const char* t = texts[static_cast<long>(row) * stride];
    return StrnRef(t, t ? width : 0);
  }
};

int PartitionEmptyText(int count, TextPair* pairs, bool first);
int SortSkipEmptyText(int count, TextPair* pairs, int flags);
void sort_text_pairs(int count, TextPair* pairs, int flags);

int PartitionEmptyIndex(int count, int* indices, const StringColumn& column, bool first);
int SortSkipEmptyIndex(int count, int* indices, const StringColumn& column, int flags);
void sort_text_index(int count, int* indices, const StringColumn& column, int flags);
// Refines the groups given by the marks (flag 0x80; otherwise the whole index is one group) by
// the column's texts; returns the number of groups, *empties the number of empty texts.
int sort_text_index_groups(int count, int* indices, uint8_t* marks, const StringColumn& column, int flags,
                           int* empties);
