#pragma once
// The expression text expander: rewrites an expression text so that it no longer depends on
// objects whose meaning lives elsewhere — formula series become their formulas, group elements
// their member series, scalars and vector elements their current values — and shifts every lag.
// Works token by token on the text and leaves what it does not recognise exactly as written.
#include <string>
#include <vector>

class ExprPage;

struct ExpansionOptions {
  int lagShift = 0;                 // added to every lag of series, samples and date functions
  bool expandFormulas = false;      // formula series become their formulas
  bool expandCoefficients = false;  // coefficient elements become their values
  bool expandOther = false;         // scalars and vector elements become their values
  bool foreignAsSeries = false;     // names that are no objects of the page count as series
  // When given, only the formula series named here are replaced (upper case).
  const std::vector<std::string>* restriction = nullptr;
};

// Writes the expanded text into out; true when something was replaced (or an error became
// pending on the way, which stops the scan).
bool expand_expression_text(ExprPage& page, const std::string& text, std::string& out, const ExpansionOptions& options);
