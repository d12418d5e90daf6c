#pragma once
// The type check of a compiled program: numbers and strings where they belong; string forms of
// "+", the comparisons and @ISNA are chosen here.
class RPNequation;

enum class RpnValueType { kNumber, kString, kReference };

// Walks the program; returns the result type. Errors 857, 858, 859 and 862 in the thread's error
// state, named after the function where the design names it.
RpnValueType rpn_type_check(RPNequation& equation);
