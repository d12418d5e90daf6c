// Link series: the LINKTO grammar, links by date and by matched merge against values
// worked out by hand, the report of links that cannot be computed, staleness, and the records of
// links and of series sources through save and open in both workfile forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/dependency_fields.h"
#include "data/workfile/series/link_index_cache.h"
#include "data/workfile/series/link_match_plan.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/link_spec.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring_array.h"

namespace {

// The options of a specification ("c=sum, nacat"), filled as LINKTO fills them.
CommandOptions link_words(const std::string& text) {
  vstringArray items;
  vstring("(" + text + ")").split_options(items);
  std::vector<std::string> words;
  // Blanks after the commas are trimmed, so "c=l, propnas" fills as the two words "c=l" and
  // "propnas".
  for (int i = 0; i < items.Size(); ++i) words.push_back(vstring(items[i]).trim().str());
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kLinkSpecOptions, "LINKTO")) << text;
  return options;
}

// The one-letter method words of the conversion table (the table itself is the shell's).
int letter_methods(std::string_view word, int code) {
  // A code packs two methods: the low byte for going to a lower frequency, the bits from 8 up for
  // going to a higher one. A, S and L replace the low byte and keep the upper bits; R does the
  // reverse. S applied to 0x104 gives 0x102, and R applied to 4 gives 0x104. An unknown word
  // returns the code unchanged, which is how "c=zz" ends in a conversion error.
  if (word == "A") return (code & 0x1F00) | 1;
  if (word == "S") return (code & 0x1F00) | 2;
  if (word == "L") return (code & 0x1F00) | 4;
  if (word == "R") return (code & 0x00FF) | 0x100;
  return code;
}

// Holds one in-memory workbook and the helpers that fill it. The references they return belong to
// the pages, so they end when the object is deleted or book_ is replaced.
class LinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // The reader is process-wide state: it is installed before each test and taken out again in
    // TearDown so that it does not reach other tests.
    set_freq_method_word_reader(letter_methods);
    register_link_record_reader();
    book_ = std::make_unique<workbook>();
  }
  void TearDown() override {
    set_freq_method_word_reader(nullptr);
    ClearError();
  }

  workfile& Page(const char* name, int freq, const char* start, int n) {
    auto page = std::make_unique<workfile>(book_.get());
    // Frequency 39 selects an undated page, for which the start text is not used; callers pass
    // null there. The other codes used here are 10 for annual, 12 for quarterly and 13 for monthly
    // pages.
    if (freq == 39) page->InitializeUndated(n);
    else page->InitializeDated(freq, start, n);
    page->SetName(vstring(name));
    workfile* raw = page.get();
    book_->AddPage(std::move(page));
    return *raw;
  }
  template <class T = series>
  T& Add(workfile& page, const char* name, std::unique_ptr<T> s) {
    // The object is named before the page takes ownership, and the raw pointer is saved before the
    // move empties the unique_ptr.
    s->SetName(vstring(name), false);
    T* raw = s.get();
    page.AddObject(std::move(s));
    return *raw;
  }
  series& Numbers(workfile& page, const char* name, const std::vector<double>& v) {
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < v.size(); ++i) s->SetValue(static_cast<int>(i), v[i]);
    return Add(page, name, std::move(s));
  }
  seriesAlpha& Texts(workfile& page, const char* name, const std::vector<std::string>& v) {
    auto s = std::make_unique<seriesAlpha>(page, 4);
    for (size_t i = 0; i < v.size(); ++i) s->Set(static_cast<int>(i), vstring(v[i]), true);
    return Add(page, name, std::move(s));
  }
  seriesLink& Link(workfile& page, const char* name, const char* spec, const char* options = "") {
    seriesLink& link = Add(page, name, std::make_unique<seriesLink>(page));
    // Parsing comes after the link is on its page and named, because a successful parse also
    // computes the link once. A refused or unbindable specification still returns the link, so
    // tests can ask it for its report.
    link.ParseSpec(vstring(spec), link_words(options));
    return link;
  }
  // The values of a link, NA for every observation when it has none.
  static std::vector<double> ValuesOf(seriesLink& link) {
    // Values are computed while the link is in use, so reading them sits between Acquire and
    // ReleaseLink. They are copied out, and the result does not depend on the link keeping its
    // cache.
    link.Acquire();
    std::vector<double> out;
    // Without cached values the loop is skipped and the result is an empty vector, which is what
    // tests of links that cannot be computed look for.
    if (const series* v = link.CachedValues())
      for (int i = 0; i < v->Length(); ++i) out.push_back(v->Value(i));
    link.ReleaseLink();
    return out;
  }
  static void ExpectValues(const std::vector<double>& got, const std::vector<double>& want) {
    // Guards the indexing below. A fatal failure here leaves this helper but not the calling test.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      // NaN compares unequal to itself, so missing values need their own check and cannot go
      // through the tolerance comparison.
      if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << "observation " << i << " holds " << got[i];
      else EXPECT_NEAR(got[i], want[i], 1e-12) << "observation " << i;
    }
  }

  std::unique_ptr<workbook> book_;
};

// ---- grammar ----

struct SpecCase {
  const char* text;
  const char* options;
  // Zero means the text must parse. For a row with an error the remaining fields are not compared.
  int error;
  int linkType;
  const char* sourceIds;
  const char* destinationIds;
  int contraction;
  int conversion;
};

