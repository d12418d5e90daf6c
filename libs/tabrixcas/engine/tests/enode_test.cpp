/*
 * Checks expression nodes directly: ordering and equality, the text of special values, ownership
 * on disposal, lag shifts and restructuring in place. The fixture starts the library and fills a
 * fresh symbol table for each test; trees then come from parsing text against that table or from
 * symbol nodes built on its entries. Tests give back their heap nodes before the table is
 * destroyed, because symbol nodes are made from its entries.
 */
#include "libs/tabrixcas/engine/enode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/library_state.h"
#include "libs/tabrixcas/engine/printer.h"
#include "libs/tabrixcas/engine/rule.h"

namespace tabrix::cas {
namespace {

class ENodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_init();
    table = symtable_create(nullptr, 0);
    symtable_declare(table, "x", 44);
    symtable_declare(table, "y", 44);
    symtable_declare(table, "m", 41);
    for (const char* n : {"a1", "b1", "f1"}) symtable_declare(table, n, 35);
  }
  void TearDown() override { symtable_destroy(table); }
  // The calling test owns the returned root and has to dispose it.
  ENode* parse(const char* text) {
    ENode* n = thread_parser()->parse_text(common::work_string(text), table);
    return n;
  }
  // Builds a symbol node without the parser, so a test can pick the indices. The defaults 0 and -1
  // give the same reference as a parsed plain x, which the depends_on check below relies on.
  SymbolENode* sym(const char* name, int32_t first = 0, int32_t second = -1) {
    return new SymbolENode(symtable_find(table, name), first, second);
  }
  mathsymtable* table = nullptr;
};

// The expected order is 2, x, then x^2, -x and 2*x, each compared with x. The last check swaps the
// operands of one pair to see the sign turn round.
TEST_F(ENodeTest, CanonicalOrderPutsRelatedTermsTogether) {
  ENode* two = new IntENode(2);
  ENode* x = parse("x");
  ENode* x2 = parse("x^2");
  ENode* neg = parse("-x");
  ENode* twox = parse("2*x");
  EXPECT_LT(two->order(x), 0);
  EXPECT_LT(x->order(x2), 0);
  EXPECT_LT(x->order(neg), 0);
  EXPECT_LT(x->order(twox), 0);
  EXPECT_GT(twox->order(x), 0);
  for (ENode* n : {two, x, x2, neg, twox}) n->dispose();
}

TEST_F(ENodeTest, SeriesLagsOrderByDescendingIndexAndMatricesBySecondIndex) {
  ENode* lead = sym("x", 1);
  ENode* now = sym("x");
  ENode* lag = sym("x", -1);
  EXPECT_LT(lead->order(now), 0);
  EXPECT_LT(now->order(lag), 0);
  ENode* m12 = sym("m", 1, 2);
  ENode* m21 = sym("m", 2, 1);
  EXPECT_GT(m12->order(m21), 0);  // second index first: 2 > 1
  for (ENode* n : {lead, now, lag, m12, m21}) n->dispose();
}

TEST_F(ENodeTest, NaNRealsAreEqualAndSortFirst) {
  double nan1 = std::numeric_limits<double>::quiet_NaN();
  // Negating a NaN changes at most its sign bit, so a and b may differ in bits and still have to
  // compare equal.
  double nan2 = -std::numeric_limits<double>::quiet_NaN();
  RealENode a(nan1), b(nan2), minf(-std::numeric_limits<double>::infinity());
  EXPECT_TRUE(a.same_value(b));
  EXPECT_EQ(a.compare_value(b), 0);
  EXPECT_EQ(b.compare_value(a), 0);
  EXPECT_LT(a.compare_value(minf), 0);
  // 0.0 and -0.0 count as the same value, so their hashes must agree too, or a lookup by hash
  // would tell them apart.
  RealENode pz(0.0), nz(-0.0);
  EXPECT_TRUE(pz.same_value(nz));
  EXPECT_EQ(pz.hash(), nz.hash());
}

