/*
 * Checks ordering, case mapping, hashing, missing-value sorting and owner lookup against
 * hand-picked results. The code page outlives a single call, so the case test selects it before
 * converting and leaves UTF-8 selected at the end. The owner test depends on call order: a link
 * has to be registered before an owner can be set and found.
 */
#include "core/base/string_routines.h"
#include "core/base/preview_owner_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "libs/common/hash/hash.h"

TEST(StringRoutines, NameCompareOrdersPunctuationBelowLetters) {
  // In ASCII '_' (95) lies above 'B' (66), so a plain byte comparison would fail here; the routine
  // has to rank it below letters of both cases.
  EXPECT_LT(name_compare("A_", "AB"), 0);
  EXPECT_LT(name_compare("A_", "Ab"), 0);
  EXPECT_GT(name_compare("a", "B"), 0);
  EXPECT_EQ(name_compare("same", "same"), 0);
  EXPECT_LT(name_compare("AB", "ABC"), 0);
  EXPECT_EQ(name_ncompare("LOGX", "LOGY", 3), 0);
  EXPECT_NE(name_ncompare("LOGX", "LOGY", 4), 0);
  EXPECT_EQ(str_equal("a", "a"), 1);
  EXPECT_EQ(str_equal("a", "A"), 0);
  EXPECT_EQ(safe_strlen(nullptr), 0);
}

TEST(StringRoutines, CaseAndAccentsUnderCodePage1252) {
  set_ansi_code_page(kCodePage1252);
  char text[] = "\xE9t\xE9 42";
  str_upper(text);
  EXPECT_STREQ(text, "\xC9T\xC9 42");
  str_lower(text);
  EXPECT_STREQ(text, "\xE9t\xE9 42");
  EXPECT_EQ(fold_accent(0xE9), 'e');
  EXPECT_EQ(fold_accent(0xC6), 0xC6);
  EXPECT_EQ(fold_accent(0x9F), 'Y');
  EXPECT_EQ(char_upper(0xF7), 0xF7);  // the division sign has no case
  set_ansi_code_page(kCodePageUtf8);
  // UTF-8 text: only ASCII letters change.
  char utf8[] = "\xC3\xA9t\xC3\xA9";
  str_upper(utf8);
  EXPECT_STREQ(utf8, "\xC3\xA9T\xC3\xA9");
  EXPECT_EQ(fold_accent(0xE9), 0xE9);
}

TEST(StringRoutines, HashIsTheTableHash) {
  // The empty text with seed 0 is the mix of 0xFE51983B.
  const uint32_t x = 0xFE51983Bu * 4256657u;
  // Unsigned 32-bit arithmetic wraps, and the expected value relies on that wrap.
  EXPECT_EQ(string_hash("", 0, 0), x * 8513314u - (x / 1021u) * 51079501u);
  EXPECT_EQ(string_hash("abc", 3, 0), tabrix::common::hash_bytes("abc", 3, 0));
}

TEST(StringRoutines, SortSkipNA) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Bit 0 of flags reverses the order and bit 1 moves NaN to the front: flags 3 turns {3, NaN, 1}
  // into {NaN, 3, 1}.
  struct { int flags; double a, b; bool naFirst; } cases[] = {
      {0, 1, 3, false}, {1, 3, 1, false}, {2, 1, 3, true}, {3, 3, 1, true}};
  for (auto& c : cases) {
    std::vector<double> v = {3, nan, 1};
    EXPECT_EQ(SortSkipNA(3, v.data(), c.flags), 1);
    const int o = c.naFirst ? 1 : 0;
    EXPECT_TRUE(std::isnan(v[c.naFirst ? 0 : 2])) << c.flags;
    EXPECT_EQ(v[static_cast<size_t>(o)], c.a) << c.flags;
    EXPECT_EQ(v[static_cast<size_t>(o + 1)], c.b) << c.flags;
  }
  std::vector<double> inf = {std::numeric_limits<double>::infinity(), nan, 2};
  // Infinity counts as a value, so only the NaN is partitioned off.
  EXPECT_EQ(PartitionNA(3, inf.data(), true), 1);
  EXPECT_TRUE(std::isnan(inf[0]));
}

TEST(PreviewOwnerRegistry, OwnersAreFoundWhileRegistered) {
  PreviewOwnerLink a;
  EXPECT_EQ(a.FindOwner(), nullptr);  // empty registry
  a.Init();
  int window = 0;
  a.SetOwner(&window);
  EXPECT_EQ(a.FindOwner(), &window);
  EXPECT_EQ(a.Release(), 0);
  EXPECT_EQ(a.FindOwner(), nullptr);
  PreviewOwnerLink b;
  b.SetOwner(&window);  // not registered: nothing changes
  EXPECT_EQ(b.owner, nullptr);
  EXPECT_EQ(preview_owner_registry_size(), 0);
}