TEST_F(LinkTest, SpecificationGrammar) {
  // Two bare names are the source identifier and then the destination identifier, while three or
  // more without keywords are refused. The @SRC and @DEST lists may come in either order but not
  // twice. A contraction word such as "c=sum" without identifiers turns the link into a match on
  // @DATE, whereas the conversion letter in "c=a" keeps it a link by date. With identifiers, "c=s"
  // fills both codes: conversion 2 and contraction 4.
  const SpecCase cases[] = {
      {"p\\x", "", 0, kLinkByDate, "", "", 0, 0},
      {"p::x", "", 0, kLinkByDate, "", "", 0, 0},
      {"x", "", kErrBadLinkSource, 0, "", "", 0, 0},
      {"p::", "", kErrBadLinkSource, 0, "", "", 0, 0},
      {"", "", kErrNoLinkSource, 0, "", "", 0, 0},
      {"p::x id1 id2", "", 0, kLinkByMatch, "ID1", "ID2", 0, 0},
      {"p::x @SRC a b @DEST c d", "", 0, kLinkByMatch, "A B", "C D", 0, 0},
      {"p::x @DEST c d @SRC a b", "", 0, kLinkByMatch, "A B", "C D", 0, 0},
      {"p::x @SRC a b @SRC c d", "", kErrBadLinkIds, 0, "", "", 0, 0},
      {"p::x a b c", "", kErrBadLinkIds, 0, "", "", 0, 0},
      {"p::x a b c d e f g h i j k l m n o p q r", "", kErrBadLinkIds, 0, "", "", 0, 0},
      {"p::x", "c=sum", 0, kLinkByMatch, "@DATE", "@DATE", 4, 0},
      {"p::x", "c=a", 0, kLinkByDate, "", "", 0, 1},
      {"p::x", "c=l, propnas", 0, kLinkByDate, "", "", 0, 4 | 0x80},
      {"p::x id id", "c=s", 0, kLinkByMatch, "ID", "ID", 4, 2},
      {"p::x id id", "c=median", 0, kLinkByMatch, "ID", "ID", 1, 0},
      {"p::x id id", "c=sd", 0, kLinkByMatch, "ID", "ID", 7, 0},
      {"p::x id id", "c=bogus", kErrBadLinkContraction, 0, "", "", 0, 0},
      {"p::x", "c=zz", kErrFreqConvOption, 0, "", "", 0, 0},
  };
  for (const SpecCase& c : cases) {
    // The error state outlives a call, so it is cleared for each row; otherwise a refused row
    // would fail the good one after it.
    ClearError();
    LinkSpecFields f;
    const bool ok = parse_link_spec(vstring(c.text), link_words(c.options), f);
    EXPECT_EQ(ErrorCode(), c.error) << c.text << " " << c.options;
    EXPECT_EQ(ok, c.error == 0) << c.text;
    if (!ok) {
      EXPECT_EQ(f.sourcePage.str(), "") << "a failed specification leaves the fields alone";
      continue;
    }
    EXPECT_EQ(f.linkType, c.linkType) << c.text << " " << c.options;
    EXPECT_EQ(f.sourceIds.str(), c.sourceIds) << c.text;
    EXPECT_EQ(f.destinationIds.str(), c.destinationIds) << c.text;
    EXPECT_EQ(f.contraction, c.contraction) << c.text << " " << c.options;
    EXPECT_EQ(f.conversion, c.conversion) << c.text << " " << c.options;
    // The page name keeps the case it was typed in, while series and identifier names are stored
    // in upper case.
    EXPECT_EQ(f.sourcePage.str(), "p");
    EXPECT_EQ(f.sourceSeries.str(), "X");
  }
}

TEST_F(LinkTest, QuantileRhoAndSampleOptions) {
  LinkSpecFields f;
  ASSERT_TRUE(parse_link_spec(vstring("p::x id id"), link_words("c=quant, quant=0.9"), f));
  EXPECT_DOUBLE_EQ(f.quantile, 0.9);
  LinkSpecFields g;
  ASSERT_TRUE(parse_link_spec(vstring("p::x id id"), link_words("c=mean, quant=0.9"), g));
  // The quantile option counts for the quantile contraction; with the mean, the field keeps 0.25
  // although 0.9 was given.
  EXPECT_DOUBLE_EQ(g.quantile, 0.25);
  EXPECT_TRUE(IsNA(g.conversionArgument));
  LinkSpecFields h;
  // No identifiers and no contraction word are given, yet these options make the link a match on
  // @DATE, and the contraction is marked as coming from the source series.
  ASSERT_TRUE(parse_link_spec(vstring("p::x"), link_words("smpl=\"1 4\", rho=0.5, nacat"), h));
  EXPECT_EQ(h.sampleText.str(), "1 4");
  EXPECT_DOUBLE_EQ(h.conversionArgument, 0.5);
  EXPECT_TRUE(h.naCategory);
  EXPECT_TRUE(h.contractionFromSource);
  EXPECT_EQ(h.sourceIds.str(), "@DATE");
}

