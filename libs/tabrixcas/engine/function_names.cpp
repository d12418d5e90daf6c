// The built-in names of the function table, their flags and operator forms.
#include <initializer_list>

#include "libs/tabrixcas/engine/function_table.h"
#include "libs/tabrixcas/engine/lexer.h"

namespace tabrix::cas {

namespace {

// Registers plain names that share one set of flags. The returned entries are dropped, so a name
// that needs an alias, a signature or an operator form has to call t.add itself.
void add_all(FunctionTable& t, std::initializer_list<const char*> names, uint32_t flags = 0) {
  for (const char* n : names) t.add(n, flags);
}

// Registers the names that also have an operator form, each with its kind and token. The
// next-to-last number rises from assignment through or, and, comparisons, sums, products and signs
// to powers, the customary order of binding, so a new operator has to be fitted into that scale.
// Operators of equal rank, such as plus and minus, share a value.
void add_operators(FunctionTable& t) {
  t.add("@list", 0, 0, FK_BRACKET, OP_LBRACE, OP_RBRACE, 999, 0);
  t.add("@assign", 0, 0, FK_INFIX, OP_ASSIGN, 0, 30, 1)->add_signature("2dd_d", 27);
  t.add("@or", 0x6, 0, FK_INFIX, OP_OR, 0, 40, 0);
  t.add("@and", 0x6, 0, FK_INFIX, OP_AND, 0, 50, 0);
  t.add("@lt", 0, 0, FK_INFIX, OP_LT, 0, 100, 0);
  t.add("@le", 0, 0, FK_INFIX, OP_LE, 0, 100, 0);
  t.add("@gt", 0, 0, FK_INFIX, OP_GT, 0, 100, 0);
  t.add("@ge", 0, 0, FK_INFIX, OP_GE, 0, 100, 0);
  t.add("@eq", 0, 0, FK_INFIX, OP_EQUAL, 0, 100, 1);
  t.add("@neq", 0, 0, FK_INFIX, OP_NEQ, 0, 100, 0);
  // The inner call creates the entry before the alias is attached to it, and both names then lead
  // to the same entry. This one has no operator form.
  t.add_alias("@not", t.add("not"));
  t.add("@plus", 0x37, 0, FK_INFIX, OP_PLUS, 0, 200, 0)->add_signature("2dd_d", 28);
  t.add("@minus", 0, 0, FK_INFIX, OP_MINUS, 0, 200, 0)->add_signature("2dd_d", 29);
  t.add("@times", 0x37, 0, FK_INFIX, OP_TIMES, 0, 500, 0)->add_signature("2dd_d", 30);
  t.add("@divide", 0, 0, FK_INFIX, OP_DIVIDE, 0, 500, 0)->add_signature("2dd_d", 31);
  // OP_PLUS and OP_MINUS are each registered twice, as infix and as prefix, so the token alone
  // does not identify the function; the kind must be considered too.
  t.add("@UnaryPlus", 0, 0, FK_PREFIX, OP_PLUS, 0, 600, 1);
  t.add("@UnaryMinus", 0x20, 0, FK_PREFIX, OP_MINUS, 0, 600, 1);
  t.add("@pow", 0x24, 0, FK_INFIX, OP_POWER, 0, 700, 0);
}

}  // namespace

// Fills the table with operators first and then the named functions. An alias needs an existing
// entry, so its target is added in the same statement or kept in a local. Which spelling is the
// alias varies: sin points to @sin, but @log points to log.
void populate_function_table(FunctionTable& t) {
  add_operators(t);
  FunctionEntry* sqrt = t.add("@sqrt");
  t.add_alias("@sqr", sqrt);
  t.add_alias("sqr", sqrt);
  t.add("@inv");
  t.add_alias("@log", t.add("log"));
  t.add_alias("@exp", t.add("exp"));
  add_all(t, {"@log10", "@logx", "@expm1", "@log1p", "@log1mexp", "@powm1", "@pow1pm1"});
  t.add_alias("sin", t.add("@sin"));
  t.add_alias("cos", t.add("@cos"));
  add_all(t, {"@tan", "@asin", "@acos", "@atan", "@sinh", "@cosh", "@tanh", "@asinh", "@acosh",
              "@atanh"});
  t.add_alias("abs", t.add("@abs"));
  t.add("@floor");
  t.add_alias("@ceil", t.add("@ceiling"));
  add_all(t, {"@round", "@mod", "@nan"});
  t.add_alias("@iif", t.add("@recode"));
  add_all(t, {"@isna", "@pmin", "@pmax"});
  add_all(t, {"@fact", "@factlog", "@gamma", "@gammader", "@gammalog"});
  t.add_alias("@psi", t.add("@digamma"));
  add_all(t, {"@trigamma", "@gammainc", "@gammaincder", "@gammaincinv", "@beta", "@betalog",
              "@betainc", "@betaincder", "@betainv", "@binom", "@binomlog", "@erf", "@erfc",
              "@logit"});
  // Generators of random values carry FF_RANDOM here and in the groups below, so a new one belongs
  // in a list with that flag.
  add_all(t, {"rnd", "nrnd"}, FF_RANDOM);
  static const char* const kDistributions[] = {
      "beta", "binom", "chisq", "exp", "extreme", "fdist", "gamma", "ged", "laplace",
      "logistic", "lognorm", "negbin", "norm", "pareto", "poisson", "tdist", "unif", "weib"};
  // Each distribution yields four names by prefix: norm gives @cnorm, @dnorm, @qnorm and @rnorm.
  // Only the @r name is marked random. A distribution added to the array gets all four at once.
  for (const char* d : kDistributions) {
    std::string base(d);
    // The joined string is a temporary that dies at the end of the statement, so add may rely on
    // the pointer only during the call.
    t.add(("@c" + base).c_str());
    t.add(("@d" + base).c_str());
    FunctionEntry* q = t.add(("@q" + base).c_str());
    // @cloglog shares the entry of @qextreme, so it needs no registration of its own.
    if (base == "extreme") t.add_alias("@cloglog", q);
    // The logistic draw keeps its historical spelling.
    std::string draw = base == "logistic" ? "@rlogisitc" : "@r" + base;
    t.add(draw.c_str(), FF_RANDOM);
  }
  add_all(t, {"@chisq", "@fdist", "@tdist", "@cbvnorm", "@dbvnorm"});
  t.add("@lag", FF_TIME_SERIES);
  // The flag sits on the entry, so it holds for d and @d alike.
  t.add_alias("@d", t.add("d", FF_TIME_SERIES));
  t.add_alias("@dlog", t.add("dlog", FF_TIME_SERIES));
  add_all(t, {"@movav", "@movsum", "@pch", "@pcha", "@pchy", "@pc", "@pca", "@pcy"},
          FF_TIME_SERIES);
  // These moving-window names get no flag, unlike @movav and @movsum just above, so code that
  // tests FF_TIME_SERIES treats the two groups differently.
  add_all(t, {"@movavc", "@movstdev", "@movstdevs", "@movstdevp", "@movvar", "@movvars",
              "@movvarp", "@movcov", "@movcovs", "@movcovp", "@movcor", "@movmax", "@movmin",
              "@movsumsq", "@movskew", "@movkurt", "@movobs", "@movnas", "@movinner", "@msum",
              "@mav", "@mavc", "@mstdev", "@mstdevs", "@mstdevp", "@mvar", "@mvars", "@mvarp",
              "@mcov", "@mcovs", "@mcovp", "@mcor", "@mmax", "@mmin", "@msumsq", "@mskew",
              "@mkurt", "@mobs", "@mnas", "@minner"});
  add_all(t, {"@trend", "@seas", "@before", "@during", "@after"}, FF_OBS_DEPENDENT);
  // The plain aggregates and the by-group forms in the next list both carry FF_AGGREGATE; keep the
  // flag when adding to either.
  add_all(t, {"@elem", "@cor", "@cov", "@inner", "@obs", "@mean", "@median", "@min", "@max",
              "@quantile", "@stdev", "@sum", "@sumsq", "@var", "@skew", "@kurt", "@nas"},
          FF_AGGREGATE);
  add_all(t, {"@obsby", "@meansby", "@mediansby", "@minsby", "@maxsby", "@quantilesby",
              "@stdevsby", "@sumsby", "@sumsqby", "@varsby", "@skewsby", "@kurtsby", "@nasby"},
          FF_AGGREGATE);
  add_all(t, {"@len", "@val", "@str", "@ltrim", "@rtrim", "@trim", "@upper", "@lower", "@left",
              "@right", "@mid", "@replace", "@instr", "@insert", "@dateadd", "@datediff",
              "@datefloor", "@datepart", "@dateval", "@datestr", "@strnow", "@map", "@unmap",
              "@unmaptxt", "@isperiod"});
  add_all(t, {"@mvgamma", "@mvgammalog"});
  // The matrix distributions are split into alternating lists because one add_all call applies one
  // set of flags: the @r names are random, the @d names are not.
  add_all(t, {"@rmvnorm", "@rmvnormc", "@rmvnormi", "@rmvnormic"}, FF_RANDOM);
  add_all(t, {"@dmvnorm", "@dmvnormc", "@dmvnormi", "@dmvnormic"});
  add_all(t, {"@rwish", "@rwishc", "@rwishi", "@rwishic"}, FF_RANDOM);
  add_all(t, {"@dwish", "@dwishc", "@dwishi", "@dwishic"});
  add_all(t, {"@riwish", "@riwishc", "@riwishi", "@riwishic"}, FF_RANDOM);
  add_all(t, {"@diwish", "@diwishc", "@diwishi", "@diwishic"});
  add_all(t, {"@qr", "@sweep", "@rsweep", "@cumsum", "@colcumsum", "@cumprod", "@colcumprod",
              "@seq", "@seqm", "@fracdiff", "@ytd", "@periodtodate", "@bridge", "@pctiles",
              "@colpctiles", "@stdize", "@colstdize", "@stdizep", "@colstdizep", "@demean",
              "@coldemean", "@demeanby", "@detrend", "@coldetrend", "@trendcoef",
              "@ctrendcoef", "@intercept", "@cintercept", "@trmean", "@ctrmean", "@dupsid",
              "@dupsobs", "@columns"});
  // The @r prefix does not imply randomness here: @rmean and @rsum are registered without
  // FF_RANDOM, while @rnorm has it.
  add_all(t, {"@rmas", "@robs", "@rvalcount", "@rsum", "@rmean", "@rmedian", "@rprod",
              "@rquantile", "@rstdev", "@rstdevp", "@rstdevs", "@rvar", "@rvarp", "@rvars",
              "@rsumsq", "@rfirst", "@rifirst", "@rlast", "@rilast", "@rimax", "@rimin",
              "@rmax", "@rmin"});
  t.add("@pmt");
  // @deriv, @N, @expand and @factor are the only names given FF_UNWRAP_SINGLE and a nonzero third
  // argument, a different RS_ value for each. They therefore cannot go through add_all, which
  // passes flags only.
  t.add("@deriv", FF_UNWRAP_SINGLE, RS_LAGS);
  add_all(t, {"@derivx", "@HasUnknownDerivs", "@taylor", "@IsNumeric", "@IsConstant",
              "@IsLinear", "@IsPolynomial", "@LinExpand", "@LinCollect", "@LinCoefs",
              "@SymList", "@IRange1D", "@IRange2D", "@sort", "@join", "@union",
              "@intersection", "@complement"});
  t.add("@N", FF_UNWRAP_SINGLE, RS_NUMERIC);
  t.add("@expand", FF_UNWRAP_SINGLE, RS_EXPAND);
  t.add("@factor", FF_UNWRAP_SINGLE, RS_FACTOR);
  add_all(t, {"@expandtime", "@flatten", "@subexpr", "@sublist", "@replace_expr",
              "@replace_expr_ex", "@find", "@eqkeep", "@normalize", "@implicit"});
  add_all(t, {"@cumdn", "@cumdp", "@dcumdn", "@dcumdp"});
}

}  // namespace tabrix::cas
