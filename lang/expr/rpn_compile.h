#pragma once
// The compile driver: guards against a text compiled within its own compilation, prepares the
// text, reads the target of an assignment, parses, writes the end block, checks that strings
// and numbers are used where they belong and fixes the target kind.
#include <string>

class RPNequation;

// Compile flags.
inline constexpr int kCompileScanMode = 0x1;
inline constexpr int kCompileMakeCoefList = 0x2;
inline constexpr int kCompileNoSubexpressions = 0x8;
inline constexpr int kCompileTargetByResult = 0x10;
inline constexpr int kCompileResidualForm = 0x20;
inline constexpr int kCompileModelEquation = 0x40;
inline constexpr int kCompileNewTarget = 0x100;
inline constexpr int kCompileNewSeries = 0x200;
// The left side may be an expression: one without coefficients is the target as an expression
// series; otherwise the equation becomes lhs - (rhs) against the page's zero series.
inline constexpr int kCompileLeftExpression = 0x1000;
inline constexpr int kCompileNormalise = 0x2000;
inline constexpr int kCompileAssignment = 0x8000;
// Series generation.
inline constexpr int kCompileGenr = 0xA100;

// Compiles text into equation. Errors in the thread's error state.
void rpn_compile(RPNequation& equation, const std::string& text, int flags, int tolerance = 0, bool fuse = true);
// The compilation alone (no guard, no preparation): subexpressions and lag-polynomial arguments.
void rpn_compile_text(RPNequation& equation, const std::string& text, int flags, bool fuse, int tolerance = 0);
// Cuts a comment, trims, moves an "@ " sample clause into the equation and upper-cases the
// words outside quoted strings.
std::string rpn_prepare_text(RPNequation& equation, const std::string& text);
// Builds the residual form of a compiled assignment: left side minus right side, compiled with
// the equation's model-equation flag only. An equation without an assignment sign is its own.
void rpn_compile_residual(RPNequation& equation);
// Number of texts this thread is compiling at the moment (the guard stack).
int rpn_compile_depth();
