/*
 * Checks the function table on its own and then the rewriting built on top of it. The table tests
 * look entries up by name, alias, operator code and signature. The engine tests parse text into a
 * tree and run either a single pattern rule or the full evaluation on a pointer to the root, which
 * may be redirected to a new tree. Roots given to a rule have no holder and are disposed; roots
 * given to evaluate are held once and released.
 */
#include "libs/tabrixcas/engine/function_table.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/library_state.h"
#include "libs/tabrixcas/engine/printer.h"
#include "libs/tabrixcas/engine/rule.h"

namespace tabrix::cas {
namespace {

TEST(FunctionTableTest, BuiltInTableHasItsEntriesAndAliases) {
  FunctionTable t;
  populate_function_table(t);
  // count() includes the aliases, so they are subtracted to get the number of distinct functions.
  EXPECT_EQ(t.count() - t.alias_count(), 380);
  EXPECT_EQ(t.alias_count(), 14);
  struct Alias {
    const char* name;
    const char* target;
  } aliases[] = {{"LOG", "log"},       {"@log", "log"},         {"sqr", "@sqrt"},
                 {"@sqr", "@sqrt"},    {"@ceil", "@ceiling"},   {"@iif", "@recode"},
                 {"@psi", "@digamma"}, {"@cloglog", "@qextreme"}, {"@not", "not"},
                 {"sin", "@sin"},      {"cos", "@cos"},         {"abs", "@abs"},
                 {"@d", "d"},          {"@dlog", "dlog"},       {"@exp", "exp"}};
  for (const Alias& a : aliases) {
    ASSERT_NE(t.find(a.name), nullptr) << a.name;
    // Comparing pointers shows that both names lead to one shared entry, not to two equal ones.
    // The left side uses the tolerant lookup and the right side the exact one.
    EXPECT_EQ(t.find(a.name), t.find_exact(a.target)) << a.name;
  }
  EXPECT_NE(t.find("@rlogisitc"), nullptr);
  EXPECT_EQ(t.find("@rlogistic"), nullptr);
  EXPECT_EQ(t.find("@rnorm")->flags, FF_RANDOM);
  EXPECT_EQ(t.find("@mean")->flags, FF_AGGREGATE);
  EXPECT_EQ(t.find("@deriv")->arg_rules, RS_LAGS);
}

TEST(FunctionTableTest, OperatorIndexAndFirstAddWins) {
  FunctionTable t;
  populate_function_table(t);
  // Codes 12 and 13 each serve an infix and a prefix operator, so the form has to be part of the
  // key. A form without an entry gives null.
  EXPECT_EQ(t.operator_at(FK_INFIX, 12), t.find("@plus"));
  EXPECT_EQ(t.operator_at(FK_PREFIX, 12), t.find("@UnaryPlus"));
  EXPECT_EQ(t.operator_at(FK_INFIX, 13), t.find("@minus"));
  EXPECT_EQ(t.operator_at(FK_PREFIX, 13), t.find("@UnaryMinus"));
  EXPECT_EQ(t.operator_at(FK_BRACKET, 3), t.find("@list"));
  EXPECT_EQ(t.operator_at(FK_POSTFIX, 12), nullptr);
  // Adding a name that exists returns the old entry and ignores the new arguments: the priority
  // stays 200 although 5 is passed.
  FunctionEntry* again = t.add("@plus", 0, 0, FK_INFIX, 12, 0, 5, 1);
  EXPECT_EQ(again->priority, 200);
  EXPECT_EQ(again->flags, 0x37u);
  EXPECT_EQ(t.find("@plus")->find_signature("2dd_x"), 28u);
  // A signature the entry lacks yields 0.
  EXPECT_EQ(t.find("@plus")->find_signature("3ddd_d"), 0u);
  std::string long_name = "@" + std::string(400, 'z');
  t.add(long_name.c_str());
  // Names are cut to 301 characters, here the @ and 300 letters, so the entry is found under the
  // shortened name.
  EXPECT_EQ(t.find(long_name.substr(0, 301).c_str())->name.size(), 301u);
}

class RewriteEngineTest : public ::testing::Test {
 protected:
  // Runs before each test, so library_init has to tolerate a library that is already up.
  void SetUp() override { library_init(); }
  // A root held once, as a handle holds it.
  ENode* parse(const char* text) {
    ENode* n = parse_root(text);
    n->hold();
    return n;
  }
  // A root without holders, as the engine hands it to a rule.
  ENode* parse_root(const char* text) {
    return thread_parser()->parse_text(common::work_string(text), nullptr);
  }
  std::string text(ENode* n) { return print_expression(n, 0).str(); }
};

TEST_F(RewriteEngineTest, RepeatedWildcardsDemandEqualSubtrees) {
  // A canonical-set pattern keeps its parsed shape (a simplified one would read #1^2).
  PatternRule rule(*thread_parser(), "#1 * #1", "@sqrt(#1)", RS_CANONICAL);
  ENode* same = parse_root("@mean(2) * @mean(2)");
  ENode* other = parse_root("@mean(2) * @mean(3)");
  // apply may put a new root into the slot, so from here on the tree is reached through slot and
  // no longer through same.
  ENode* slot = same;
  EXPECT_EQ(rule.apply(&slot), 1);
  EXPECT_EQ(text(slot), "@mean(2)^(1/2)");  // the template is kept simplified
  slot->dispose();
  slot = other;
  // The arguments 2 and 3 differ, so the second #1 fails to match and the tree must come back
  // unchanged.
  EXPECT_EQ(rule.apply(&slot), 0);
  EXPECT_EQ(text(slot), "@mean(2)*@mean(3)");
  slot->dispose();
}

TEST_F(RewriteEngineTest, TemplateUsesOfOneWildcardAreIndependentCopies) {
  PatternRule rule(*thread_parser(), "@sqrt(#1)", "@sum(#1) + @mean(#1)", RS_CANONICAL);
  ENode* slot = parse_root("@sqrt(@max(1))");
  // The next lines walk into the result, so the test stops here if the rule did not fire.
  ASSERT_EQ(rule.apply(&slot), 1);
  ASSERT_EQ(slot->count, 2);
  // A node has one parent and one pair of siblings, so both uses of #1 need their own node, equal
  // in structure but not in address.
  EXPECT_NE(slot->first->first, slot->last->first);
  EXPECT_TRUE(slot->first->first->structural_equal(slot->last->first));
  slot->dispose();
}

TEST_F(RewriteEngineTest, InnermostErrorReplacesTheWholeTree) {
  ENode* e = parse("log(@mean(1, \"a\") + 2)");
  ENode* err = new ErrorENode("boom");
  ENode* inner = e->first->first->last;  // the string
  inner->replace_with(err);
  evaluate(&e, 3);
  // The error sat three levels down, below the log, the sum and the @mean call, yet it ends up as
  // the root. e was updated through its address.
  EXPECT_EQ(e->type(), NT_ERROR);
  EXPECT_EQ(text(e), "<\"boom\">");
  e->release();
}

TEST_F(RewriteEngineTest, CleanupAndInitialiseAgain) {
  library_cleanup();
  // After cleanup both accessors return null, and a second library_init must build everything
  // needed to parse and evaluate again.
  EXPECT_EQ(library_function_table(), nullptr);
  EXPECT_EQ(thread_parser(), nullptr);
  library_init();
  ASSERT_NE(thread_parser(), nullptr);
  ENode* e = parse("2 + 3");
  evaluate(&e, 3);
  EXPECT_EQ(text(e), "5");
  e->release();
}

}  // namespace
}  // namespace tabrix::cas