TEST_F(ENodeTest, SpecialRationalsPrintAndConvert) {
  // A zero denominator encodes the special values: 0/0 is NA, -1/0 is minus infinity and 1/0 is
  // plus infinity.
  RationalENode na({0, 0}), minf({-1, 0}), pinf({1, 0}), half({1, 2});
  EXPECT_EQ(na.text(), "NA");
  EXPECT_TRUE(std::isnan(na.double_value()));
  EXPECT_EQ(minf.text(), "-@Inf");
  EXPECT_EQ(minf.double_value(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(pinf.text(), "@Inf");
  EXPECT_EQ(half.text(), "(1/2)");
}

TEST_F(ENodeTest, BooleanTwoIsTrueButHashesLikeFalse) {
  BoolENode two(2), f(0);
  EXPECT_EQ(two.double_value(), 1.0);
  EXPECT_EQ(two.text(), "TRUE");
  EXPECT_EQ(two.hash(), f.hash());
}

TEST_F(ENodeTest, DisposingAParentKeepsAHeldChildAsARoot) {
  ENode* call = parse("x + y");
  ENode* second = call->last;
  // The hold is what keeps y alive when its parent goes. It must be taken before the dispose, and
  // the release at the end gives it back.
  second->hold();
  call->dispose();
  EXPECT_EQ(second->parent, nullptr);
  EXPECT_EQ(second->prev, nullptr);
  EXPECT_EQ(print_expression(second, 0).str(), "y");
  second->release();
}

TEST_F(ENodeTest, StringClonesShareTheirText) {
  auto* s = new StringENode(common::work_string("abc"));
  ENode* c = s->clone();
  // One text buffer serves both nodes, hence the count of 2. Disposing the first node must leave
  // the text readable through the clone.
  EXPECT_EQ(s->value.ref_count(), 2);
  s->dispose();
  EXPECT_EQ(static_cast<StringENode*>(c)->value.str(), "abc");
  c->dispose();
}

TEST_F(ENodeTest, ShiftedCopyLeavesAggregatesAlone) {
  ENode* e = parse("@mean(x) + x");
  ENode* shifted = e->shifted_copy(-1);
  EXPECT_EQ(print_expression(shifted, 0).str(), "@mean(x)+x(-1)");
  // Shifting the original by 2 gives x(2), not x(1), which shows that the copy's shift by -1 never
  // reached it.
  e->shift_lags(2);
  EXPECT_EQ(print_expression(e, 0).str(), "@mean(x)+x(2)");
  e->dispose();
  shifted->dispose();
}

TEST_F(ENodeTest, SwapDissolveAndDistribute) {
  ENode* e = parse("f1 + (a1 + b1)");
  ASSERT_NE(e->type(), NT_ERROR) << print_expression(e, 0).str();
  // The parenthesised sum is a nested operand until dissolve splices its two operands into the
  // parent, taking the count from 2 to 3.
  e->last->dissolve();
  EXPECT_EQ(e->count, 3);
  EXPECT_EQ(print_expression(e, 0).str(), "f1+a1+b1");
  e->first->swap_places(e->last);
  EXPECT_EQ(print_expression(e, 0).str(), "b1+a1+f1");
  e->dispose();
  ENode* p = parse("2 * {a1, b1}");
  // The product moves inside the list, so the list becomes the root. Only the list is disposed
  // afterwards, and p must not be used again.
  ENode* list = p->last->distribute_parent();
  EXPECT_EQ(print_expression(list, 0).str(), "{2*a1,2*b1}");
  list->dispose();
}

TEST_F(ENodeTest, HeightHistogramAndDepends) {
  ENode* e = parse("log(x + 1) * y");
  int32_t counts[4];
  // Heights count up from the leaves: x, 1 and y have height 0, x+1 has 1, the log has 2 and the
  // product has 3, which is also the return value.
  EXPECT_EQ(e->height_histogram(counts, 4, true), 3);
  EXPECT_EQ(counts[0], 3);  // x, 1, y
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 1);
  ENode* x = sym("x");
  ENode* lag = sym("x", -1);
  EXPECT_TRUE(e->depends_on(x));
  // Dependence compares indices as well as names: the tree holds x but not x(-1).
  EXPECT_FALSE(e->depends_on(lag));
  for (ENode* n : {e, x, lag}) n->dispose();
}

}  // namespace
}  // namespace tabrix::cas
