#pragma once
// Integer arithmetic texts of observation offsets and list lags ("2", "-1", "2*3", "(1+2)^2"):
// + - * / ^ and parentheses over whole numbers; division truncates toward zero.
#include "platform/tabrixcommon/vstring.h"

// False when the text is not such an expression (nothing is set in the error state); plain
// reports a text that is a single signed integer.
bool eval_integer_text(const vstring& text, long& value, bool* plain = nullptr);
