#pragma once
// The stack interpreter of RPN programs and the per-thread string stack it shares with the
// string functions.
#include <string>

class RPNequation;

// Evaluates the program of equation at page row obs. Reads every operand through the
// observation test when the equation's range check is set or obs lies outside the rows the
// operands can be read at untested. Errors go to the thread's error state.
double rpn_interpret(const RPNequation& equation, int obs);
// The same with the calling thread's error record at hand.
struct ErrorState;
double rpn_interpret(const RPNequation& equation, int obs, ErrorState& errors);
// The evaluator forwarder stored by SelectEvaluator.
double rpn_interpret_entry(const RPNequation& equation, int obs);

// The calling thread's string stack: 24 slots; a string value travels as a quiet NaN whose low
// bits hold the slot number plus one (low bits 0: the empty text).
inline constexpr int kStringStackSlots = 24;
void string_stack_reset();
// Takes the next slot; when none is left, error 2118 and the last slot.
int string_stack_push();
void string_stack_pop();
void string_stack_pop2();
std::string& string_stack_slot(int slot);
double string_value_of_slot(int slot);
// The text a string value refers to (empty for low bits 0 or a value that is no reference).
const std::string& string_of_value(double value);
int string_slot_of_value(double value);
