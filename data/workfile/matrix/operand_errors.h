#pragma once
// The operand-type error of operators and functions: one error whose name text is the
// capitalised type word of the left operand and whose detail is the lower-case word of the
// right one (for "-" the two are swapped), with the operator's message.
#include <cstdint>

#include "platform/tabrixcommon/vstring.h"

// Operator codes besides the characters of the operators.
inline constexpr int kOperatorKronecker = 1300;
inline constexpr int kOperatorConvert = 604;
inline constexpr int kOperatorConvertNA = 605;

// The error code of an operator (0 when the operator sets none).
int32_t operand_error_code(int op);
// Sets the error for op between the two type codes; leftText and rightText follow the words.
void operand_type_error(int op, int leftType, int rightType, const vstring& leftText = vstring(),
                        const vstring& rightText = vstring());
// A type word as the messages show it: first letter upper case, the rest lower case.
vstring capitalised_type_word(int type);
vstring lower_type_word(int type);
