// Which rules are tried on which entry, in which order and rule set, and the pattern rules.
#include "libs/tabrixcas/engine/arith_rules.h"
#include "libs/tabrixcas/engine/deriv_rules.h"
#include "libs/tabrixcas/engine/equation_rules.h"
#include "libs/tabrixcas/engine/expand_rules.h"
#include "libs/tabrixcas/engine/library_state.h"
#include "libs/tabrixcas/engine/linear_rules.h"
#include "libs/tabrixcas/engine/list_rules.h"
#include "libs/tabrixcas/engine/normalize_rules.h"
#include "libs/tabrixcas/engine/stack_eval.h"
#include "libs/tabrixcas/engine/time_series_rules.h"

namespace tabrix::cas {

namespace {

// One row of the table below. Brackets in the texts count derivatives per argument, so
// @Gammainc[1,0] is the first derivative in the first argument. Mixed derivatives end in the same
// code by either order: from @Gammainc, argument 1 then 2 gives codes 1 and 4, and argument 2 then
// 1 gives codes 2 and 4.
struct PatternText {
  // The entry of the outermost call in the pattern, since a rule is only tried on calls of its own
  // entry: "log(#1)/log(10)" therefore sits on @divide and not on log.
  const char* entry;
  // Inverse rows must stay in different passes. @sqrt becomes @pow(#1, 1/2) under 0x2 and comes
  // back under 0x4, and @pc and 100*@pch do the same under 0x1 and 0x4. In one common pass they
  // would undo each other until the step limit.
  uint32_t mask;
  const char* pattern;
  // Uses only wildcards that the pattern binds, so every slot has a subtree when the copy is
  // built.
  const char* replacement;
};

// Patterns in registration order (numbers 1 to 65).
const PatternText kPatterns[] = {
    {"@sqrt", 0x2, "@sqrt(#1)", "@pow(#1, 1/2)"},
    {"@inv", 0x2, "@inv(#1)", "@pow(#1, -1)"},
    {"@pow", 0x4, "@pow(#1, 1/2)", "@sqrt(#1)"},
    {"log", 0x1, "Log(#1 ^ #2)", "#2 * Log(#1)"},
    {"log", 0x1, "Log(Exp(#1))", "#1"},
    {"log", 0x1, "Log[1](#1)", "#1 ^ -1"},
    {"@times", 0x1, "Exp(#1) * Exp(#2)", "Exp(#1 + #2)"},
    {"@pow", 0x1, "Exp(#1)^#2", "Exp(#2 * #1)"},
    {"exp", 0x1, "Exp[1](#1)", "Exp(#1)"},
    {"@log10", 0x2, "@Log10(#1)", "Log(#1)/Log(10)"},
    {"@logx", 0x2, "@Logx(#1,#2)", "Log(#1)/Log(#2)"},
    {"@divide", 0x4, "log(#1)/log(10)", "@log10(#1)"},
    {"@sin", 0x1, "@sin[1](#1)", "@cos(#1)"},
    {"@cos", 0x1, "@cos[1](#1)", "-@sin(#1)"},
    {"@tan", 0x1, "@tan[1](#1)", "@cos(#1)^-2"},
    {"@asin", 0x1, "@asin[1](#1)", "(1 - #1^2)^(-1/2)"},
    {"@acos", 0x1, "@acos[1](#1)", "-((1 - #1^2)^(-1/2))"},
    {"@atan", 0x1, "@atan[1](#1)", "(1+#1^2)^-1"},
    {"@sinh", 0x1, "@sinh[1](#1)", "@cosh(#1)"},
    {"@cosh", 0x1, "@cosh[1](#1)", "@sinh(#1)"},
    {"@tanh", 0x1, "@tanh[1](#1)", "1 - @tanh(#1)^2"},
    {"@asinh", 0x1, "@asinh[1](#1)", "(1 + #1^2)^(-1/2)"},
    {"@acosh", 0x1, "@acosh[1](#1)", "(#1^2 - 1)^(-1/2)"},
    {"@atanh", 0x1, "@atanh[1](#1)", "(1 - #1^2)^-1"},
    {"@abs", 0x1, "@abs[1](#1)", "@recode(#1>=0, 1, -1)"},
    {"@gamma", 0x1, "@Gamma[1](#1)", "@Gammader(#1)"},
    {"@gammalog", 0x1, "@Gammalog[1](#1)", "@Digamma(#1)"},
    {"@digamma", 0x1, "@Digamma[1](#1)", "@Trigamma(#1)"},
    {"@gammainc", 0x1, "@Gammainc[1,0](#1, #2)", "@Gammaincder(#1, #2, 1)"},
    {"@gammaincder", 0x1, "@Gammaincder[1,0,0](#1, #2, 1)", "@Gammaincder(#1, #2, 3)"},
    {"@gammaincder", 0x1, "@Gammaincder[0,1,0](#1, #2, 1)", "@Gammaincder(#1, #2, 4)"},
    {"@gammainc", 0x1, "@Gammainc[0,1](#1, #2)", "@Gammaincder(#1, #2, 2)"},
    {"@gammaincder", 0x1, "@Gammaincder[1,0,0](#1, #2, 2)", "@Gammaincder(#1, #2, 4)"},
    {"@gammaincder", 0x1, "@Gammaincder[0,1,0](#1, #2, 2)", "@Gammaincder(#1, #2, 5)"},
    {"@betainc", 0x1, "@Betainc[1,0,0](#1, #2, #3)", "@Betaincder(#1, #2, #3, 1)"},
    {"@betaincder", 0x1, "@Betaincder[1,0,0,0](#1, #2, #3, 1)", "@Betaincder(#1, #2, #3, 4)"},
    {"@betaincder", 0x1, "@Betaincder[0,1,0,0](#1, #2, #3, 1)", "@Betaincder(#1, #2, #3, 5)"},
    {"@betaincder", 0x1, "@Betaincder[0,0,1,0](#1, #2, #3, 1)", "@Betaincder(#1, #2, #3, 6)"},
    {"@betainc", 0x1, "@Betainc[0,1,0](#1, #2, #3)", "@Betaincder(#1, #2, #3, 2)"},
    {"@betaincder", 0x1, "@Betaincder[1,0,0,0](#1, #2, #3, 2)", "@Betaincder(#1, #2, #3, 5)"},
    {"@betaincder", 0x1, "@Betaincder[0,1,0,0](#1, #2, #3, 2)", "@Betaincder(#1, #2, #3, 7)"},
    {"@betaincder", 0x1, "@Betaincder[0,0,1,0](#1, #2, #3, 2)", "@Betaincder(#1, #2, #3, 8)"},
    {"@betainc", 0x1, "@Betainc[0,0,1](#1, #2, #3)", "@Betaincder(#1, #2, #3, 3)"},
    {"@betaincder", 0x1, "@Betaincder[1,0,0,0](#1, #2, #3, 3)", "@Betaincder(#1, #2, #3, 6)"},
    {"@betaincder", 0x1, "@Betaincder[0,1,0,0](#1, #2, #3, 3)", "@Betaincder(#1, #2, #3, 8)"},
    {"@betaincder", 0x1, "@Betaincder[0,0,1,0](#1, #2, #3, 3)", "@Betaincder(#1, #2, #3, 9)"},
    {"@cbeta", 0x1, "@cbeta[1,0,0](#1, #2, #3)", "@dbeta(#1, #2, #3)"},
    {"@cchisq", 0x1, "@cchisq[1,0](#1, #2)", "@dchisq(#1, #2)"},
    {"@cexp", 0x1, "@cexp[1,0,0](#1, #2, #3)", "@dexp(#1, #2, #3)"},
    {"@cextreme", 0x1, "@cextreme[1](#1)", "@dextreme(#1)"},
    {"@cfdist", 0x1, "@cfdist[1, 0, 0](#1, #2, #3)", "@dfdist(#1, #2, #3)"},
    {"@cgamma", 0x1, "@cgamma[1, 0, 0](#1, #2, #3)", "@dgamma(#1, #2, #3)"},
    {"@cged", 0x1, "@cged[1, 0](#1, #2)", "@dged(#1, #2)"},
    {"@clogistic", 0x1, "@clogistic[1](#1)", "@dlogistic(#1)"},
    {"@logit", 0x1, "@logit[1](#1)", "@dlogistic(#1)"},
    {"@clognorm", 0x1, "@clognorm[1, 0, 0](#1, #2, #3)", "@dlognorm(#1, #2, #3)"},
    {"@cnorm", 0x1, "@cnorm[1](#1)", "@dnorm(#1)"},
    {"@qnorm", 0x1, "@qnorm[1](#1)", "1/@dnorm(@qnorm(#1))"},
    {"@ctdist", 0x1, "@ctdist[1,0](#1,#2)", "@dtdist(#1, #2)"},
    {"@pc", 0x1, "@pc(#1)", "100*@pch(#1)"},
    {"@times", 0x4, "100*@pch(#1)", "@pc(#1)"},
    {"@pca", 0x1, "@pca(#1)", "100*@pcha(#1)"},
    {"@times", 0x4, "100*@pcha(#1)", "@pca(#1)"},
    {"@pcy", 0x1, "@pcy(#1)", "100*@pchy(#1)"},
    {"@times", 0x4, "100*@pchy(#1)", "@pcy(#1)"},
};

// Numbers count from 1, so number 4 reads kPatterns[3], the logarithm of a power. The number must
// lie within the table, and the entry must already exist in t, because the result of find is used
// without a test.
void add_pattern(FunctionTable& t, ExprParser& parser, int number) {
  const PatternText& p = kPatterns[number - 1];
  t.find(p.entry)->add_rule(new PatternRule(parser, p.pattern, p.replacement, p.mask));
}

// Registers a coded rule. R needs a constructor that takes the mask; a call without one puts the
// rule in RS_SIMPLIFY. As with add_pattern, the entry has to be in the table beforehand.
template <typename R>
void add(FunctionTable& t, const char* entry, uint32_t mask = RS_SIMPLIFY) {
  t.find(entry)->add_rule(new R(mask));
}

}  // namespace

// The order of these calls is behaviour: rules on the same entry are tried in the order they are
// added, and each success changes the tree that the next one sees. Both the built-in entries and a
// usable parser must be ready, as the pattern rules are built from text here.
void register_rules(FunctionTable& t, ExprParser& parser) {
  add<AndRule>(t, "@and");
  add<OrRule>(t, "@or");
  add<PlusRule>(t, "@plus");
  add<PlusRule2>(t, "@plus");
  // PlusRule4 goes ahead of PlusRule3 within the same rule set, so the numbers in the class names
  // do not give the order.
  add<PlusRule4>(t, "@plus", RS_FACTOR);
  add<PlusRule3>(t, "@plus", RS_FACTOR);
  add<PlusRule5>(t, "@plus", RS_DISPLAY);
  add<TimesRule>(t, "@times");
  // TimesRule3 likewise gets its chance before TimesRule2.
  add<TimesRule3>(t, "@times");
  add<TimesRule2>(t, "@times");
  add<TimesRule4>(t, "@times", RS_EXPAND);
  add<TimesRule5>(t, "@times", RS_DISPLAY);
  add<TimesRule6>(t, "@times", RS_DISPLAY);
  add<PowerRule>(t, "@pow");
  add<PowerRule2>(t, "@pow");
  add<PowerRule3>(t, "@pow");
  add<PowerRule5>(t, "@pow", RS_EXPAND);
  add<PowerRule6>(t, "@pow", RS_DISPLAY);
  add<UPlusRule>(t, "@UnaryPlus", RS_CANONICAL);
  add<UMinusRule>(t, "@UnaryMinus", RS_CANONICAL);
  add<MinusRule>(t, "@minus", RS_CANONICAL);
  // Pattern 12 later adds a second rule to @divide, for the opposite end of the evaluation: it
  // restores @log10 from a quotient of logarithms.
  add<DivideRule>(t, "@divide", RS_CANONICAL);
  // Patterns of the roots, then the display and logarithm patterns in their table order.
  add_pattern(t, parser, 1);
  add_pattern(t, parser, 2);
  // Lands behind the PowerRule classes on @pow, so those see a power before it can turn into
  // @sqrt. Pattern 8 joins the same entry later, in the loop.
  add_pattern(t, parser, 3);
  // LogRule and ExpRule must precede the loop to stay ahead of patterns 4 to 6 on log and pattern
  // 9 on exp.
  add<LogRule>(t, "log");
  add<ExpRule>(t, "exp");
  // Starts at 4 because 1 to 3 are already in place. The upper bound is written out, so a row
  // added to the table needs it raised, and a row inserted in the middle shifts the numbers used
  // above.
  for (int i = 4; i <= 65; ++i) add_pattern(t, parser, i);

  add<LagRule1>(t, "@lag");
  // Kept out of the default set: this rule, like the others under RS_LAGS, acts only when the
  // caller's mask asks for that set.
  add<LagRule2>(t, "@lag", RS_LAGS);
  add<DifferenceRule1>(t, "d");
  add<DifferenceRule2>(t, "d");
  add<DifferenceRule3>(t, "d", RS_DISPLAY);
  add<DifferenceRule5>(t, "d", RS_DISPLAY);
  add<DifferenceRule6>(t, "d", RS_DISPLAY);
  add<DifferenceRule7>(t, "d", RS_LAGS);
  add<LogDiffRule1>(t, "dlog", RS_CANONICAL);
  add<MovsumRule1>(t, "@movsum", RS_LAGS);
  add<MovavRule1>(t, "@movav", RS_LAGS);
  // Pattern 60 rewrites @pc(x) as 100*@pch(x), so this rule can also reach what was entered as
  // @pc. Patterns 62 and 64 do the same for @pcha and @pchy.
  add<PchRule1>(t, "@pch", RS_LAGS);
  add<PchyRule1>(t, "@pchy", RS_LAGS);
  add<PchaRule1>(t, "@pcha", RS_LAGS);

  // The eight @deriv rules share one rule set, so their position alone decides which is tried
  // first; it does not follow their numbers. Bracketed calls such as @sin[1](x) are resolved by
  // the patterns on the function's own entry.
  add<DerivRule7>(t, "@deriv");
  add<DerivRule2>(t, "@deriv");
  add<DerivRule3>(t, "@deriv");
  add<DerivRule4>(t, "@deriv");
  add<DerivRule8>(t, "@deriv");
  add<DerivRule6>(t, "@deriv");
  add<DerivRule>(t, "@deriv");
  add<DerivRule5>(t, "@deriv");
  add<HasUnknownDerivsRule>(t, "@HasUnknownDerivs");
  add<DerivxRule>(t, "@derivx");
  add<TaylorRule>(t, "@taylor");

  add<ExpandTimeRule>(t, "@expandtime");
  add<FlattenRule>(t, "@flatten");
  add<IsNumericRule>(t, "@IsNumeric");
  add<IsConstantRule>(t, "@IsConstant");
  add<IsLinearRule>(t, "@IsLinear");
  add<LinExpandRule>(t, "@LinExpand");
  add<LinCoefsRule>(t, "@LinCoefs");
  add<LinCollectRule>(t, "@LinCollect");
  add<IsPolynomialRule>(t, "@IsPolynomial");
  add<SymlistRule>(t, "@SymList");
  add<IRange1DRule>(t, "@IRange1D");
  add<IRange2DRule>(t, "@IRange2D");
  add<SortRule>(t, "@sort");
  add<JoinRule>(t, "@join");
  add<UnionRule>(t, "@union");
  add<IntersectRule>(t, "@intersection");
  add<ComplementRule>(t, "@complement");
  // Produces the @sublist and @list calls that get stack_pass as their callback below.
  add<SubexprRule>(t, "@subexpr");
  add<ReplaceRule>(t, "@replace_expr");
  add<ReplaceRuleEx>(t, "@replace_expr_ex");
  add<FindRule>(t, "@find");
  add<EqKeepRule>(t, "@eqkeep");
  add<ImplicitRule>(t, "@implicit");

  add<NormalizeRule1>(t, "@normalize");
  add<NormalizeRule2>(t, "@normalize");
  add<NormalizeRule3>(t, "@normalize");
  add<NormalizeRule4>(t, "@normalize");
  // Unlike the four before it, this one is registered for RS_CANONICAL.
  add<NormalizeRule5>(t, "@normalize", RS_CANONICAL);

  // Callbacks give entries a numeric meaning in stack evaluation, where a call without one yields
  // NA. None is set here for @minus, @divide or @sqrt, so such calls have to be rewritten into
  // sums, products and powers first.
  t.find("@plus")->callback = stack_sum;
  t.find("@times")->callback = stack_product;
  t.find("@pow")->callback = stack_power;
  t.find("log")->callback = stack_log;
  t.find("exp")->callback = stack_exp;
  // Lists keep all their values on the stack, which leaves the temporaries in place while the main
  // expression is computed.
  t.find("@list")->callback = stack_pass;
  t.find("@sublist")->callback = stack_pass;
}

}  // namespace tabrix::cas
