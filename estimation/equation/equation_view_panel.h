#pragma once
// The view panel of an equation: several of its views at once under a sample slider. The layout
// record says which panes there are (each a view keyword of the equation) and how the window is
// split; the panel re-creates its panes through the equation's view dispatch and, when the
// slider moves, estimates the equation again over the new sample first.
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"

class Equation;

// Pane types: 0 results, 1 representations, 2 residual graph, 3 gradient graph, 4 scaled
// coefficients, 5 coefficient covariance, 6 residual histogram, 7 variance decomposition, 8
// variance inflation factors.
inline constexpr int kEqPaneTypeCount = 9;

struct EqViewLayout {
  int rows = 1;  // the panel has rows + 1 rows
  int cols = 0;  // and cols + 1 columns
  std::vector<std::string> paneKeys;  // the view command text of each pane
  std::vector<int> paneTypes;
  int colSplit1 = 100, colSplit2 = 0;  // column boundaries at colSplit1, colSplit1 + colSplit2, 100
  int rowSplit1 = 50, rowSplit2 = 50;

  EqViewLayout() { SetDefaults(); }
  // Results over the residual graph, each half the height.
  void SetDefaults();
};

// The pane titles in type order.
std::vector<std::string> EqViewTitles();
// The view keyword of a pane type; empty for a type outside the table.
std::string EqViewKeyword(const EqViewLayout& layout, int type);

class EqViewPanel {
public:
  explicit EqViewPanel(Equation& eq) : eq_(eq) {}
  // (Re-)creates every pane from its view text; a pane whose view fails stays empty and its
  // error is not kept. False with error 53 when the equation has no estimates.
  bool Build();
  // The slider moved: the equation is estimated again over the sample text (keeping it as its
  // sample) and the panes are re-created. On failure the error is pending and the panes stay.
  bool SampleChanged(const std::string& sampleText);
  int PaneCount() const { return static_cast<int>(panes_.size()); }
  nobject* Pane(int i) const { return panes_[static_cast<size_t>(i)].get(); }

private:
  Equation& eq_;
  std::vector<std::unique_ptr<nobject>> panes_;
};
