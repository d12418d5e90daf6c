/*
 * Answers which type code a name has, and uses the symbolic library to find what a whole
 * expression depends on. Names starting with @ are settled from a fixed list, other names by a
 * lookup in the current workfile page. The two callbacks share this path and differ only in the
 * code given to a name that neither step knows.
 */
#include "lang/expr/rpn_symbol_classes.h"

#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixcas/interface/tabrixcas.h"

namespace {

constexpr int kLinkType = 45;

// @-names that are no page objects: observation-dependent values are data, @COEF reads the
// coefficients, the rest are fixed numbers.
int fixed_name_type(const std::string& upper, int defaultType) {
  static const char* const kData[] = {"@YEAR",    "@MONTH", "@QUARTER", "@DAY",   "@WEEKDAY", "@DATE",
                                      "@ENDDATE", "@OBSNUM", "@OBSID",  "@CROSSID", "@CELLID"};
  // The comparison is exact, so the caller must pass the name in upper case.
  for (const char* name : kData) {
    if (upper == name) return kSymbolTypeSeries;
  }
  if (upper == "@COEF") return kSymbolTypeCoefficient;
  if (upper == "@PI" || upper == "@LOG2PI") return kSymbolTypeScalar;
  return defaultType;
}

struct ExprDeleter {
  // Lets unique_ptr release the parsed expression on every return path.
  void operator()(mathexpr_box* h) const { mathexpr_destroy(h); }
};

}  // namespace

int ClassifySymbol(const std::string& name, int defaultType) {
  if (ErrorCode() != 0) return kSymbolTypeNone;
  const std::string upper = tabrix::common::upper_ascii(name);
  // This comes before the page lookup, so @-names are classified even when no workfile is open.
  if (!upper.empty() && upper[0] == '@') return fixed_name_type(upper, defaultType);
  workfile* page = current_workfile();
  if (!page) return defaultType;
  nobject* object = page->FindObject(vstring(upper), 0, false);
  if (!object) return defaultType;
  const int type = object->TypeCode();
  // A link answers with the kind of its data instead of its own code. The cast relies on objects
  // with this type code being series.
  if (type == kLinkType) return static_cast<series*>(object)->DataKind();
  return type;
}

// A std::string must not be built from a null pointer, so a null name is replaced first.
int classify_symbol_as_series(const char* name) { return ClassifySymbol(name ? name : "", kSymbolTypeSeries); }

int classify_symbol_strict(const char* name) { return ClassifySymbol(name ? name : "", kSymbolTypeNone); }

int SymbolicPriority(const std::string& text, mathsymtable* table) {
  if (ErrorCode() != 0 || !current_workfile() || text == "NA") return kExprKindInvalid;
  std::unique_ptr<mathexpr_box, ExprDeleter> node(mathexpr_create(table, text.c_str()));
  if (!node) return kExprKindInvalid;
  // The priority is read after evaluation because the kind describes the simplified expression,
  // not the text as typed.
  mathexpr_evaluate(node.get(), 3);
  return mathexpr_get_priority(node.get());
}
