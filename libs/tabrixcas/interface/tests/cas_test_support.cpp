/*
 * Gives tests a ready symbol table and turns expressions into strings, so a test can state its
 * expected result as text. Both simplify and reprint parse into a scoped handle and end in
 * text_of; only simplify evaluates in between.
 */
#include "libs/tabrixcas/interface/tests/cas_test_support.h"

#include <vector>

namespace tabrix::cas::testing {

namespace {
int resolve_as_series(const char*) { return kSeries; }
}  // namespace

CasSession::CasSession() : table_(mathsymtable_create(resolve_as_series, 1)) {
  // Added before any parsing, or the resolver would make these names series.
  mathsymtable_add(table_, "c", kCoef);
  mathsymtable_add(table_, "s", kScalar);
  mathsymtable_add(table_, "m", kMatrix);
}

CasSession::~CasSession() { mathsymtable_destroy(table_); }

std::string text_of(mathexpr h, int flags) {
  std::vector<char> buf(64);
  int len = 0;
  for (;;) {
    mathexpr_as_text(h, buf.data(), static_cast<int>(buf.size()), &len, flags);
    // A length that fills the buffer may mean cut text, so the loop retries with one byte more
    // than reported until room is left.
    if (len < static_cast<int>(buf.size())) break;
    buf.resize(static_cast<size_t>(len) + 1);
  }
  return std::string(buf.data(), static_cast<size_t>(len));
}

std::string CasSession::simplify(const std::string& text) const {
  Handle h(parse(text));
  mathexpr_evaluate(h, 3);
  return text_of(h);
}

std::string CasSession::reprint(const std::string& text, int flags) const {
  Handle h(parse(text));
  return text_of(h, flags);
}

}  // namespace tabrix::cas::testing
