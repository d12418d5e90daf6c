#include "lang/expr/rpn_expr_set_text.h"

#include <cctype>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

std::string symbolic_text(mathexpr_box* node, int printOption) {
  std::vector<char> buffer(256);
  int length = 0;
  for (;;) {
    mathexpr_as_text(node, buffer.data(), static_cast<int>(buffer.size()), &length, printOption);
    if (length < static_cast<int>(buffer.size())) break;
    buffer.resize(static_cast<size_t>(length) + 1);
  }
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string symbolic_cell_text(mathexpr_box* node) {
  vstring text(symbolic_text(node, 1));
  text.uprnq();
  text.removeCharacter('"');
  // The library prints calls without arguments as NAME(); the expression language writes them
  // as the bare name (NRND, @TREND).
  std::string out = text.str();
  for (size_t i = 1; i + 1 < out.size(); ++i) {
    const unsigned char before = static_cast<unsigned char>(out[i - 1]);
    if (out[i] == '(' && out[i + 1] == ')' && (std::isalnum(before) || before == '_')) out.erase(i, 2);
  }
  return out;
}
