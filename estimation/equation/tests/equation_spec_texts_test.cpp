// The saved specification texts of an estimated equation and their record form.
#include "core/errors/error_state.h"
#include "estimation/engine/spec_texts.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_record.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

// Each test works on three twelve-observation series. The specifications are estimated without
// options unless a test passes its own.
class SpecTextsTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddSeries("Y", {1.0, 2.2, 3.1, 4.0, 9.8, 10.9, 11.7, 13.2, 14.9, 15.3, 17.8, 18.1});
    AddSeries("X", {2.1, 3.4, 1.8, 4.6, 5.2, 3.9, 6.1, 5.5, 7.2, 6.8, 8.4, 7.1});
    AddSeries("Z", {1, 3, 2, 5, 4, 6, 8, 7, 9, 12, 10, 11});
  }
  // Returns the texts by value because the equation is a local and is gone on return. A failed
  // estimation is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  EqSpecTexts ListTexts(const char* spec) {
    Equation eq;
    EXPECT_TRUE(eq.EstimateLS(page, {}, spec, "")) << spec << " " << ErrorCode();
    return eq.SpecTexts();
  }
};

// Lag coefficients are numbered after all the estimated ones. In "y c x pdl(z, 2, 1)" the degree 1
// polynomial gives PDL01 and PDL02 as C(3) and C(4), so lags 0 to 2 of Z become C(5), C(6) and
// C(7).
TEST_F(SpecTextsTest, ListSpecifications) {
  const struct Case {
    const char* spec;
    const char* explicitText;
    const char* representation;
    const char* coefNames;
    const char* meanLabels;
  } cases[] = {
      {"y c x", "Y = C(1) + C(2)*X", "Y = C(1) + C(2)*X", "C(1) C(2)", "C X "},
      {"y x c", "Y = C(1)*X + C(2)", "Y = C(1)*X + C(2)", "C(1) C(2)", "X C "},
      {"y c x(-1) z", "Y = C(1) + C(2)*X(-1) + C(3)*Z", "Y = C(1) + C(2)*X(-1) + C(3)*Z", "C(1) C(2) C(3)",
       "C X(-1) Z "},
      {"y c x pdl(z, 2, 1)", "Y = C(1) + C(2)*X + C(3)*PDL01 + C(4)*PDL02",
       "Y = C(1) + C(2)*X + C(5)*Z + C(6)*Z(-1) + C(7)*Z(-2)", "C(1) C(2) C(3) C(4) C(5) C(6) C(7)",
       "C X PDL01 PDL02 @ Z Z(-1) Z(-2) "},
      {"y pdl(z, 1, 1)", "Y = C(1)*PDL01 + C(2)*PDL02", "Y = C(3)*Z + C(4)*Z(-1)", "C(1) C(2) C(3) C(4)",
       "PDL01 PDL02 @ Z Z(-1) "},
  };
  for (const Case& c : cases) {
    const EqSpecTexts t = ListTexts(c.spec);
    EXPECT_EQ(t.specification, c.spec);
    EXPECT_EQ(t.explicitText, c.explicitText) << c.spec;
    EXPECT_EQ(t.representation, c.representation) << c.spec;
    EXPECT_EQ(t.coefNames, c.coefNames) << c.spec;
    // The labels end in a blank, and "@" parts the estimated regressors from the lag terms.
    EXPECT_EQ(t.meanLabels, c.meanLabels) << c.spec;
    EXPECT_EQ(t.dependent, "Y");
    EXPECT_TRUE(t.extraLabels.empty());
  }
  // An expression is put in parentheses before its lag is added, and lag 0 adds no suffix.
  EXPECT_EQ(PdlLagName("log(z)", 2), "(LOG(Z))(-2)");
  EXPECT_EQ(PdlLagName("z", 0), "Z");
}

TEST_F(SpecTextsTest, EstimationKeepsTheTextsThroughItsRecord) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, LsOptions({"deriv=aa", "cov=white"}), "y c x pdl(z, 2, 1)", "")) << ErrorCode();
  const EqSpecTexts& t = eq.SpecTexts();
  EXPECT_EQ(t.representation, "Y = C(1) + C(2)*X + C(5)*Z + C(6)*Z(-1) + C(7)*Z(-2)");
  EXPECT_EQ(t.expandedRepresentation, t.representation);  // no group or formula series in it
  EXPECT_EQ(eq.EstimationText(), t.representation);
  // A derivative choice means nothing to a linear list and is dropped; the rest stays.
  EXPECT_EQ(eq.Options(), std::vector<std::string>{"cov=white"});
  Equation back;
  ASSERT_TRUE(DecodeEquation(EncodeEquation(eq), back));
  EXPECT_EQ(back.SpecTexts().Keyed(), t.Keyed());
  EXPECT_EQ(t.Keyed().size(), 8u);
  // The position is checked as well as the name, so reordering the keys fails here.
  EXPECT_EQ(t.Keyed()[2].first, "rpn string");

  Equation nonlinear;
  ASSERT_TRUE(nonlinear.EstimateLS(page, LsOptions({"deriv=aa"}), "y = c(1) + c(2)*x", "")) << ErrorCode();
  // The explicit text of an expression keeps the case it was typed in, while the dependent name is
  // in capitals.
  EXPECT_EQ(nonlinear.SpecTexts().explicitText, "y = c(1) + c(2)*x");
  EXPECT_EQ(nonlinear.SpecTexts().coefNames, "C(1) C(2)");
  EXPECT_EQ(nonlinear.SpecTexts().dependent, "Y");
  EXPECT_EQ(nonlinear.Options(), std::vector<std::string>{"deriv=aa"});
}

TEST_F(SpecTextsTest, RecordsRefuseUnknownTextKeys) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x", ""));
  std::string bytes = EncodeEquation(eq);
  const size_t at = bytes.find("rpn string");
  ASSERT_NE(at, std::string::npos);
  // Overwriting one letter keeps the length of the record, so the refusal comes from the key "qpn
  // string" itself and not from a shifted layout.
  bytes[at] = 'q';
  Equation back;
  EXPECT_FALSE(DecodeEquation(bytes, back));
}

}  // namespace
