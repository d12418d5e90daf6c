#pragma once
// What the names of a symbolic expression stand for. The symbolic library asks a symbol table's
// classification callback once for each name the table does not hold yet; the type code it
// returns decides whether an expression is constant, depends on coefficients, on data or on both.
#include <string>

struct mathsymtable;

// Dependence kinds of a symbolic expression (the library's priority).
inline constexpr int kExprKindInvalid = 0;
inline constexpr int kExprKindRandom = 1;
inline constexpr int kExprKindConstant = 2;
inline constexpr int kExprKindCoefficients = 3;
inline constexpr int kExprKindData = 4;
inline constexpr int kExprKindDataAndCoefficients = 5;

// Type codes the classification answers with besides those of page objects.
inline constexpr int kSymbolTypeScalar = 35;
inline constexpr int kSymbolTypeCoefficient = 43;
inline constexpr int kSymbolTypeSeries = 44;
inline constexpr int kSymbolTypeNone = 199;

// The type code of a name: a page object's type (a link gives the type of the data it carries),
// a fixed @-name's class, otherwise defaultType. 199 while an error is pending.
int ClassifySymbol(const std::string& name, int defaultType);
// Callbacks for mathsymtable_create: an unknown name counts as data, or is rejected.
int classify_symbol_as_series(const char* name);
int classify_symbol_strict(const char* name);
// The dependence kind of a text parsed with the table and simplified; 0 while an error is
// pending, when no workfile is open, or for "NA".
int SymbolicPriority(const std::string& text, mathsymtable* table);
