#pragma once
// Rewrites of a statement line made before it is scanned.
#include "platform/tabrixcommon/vstring.h"

// A minus that follows "(" or "=" and whose operand is raised to a power becomes a subtraction
// from zero ("= -2^2" reads as "= 0-2^2", so the value is -4). The operand ends at the first
// "*", "+", "-", "/" or "^" outside parentheses, or where its own group closes. Text inside
// double quotes is left alone.
void minus_power_rewrite(vstring& text);
