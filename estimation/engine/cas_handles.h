#pragma once
// Owning handles of the symbolic library's expressions and symbol tables, and the resolver that
// reads every name outside the coefficient set as a series.
#include <memory>

#include "libs/tabrixcas/interface/tabrixcas.h"

inline constexpr int kCasTypeSeries = 44;
inline constexpr int kCasTypeCoef = 43;

inline int cas_resolve_as_series(const char*) { return kCasTypeSeries; }

struct CasExprDeleter {
  void operator()(mathexpr_box* h) const { mathexpr_destroy(h); }
};
using CasExpr = std::unique_ptr<mathexpr_box, CasExprDeleter>;

struct CasTableDeleter {
  void operator()(mathsymtable* t) const { mathsymtable_destroy(t); }
};
