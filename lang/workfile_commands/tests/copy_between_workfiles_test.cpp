// COPY of series between pages of different workfiles: frequency conversion by date and match
// merge by identifier series, values checked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/page_fetch.h"
#include "lang/command/freq_conv_methods.h"
#include "lang/workfile_commands/tests/command_session_fixture.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Adds the reader of c= method words to the command session, so that copies here can name a
// conversion method.
class CopyBetweenWorkfiles : public CommandSessionTest {
protected:
  void SetUp() override {
    CommandSessionTest::SetUp();
    set_freq_method_word_reader(parse_freq_conv_words);  // c= method words, as the program reads them
  }
  // The reader is set through a free function and would outlive the fixture, so it is taken out
  // before the base class closes the workbooks.
  void TearDown() override {
    set_freq_method_word_reader(nullptr);
    CommandSessionTest::TearDown();
  }
};

// Each wfcreate makes its workfile the current one, and Values reads the current page. The
// quarterly results are therefore checked first, and the yearly ones only after wfselect.
TEST_F(CopyBetweenWorkfiles, ByDateWithFrequencyConversion) {
  ASSERT_EQ(Run("wfcreate(wf=yearly) a 2000 2002"), 0);
  ASSERT_EQ(Run("series s = 4 * (@trend + 1)"), 0);  // 4 8 12
  ASSERT_EQ(Run("wfcreate(wf=quarterly) q 2000q1 2002q4"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);  // 0 .. 11
  ASSERT_EQ(Run("copy yearly::s quarterly::s"), 0) << ErrorMessage().str();
  ASSERT_EQ(Run("copy(c=linearl) yearly::s quarterly::sl"), 0);
  // Without a c= option a yearly value is repeated in its four quarters.
  EXPECT_EQ(Values("S"), (std::vector<double>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12}));
  // Linear through the fourth quarters: a quarter of the way on each quarter.
  const std::vector<double> sl = Values("SL");
  // Values returns an empty vector for a series that does not exist, so the size is checked before
  // indexing.
  ASSERT_EQ(sl.size(), 12u);
  // The yearly values sit at quarters 3, 7 and 11 as 4, 8 and 12, which makes a step of 1 per
  // quarter. The three quarters before the first such point are left unchecked.
  for (int t = 3; t < 12; ++t) EXPECT_DOUBLE_EQ(sl[static_cast<size_t>(t)], 4 + (t - 3)) << t;
  // High to low: averages (default) and sums of the quarters of each year.
  ASSERT_EQ(Run("copy quarterly::x yearly::xa"), 0);
  ASSERT_EQ(Run("copy(c=s) quarterly::x yearly::xs"), 0);
  ASSERT_EQ(Run("wfselect yearly"), 0);
  // Year 2000 holds the quarters 0, 1, 2, 3 with average 1.5 and sum 6; year 2002 holds 8 to 11
  // with average 9.5 and sum 38.
  EXPECT_EQ(Values("XA"), (std::vector<double>{1.5, 5.5, 9.5}));
  EXPECT_EQ(Values("XS"), (std::vector<double>{6, 22, 38}));
}

