/*
 * Checks how command words become optimiser settings and how settings are turned back into words.
 * CommandOptions::Fill first matches the words against an option table and refuses values outside
 * a fixed set of choices. StandardOptiTransfer or StartValueOptions then interprets what was
 * filled, and the write methods leave out start values and methods equal to the default, the
 * legacy method excepted. Check validates the iteration settings separately, after reading.
 */
#include "estimation/optim/opti_transfer.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"

namespace {

CommandOptions filled(const std::vector<std::string>& words, const OptionTable& table) {
  CommandOptions options;
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
  // after a failed fill the options are still returned.
  EXPECT_TRUE(options.Fill(words, table, "NLS")) << ErrorCode();
  return options;
}

StandardOptiTransfer make(const std::vector<std::string>& given, int defaultMethod = kOptMethodBFGS,
                          int version = 14000) {
  // Static because the transfer is handed a pointer to it and is returned from here. Every call
  // overwrites the same object, so a transfer made earlier would then point at the words of the
  // latest call.
  static CommandOptions options;
  options = filled(given, kOptimizerOptions);
  StandardOptiTransfer t(&options, defaultMethod, 0x1E1, version);
  t.ResetDefaults();
  return t;
}

TEST(OptiTransferTest, ReadsMethodsSynonymsAndWritesOnlyDifferences) {
  {
    StandardOptiTransfer t = make({"optmethod=bhhh"});
    EXPECT_EQ(t.method, kOptMethodOPG);
    // bhhh is read as the OPG method but written back as the word the user gave.
    EXPECT_EQ(t.OptionText(false), "optmethod=bhhh");
  }
  {
    StandardOptiTransfer t = make({"optmethod=bhhh"}, kOptMethodOPG);
    EXPECT_EQ(t.method, kOptMethodOPG);
    EXPECT_EQ(t.OptionText(false), "");
  }
  {
    StandardOptiTransfer t = make({"optmethod=legacy"}, kOptMethodLegacy);
    // Unlike bhhh above, legacy is written even when it is the default method.
    EXPECT_EQ(t.OptionText(false), "optmethod=legacy");
  }
  {
    StandardOptiTransfer t = make({}, kOptMethodBFGS, 8000);
    // With no method word, version 8000 selects the legacy method although the default passed in
    // is BFGS.
    EXPECT_EQ(t.method, kOptMethodLegacy);
  }
  {
    StandardOptiTransfer t = make({"maxit=200"});
    EXPECT_EQ(t.OptionText(false), "maxit=200");
    EXPECT_EQ(t.OptionText(true), "MAXIT=200");
  }
  {
    StandardOptiTransfer t = make({"optstep=dogleg", "numericderiv"});
    EXPECT_EQ(t.OptimizerFlags(), 0x2000002u);
    EXPECT_EQ(t.Description(), " (BFGS / Dogleg steps)");
  }
  {
    StandardOptiTransfer t = make({"optmethod=opg"});
    EXPECT_EQ(t.Description(), " (Gauss-Newton / Marquardt steps)");
  }
}

TEST(OptiTransferTest, IterationOptionsPrecedenceAndChecks) {
  {
    // The short name c wins even though convergence comes later, while for showopts the later,
    // negated word wins.
    StandardOptiTransfer t = make({"c=1e-5", "convergence=1e-3", "showopts", "-showopts"});
    EXPECT_DOUBLE_EQ(t.Convergence(), 1e-5);
    EXPECT_EQ(t.iteration.showOptions, 0);
  }
  // The convergence value must be above zero and the iteration limit a whole number. A limit of 0
  // is accepted except with the legacy method. Every refusal raises error 713.
  struct Case {
    std::vector<std::string> words;
    int defaultMethod;
    bool valid;
  } cases[] = {{{"c=0"}, kOptMethodBFGS, false},
               {{"c=-1"}, kOptMethodBFGS, false},
               {{"m=0"}, kOptMethodBFGS, true},
               {{"m=0", "optmethod=legacy"}, kOptMethodBFGS, false},
               {{"m=2.5"}, kOptMethodBFGS, false},
               {{"c=1e-6", "m=10"}, kOptMethodBFGS, true}};
  for (const Case& c : cases) {
    ClearError();
    StandardOptiTransfer t = make(c.words, c.defaultMethod);
    EXPECT_EQ(t.Check(true), c.valid) << c.words[0];
    EXPECT_EQ(ErrorCode(), c.valid ? 0 : 713) << c.words[0];
  }
  ClearError();
}

TEST(StartValueOptionsTest, CodesAndWrittenWords) {
  // A number is reduced to a supported fraction, so 0.6 is read and written as 0.5, while 0.95 and
  // 2 fall back to the estimator's own start, which writes nothing. A bare s means user values,
  // unless a later s=0.3 replaces it.
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* written;
  } cases[] = {{{"s=0.6"}, kStart05, "s=0.5"}, {{"s=0.95"}, kStartEstimator, ""}, {{"s=2"}, kStartEstimator, ""},
               {{"s"}, kStartUser, "s"},       {{"s", "s=0.3"}, kStart03, "s=0.3"}, {{}, kStartEstimator, ""},
               {{"s=r"}, kStartR, "s=R"}};
  for (const Case& c : cases) {
    StartValueOptions s;
    s.Read(filled(c.words, kStartValueOptions));
    EXPECT_EQ(s.startValues, c.code);
    std::vector<std::string> out;
    s.WriteStart(out, false);
    // Tests the first character: an empty text stands for no words at all, not for one empty word.
    EXPECT_EQ(out, *c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
  }
  StartValueOptions s;
  s.Read(filled({"coef=beta"}, kStartValueOptions));
  std::vector<std::string> out;
  s.WriteCoef(out, false);
  EXPECT_EQ(out, std::vector<std::string>{"coef=beta"});
}

// The optimiser's words with a fixed set of values refuse any other at fill time, naming it.
TEST(OptiTransferTest, ValuesOutsideTheirChoicesAreRefused) {
  for (const char* word : {"optmethod=fisher", "optstep=newton", "deriv=xx"}) {
    ClearError();
    CommandOptions options;
    // Calls Fill directly because the filled helper expects success.
    EXPECT_FALSE(options.Fill({word}, kOptimizerOptions, "NLS")) << word;
    EXPECT_EQ(ErrorMessage().str(), "'" + std::string(word) + "' is an invalid option for NLS.");
  }
  ClearError();
}

}  // namespace
