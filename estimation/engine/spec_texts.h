#pragma once
// The texts an estimated specification leaves with its equation: the explicit form with
// numbered coefficients, the representation (PDL terms by their lags), its expansion, the
// coefficient names and the output labels. Each is saved under its own key.
#include <string>
#include <utility>
#include <vector>

#include "estimation/engine/pdl_terms.h"

class series_list;
class workfile;

struct EqSpecTexts {
  std::string specification;     // as the user wrote it
  std::string explicitText;      // "Y = C(1) + C(2)*X + C(3)*PDL01"
  std::string representation;    // "Y = C(1) + C(2)*X + C(4)*Z + C(5)*Z(-1)"
  std::string expandedRepresentation;
  std::string coefNames;         // "C(1) C(2) C(3)"
  std::string meanLabels;        // "C X PDL01 @ Z Z(-1) "
  std::string extraLabels;       // labels of coefficients outside the mean equation
  std::string dependent;

  // The texts with the keys they are saved under, in the saved order.
  std::vector<std::pair<std::string, std::string>> Keyed() const;
  // Sets the text of a saved key; false for a key this record does not keep.
  bool SetKeyed(const std::string& key, const std::string& text);
  bool Empty() const { return specification.empty() && explicitText.empty(); }
};

// A regressor name written as the right operand of "*": anything but a name or a lagged name is
// parenthesised ("X", "X(-1)", "(GRP=1)", "(LOG(X))").
std::string multiplication_operand(const std::string& name);
// The name of lag l of a PDL term's series as the representation writes it ("Z(-2)"; an
// expression is parenthesised first).
std::string PdlLagName(const std::string& seriesText, int lag);

// The texts of a list specification: regressors member 1 on of the list (member 0 the dependent
// variable), the PDL terms whose constructed regressors close the list, coefficient names
// coefName(1) .. coefName(k + lag total).
EqSpecTexts ListSpecTexts(const std::string& specification, const series_list& regressors,
                          const std::vector<PdlTerm>& pdl, const std::string& coefName);
// The texts of an explicit specification "Y = C(1) + C(2)*X" with its coefficient names.
EqSpecTexts ExprSpecTexts(const std::string& specification, const std::vector<std::string>& coefNames);
// Groups in the representation replaced by their members; the expanded representation with
// formula series replaced by their formulas as well.
void ExpandRepresentation(workfile& page, EqSpecTexts& texts);