// The words of a specification: each spelling fills; a word outside the table, a flag written
// with a value and a number that is none are refused, named, where they were passed over.
TEST_F(LinkTest, TheSpecificationTableTakesItsWordsAndRefusesOthers) {
  CommandOptions all;
  EXPECT_TRUE(all.Fill({"contract=sum", "convert=a", "c=@max", "smpl=\"1 4\"", "nacat", "indexes=2", "quant=0.5",
                        "QUANTILE=0.7", "rho=0.4", "propnas"},
                       kLinkSpecOptions, "LINKTO"))
      << ErrorMessage().str();
  struct Case {
    const char* word;
    const char* message;
  } cases[] = {
      {"bogus", "bogus is an unrecognized option for LINKTO."},
      {"nacat=1", "nacat=1 is an unrecognized option for LINKTO."},
      {"contraction=sum", "contraction=sum is an unrecognized option for LINKTO."},
      {"rho=high", "'rho=high' is an invalid option for LINKTO."},
      {"quant=x", "'quant=x' is an invalid option for LINKTO."},
  };
  // Two kinds of refusal differ in wording. An unknown word, including a flag written with a value
  // and the longer "contraction" in place of "contract", is quoted bare as unrecognized; a known
  // option whose value is not a number is put in quotation marks as invalid.
  for (const Case& c : cases) {
    CommandOptions options;
    EXPECT_FALSE(options.Fill({c.word}, kLinkSpecOptions, "LINKTO")) << c.word;
    EXPECT_EQ(ErrorMessage().str(), c.message);
    ClearError();
  }
  // CONTRACT names the method over CONVERT and C; a leading "@" is dropped.
  LinkSpecFields f;
  ASSERT_TRUE(parse_link_spec(vstring("p::x id id"), link_words("c=max, contract=@sum"), f));
  EXPECT_EQ(f.contraction, 4);
}

