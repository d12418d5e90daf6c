#pragma once
// Code transforms of the compiler: the copy of another program with its observation offsets
// shifted, and the peephole pass that fuses frequent instruction sequences.
class RPNCompiler;
class RPNequation;

// Appends source's instructions (up to its end marker) to the program being compiled, every
// observation offset moved by shift; operands are entered in the current equation's lists.
void rpn_copy_shifted(RPNCompiler& compiler, const RPNequation& source, int shift);
// The same for the instructions from word `from` up to (not including) word `to`.
void rpn_copy_instructions(RPNCompiler& compiler, const RPNequation& source, int from, int to, int shift);
// Solves an assignment whose left side (compiled into left) is an expression of its target: appends
// to the program the inverse of the left side applied to the value of the right side. Error 426
// when the left side cannot be inverted.
void rpn_normalise(RPNCompiler& compiler, RPNequation& left);
// Rewrites the program with the fused opcodes.
void rpn_fuse(RPNequation& equation);
