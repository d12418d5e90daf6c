/*
 * Checks how symbols are declared, found and resolved by name. Declaring stores a type code, from
 * which the class bits follow; resolving can also ask a callback for the type of an undeclared
 * name. Each test works on its own table and destroys it at the end.
 */
#include "libs/tabrixcas/engine/symbol_table.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrix::cas {
namespace {

// Resolver callback: it reports the unknown type 199 for zz and the series type 44 for other
// names.
int resolve_zz_unknown(const char* name) { return std::string(name) == "zz" ? 199 : 44; }

class SymbolTableTest : public ::testing::Test {
 protected:
  void SetUp() override { table = symtable_create(nullptr, 0); }
  void TearDown() override { symtable_destroy(table); }
  mathsymtable* table = nullptr;
};

TEST_F(SymbolTableTest, NamesAreCaselessAndRedeclarationChangesTheType) {
  // The return value is 1 for a new name and 0 for an existing one, whose type is changed in place
  // without adding an entry.
  EXPECT_EQ(symtable_declare(table, "X", 44), 1);
  EXPECT_EQ(symtable_declare(table, "x", 43), 0);
  SymbolEntry* e = symtable_find(table, "x");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type_code, 43);
  EXPECT_EQ(e->class_bits(), SC_COEF);
  EXPECT_EQ(table->entry_count, 1);
}

TEST_F(SymbolTableTest, ClassBitsOfTypeCodes) {
  struct Case {
    int32_t code;
    uint32_t bits;
  } cases[] = {{15, SC_SERIES}, {44, SC_SERIES}, {45, SC_SERIES}, {1, SC_SAMPLE},
               {43, SC_COEF},   {35, SC_SCALAR}, {41, SC_SCALAR}, {42, SC_SCALAR},
               {199, SC_UNKNOWN}, {38, SC_OTHER}};
  for (const Case& c : cases) EXPECT_EQ(class_bits_of_type(c.code), c.bits) << c.code;
}

TEST_F(SymbolTableTest, AttributeBitsKeepHostBitsAboveTheClass) {
  symtable_declare_ex(table, "y", 44, 0x8000);
  // The class of type 44 is bit 4 and that of type 35 is bit 8. Redeclaring swaps this low part
  // and leaves 0x8000 alone.
  EXPECT_EQ(symtable_find(table, "y")->attributes, 0x8004u);
  symtable_declare(table, "y", 35);
  EXPECT_EQ(symtable_find(table, "y")->attributes, 0x8008u);
}

TEST_F(SymbolTableTest, BucketsDoubleUpToTheirLimit) {
  for (int i = 0; i < 9; ++i) symtable_declare(table, ("n" + std::to_string(i)).c_str(), 44);
  EXPECT_EQ(table->bucket_count, 16);
  // 65537 entries are one more than the largest bucket count, so the table has to keep accepting
  // names without doubling again.
  for (int i = 9; i < 65537; ++i) symtable_declare(table, ("n" + std::to_string(i)).c_str(), 44);
  EXPECT_EQ(table->bucket_count, 65536);
  EXPECT_EQ(table->entry_count, 65537);
  // Looks up a name added after several doublings, in the other letter case.
  EXPECT_NE(symtable_find(table, "N40000"), nullptr);
}

TEST_F(SymbolTableTest, LongNamesAreCutTo301Characters) {
  std::string name(400, 'a');
  symtable_declare(table, name.c_str(), 44);
  // Lookup cuts names just as declaration does, so a name that differs only after character 301
  // finds the same entry.
  std::string other = std::string(301, 'a') + "different tail";
  EXPECT_NE(symtable_find(table, other.c_str()), nullptr);
  EXPECT_EQ(std::string(symtable_find(table, name.c_str())->name).size(), 301u);
}

TEST(SymbolResolveTest, ResolverAndAutoDeclare) {
  mathsymtable* strict = symtable_create(resolve_zz_unknown, 0);
  // With the second argument 0, a name the resolver reports as unknown is refused. With 1, as in
  // the lax table below, it is declared with the unknown class.
  EXPECT_EQ(symtable_resolve(strict, "zz"), nullptr);
  SymbolEntry* y = symtable_resolve(strict, "y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->type_code, 44);
  symtable_destroy(strict);
  mathsymtable* lax = symtable_create(resolve_zz_unknown, 1);
  SymbolEntry* zz = symtable_resolve(lax, "zz");
  ASSERT_NE(zz, nullptr);
  EXPECT_EQ(zz->class_bits(), SC_UNKNOWN);
  symtable_destroy(lax);
  mathsymtable* none = symtable_create(nullptr, 0);
  // Without a resolver an undeclared name gives null.
  EXPECT_EQ(symtable_resolve(none, "q"), nullptr);
  symtable_destroy(none);
}

}  // namespace
}  // namespace tabrix::cas
