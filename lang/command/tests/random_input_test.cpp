// Arbitrary text must never crash, hang or read outside the statement: every line ends in a
// bounded number of tokens with the end of input, and the parse answers 0 or 1.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "lang/command/tests/language_fixture.h"

namespace {

class RandomInput : public LanguageTest {};

TEST_F(RandomInput, EveryLineEndsAndParsesOrFails) {
  static const char kAlphabet[] =
      "aZ_$9.0e+-*/^(),=<>!%{}@'\" \t\n;#:FORforNAna\x05\x91\xfe";
  std::mt19937 rng(12345);
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::uniform_int_distribution<int> length(0, 40);
  env.AddObject("A", 41);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += kAlphabet[pick(rng)];
    const bool prepare = round % 2 == 0;

    scanner.SetLine(vstring(text), prepare);
    scanner.Reset();
    int tokens = 0;
    for (int t = scanner.NextToken(); t != kTokEnd; t = scanner.NextToken()) {
      ASSERT_NE(t, kLexFatal) << text;
      ASSERT_LT(++tokens, 200) << text;
    }
    ClearError();

    scanner.SetLine(vstring(text), prepare);
    scanner.Reset();
    const int result = parser.Parse(&scanner);
    ASSERT_TRUE(result == 0 || result == 1) << text;
    ClearError();
  }
}

}  // namespace
