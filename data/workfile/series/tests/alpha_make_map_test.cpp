// MAKEMAP: label numbering, the series and map it creates, and its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/series/alpha_make_map.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Checks alpha_make_map on a fresh undated page, called directly and through run_object_method.
// Each test puts an alpha series called NAMES on the page, runs the command and looks the results
// up by name, so what ends up on the page is covered as well as the return value. The error code
// is state shared between calls: SetUp and TearDown clear it, and the tests clear it after an
// expected refusal so that the next check sees only its own error.
class AlphaMakeMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    NewPage();
  }
  void NewPage() {
    owned = std::make_unique<workfile>();
    owned->InitializeUndated(5);
  }
  void TearDown() override { ClearError(); }
  // The page takes ownership, so the returned reference is good only until NewPage replaces the
  // page. Observations past the given texts are not set.
  seriesAlpha& Alpha(const std::vector<const char*>& texts) {
    auto a = std::make_unique<seriesAlpha>(*owned, 8);
    for (size_t i = 0; i < texts.size(); ++i) a->SetText(static_cast<int>(i), vstring(texts[i]));
    a->SetName("NAMES", true);
    seriesAlpha* raw = a.get();
    owned->AddObject(std::move(a));
    return *raw;
  }
  // A name that is absent or no series gives an empty vector, which the callers' size checks then
  // catch.
  std::vector<double> Values(const char* name) {
    auto* s = dynamic_cast<series*>(owned->FindObject(vstring(name), 0, false));
    std::vector<double> out;
    if (!s) return out;
    for (int i = 0; i < s->Length(); ++i) out.push_back(s->Value(i));
    return out;
  }
  std::unique_ptr<workfile> owned;
};

TEST_F(AlphaMakeMapTest, NumbersLabelsAlphabeticallyOrByAppearance) {
  const double na = dNA;
  struct Case {
    std::vector<const char*> texts;
    const char* option;
    std::vector<double> expected;
  } cases[] = {
      // Three distinct texts are numbered from 1; the empty text stays NA.
      {{"b", "a", "", "b", "c"}, "", {2, 1, na, 2, 3}},
      {{"b", "a", "", "b", "c"}, "nosort", {1, 2, na, 1, 3}},
      // Two distinct texts are numbered 0 and 1.
      {{"y", "x", "y", "y", "x"}, "", {1, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    // Without a new page the names NAMES, NUM and VM of the previous case would still be taken.
    NewPage();
    seriesAlpha& a = Alpha(c.texts);
    vstring command;
    CommandOptions options;
    ASSERT_TRUE(options.Fill(*c.option ? std::vector<std::string>{c.option} : std::vector<std::string>{},
                             kAlphaMakeMapOptions, "MAKEMAP"));
    ASSERT_TRUE(alpha_make_map(a, "num vm", options, &command)) << c.option;
    const std::vector<double> got = Values("NUM");
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (IsNA(c.expected[i])) EXPECT_TRUE(IsNA(got[i])) << i;
      else EXPECT_EQ(got[i], c.expected[i]) << i;
    }
    // The size check above has already shown that NUM is a series, so num is used without a null
    // test.
    auto* num = dynamic_cast<series*>(owned->FindObject(vstring("NUM"), 0, false));
    auto* map = dynamic_cast<ValMap*>(owned->FindObject(vstring("VM"), 16, false));
    ASSERT_TRUE(map);
    EXPECT_EQ(num->ValueMap(), map);
    EXPECT_EQ(num->ValueMapName().str(), "VM");
    EXPECT_EQ(command.str(), std::string("names.makemap") + (*c.option ? "(nosort)" : "") + " num vm");
  }
}

TEST_F(AlphaMakeMapTest, RefusesMissingTakenOrIllegalNames) {
  seriesAlpha& a = Alpha({"p", "q"});
  struct Case {
    const char* args;
    int error;
  } cases[] = {
      {"", 80},
      {"only", 80},
      {"names vm", 8},  // taken by the alpha series itself
      {"num num", 8},
      {"1bad vm", 17},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(alpha_make_map(a, vstring(c.args), CommandOptions(), nullptr)) << c.args;
    EXPECT_EQ(ErrorCode(), c.error) << c.args;
    ClearError();
  }
  // Nothing was created by the refused calls.
  EXPECT_EQ(owned->FindObject(vstring("VM"), 0, false), nullptr);
  // For "num num" the first name is free and only the second clashes, so this also shows that no
  // series is left behind half way.
  EXPECT_EQ(owned->FindObject(vstring("NUM"), 0, false), nullptr);
}

TEST_F(AlphaMakeMapTest, ReachedThroughTheAlphaKeywordTable) {
  seriesAlpha& a = Alpha({"p", "q", "p"});
  int code = a.ViewCodeByName("makemap");
  ASSERT_EQ(code, 4);
  // An unknown option must stop the command before it creates anything; the same names then work
  // in the second call.
  run_object_method(a, code, "MAKEMAP", {"sorted"}, vstring("pq pqmap"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
  EXPECT_EQ(ErrorMessage().str(), "sorted is an unrecognized option for MAKEMAP.");
  EXPECT_EQ(owned->FindObject(vstring("PQ"), 0, false), nullptr);
  ClearError();
  run_object_method(a, code, "MAKEMAP", {}, vstring("pq pqmap"));
  EXPECT_EQ(ErrorCode(), 0);
  const std::vector<double> got = Values("PQ");
  ASSERT_EQ(got.size(), 5u);
  // There are only two distinct texts, so p is 0 and q is 1; the two observations without text
  // stay NA.
  EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 3), std::vector<double>({0, 1, 0}));
  EXPECT_TRUE(IsNA(got[3]) && IsNA(got[4]));
}

}  // namespace
