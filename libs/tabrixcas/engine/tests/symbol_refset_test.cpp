/*
 * Checks the set that gives each distinct symbol reference a number. A reference combines a table
 * entry, two indices and a hash; index_of finds it or appends it, so numbers follow first
 * appearance until sort_and_renumber reorders them and reports the mapping.
 */
#include "libs/tabrixcas/engine/symbol_refset.h"

#include <gtest/gtest.h>

#include "libs/tabrixcas/engine/enode.h"

namespace tabrix::cas {
namespace {

class SymbolRefSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = symtable_create(nullptr, 0);
    symtable_declare(table, "x", 44);
    symtable_declare(table, "y", 44);
    symtable_declare(table, "c", 43);
  }
  void TearDown() override { symtable_destroy(table); }
  SymbolReference ref(const char* name, int32_t first = 0, int32_t second = -1) {
    SymbolEntry* e = symtable_find(table, name);
    // The hash is computed from the same entry and indices as the reference, so equal references
    // carry equal hashes.
    return {e, first, second, SymbolENode::reference_hash(e, first, second)};
  }
  mathsymtable* table = nullptr;
};

TEST_F(SymbolRefSetTest, NumbersReferencesByFirstAppearance) {
  SymbolRefSet s;
  EXPECT_EQ(s.index_of(ref("x")), 0);
  // A different lag is a different reference, while repeating x returns its first number.
  EXPECT_EQ(s.index_of(ref("x", -1)), 1);
  EXPECT_EQ(s.index_of(ref("x")), 0);
  EXPECT_EQ(s.index_of(ref("x", 1)), 2);
}

TEST_F(SymbolRefSetTest, IndexGrowsFrom16To64AtTheNinthReference) {
  SymbolRefSet s;
  for (int i = 0; i < 8; ++i) s.index_of(ref("x", -i));
  EXPECT_EQ(s.index_size(), 16);
  // Eight references half fill the 16 slots; the ninth triggers the growth, after which the
  // earlier numbers must still be found.
  s.index_of(ref("x", -8));
  EXPECT_EQ(s.index_size(), 64);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.index_of(ref("x", -i)), i);
}

TEST_F(SymbolRefSetTest, SortAndRenumberFollowsTheSymbolListOrder) {
  SymbolRefSet s;
  s.index_of(ref("c", 1));
  s.index_of(ref("y"));
  s.index_of(ref("y", 1));
  std::vector<int32_t> out;
  s.sort_and_renumber(out);
  // out maps old numbers to new ones: c(1) goes from 0 to 2, y stays 1 and y(1) goes from 2 to 0.
  EXPECT_EQ(out, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(s.at(0).first_index, 1);
  EXPECT_EQ(s.index_of(ref("c", 1)), 2);
  EXPECT_EQ(s.list_text(), "y(1) y;;c(1);;;");
}

TEST_F(SymbolRefSetTest, EmptyListTextHasFiveSeparators) {
  SymbolRefSet s;
  // Empty groups keep their separators, so the position in the text tells which group a name
  // belongs to.
  EXPECT_EQ(s.list_text(), ";;;;;");
}

}  // namespace
}  // namespace tabrix::cas
