/*
 * Checks fixed-width text references, the share-counting string allocator and the two string
 * vectors built on them. A StrnRef ends at its width or at the first NUL, whichever comes first,
 * and comparison, hashing and copying all follow that rule. StrVector holds pointers to allocator
 * text that several slots may share, so its tests watch share counts as well as contents.
 * StrnVector keeps its items in slots of one common width, which can be narrowed or cut.
 */
#include "core/matrix/str_vector.h"

#include <gtest/gtest.h>

#include "core/matrix/tests/test_user_locale.h"

#include <clocale>
#include <cstring>
#include <thread>
#include <vector>

#include "core/matrix/na.h"

TEST(StrnRef, EqualsAcrossWidths) {
  const char abc[3] = {'a', 'b', 'c'};
  const char abc0x[5] = {'a', 'b', 'c', '\0', 'x'};
  const char abcd[4] = {'a', 'b', 'c', 'd'};
  const char ab0a[3] = {'a', 'b', '\0'};
  const char ab0b[6] = {'a', 'b', '\0', 'q', 'q', 'q'};
  // The NUL at index 3 ends the five-byte text, so the 'x' behind it does not count and both sides
  // read "abc".
  EXPECT_TRUE(StrnRef(abc, 3).Equals(StrnRef(abc0x, 5)));
  EXPECT_TRUE(StrnRef(abc0x, 5).Equals(StrnRef(abc, 3)));
  EXPECT_FALSE(StrnRef(abc, 3).Equals(StrnRef(abcd, 4)));
  EXPECT_TRUE(StrnRef(ab0a, 3).Equals(StrnRef(ab0b, 6)));
  // A null pointer counts as empty text even with width 4.
  EXPECT_TRUE(StrnRef(nullptr, 4).Equals(StrnRef(ab0a, 0)));
  EXPECT_TRUE(StrnRef(abc, 3).EqualsText("abc"));
  EXPECT_FALSE(StrnRef(abc, 3).EqualsText("abcd"));
  EXPECT_EQ(StrnRef(abc, 3).CompareLocale(StrnRef(abc0x, 5)), 0);
}

TEST(StrnRef, CompareFollowsTheLocale) {
  TestUserLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no en_US.UTF-8 locale";
  // Plain byte order would put 'B' (66) before 'a' (97); only the locale's collation places
  // "apple" first.
  EXPECT_LT(StrnRef("apple", 5).CompareLocale(StrnRef("Banana", 6)), 0);
}