// "*" as the source takes every object of the page (it used to name nothing: error 6).
TEST_F(CopyBetweenWorkfiles, EveryObjectByAPattern) {
  ASSERT_EQ(Run("wfcreate(wf=yearly) a 2000 2001"), 0);
  ASSERT_EQ(Run("series s = 1 + @trend"), 0);
  ASSERT_EQ(Run("series u = 10"), 0);
  ASSERT_EQ(Run("wfcreate(wf=quarterly) q 2000q1 2001q4"), 0);
  ASSERT_EQ(Run("copy yearly::* quarterly::*"), 0) << ErrorMessage().str();
  // Both series arrive under their own names and are converted like single copies: two yearly
  // values become eight quarters.
  EXPECT_EQ(Values("S"), (std::vector<double>{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(Values("U"), std::vector<double>(8, 10.0));
}

// The two pages are undated and differ in length, so rows can be paired only through the id
// series. Each of the ids 0, 1 and 2 occurs twice among the people and has to be reduced to one
// value per household.
TEST_F(CopyBetweenWorkfiles, MatchMergeByIdentifiers) {
  ASSERT_EQ(Run("wfcreate(wf=people) u 6"), 0);
  ASSERT_EQ(Run("series id = @mod(@trend, 3)"), 0);  // 0 1 2 0 1 2
  ASSERT_EQ(Run("series v = @trend"), 0);            // 0 .. 5
  ASSERT_EQ(Run("wfcreate(wf=households) u 4"), 0);
  ASSERT_EQ(Run("series id = @trend"), 0);  // 0 1 2 3
  // The two trailing words name the identifier series of the source and of the target page. With
  // no c= option, repeated matches are averaged.
  ASSERT_EQ(Run("copy people::v households::vm id id"), 0) << ErrorMessage().str();
  ASSERT_EQ(Run("copy(c=max) people::v households::vx id id"), 0);
  const std::vector<double> mean = Values("VM"), most = Values("VX");
  ASSERT_EQ(mean.size(), 4u);
  // Id 0 matches observations 0 and 3, whose v values 0 and 3 average to 1.5.
  EXPECT_EQ(mean[0], 1.5);
  EXPECT_EQ(mean[1], 2.5);
  EXPECT_EQ(mean[2], 3.5);
  EXPECT_TRUE(IsNA(mean[3]));  // nobody has id 3
  // Id 2 matches the v values 2 and 5, and c=max keeps the 5.
  EXPECT_EQ(most[2], 5);
}

// COPY by date with the indicator methods. Reference values computed separately in R: Denton
// from the KKT system of the constrained least-squares problem, Chow-Lin and Litterman from the
// GLS formula with the aggregated covariance inverted directly, an estimated rho by a grid and
// optimize() on the concentrated likelihood.
const std::vector<double> kAnnual = {100, 112, 121, 135, 131, 144};
// One value for each quarter from 2000q1 to 2005q4, four for each entry of kAnnual.
const std::vector<double> kIndicator = {24, 25, 26.5, 27, 27.5, 28, 29, 30.5, 30, 31, 31.5, 32.5,
                                        33, 34, 35.5, 36, 34, 33, 32.5, 33, 34, 35, 36.5, 38};
const std::vector<double> kSecondIndicator = {5, 4, 6, 5, 7, 6, 8, 7, 9, 8, 10, 9, 11, 10, 12, 11, 9, 10, 8, 9, 10, 11, 10, 12};

// A copy command, the series it creates on the quarterly page, and that series' expected values in
// quarter order.
struct IndicatorCopyCase {
  const char* command;
  const char* name;
  std::vector<double> expected;
};

// Prepares a yearly page with the series to distribute and a quarterly page with the indicators.
// The quarterly page stays current, so the tests read their results without selecting a workfile.
class CopyByIndicator : public CopyBetweenWorkfiles {
protected:
  void SetUp() override {
    CopyBetweenWorkfiles::SetUp();
    ASSERT_EQ(Run("wfcreate(wf=yearly) a 2000 2005"), 0);
    // Fill writes to the current page, so Y must be filled before the next wfcreate moves on to
    // the quarterly workfile.
    Fill("Y", kAnnual);
    ASSERT_EQ(Run("wfcreate(wf=quarterly) q 2000q1 2005q4"), 0);
    Fill("IND", kIndicator);
    Fill("IND2", kSecondIndicator);
  }
  // The command creates the series on the current page, and its zeros are then overwritten
  // directly. The values must not outnumber the page's observations.
  void Fill(const char* name, const std::vector<double>& values) {
    ASSERT_EQ(Run(std::string("series ") + name + " = 0"), 0);
    for (size_t t = 0; t < values.size(); ++t) Series(name)->SetValue(static_cast<int>(t), values[t]);
  }
  // A missing series shows up as a size mismatch, since Values then returns nothing. The ASSERT
  // leaves only this helper, so the calling test goes on.
  void ExpectNear(const char* name, const std::vector<double>& expected) {
    const std::vector<double> got = Values(name);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t t = 0; t < got.size(); ++t) EXPECT_NEAR(got[t], expected[t], 1e-6) << name << " quarter " << t;
  }
};

// The last letter of the method word sets what must agree with the yearly value. With a the four
// quarters average to it: the first four of DP add up to 400 for the yearly 100. With s they add
// up to it, as the first four of DA give 100. With l the fourth quarter equals it, as in LL with
// 100, 112, 121.
TEST_F(CopyByIndicator, MatchesIndependentSolutions) {
  const IndicatorCopyCase cases[] = {
      {"copy(c=dentona) yearly::y quarterly::dp @indicator ind", "DP",
       {93.6591137276, 97.5613508022, 103.4145427543, 105.3649927159, 107.3151345677, 109.1940968075,
        112.9440631737, 118.5467054510, 116.2834099457, 119.9745348494, 121.8744963190, 125.8675588859,
        128.0978105402, 132.3273959188, 138.5770672321, 140.9977263089, 133.6565425753, 130.2317036100,
        128.7844798998, 131.3272739149, 135.9140813855, 140.3885102175, 146.7435721871, 152.9538362098}},
      {"copy(c=dentons) yearly::y quarterly::da @indicator +ind", "DA",
       {23.3901519389, 24.3840911633, 25.8719696122, 26.3537872856, 26.8295441834, 27.2880292692,
        28.2292425429, 29.6531840046, 29.0598536542, 29.9985800524, 30.4693631991, 31.4722030943,
        32.0070997380, 33.0682185003, 34.6555593811, 35.2691223806, 33.4089074987, 32.5512585464,
        32.1961755239, 32.8436584310, 33.9937072678, 35.1062438954, 36.6812683138, 38.2187805230}},
      {"copy(c=chowlins, rho=0.5) yearly::y quarterly::cl @indicator ind", "CL",
       {23.2958616918, 24.3721994738, 25.9302192771, 26.4017195573, 26.8048542697, 27.2533588696,
        28.2322869284, 29.7094999322, 29.0331878497, 29.9975272946, 30.4766752715, 31.4926095842,
        31.9884897584, 33.0429746371, 34.6617041160, 35.3068314885, 33.4753115384, 32.5752745766,
        32.1567021221, 32.7927117630, 34.0189045045, 35.1318294613, 36.6879491118, 38.1613169224}},
      // rho estimated: 0.95564122 (Litterman), 0.84601230 (Chow-Lin, one indicator), 0 (two).
      {"copy(c=litmanl) yearly::y quarterly::ll @indicator ind", "LL",
       {91.2934821633, 94.0546265659, 98.1970637815, 100, 101.9456999925, 103.9979571843, 107.3613378078, 112,
        111.6754063949, 115.1094049833, 117.3778323794, 121, 123.5332387102, 127.3821574893, 132.4704132013, 135,
        131.1727523356, 129.6555098897, 129.1903328240, 131, 133.8257587733, 136.4834800861, 140.2697956887, 144}},
      {"copy(c=chowlina) yearly::y quarterly::ca @indicator ind", "CA",
       {93.4164935608, 97.5065546082, 103.5921868091, 105.4847650219, 107.3034204566, 109.0887307265,
        112.8948814673, 118.7129673496, 116.2229862956, 120.0286900050, 121.8734044362, 125.8749192631,
        127.9059267709, 132.1720507702, 138.6772781594, 141.2447442995, 133.7028010739, 130.2147212157,
        128.7363859668, 131.3460917436, 135.9972524220, 140.4363855037, 146.7342660679, 152.8320960063}},
      {"copy(c=chowlina) yearly::y quarterly::c2 @indicator \"ind ind2\"", "C2",
       {90.5394342808, 99.1729012785, 102.2825703706, 108.0050940701, 104.7226417545, 110.4451654540,
        110.6438912478, 122.1883015438, 113.7226417545, 122.3561087522, 119.6438912478, 128.2773582455,
        125.5394342808, 134.1729012785, 137.2825703706, 143.0050940701, 136.0941507719, 127.4606837741,
        130.1729012785, 130.2722641754, 135.1926479327, 138.2029541278, 149.7473644237, 152.8570335158}},
      // Without an indicator a constant stands in, as FETCH does it.
      {"copy(c=dentona) yearly::y quarterly::dc", "DC",
       {97.4176214903, 98.4505728942, 100.5164757019, 103.6153299135, 107.7471355290, 111.1010035636,
        113.6769340173, 115.4749268901, 116.4949821820, 118.7050114259, 122.1050146220, 126.6949917701,
        132.4749428704, 135.7969461623, 136.6610016460, 135.0671093213, 131.0152691884, 129.3884254598,
        130.1865781357, 133.4097272161, 139.0578727008, 143.2939818144, 146.1180545568, 147.5300909280}},
  };
  // A command that fails ends the test, while wrong values are reported under the command's text
  // and the remaining cases still run.
  for (const IndicatorCopyCase& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(Run(c.command), 0) << ErrorMessage().str();
    ExpectNear(c.name, c.expected);
  }
  // FETCH distributes by the same implementation.
  ASSERT_EQ(Run("fetch(c=dentona) yearly::y"), 0);
  // FETCH keeps the source name, so its result is Y on the quarterly page. It is compared with the
  // DC that the loop created, and so has to come after it.
  ExpectNear("Y", Values("DC"));
}

// Every command here must fail with its own error code and leave no target series behind.
TEST_F(CopyByIndicator, RefusesWhatTheMethodsCannotTake) {
  EXPECT_EQ(Run("copy(c=dentona) yearly::y quarterly::e @indicator nosuch"), kErrBadIndicatorSeries);
  // Two indicators in quotes are refused for Denton, although the Chow-Lin case above accepts the
  // same pair.
  EXPECT_EQ(Run("copy(c=dentona) yearly::y quarterly::e @indicator \"ind ind2\""), kErrDentonOneIndicator);
  EXPECT_EQ(Run("copy(c=chowlina, rho=1.5) yearly::y quarterly::e @indicator ind"), kErrRhoOutOfRange);
  // The rho range is checked for Denton too, even with no indicator given.
  EXPECT_EQ(Run("copy(c=dentona, rho=-0.5) yearly::y quarterly::e"), kErrRhoOutOfRange);
  // An @indicator without a name is an error, unlike leaving the word out, which lets a constant
  // stand in.
  EXPECT_EQ(Run("copy(c=dentona) yearly::y quarterly::e @indicator"), kErrBadIndicatorSeries);
  // All five commands name the target E, so one lookup on the current quarterly page covers them
  // all.
  EXPECT_EQ(current_workfile()->FindObject(vstring("E"), 0, false), nullptr);
}

// The two pages have the same frequency and range, so the refusal comes from the link option
// across workfiles and not from a conversion. Workfile two is current, so the lookup shows that no
// S was left in the target.
TEST_F(CopyBetweenWorkfiles, LinksStayWithinOneWorkfile) {
  ASSERT_EQ(Run("wfcreate(wf=one) a 2000 2002"), 0);
  ASSERT_EQ(Run("series s = 1"), 0);
  ASSERT_EQ(Run("wfcreate(wf=two) a 2000 2002"), 0);
  EXPECT_EQ(Run("copy(link) one::s two::s"), 998);
  EXPECT_EQ(current_workfile()->FindObject(vstring("S"), 0, false), nullptr);
}

}  // namespace