// The LINKTO procedure fills its option text against the table: a refused word leaves the link
// as it was.
TEST_F(LinkTest, TheLinkToProcedureRefusesAWordOutsideTheTable) {
  workfile& src = Page("SRC", 10, "2000", 4);
  Numbers(src, "X", {1, 2, 3, 4});
  workfile& dst = Page("DST", 10, "2000", 4);
  seriesLink& link = Add(dst, "L", std::make_unique<seriesLink>(dst));
  int code = kLinkProcLinkTo;
  run_object_method(link, code, "LINKTO", {"c=s", "bogus"}, vstring("src::x"));
  EXPECT_EQ(ErrorMessage().str(), "bogus is an unrecognized option for LINKTO.");
  // The refused word comes after a valid "c=s", so an empty source page shows that nothing was
  // stored before the whole option list was accepted.
  EXPECT_EQ(link.Spec().sourcePage.str(), "");
  ClearError();
  // Set again so that the second run does not depend on what the first call left in the variable.
  code = kLinkProcLinkTo;
  run_object_method(link, code, "LINKTO", {"c=s"}, vstring("src::x"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(link.Spec().sourcePage.str(), "src");
}

TEST_F(LinkTest, ContractionOfConversionCodes) {
  // The index is a conversion code and the entry its contraction code: conversion 2, which the
  // letter S sets, gives 4, the same code "c=sum" gets in the grammar test.
  const int want[] = {17, 0, 4, 13, 14, 2, 3, 16, 19, 20};
  for (int code = 0; code < 10; ++code) EXPECT_EQ(link_contraction_of_conversion(code), want[code]) << code;
  EXPECT_EQ(ErrorCode(), 0);
  // A code outside the table falls back to 17, the answer for code 0, and also raises an error, so
  // the return value alone does not reveal the failure.
  EXPECT_EQ(link_contraction_of_conversion(11), 17);
  EXPECT_EQ(ErrorCode(), kErrBadMergeContraction);
}

// ---- evaluation ----

TEST_F(LinkTest, ByDateHighToLowAndLowToHigh) {
  workfile& mon = Page("mon", 13, "2000m01", 6);
  Numbers(mon, "X", {1, 2, 3, 4, dNA, 6});
  workfile& qtr = Page("qtr", 12, "2000q1", 2);
  // The first quarter averages 1, 2 and 3 to 2. The second skips the missing May and averages 4
  // and 6 to 5; its sum is likewise 10.
  ExpectValues(ValuesOf(Link(qtr, "XA", "mon::x", "c=a")), {2, 5});
  ExpectValues(ValuesOf(Link(qtr, "XS", "mon::x", "c=s")), {6, 10});
  // With propnas, one missing month makes the whole quarter missing, while the complete first
  // quarter is unaffected.
  ExpectValues(ValuesOf(Link(qtr, "XN", "mon::x", "c=a, propnas")), {2, dNA});
  Numbers(qtr, "Q", {10, 20});
  // Going the other way, each quarterly value is repeated over its three months.
  ExpectValues(ValuesOf(Link(mon, "QR", "qtr::q", "c=r")), {10, 10, 10, 20, 20, 20});
}

// A panel destination: every cross-section takes the source's values of its own dates, by the
// same conversion (or match merge by date) a regular page of the panel's frequency would get.
struct PanelCase {
  const char* label;
  int sourceFreq;
  const char* sourceStart;
  std::vector<double> source;
  int panelFreq;
  const char* panelStart;
  int periods;  // per cross-section
  const char* options;
  // Lists the first cross-section's periods and then the second's, so it holds twice as many
  // values as there are periods.
  std::vector<double> want;
  const char* identifiers = "";  // "@date @date": a match merge by date
};

// Annual totals 10 and 40 distributed over quarters: Denton's additive first-difference method
// along an indicator (values from the constrained least-squares system solved exactly by hand
// in fractions of 44), and Chow-Lin with rho 0 and no indicator, which spreads each year's
// deviation from the common quarterly level 50 / 8 evenly.
TEST_F(LinkTest, ByDateWithIndicatorMethods) {
  workfile& annual = Page("ANN", 10, "2000", 2);
  Numbers(annual, "A", {10, 40});
  workfile& qtr = Page("QTR", 12, "2000Q1", 8);
  Numbers(qtr, "IND", {1, 3, 2, 5, 4, 6, 8, 7});
  constexpr int kDentonSum = 14, kChowLinSum = 18;
  // The expected values can be checked by year. Denton's first four numerators add up to 440 and
  // the last four to 1760, which over 44 are the annual totals 10 and 40. For Chow-Lin the common
  // level is 6.25 a quarter, or 25 a year; the deviations of -15 and +15, spread over four
  // quarters, give 2.5 and 10.
  struct Case {
    const char* name;
    int method;
    const char* indicator;
    double rho;
    std::vector<double> want;
  } cases[] = {
      {"denton additive", kDentonSum, "+IND", dNA,
       {-7.0 / 44, 97.0 / 44, 85.0 / 44, 265.0 / 44, 285.0 / 44, 421.0 / 44, 541.0 / 44, 513.0 / 44}},
      {"chow-lin without indicator", kChowLinSum, "", 0.0, {2.5, 2.5, 2.5, 2.5, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both links end up on the same page, so each case needs a name of its own.
    seriesLink& link = Add(qtr, c.name[0] == 'd' ? "LD" : "LC", std::make_unique<seriesLink>(qtr));
    LinkSpecFields fields;
    fields.sourcePage = vstring("ANN");
    fields.sourceSeries = vstring("A");
    // Methods for going to a higher frequency sit above the low byte, hence the shift by eight.
    fields.conversion = c.method << 8;
    fields.indicator = vstring(c.indicator);
    fields.conversionArgument = c.rho;
    link.SetSpec(fields);
    ExpectValues(ValuesOf(link), c.want);
    EXPECT_EQ(ErrorCode(), 0);
  }
  // A missing indicator series is reported, not computed.
  seriesLink& bad = Add(qtr, "LB", std::make_unique<seriesLink>(qtr));
  LinkSpecFields fields;
  fields.sourcePage = vstring("ANN");
  fields.sourceSeries = vstring("A");
  fields.conversion = kDentonSum << 8;
  fields.indicator = vstring("NOSUCH");
  bad.SetSpec(fields);
  EXPECT_TRUE(ValuesOf(bad).empty());
  ClearError();
}

TEST_F(LinkTest, ByDateIntoAPanelPageFollowsEachSectionsDates) {
  const double na = dNA;
  // The averages are (0+1+2+3)/4 = 1.5 and (4+5+6+7)/4 = 5.5, repeated for the second section. The
  // quarterly panel starts in 2000q3, so its four periods are two quarters of 2000 and two of
  // 2001, giving 10, 10, 11, 11. A source that starts in 2001 leaves 2000 missing in both
  // sections.
  const PanelCase cases[] = {
      {"annual into annual", 10, "2000", {10, 11}, 10, "2000", 2, "", {10, 11, 10, 11}},
      {"annual shorter than the panel", 10, "2001", {7}, 10, "2000", 2, "", {na, 7, na, 7}},
      {"quarterly averaged", 12, "2000q1", {0, 1, 2, 3, 4, 5, 6, 7}, 10, "2000", 2, "c=a", {1.5, 5.5, 1.5, 5.5}},
      {"quarterly summed", 12, "2000q1", {0, 1, 2, 3, 4, 5, 6, 7}, 10, "2000", 2, "c=s", {6, 22, 6, 22}},
      {"quarterly last", 12, "2000q1", {0, 1, 2, 3, 4, 5, 6, 7}, 10, "2000", 2, "c=l", {3, 7, 3, 7}},
      {"annual repeated into quarters", 10, "2000", {10, 11}, 12, "2000q3", 4, "c=r", {10, 10, 11, 11, 10, 10, 11, 11}},
      {"annual matched by date", 10, "2000", {10, 11}, 10, "2000", 2, "", {10, 11, 10, 11}, "@date @date"},
      {"quarterly matched by date", 12, "2000q1", {0, 1, 2, 3, 4, 5, 6, 7}, 10, "2000", 2, "", {1.5, 5.5, 1.5, 5.5},
       "@date @date"},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The page names repeat from case to case, so each starts with an empty workbook; references
    // into the previous one end here.
    book_ = std::make_unique<workbook>();
    workfile& from = Page("src", c.sourceFreq, c.sourceStart, static_cast<int>(c.source.size()));
    Numbers(from, "X", c.source);
    workfile& panel = Page("pan", c.panelFreq, c.panelStart, 2 * c.periods);
    // Splits the rows into two cross-sections of equal length, which is why the page was made with
    // twice the number of periods.
    ASSERT_TRUE(panel.MakePanelIds(2));
    ASSERT_TRUE(panel.IsPanel());
    const std::string spec = std::string("src::x ") + c.identifiers;
    ExpectValues(ValuesOf(Link(panel, "XL", spec.c_str(), c.options)), c.want);
  }
}

TEST_F(LinkTest, ResolvedMethodComesFromTheSourceSeries) {
  workfile& mon = Page("mon", 13, "2000m01", 3);
  series& x = Numbers(mon, "X", {1, 2, 6});
  x.SetConversionMethods(2);  // sum
  workfile& qtr = Page("qtr", 12, "2000q1", 1);
  // No method is named in the specification, so the sum set on the source applies: 1 + 2 + 6 = 9,
  // where an average would give 3.
  ExpectValues(ValuesOf(Link(qtr, "L", "mon::x")), {9});
}

TEST_F(LinkTest, MatchedMergeContractions) {
  // Ten source observations in group "a", four in "b"; one destination per group and one that
  // matches nothing.
  workfile& src = Page("src", 39, nullptr, 14);
  std::vector<std::string> ids;
  std::vector<double> v;
  for (int i = 1; i <= 10; ++i) ids.push_back("a"), v.push_back(i);
  for (int i = 1; i <= 4; ++i) ids.push_back("b"), v.push_back(i);
  Texts(src, "ID", ids);
  Numbers(src, "V", v);
  workfile& dst = Page("dst", 39, nullptr, 3);
  Texts(dst, "ID", {"a", "b", "z"});
  // A group without matching rows gives NA, except for the count, which is 0. Quantiles sit at
  // position m * p + 0.5 among the m sorted values: for p = 0.5 that is 5.5 of ten and 2.5 of
  // four, each halfway between two neighbours. For p = 0.99 the group of four lands at 4.46, past
  // its last value just as the group of ten does.
  struct Case {
    const char* options;
    std::vector<double> want;
  } cases[] = {
      {"c=mean", {5.5, 2.5, dNA}},
      {"c=sum", {55, 10, dNA}},
      {"c=obs", {10, 4, 0}},
      {"c=first", {1, 1, dNA}},
      {"c=last", {10, 4, dNA}},
      {"c=max", {10, 4, dNA}},
      {"c=med", {5.5, 2.5, dNA}},
      // QUANTILE: p = 0.99 on ten values is beyond the last (10.4), p = 0.5 on four averages the
      // second and the third.
      {"c=quant, quant=0.99", {dNA, dNA, dNA}},
      {"c=quant, quant=0.5", {5.5, 2.5, dNA}},
      // VAR has divisor m: (1+2+3+4) has mean 2.5 and squared deviations 5, so 1.25; SD divisor
      // m - 1: sqrt(5/3).
      {"c=var", {8.25, 1.25, dNA}},
      {"c=sd", {std::sqrt(82.5 / 9), std::sqrt(5.0 / 3), dNA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Frees the name for the next link; on the first pass there is nothing to delete.
    dst.DeleteObject(vstring("L"), 0, false);
    ExpectValues(ValuesOf(Link(dst, "L", "src::v id id", c.options)), c.want);
  }
}

TEST_F(LinkTest, VarianceAndDeviationOfOneTwoThree) {
  workfile& src = Page("src", 39, nullptr, 3);
  Numbers(src, "K", {1, 1, 1});
  Numbers(src, "V", {1, 2, 3});
  workfile& dst = Page("dst", 39, nullptr, 1);
  Numbers(dst, "K", {1});
  // The squared deviations from the mean 2 add up to 2. Dividing by 3 gives the variance 2/3 and
  // dividing by 2 gives a deviation of 1, so SD is not the square root of VAR here.
  ExpectValues(ValuesOf(Link(dst, "VAR", "src::v k k", "c=var")), {2.0 / 3});
  ExpectValues(ValuesOf(Link(dst, "SD", "src::v k k", "c=sd")), {1});
}

TEST_F(LinkTest, AlphaSourceWithObsGivesNumericCounts) {
  workfile& src = Page("src", 39, nullptr, 4);
  Texts(src, "ID", {"a", "a", "b", "b"});
  Texts(src, "T", {"x", "", "y", "z"});
  workfile& dst = Page("dst", 39, nullptr, 3);
  Texts(dst, "ID", {"a", "b", "c"});
  seriesLink& link = Link(dst, "L", "src::t id id", "c=first");
  link.Acquire();
  ASSERT_NE(link.CachedValues(), nullptr);
  EXPECT_TRUE(link.IsAlpha());
  // The downcast depends on the cached values being an alpha series, which the check before it
  // establishes.
  EXPECT_EQ(static_cast<const seriesAlpha*>(link.CachedValues())->Get(1).str(), "y");
  link.ReleaseLink();
  // Changing the contraction alone turns the link numeric, since a count of texts is a number. It
  // is released first, so the new specification is not applied while the old values are in use.
  link.ParseSpec(vstring("src::t id id"), link_words("c=obs"));
  EXPECT_FALSE(link.IsAlpha());
  // The empty text in group a is not counted, leaving 1; group b has 2, and c matches nothing.
  ExpectValues(ValuesOf(link), {1, 2, 0});
}

TEST_F(LinkTest, IdentifiersOfDifferentTypesDoNotBind) {
  workfile& src = Page("src", 39, nullptr, 2);
  Numbers(src, "ID", {1, 2});
  Numbers(src, "V", {1, 2});
  workfile& dst = Page("dst", 39, nullptr, 2);
  Texts(dst, "ID", {"1", "2"});
  seriesLink& link = Link(dst, "L", "src::v id id");
  // Parsing does not compare the identifiers' types, so it reports no error; the mismatch shows
  // when the link binds.
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(link.Bind());
  EXPECT_EQ(link.DisplayType(), kLinkDisplayUnresolved);
  const std::vector<vstring> report = link.Report();
  EXPECT_EQ(report.back().str(), "ID and ID are of different types");
}

TEST_F(LinkTest, ReportOfLinksThatCannotBeComputed) {
  workfile& a = Page("a", 39, nullptr, 2);
  Numbers(a, "X", {1, 2});
  seriesLink& self = Link(a, "L1", "a::x");
  // A link to its own page parses but must not bind, and the last line of the report gives the
  // reason.
  EXPECT_FALSE(self.Bind());
  EXPECT_EQ(self.Report().back().str(), "Source and Destination workfile page are the same");
  seriesLink& missing = Link(a, "L2", "nowhere::x");
  std::vector<vstring> report = missing.Report();
  // The heading lines have fixed places in the report, while the reason is read from the end and
  // so does not depend on how many lines precede it.
  EXPECT_EQ(report[0].str(), "Series Link");
  EXPECT_EQ(report[3].str(), "Link by: Date (with frequency conversion)");
  EXPECT_EQ(report[5].str(), "***  Unable to Perform Link  ***");
  EXPECT_EQ(report.back().str(), "Workfile page \"nowhere\" not found");
  workfile& b = Page("b", 39, nullptr, 2);
  seriesLink& noSeries = Link(b, "L3", "a::y");
  EXPECT_EQ(noSeries.Report().back().str(), "Source series \"Y\" not found");
  seriesLink& badIndex = Link(b, "L4", "a::x k k");
  // Neither page has a K, and the source side is the one reported.
  EXPECT_EQ(badIndex.Report().back().str(), "Invalid source index - K");
  EXPECT_TRUE(ValuesOf(badIndex).empty());
}

TEST_F(LinkTest, ViewWordsAreThoseOfSeries) {
  workfile& a = Page("a", 39, nullptr, 2);
  Numbers(a, "X", {1, 2});
  workfile& b = Page("b", 39, nullptr, 2);
  seriesLink& missing = Link(b, "L", "nowhere::x");
  // Serves just as a yardstick and is not added to the page. Comparing both the code and the error
  // lets the test hold whether or not the word is known.
  series probe(b);
  // The keyword tables belong to the command layer; whatever a series answers, a link answers.
  for (const char* word : {"SHEET", "STATS", "LABEL"}) {
    ClearError();
    const int code = probe.ViewCodeByName(vstring(word));
    const int error = ErrorCode();
    ClearError();
    EXPECT_EQ(missing.ViewCodeByName(vstring(word)), code) << word;
    EXPECT_EQ(ErrorCode(), error) << word;
  }
  ClearError();
  EXPECT_EQ(missing.ViewCodeByName(vstring("linkto")), kLinkProcLinkTo);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(LinkTest, ComputesOnlyInUseAndFollowsItsSource) {
  workfile& mon = Page("mon", 13, "2000m01", 3);
  series& x = Numbers(mon, "X", {1, 2, 3});
  workfile& qtr = Page("qtr", 12, "2000q1", 1);
  seriesLink& link = Link(qtr, "L", "mon::x", "c=s");
  EXPECT_EQ(link.CachedValues() == nullptr, false) << "LINKTO computes the link once";
  link.Refresh();
  ExpectValues(ValuesOf(link), {6});
  // Changing a source value makes the link stale at once, but the values are recomputed at the
  // next use: 10 + 2 + 3 = 15.
  x.SetValue(0, 10);
  EXPECT_FALSE(link.IsCurrent());
  ExpectValues(ValuesOf(link), {15});
  EXPECT_TRUE(link.IsCurrent());
  // A new source series under the same name is noticed by the next binding.
  mon.DeleteObject(vstring("X"), 0, false);
  // The replacement has the same name but is another object, so a link that went on using its old
  // binding would fail here. The reference x must not be used from this point.
  Numbers(mon, "X", {1, 1, 1});
  ExpectValues(ValuesOf(link), {3});
}

TEST_F(LinkTest, LinkOfALinkAndCycles) {
  workfile& mon = Page("mon", 13, "2000m01", 6);
  series& x = Numbers(mon, "X", {1, 1, 1, 1, 1, 1});
  workfile& qtr = Page("qtr", 12, "2000q1", 2);
  Link(qtr, "LQ", "mon::x", "c=s");
  workfile& ann = Page("ann", 10, "2000", 1);
  seriesLink& la = Link(ann, "LA", "qtr::lq", "c=s");
  ExpectValues(ValuesOf(la), {6});
  // Changing June from 1 to 4 lifts the second quarter from 3 to 6 and the year from 6 to 9, so
  // staleness has to travel through the quarterly link to the annual one.
  x.SetValue(5, 4);
  ExpectValues(ValuesOf(la), {9});
  // Two links that read each other never compute.
  seriesLink& p = Link(qtr, "P", "ann::r");
  seriesLink& r = Link(ann, "R", "qtr::p");
  // Asked with a null object, the answer is true here, where following R's sources leads through P
  // back to R.
  EXPECT_TRUE(r.DependsOnObject(nullptr));
  EXPECT_TRUE(ValuesOf(p).empty());
  EXPECT_TRUE(ValuesOf(r).empty());
}

TEST_F(LinkTest, StructureChangeOfTheSourcePageMakesTheLinkStale) {
  workfile& mon = Page("mon", 13, "2000m01", 3);
  Numbers(mon, "X", {1, 2, 3});
  workfile& qtr = Page("qtr", 12, "2000q1", 2);
  seriesLink& link = Link(qtr, "L", "mon::x", "c=s");
  ExpectValues(ValuesOf(link), {6, dNA});
  ASSERT_TRUE(mon.Resize(6));
  // No value of X was changed, so being current has to take in the structure of the source page as
  // well.
  EXPECT_FALSE(link.IsCurrent());
  // The new quarter has no values yet: a sum over nothing is NA.
  ExpectValues(ValuesOf(link), {6, dNA});
}

TEST_F(LinkTest, UnlinkKeepsValuesUnderTheName) {
  workfile& mon = Page("mon", 13, "2000m01", 3);
  Numbers(mon, "X", {1, 2, 3});
  workfile& qtr = Page("qtr", 12, "2000q1", 1);
  seriesLink& link = Link(qtr, "L", "mon::x", "c=s");
  // Makes the destination page the current workfile for the rest of this test; the scope object
  // ends before the fixture drops the workbook.
  CurrentWorkfileScope current(&qtr);
  series* fixed = unlink_link_series(link);
  ASSERT_NE(fixed, nullptr);
  // The name now leads to the replacement series, so the checks go on with the returned pointer
  // and leave the old link reference alone.
  EXPECT_EQ(qtr.FindObject(vstring("L"), 0, false), fixed);
  EXPECT_EQ(fixed->TypeCode(), kTypeSeriesObject);
  EXPECT_DOUBLE_EQ(fixed->Value(0), 6);
  // The last history line keeps where the values came from, written with a backslash although the
  // specification used "::".
  EXPECT_EQ(fixed->LastHistoryLine().str(), "mon\\x");
}

// ---- records ----

class LinkRecordTest : public LinkTest, public ::testing::WithParamInterface<const char*> {
protected:
  // The process id keeps parallel runs out of each other's files.
  std::string Path() const {
    return (std::filesystem::temp_directory_path() /
            ("tabrix-links14-" + std::to_string(::getpid()) + "-" + GetParam()))
        .string();
  }
};

TEST_P(LinkRecordTest, LinksAndSourcesRoundTrip) {
  workfile& mon = Page("mon", 13, "2000m01", 3);
  Numbers(mon, "X", {1, 2, 3});
  series& f = Numbers(mon, "F", {2, 4, 6});
  set_series_formula_text(f, "x * 2");
  series& db = Numbers(mon, "DB", {7, 8, 9});
  ASSERT_TRUE(set_series_external_source(db, vstring("mydb::gdp")));
  series& ds = Numbers(mon, "DS", {1, 1, 1});
  ASSERT_TRUE(set_series_external_source(ds, vstring("***IMPORT(type=excel) \"data.xlsx\" range=a1 @keep x->ds")));
  if (auto* record = series_source_of(ds)) record->SetRefreshed(1700000000);
  series& off = Numbers(mon, "OFF", {5, 5, 5});
  set_series_source_record(off, "x + 4", 0);
  off.SetKind(kSeriesExpression);
  // Clearing the source turns the series numeric again but keeps its record and remembers the
  // former kind, and the file has to carry all three.
  off.ClearSource();
  workfile& qtr = Page("qtr", 12, "2000q1", 1);
  seriesLink& link = Link(qtr, "L", "mon::x", "c=l, propnas");
  LinkSpecFields spec = link.Spec();
  spec.conversion |= 5 << 8;  // an up method the record stores in its older numbering
  spec.conversionArgument = dNA;
  spec.splitIndex = 2;
  link.SetSpec(spec);
  // Set after the specification is replaced, so that the flag written to the file is known; the
  // reopened link must bring it back as false.
  link.SetNeverBound(false);

  ASSERT_TRUE(save_workbook(*book_, vstring(Path())));
  std::unique_ptr<workbook> back = open_workbook(vstring(Path()));
  // The file is removed before the checks, so an assertion that ends the test early does not leave
  // it behind.
  std::filesystem::remove(Path());
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_NE(back, nullptr);
  workfile* mon2 = back->FindPage(vstring("mon"));
  workfile* qtr2 = back->FindPage(vstring("qtr"));
  ASSERT_TRUE(mon2 && qtr2);
  auto* f2 = dynamic_cast<series*>(mon2->FindObject(vstring("F"), 0, false));
  ASSERT_TRUE(f2 && series_formula_of(*f2));
  EXPECT_EQ(series_formula_of(*f2)->Expression(), "x * 2");
  auto* db2 = dynamic_cast<series*>(mon2->FindObject(vstring("DB"), 0, false));
  ASSERT_TRUE(db2 && series_source_of(*db2));
  EXPECT_EQ(db2->Kind(), kSeriesDbLink);
  EXPECT_EQ(series_source_of(*db2)->Definition(), "mydb::gdp");
  EXPECT_DOUBLE_EQ(db2->Value(2), 9);
  auto* ds2 = dynamic_cast<series*>(mon2->FindObject(vstring("DS"), 0, false));
  ASSERT_TRUE(ds2 && series_source_of(*ds2));
  EXPECT_EQ(ds2->Kind(), kSeriesDsLink);
  EXPECT_EQ(series_source_of(*ds2)->Refreshed(), 1700000000);
  auto* off2 = dynamic_cast<series*>(mon2->FindObject(vstring("OFF"), 0, false));
  ASSERT_TRUE(off2 && series_source_of(*off2));
  EXPECT_EQ(off2->Kind(), kSeriesNumeric);
  EXPECT_EQ(off2->PreviousKind(), kSeriesExpression);
  EXPECT_EQ(series_formula_of(*off2), nullptr) << "a switched-off formula is not computed";
  auto* link2 = dynamic_cast<seriesLink*>(qtr2->FindObject(vstring("L"), 0, false));
  ASSERT_NE(link2, nullptr);
  const LinkSpecFields& s2 = link2->Spec();
  EXPECT_EQ(s2.linkType, kLinkByDate);
  // The three parts add up to 4 + 128 + 1280 = 1412: last value, missing values passed on, and
  // method 5 for going up.
  EXPECT_EQ(s2.conversion, 4 | 0x80 | (5 << 8));
  EXPECT_EQ(s2.sourcePage.str(), "mon");
  EXPECT_EQ(s2.sourceSeries.str(), "X");
  EXPECT_EQ(s2.splitIndex, 2);
  EXPECT_TRUE(IsNA(s2.conversionArgument));
  EXPECT_FALSE(link2->NeverBound());
  EXPECT_EQ(link2->DisplayType(), kLinkDisplayNumeric);
  // The reopened link is computed against the reopened monthly page, where the last of 1, 2 and 3
  // is 3.
  ExpectValues(ValuesOf(*link2), {3});
}

// The parameter ends the file name, and its extension selects the workfile form.
INSTANTIATE_TEST_SUITE_P(BothForms, LinkRecordTest, ::testing::Values("links.wf1", "links.wf2"));

TEST(LinkRecordFields, DependencyFieldsOfAFormulaSeries) {
  workfile page;
  page.InitializeUndated(2);
  // The series is not added to the page; the fields are read straight from it, without saving a
  // file.
  series s(page);
  set_series_formula_text(s, "y + 1");
  const SeriesDependencyFields f = series_dependency_fields(s);
  EXPECT_EQ(f.definition, "y + 1");
  EXPECT_EQ(f.kind, kSeriesExpression);
  // A file that kept no kind brings a definition back as a formula.
  series t(page);
  SeriesDependencyFields old;
  old.definition = "y - 1";
  apply_series_dependency_fields(t, old);
  ASSERT_NE(series_formula_of(t), nullptr);
  EXPECT_EQ(series_formula_of(t)->Expression(), "y - 1");
}

// ---- match plans ----

TEST(LinkMatchPlanTest, IdentifierKeysRankBothSidesTogether) {
  LinkKeyColumn src, dst;
  src.numbers = {3, 1, dNA, 3};
  dst.numbers = {1, 3, 2};
  std::vector<int> sk, dk;
  // Both sides share one ranking, so equal keys mean equal values: 1, 2 and 3 get ranks 0, 1 and
  // 2, even though 2 occurs just in the destination. A missing identifier gets -1 and matches
  // nothing.
  link_identifier_keys({src}, {dst}, false, {}, sk, dk);
  EXPECT_EQ(sk, (std::vector<int>{2, 0, -1, 2}));
  EXPECT_EQ(dk, (std::vector<int>{0, 2, 1}));
  // With the flag on, NA is a category of its own and ranks first, which moves 3 from rank 2 to
  // rank 3. The last list is the source sample: its second row is left out and gets -1.
  link_identifier_keys({src}, {dst}, true, {true, false, true, true}, sk, dk);
  EXPECT_EQ(sk, (std::vector<int>{3, -1, 0, 3}));
  const LinkMatchPlan plan(sk, dk);
  // Of the destination values 1, 3 and 2, just 3 finds a source row: the 1 was left out by the
  // sample and 2 has no counterpart.
  EXPECT_EQ(plan.Matched(), (std::vector<bool>{false, true, false}));
}

}  // namespace

namespace {

// ---- the match index cache ----

LinkKeyColumn numbers(std::vector<double> v) {
  LinkKeyColumn c;
  c.numbers = std::move(v);
  return c;
}

TEST(LinkIndexCacheTest, HitsMissesAndEviction) {
  workfile page;
  page.InitializeUndated(3);
  series key(page);
  LinkIndexCache cache;
  const std::vector<const series*> keys = {&key};
  // The result lists rows in ascending order of their key: for 3, 1, 2 that is row 1, row 2 and
  // row 0. The second, equal lookup returns the same order and counts as a hit.
  EXPECT_EQ(cache.Lookup(page, keys, {numbers({3, 1, 2})}), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(cache.Lookup(page, keys, {numbers({3, 1, 2})}), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(cache.Hits(), 1);
  EXPECT_EQ(cache.Size(), 1);
  // Changed values of the key are a new entry; the old one stays until evicted.
  EXPECT_EQ(cache.Lookup(page, keys, {numbers({1, 3, 2})}), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(cache.Hits(), 1);
  EXPECT_EQ(cache.Size(), 2);
  // With the two entries already held this makes five different keys. Raising the capacity to five
  // or more would let the first entry survive, and the eviction check below would fail.
  for (double d : {10.0, 20.0, 30.0}) cache.Lookup(page, keys, {numbers({d, 0, 0})});
  EXPECT_EQ(cache.Size(), kLinkIndexCacheCapacity);
  // The first entry was the least recently used: it is gone.
  cache.Lookup(page, keys, {numbers({3, 1, 2})});
  // Still one hit, so looking up the first key again was a miss and the entry had to be built
  // anew.
  EXPECT_EQ(cache.Hits(), 1);
  // All entries were made for this one key series, so invalidating it empties the cache.
  cache.InvalidateSeries(&key);
  EXPECT_EQ(cache.Size(), 0);
}

TEST(LinkIndexCacheTest, MissingKeysOrderFirstAndTiesKeepRowOrder) {
  // Rows 1 and 4 hold NA and come first, then row 2 with the value 1, then rows 0 and 3, which tie
  // at 2 and keep their row order.
  EXPECT_EQ(link_key_order({numbers({2, dNA, 1, 2, dNA})}), (std::vector<int>{1, 4, 2, 0, 3}));
}

}  // namespace