TEST(StrnRef, CopyIntoCutsOrTerminates) {
  const char six[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  // The fifth byte is a guard: six characters cut to a width of 4 fill the field with no
  // terminator, and 'Z' must survive.
  char four[5] = {'z', 'z', 'z', 'z', 'Z'};
  StrnRef::CopyInto(four, 4, StrnRef(six, 6));
  EXPECT_EQ(std::memcmp(four, "abcdZ", 5), 0);
  char eight[8];
  std::memset(eight, 'z', 8);
  StrnRef::CopyInto(eight, 8, StrnRef(six, 6));
  EXPECT_STREQ(eight, "abcdef");
}

TEST(StrnRef, HashWordsAndNumbers) {
  // The product wraps modulo 2^32, so the expected hash is computed here in the same unsigned
  // arithmetic.
  const uint32_t x = 0xFE51983Bu * 4256657u;
  EXPECT_EQ(StrnRef("", 0).Hash(0), x * 8513314u - (x / 1021u) * 51079501u);
  EXPECT_EQ(StrnRef("abc\0zz", 6).Hash(5), StrnRef("abc", 3).Hash(5));
  EXPECT_EQ(StrnRef("  two  words ", 13).WordCount(), 2);
  EXPECT_EQ(StrnRef("   ", 3).WordCount(), 0);
  double v = 0;
  EXPECT_TRUE(StrnRef("12.5", 4).ToNumber(&v));
  EXPECT_EQ(v, 12.5);
  // A failed conversion still writes its output: the 12.5 left from the call before is replaced by
  // NA.
  EXPECT_FALSE(StrnRef("x1", 2).ToNumber(&v));
  EXPECT_TRUE(is_na_exact(v));
  EXPECT_TRUE(HasWildcard("ab*", 0));
  EXPECT_FALSE(HasWildcard("ab*", 2));
}

TEST(StrAllocator, ShareCountSaturatesAndEveryBlockIsFreedOnce) {
  CrtHeapStrAllocator a;
  char* first = nullptr;
  a.Assign(&first, "text", kStrMaxLength);
  std::vector<char*> holders(256, nullptr);
  // The count records holders beyond the first, so 255 shares plus first make 256 holders and
  // bring it to its limit.
  for (int i = 0; i < 255; ++i) a.Share(&holders[static_cast<size_t>(i)], first);
  EXPECT_EQ(CrtHeapStrAllocator::ShareCount(first), 255u);
  a.Share(&holders[255], first);  // the 257th holder gets its own copy
  EXPECT_NE(holders[255], first);
  EXPECT_STREQ(holders[255], "text");
  EXPECT_EQ(CrtHeapStrAllocator::ShareCount(holders[255]), 0u);
  // Releasing 255 shares brings the count of first back to 0 without freeing it; the separate copy
  // in the last slot is freed on its own.
  for (char*& h : holders) a.Release(&h);
  EXPECT_EQ(CrtHeapStrAllocator::ShareCount(first), 0u);
  a.Release(&first);
  EXPECT_EQ(first, nullptr);
}

TEST(StrAllocator, SharesMayBeReleasedOnDifferentThreads) {
  CrtHeapStrAllocator a;
  char* text = nullptr;
  a.Assign(&text, "shared", kStrMaxLength);
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      // The slot text keeps its own hold throughout, so no thread's release can free the block. At
      // most four extra shares exist at once, far from the limit where Share would copy instead.
      for (int r = 0; r < kRounds; ++r) {
        char* mine = nullptr;
        a.Share(&mine, text);
        a.Release(&mine);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(CrtHeapStrAllocator::ShareCount(text), 0u);
  a.Release(&text);
}

TEST(StrAllocator, Splice) {
  CrtHeapStrAllocator a;
  char* slot = nullptr;
  // The last two arguments are the first and last replaced positions, counted from 0 and
  // inclusive: 2 to 3 removes "cd". The result is the new length, 2 + 2 + 2 = 6.
  EXPECT_EQ(a.Splice(&slot, "abcdef", 6, "XY", 2, 2, 3), 6);
  EXPECT_STREQ(slot, "abXYef");
  // A start beyond the end of the text appends.
  EXPECT_EQ(a.Splice(&slot, "abc", 3, "Z", 1, 9, 9), 4);
  EXPECT_STREQ(slot, "abcZ");
  a.Release(&slot);
}

TEST(StrVector, ResizeOfASharedArrayKeepsTheOtherIntact) {
  StrVector a(3, kStrMaxLength, DefaultStrAllocator());
  a.Ref(0).Assign("one");
  a.Ref(1).Assign("two");
  a.Ref(2).Assign("three");
  StrVector b;
  b.Share(a);
  // Resizing must first detach b from the array it shares with a, or a would lose its third item.
  // The texts themselves stay shared, with one extra holder each.
  ASSERT_TRUE(b.Resize(2));
  EXPECT_STREQ(a.At(2), "three");
  EXPECT_STREQ(b.At(0), "one");
  EXPECT_EQ(b.At(0), a.At(0));  // shared text, own share
  EXPECT_EQ(CrtHeapStrAllocator::ShareCount(a.At(0)), 1u);
  EXPECT_EQ(b.MaxLength(), 3);
  EXPECT_EQ(a.MaxLength(), 5);
}

TEST(StrVector, JoinQuotesItems) {
  StrVector v(2, kStrMaxLength, DefaultStrAllocator());
  v.Ref(0).Assign("a");
  v.Ref(1).Assign("b c");
  vstring out;
  v.Join(out, "", "", false);
  EXPECT_EQ(out.str(), "a b c");
  v.Join(out, "", "", true);
  vstring second("b c");
  // The expected quoting comes from vstring itself, so the test fixes only which items are quoted:
  // "b c" has a blank, "a" does not.
  second.surroundForMult();
  EXPECT_EQ(out.str(), "a " + second.str());
  v.Join(out, "<", ">", false);
  EXPECT_EQ(out.str(), "<a> <b c>");
}

TEST(StrnVector, LabelsAndCompaction) {
  StrnVector v(3, 60);
  StrnRef::AssignText(v.Slot(0), 60, "red");
  StrnRef::AssignText(v.Slot(1), 60, "blue");
  int blanks = -1;
  EXPECT_TRUE(v.LooksLikeLabels(nullptr, &blanks));
  EXPECT_EQ(blanks, 1);
  EXPECT_FALSE(v.LooksLikeLabels(nullptr, nullptr));  // a blank without the out count fails
  // The 51 characters fit the slot width of 60, so it is the label test that rejects them. The
  // next text is only 27 characters long but has six words, and fails too.
  StrnRef::AssignText(v.Slot(2), 60, std::string(51, 'x').c_str());
  EXPECT_FALSE(v.LooksLikeLabels(nullptr, &blanks));
  StrnRef::AssignText(v.Slot(2), 60, "one two three four five six");
  EXPECT_FALSE(v.LooksLikeLabels(nullptr, &blanks));
  StrnVector c;
  v.Compact(c, nullptr);
  // Compacting narrows the width to the longest item, here the 27 characters of the six-word text.
  EXPECT_EQ(c.width, 27);
  EXPECT_TRUE(c.At(1).EqualsText("blue"));
  // Narrowing to width 2 cuts "red" to "re", and the added fourth item is blank.
  ASSERT_TRUE(c.SetSize(4, 2));
  EXPECT_TRUE(c.At(0).Equals(StrnRef("re", 2)));
  EXPECT_EQ(c.At(3).Length(), 0);
}

TEST(StrnVector, PrefixFilter) {
  StrnVector v(4, 8);
  const char* texts[] = {"Alpha", "beta", "alps", "al"};
  for (int i = 0; i < 4; ++i) StrnRef::AssignText(v.Slot(i), 8, texts[i]);
  IntVector in(4), out(4);
  for (int i = 0; i < 4; ++i) in[i] = i;
  // With the flag true, case is ignored and "Alpha" and "alps" match, while "al" is shorter than
  // the prefix. The output receives the matching indices, 0 and 2.
  EXPECT_EQ(v.PrefixFilter(out, "alp", in, true, 0, 0, true), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(v.PrefixFilter(out, "alp", in, false, 0, 0, true), 1);
  EXPECT_EQ(v.PrefixFilter(out, "", in, false, -1, 0, true), 3);
}
