#include "data/workfile/matrix/operand_errors.h"

#include "core/errors/error_state.h"
#include "core/objects/type_words.h"

int32_t operand_error_code(int op) {
  switch (op) {
    case '*': case kOperatorKronecker: return 172;  // "multiplied by"
    case '+': return 170;                            // "added to"
    case '-': return 171;                            // "subtracted from"
    case '/': return 173;                            // "divided by"
    case '^': return 115;                            // "raised to"
    case '=': return 174;                            // "assigned to"
    case '(': return 247;                            // "sent to function which operates on a"
    case ')': return 601;                            // "sent to a function which is expecting a"
    case kOperatorConvert: case kOperatorConvertNA: return 151;  // "converted to"
    default:
      if (op >= 269 && op <= 276) return 217;        // "compared with"
      return 0;
  }
}

vstring lower_type_word(int type) {
  vstring word = object_type_word(type, false);
  word.lwr();
  return word;
}

vstring capitalised_type_word(int type) {
  vstring word = lower_type_word(type);
  if (!word.isNull()) word.str()[0] = static_cast<char>(word.str()[0] - 'a' + 'A');
  return word;
}

void operand_type_error(int op, int leftType, int rightType, const vstring& leftText, const vstring& rightText) {
  const int32_t code = operand_error_code(op);
  if (!code) return;
  if (op == '-') {
    SetErrorText(code, capitalised_type_word(rightType) + rightText, lower_type_word(leftType) + leftText);
    return;
  }
  SetErrorText(code, capitalised_type_word(leftType) + leftText, lower_type_word(rightType) + rightText);
}
