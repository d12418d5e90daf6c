#pragma once
// Sorting of texts with empty texts in the place of NA values: the empty ones are kept together
// at one end (flag bit 1: first), the others ordered by the user locale's collation (bit 0:
// descending). One family sorts (text, length) pairs in place, the other an index into a string
// column, and can refine an earlier sort group by group (sorting by several alpha keys).
#include <cstdint>
#include <vector>

#include "core/matrix/str_vector.h"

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

// What the attribute table reads of a page's series, in the page's variable-list order.
class IAttributeSeries {
public:
  virtual ~IAttributeSeries() = default;
  virtual int Count() const = 0;
  virtual vstring Name(int i) const = 0;
  virtual vstring DisplayName(int i) const = 0;
  virtual bool IsAlpha(int i) const = 0;
  virtual StrnVector Texts(int i) const = 0;  // alpha series: a copy of the texts
  virtual DblVector Values(int i) const = 0;  // numeric series: a copy of the values
  virtual int Rows() const = 0;
};

// The columns of a page that the object list window imports as object attributes: a key column
// (found by name, case ignored; -1 when none) and value columns filtered by include and exclude
// pattern lists (null: no filter).
class AttributeTable {
public:
  AttributeTable(const IAttributeSeries& page, const char* keyName, const char* include, const char* exclude,
                 const char* strip, bool displayNames);

  int keyColumn = -1;
  int rows = 0;
  std::vector<vstring> columnNames;  // the value columns
  std::vector<bool> isAlpha;
  std::vector<StrnVector> texts;    // alpha value columns (empty otherwise)
  std::vector<DblVector> values;    // numeric value columns (empty otherwise)
  StrnVector keyTexts;              // the key column, when it is alpha
  DblVector keyValues;              // the key column, when it is numeric
};
