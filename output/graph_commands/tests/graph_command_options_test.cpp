/*
 * Checks how a graph view command's options and trailing words become a 64-bit graph type word and
 * a settings record. Most tests go through one helper, which runs the parser on a made-up source
 * of some number of series and hands back the word, the settings and the error it raised. Type
 * bits, layer kind and axis border are compared as whole words, so a stray bit fails a case as
 * surely as a missing one. The later tests look into the settings for contraction, statistical
 * layers and factors, or call the factor and word-splitting functions directly. The error state is
 * global, so it has to be cleared around every parse.
 */
#include "output/graph_commands/graph_command_options.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "output/graph_commands/graph_words.h"

namespace {

// The outcome of one parse. The error code and detail are copies, because the global error state
// is wiped before the helper returns.
struct Parsed {
  std::uint64_t word = 0;
  int error = 0;
  std::string errorDetail;
  GraphCommandSettings settings;
};

// Clears the error state first, so an earlier failure cannot be mistaken for this one, and again
// after copying it, so an expected error does not leak into the next test. The default page
// frequency, 12, is the quarterly code.
Parsed parse(int code, std::vector<std::string> options, std::string rest, int series, int frequency = 12) {
  ClearError();
  Parsed p;
  GraphSourceInfo source;
  source.seriesCount = series;
  source.pageFrequency = frequency;
  p.word = parse_graph_command_options(code, GraphCommandWords{options, rest}, source, p.settings);
  p.error = ErrorCode();
  p.errorDetail = CurrentErrorState().detail.str();
  ClearError();
  return p;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique
// within the table and hold only letters, digits and underscores.
struct WordCase {
  const char* name;
  int code;
  std::vector<std::string> options;
  std::string rest;
  int series;
  std::uint64_t word;
};

class GraphTypeWord : public ::testing::TestWithParam<WordCase> {};

// The error is checked as well as the word, so a case cannot pass on a word left by a failed
// parse. A mismatch prints the word in hex, to compare with the table.
TEST_P(GraphTypeWord, FromViewCodeAndOptions) {
  const WordCase& c = GetParam();
  const Parsed p = parse(c.code, c.options, c.rest, c.series);
  EXPECT_EQ(p.error, 0);
  EXPECT_EQ(p.word, c.word) << std::hex << p.word;
}

// The low bits give the graph type and higher ones its variants. A line is 0x10 and the
// multiple-graph flag is bit 36, so "m" on three series gives 0x1000000010, while one series
// leaves plain 0x10. For bars "l" adds 0x1000 and "s" 0x2000; given both, "l" wins (0x1020), yet
// "so" keeps its stacking beside it (0xB020). The axis border sits from bit 52 (2 histogram, 3
// kernel) and the layer kind from bit 48. Options that do not suit a type, such as rotating a pie,
// are dropped without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphTypeWord,
    ::testing::Values(
        WordCase{"LineMultiple", kViewLine, {"m"}, "", 3, 0x1000000010ULL},
        WordCase{"LineMultipleOneSeries", kViewLine, {"m"}, "", 1, 0x10},
        WordCase{"ScatMatrix", kViewScat, {"mult=m"}, "", 3, 0x11000020001ULL},
        WordCase{"ScatMultNotReadOnTwo", kViewScat, {"mult=m"}, "", 2, 0x20001},
        WordCase{"ScatPairsOption", kViewScat, {"mult=p"}, "", 3, 0x20020001},
        WordCase{"BarLastBeforeStack", kViewBar, {"s", "l"}, "", 2, 0x1020},
        WordCase{"BarStackOffsetAndLast", kViewBar, {"so", "l"}, "", 2, 0xB020},
        WordCase{"BarMultipleNoLast", kViewBar, {"m", "l"}, "", 2, 0x1000000020ULL},
        WordCase{"BarStacked", kViewBar, {"stack"}, "", 2, 0x2020},
        WordCase{"SpikeIgnoresStack", kViewSpike, {"s"}, "", 2, 0x40},
        WordCase{"LineRotated", kViewLine, {"rotate"}, "", 1, 0x10 | kGraphRotated},
        WordCase{"PieIgnoresRotate", kViewPie, {"rotate"}, "", 1, 3},
        WordCase{"AxisBorderKernel", kViewScat, {"ab=kernel"}, "", 2, 0x20001 | (3ULL << 52)},
        WordCase{"AxisBorderHist", kViewLine, {"ae=h"}, "", 1, 0x10 | (2ULL << 52)},
        WordCase{"ScatMatLower", kViewScatMat, {"l"}, "", 3, 0x21000020001ULL},
        WordCase{"ScatMatTwo", kViewScatMat, {}, "", 2, 0x20001},
        WordCase{"ScatPairFewSeries", kViewScatPair, {}, "", 3, 0x20001},
        WordCase{"ScatPairMany", kViewScatPair, {}, "", 4, 0x20020001},
        WordCase{"LineContracted", kViewLine, {"contract=median"}, "", 1, 0x10 | kGraphContracted},
        WordCase{"ScatFitLayer", kViewScat, {}, "linefit kernfit(b=.2)", 2, 0x20001 | (1ULL << 48)},
        WordCase{"LineIgnoresOtherWords", kViewLine, {}, "foo", 1, 0x10},
        WordCase{"DistPlotOneGraph", kViewDistPlot, {"s"}, "", 2, (0x2001000000000ULL & ~kGraphMultiple) | kGraphOneGraph},
        WordCase{"BandLast", kViewBand, {"l"}, "", 1, 0x1070}),
    [](const auto& info) { return std::string(info.param.name); });

// The words a graph view command takes, whatever their case; others are refused by its table.
TEST(GraphCommandOptions, WordsOfTheVocabulary) {
  // Matching ignores case and the blanks around the word and its equals sign.
  for (const char* word : {"m", "MULT=pairs", "stack", "so", "contract=mean", " ab = hist", "rotate", "t=gr1", "nt",
                           "bold", "reset", "d", "x", "panel=stack", "prompt", "p", "favorlegend", "elemcommon=1"})
    EXPECT_TRUE(graph_command_option_word(word)) << word;
  // A word must match in full, so "stacked" fails although "stack" passes. "panel", "contract" and
  // "t" are refused because they come without a value.
  for (const char* word : {"", "mx", "stacked", "lambda=100", "panel", "contract", "q=1", "t"})
    EXPECT_FALSE(graph_command_option_word(word)) << word;
}

// A scatter of one series and an XY bar of two are both short of series, error 1767. An unknown
// trailing word fails a scatter, with the word zeroed and the culprit kept as detail, whereas a
// line graph ignores the same "foo".
TEST(GraphCommandOptions, ErrorsNameTheirCause) {
  EXPECT_EQ(parse(kViewScat, {}, "", 1).error, 1767);
  EXPECT_EQ(parse(kViewXYBar, {}, "", 2).error, 1767);
  EXPECT_EQ(parse(kViewLine, {"contract=foo"}, "", 1).error, 1775);
  const Parsed p = parse(kViewScat, {}, "foo", 2);
  EXPECT_EQ(p.error, 1768);
  EXPECT_EQ(p.word, 0u);
  EXPECT_EQ(p.errorDetail, "foo");
}

// Frequency code 1 is refused with 1119. Three series set the multiple flag without being asked,
// while "m" on one series changes the type bits from 0x3000000 to 0x4000000 and leaves that flag
// off.
TEST(GraphCommandOptions, SeasonalGraphs) {
  EXPECT_EQ(parse(kViewSeasPlot, {}, "", 1, 1).error, 1119);
  EXPECT_EQ(parse(kViewSeasPlot, {}, "", 3, 13).word, 0x3000000 | kGraphMultiple);
  EXPECT_EQ(parse(kViewSeasPlot, {"m"}, "", 1, 12).word, 0x4000000u);
}

// The quantile is stored in ten-thousandths, so .25 becomes 2500. Both .9995 and the unreadable
// "abc" end at 500. The .29 case has no exact binary form and must still give 2900, not 2899.
// "data=" sets the method just as "contract=" does.
TEST(GraphCommandOptions, ContractionQuantiles) {
  EXPECT_EQ(parse(kViewLine, {"contract=quant(.25)"}, "", 1).settings.contractArg, 2500);
  EXPECT_EQ(parse(kViewLine, {"contract=quant(.25)"}, "", 1).settings.contractMethod, 10);
  EXPECT_EQ(parse(kViewLine, {"contract=quant(.9995)"}, "", 1).settings.contractArg, 500);
  EXPECT_EQ(parse(kViewLine, {"contract=quantile(abc)"}, "", 1).settings.contractArg, 500);
  EXPECT_EQ(parse(kViewLine, {"contract=quant(.29)"}, "", 1).settings.contractArg, 2900);
  EXPECT_EQ(parse(kViewLine, {"data=sd"}, "", 1).settings.contractMethod, 7);
  EXPECT_EQ(parse(kViewLine, {}, "", 1).settings.contractMethod, kContractRaw);
}

TEST(GraphCommandOptions, StatisticalLayerLists) {
  Parsed p = parse(kViewDistPlot, {"s"}, "", 2);
  ASSERT_TRUE(p.settings.layers);
  EXPECT_EQ(p.settings.layers->layers, (std::vector<StatLayer>{{0, {}}}));
  // Bits 48 and 49 tell which family the layer list belongs to: 2 for a distribution plot, 1 for
  // fits on a scatter.
  EXPECT_EQ((p.word >> 48) & 3, 2u);

  // On one series "empirical" still yields a theory layer.
  p = parse(kViewQQPlot, {}, "empirical", 1);
  ASSERT_TRUE(p.settings.layers);
  EXPECT_EQ(p.settings.layers->layers, (std::vector<StatLayer>{{StatLayerList::kTheory, {}}}));

  // A plain "theory" after "symmetry" adds nothing, but two theory words make two layers, each
  // with its own arguments.
  p = parse(kViewQQPlot, {}, "symmetry theory", 1);
  EXPECT_EQ(p.settings.layers->layers, (std::vector<StatLayer>{{StatLayerList::kSymmetry, {}}}));
  p = parse(kViewQQPlot, {}, "theory theory(dist=logistic)", 1);
  EXPECT_EQ(p.settings.layers->layers,
            (std::vector<StatLayer>{{StatLayerList::kTheory, {}}, {StatLayerList::kTheory, {"dist=logistic"}}}));

  p = parse(kViewQQPlot, {}, "empirical", 2);  // paired series: bit 0, no multiple graph
  EXPECT_EQ(p.word & 1, 1u);
  EXPECT_EQ(p.word & kGraphMultiple, 0u);

  // The text in parentheses is kept unparsed as the layer's argument. Without layer words the list
  // pointer stays null, so callers must test it.
  p = parse(kViewScat, {}, "kernfit(b=.2)", 2);
  ASSERT_TRUE(p.settings.layers);
  EXPECT_EQ(p.settings.layers->layers, (std::vector<StatLayer>{{1, {"b=.2"}}}));
  EXPECT_FALSE(parse(kViewScat, {}, "", 2).settings.layers);
}

// The result does not follow the order of the text: the implied series factor comes first, then
// the across factors, then the within ones. Here that gives @SERIES, year, sex, with the series
// counted as an across factor, hence 2 and 1.
TEST(GraphCommandOptions, FactorsWithSeriesFirst) {
  const Parsed p = parse(kViewLine, {}, "within(sex, label=both) across(year)", 1);
  ASSERT_EQ(p.error, 0);
  EXPECT_TRUE(p.word & kGraphCategorical);
  ASSERT_TRUE(p.settings.factors);
  const ByCreateOpt& f = *p.settings.factors;
  ASSERT_EQ(f.factors.size(), 3u);
  EXPECT_EQ(f.factors[0].value, "@SERIES");
  EXPECT_EQ(f.factors[0].flags, kFactorSeriesFlags | kFactorDropNA);
  EXPECT_EQ(f.factors[1].value, "year");
  EXPECT_EQ(f.factors[2].value, "sex");
  EXPECT_EQ(f.factors[2].flags, 0x10200u);
  EXPECT_EQ(f.acrossCount, 2);
  EXPECT_EQ(f.withinCount, 1);
  EXPECT_EQ(f.seriesCategory, 0u);
}

// The function returns 1 when it adds a factor and 0 when it refuses one. The flag, the count and
// the specification carry over between calls, so a second @series is refused. A bin count of 1 is
// raised to 2, and the refused words leave the counts at 2.
TEST(GraphCommandOptions, FactorOptions) {
  ByCreateOpt spec;
  bool seen = false;
  int count = 0;
  EXPECT_EQ(parse_factor_word("within(@series)", &seen, &count, spec, false), 1);
  EXPECT_EQ(spec.seriesCategory, 2u);
  EXPECT_EQ(parse_factor_word("within(@series)", &seen, &count, spec, false), 0);
  EXPECT_EQ(parse_factor_word("within(age, bincount=1, bintype=quant, incna, inctot, iscalex, ncase=title)",
                              &seen, &count, spec, false),
            1);
  const GraphFactor& age = spec.factors.back();
  EXPECT_EQ(age.binCount, 2);
  EXPECT_EQ(age.binMethod, 1);
  EXPECT_EQ(age.flags, kFactorTotals | kFactorOwnXScale | 0x400000u);
  EXPECT_EQ(parse_factor_word("within()", &seen, &count, spec, false), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(spec.withinCount, 2);
}

// Summing the return values counts the accepted factors: 19 of the 25 distinct names get in and
// the other six return 0.
TEST(GraphCommandOptions, AtMostNineteenNamedFactors) {
  ByCreateOpt spec;
  bool seen = false;
  int count = 0;
  int added = 0;
  for (int i = 0; i < 25; ++i) added += parse_factor_word("across(f" + std::to_string(i) + ")", &seen, &count, spec, true);
  EXPECT_EQ(added, 19);
}

// The initial value is -1 as long as no option settles it; "rowwithin=1" makes it 1 and
// "elemcommon=2" with two within factors makes it 0.
TEST(GraphCommandOptions, RowWithinFromOptions) {
  Parsed p = parse(kViewLine, {"contract=mean", "rowwithin=1"}, "within(a) within(b)", 1);
  ASSERT_TRUE(p.settings.factors);
  EXPECT_EQ(p.settings.factors->rowWithinInit, 1);
  p = parse(kViewLine, {"contract=mean", "elemcommon=2"}, "within(a) within(b)", 1);
  EXPECT_EQ(p.settings.factors->rowWithinInit, 0);
  p = parse(kViewLine, {"favorlegend"}, "within(a)", 1);
  EXPECT_EQ(p.settings.factors->legend, 1);
  EXPECT_EQ(p.settings.factors->rowWithinInit, -1);
}

// Blanks inside parentheses do not split a word, and a blank before an opening parenthesis is
// removed, so "across (year)" stays one word. Arguments come back trimmed, an unclosed parenthesis
// is a failure, and an unknown view name has code 0.
TEST(GraphWords, SplitsWordsAndArguments) {
  EXPECT_EQ(split_graph_words("within(sex, label=both)  across (year) x"),
            (std::vector<std::string>{"within(sex, label=both)", "across(year)", "x"}));
  std::string name;
  std::vector<std::string> args;
  EXPECT_TRUE(split_word_arguments("quant( .25 , x)", &name, &args));
  EXPECT_EQ(name, "quant");
  EXPECT_EQ(args, (std::vector<std::string>{".25", "x"}));
  EXPECT_FALSE(split_word_arguments("quant(.25", &name, &args));
  EXPECT_EQ(graph_view_code("scatpairs"), kViewScatPair);
  EXPECT_EQ(graph_view_code("ls"), 0);
}

}  // namespace
