/*
 * Checks the text lines that describe how an equation was estimated. Each case changes a common
 * nonlinear input and compares the whole list returned by DescribeSettings, so a missing line, an
 * extra line or a changed order fails. The two switches ask for the settings line and for the
 * initial values, and the input itself can still suppress either.
 */
#include "estimation/engine/settings_notes.h"

#include <gtest/gtest.h>

namespace {

// The base for all cases: it yields both lines when both are asked for, so each case shows the
// effect of its own change.
SettingsNoteInput nonlinear_fit() {
  SettingsNoteInput in;
  in.showOptions = true;
  in.convergence = 0.0001;
  in.derivativeKind = "analytic";
  in.initialValues = {{"C(1)", 0.5}, {"C(2)", 1}};
  return in;
}

TEST(SettingsNotes, LinesByCase) {
  const struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(SettingsNoteInput&);
    bool notes, initial;
    std::vector<std::string> lines;
  } cases[] = {
      {"nonlinear", [](SettingsNoteInput&) {}, true, true,
       {"Estimation settings: tol=0.0001, derivs=analytic", "Initial Values: C(1)=0.5, C(2)=1"}},
      {"no show-options", [](SettingsNoteInput& in) { in.showOptions = false; }, true, true, {}},
      {"linear list", [](SettingsNoteInput& in) { in.linear = true; }, true, true, {"Estimation settings: tol=0.0001"}},
      {"linear list of another family", [](SettingsNoteInput& in) { in.linear = true; in.methodFamily = 12; }, true,
       true, {"Estimation settings: tol=0.0001", "Initial Values: C(1)=0.5, C(2)=1"}},
      {"numeric asked, legacy optimiser",
       [](SettingsNoteInput& in) { in.numericRequested = true; in.legacyOptimiser = true; in.fastDerivatives = true; },
       true, false, {"Estimation settings: tol=0.0001, derivs=fast numeric"}},
      {"mixed", [](SettingsNoteInput& in) { in.derivativeKind = "mixed"; }, true, false,
       {"Estimation settings: tol=0.0001, derivs=mixed"}},
      {"linear with MA terms",
       [](SettingsNoteInput& in) { in.linear = true; in.maTerms = true; in.armaTerms = true; in.derivativeKind = "numeric"; },
       true, true,
       {"Estimation settings: tol=0.0001, derivs=numeric (linear)", "MA derivatives use numeric methods",
        "Initial Values: C(1)=0.5, C(2)=1"}},
      {"without the notes line", [](SettingsNoteInput&) {}, false, true, {"Initial Values: C(1)=0.5, C(2)=1"}},
  };
  for (const Case& c : cases) {
    // A fresh input for each case keeps one case's change from reaching the next.
    SettingsNoteInput in = nonlinear_fit();
    c.change(in);
    EXPECT_EQ(DescribeSettings(in, c.notes, c.initial), c.lines) << c.what;
  }
}

}  // namespace
