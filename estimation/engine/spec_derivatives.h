#pragma once
// Analytic derivatives of a specification's right-hand side with respect to its coefficients,
// from the symbolic expression library: one entry per coefficient, a constant, an expression
// text to compile, or numeric (the library cannot give it, or analytic derivatives are off).
#include <string>
#include <vector>

inline constexpr int kDerivNumeric = -2;
inline constexpr int kDerivConstant = -1;
inline constexpr int kDerivProgram = 0;

// Dependency classes of the symbolic library.
inline constexpr int kDepUnusable = 0;
inline constexpr int kDepRandom = 1;
inline constexpr int kDepConstant = 2;
inline constexpr int kDepCoefsOnly = 3;
inline constexpr int kDepDataOnly = 4;
inline constexpr int kDepDataAndCoefs = 5;

struct CoefDerivative {
  int entry = kDerivNumeric;
  double constant = 0;
  std::string text;  // the expression, upper case, for entry kDerivProgram
  int kind = 0;      // 0 numeric, 2 constant, else the dependency class
};

// coefficients holds the texts of the coefficient references ("C(1)", ...) in estimation order.
// With analytic false only derivatives that are numbers are kept. False with error 707 for a
// specification that draws random numbers, error 14 for a coefficient list the library cannot
// read; a right-hand side it cannot parse leaves every entry numeric and succeeds.
bool BuildSpecDerivatives(const std::string& lhs, const std::string& rhs, const std::string& coefName,
                          const std::vector<std::string>& coefficients, bool analytic,
                          std::vector<CoefDerivative>& out);

// The lower triangle of second derivatives of the right-hand side: row i holds j = 0..i, each
// "-(TEXT)" (the derivative of the residual), or "NA" where the library gives none. Left empty
// when the library cannot read the right-hand side.
void BuildSecondSpecDerivatives(const std::string& rhs, const std::string& coefName,
                                const std::vector<std::string>& coefficients,
                                std::vector<std::vector<std::string>>& out);

// The text parsed, simplified and printed by the symbolic library (the text itself when the
// library cannot read it).
std::string SimplifiedExpression(const std::string& text, const std::string& coefName);
// A number as the derivative tables print it ("g.16"; "NA" for NA).
std::string number_text_g16(double v);
