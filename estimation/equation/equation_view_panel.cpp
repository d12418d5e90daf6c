/*
 * Keeps a set of an equation's views as panes, made from the command texts in its layout. Build
 * runs each text through the equation's method dispatch and stores the result; SampleChanged
 * estimates again first and then calls Build. Panes are matched to layout entries by position, so
 * a view that fails still takes its place as a null pane.
 */
#include "estimation/equation/equation_view_panel.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation.h"

namespace {

const char* const kTitles[kEqPaneTypeCount] = {"Equation results",
                                               "Representations",
                                               "Residual graph",
                                               "Gradient graph",
                                               "Scaled coefficients",
                                               "Coefficient covariance",
                                               "Residual histogram",
                                               "Coef. variance decomposition",
                                               "Variance inflation factors"};
// Indexed by pane type like kTitles, so the two tables must keep the same order.
const char* const kKeywords[kEqPaneTypeCount] = {"OUTPUT",   "REPRESENTATIONS", "RESIDS(G)",  "GRADS(G)", "COEFSCALE",
                                                 "COEFCOV",  "HIST",            "CVARDECOMP", "VARINF"};

}  // namespace

void EqViewLayout::SetDefaults() {
  rows = 1;
  cols = 0;
  paneTypes = {0, 2};
  paneKeys.clear();
  // The keys are derived from the types, here OUTPUT and RESIDS(G). Build reads only the keys, so
  // changing paneTypes alone does not change the panes.
  for (int type : paneTypes) paneKeys.push_back(EqViewKeyword(*this, type));
  colSplit1 = 100;
  colSplit2 = 0;
  rowSplit1 = 50;
  rowSplit2 = 50;
}

std::vector<std::string> EqViewTitles() { return std::vector<std::string>(kTitles, kTitles + kEqPaneTypeCount); }

std::string EqViewKeyword(const EqViewLayout&, int type) {
  return type >= 0 && type < kEqPaneTypeCount ? kKeywords[type] : "";
}

bool EqViewPanel::Build() {
  if (ErrorCode() != 0) return false;
  if (!eq_.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return false;
  }
  // Cleared only after the checks, so an equation without estimates keeps its old panes.
  panes_.clear();
  for (const std::string& key : eq_.ViewLayout().paneKeys) {
    // "RESIDS(G)": the keyword and its options.
    std::string word;
    std::vector<std::string> options;
    split_method_call(key, word, options);
    int code = eq_.ViewCodeByName(vstring(word));
    object* view = code > 0 ? run_object_method(eq_, code, word, options, vstring()) : nullptr;
    // Code 1 is the user break and is left pending for the test below. Other errors are cleared,
    // since a pending one would stop the views that follow.
    if (ErrorCode() != 0 && ErrorCode() != 1) {
      // A view this build cannot show leaves its pane empty; a user break ends the panel.
      ClearError();
      delete view;
      view = nullptr;
    }
    if (ErrorCode() != 0) return false;
    auto* pane = dynamic_cast<nobject*>(view);
    // A result that cannot be shown as a pane is freed here; otherwise the pane list takes
    // ownership.
    if (!pane) delete view;
    panes_.emplace_back(pane);
  }
  return true;
}

bool EqViewPanel::SampleChanged(const std::string& sampleText) {
  if (ErrorCode() != 0) return false;
  workfile* page = eq_.Page();
  if (!page) {
    SetError(kErrNoWorkfile);
    return false;
  }
  // A failed estimation returns before Build, so the panes of the previous sample remain.
  if (!eq_.Reestimate(*page, sampleText)) return false;
  return Build();
}
