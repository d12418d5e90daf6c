#include <gtest/gtest.h>

#include "lang/command/symbol_table.h"

namespace {

TEST(ElfHash, KnownValues) {
  // ((65 * 16) + 66) * 16 + 67, and a long name where the high nibble is folded back.
  EXPECT_EQ(elf_hash("ABC"), 17763u);
  EXPECT_EQ(elf_hash("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 4729450u);
  EXPECT_EQ(elf_hash(""), 0u);
}

TEST(NormaliseSymbolName, TrimsAndUpperCasesExceptLiterals) {
  EXPECT_EQ(normalise_symbol_name(vstring("  abc\t")), "ABC");
  EXPECT_EQ(normalise_symbol_name(vstring("!x1")), "!X1");
  EXPECT_EQ(normalise_symbol_name(vstring("SLITERAL*Hello *")), "SLITERAL*Hello *");
  // Shorter than ten characters: not a literal name.
  EXPECT_EQ(normalise_symbol_name(vstring("SLITERAL*")), "SLITERAL*");
  EXPECT_EQ(normalise_symbol_name(vstring("sliteral*abc*")), "SLITERAL*ABC*");
}

TEST(SymbolTable, InsertFindAndBucketChains) {
  SymbolTable one(1);  // every name in the same bucket
  SymbolRecord* a = one.Insert(vstring("A"), 1408);
  SymbolRecord* b = one.Insert(vstring("B"), 1400);
  EXPECT_EQ(one.Find(vstring("A")), a);
  EXPECT_EQ(one.Find(vstring("B")), b);
  EXPECT_EQ(one.Find(vstring("C")), nullptr);
  EXPECT_EQ(b->next.get(), a);  // new symbols go to the head of the bucket
  EXPECT_EQ(one.Find(vstring("a")), nullptr);  // lookup is byte for byte

  SymbolTable program(SymbolTable::kProgramBuckets);
  EXPECT_EQ(program.BucketOf(vstring("!X")), 616 % 257);
  SymbolRecord* literal = program.Insert(vstring("SLITERAL*abc*"), 260);
  EXPECT_EQ(literal->LiteralText(), "abc");
}

TEST(SymbolTable, ManySymbolsInOneBucketAreFreed) {
  SymbolTable one(1);
  for (int i = 0; i < 200000; ++i) one.Insert(vstring("N" + std::to_string(i)), 1408);
  EXPECT_NE(one.Find(vstring("N0")), nullptr);
}

}  // namespace
