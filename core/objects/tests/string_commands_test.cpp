// Command parsers of the string object: PARAM, vector filling, specification classification,
// clipboard and alpha vectors.
#include <cmath>
#include <memory>

#include "core/objects/string_commands.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"
#include "core/objects/type_words.h"
#include "core/objects/vstring_tb.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

// Stands in for a numeric vector. CopyFrom just records its source and mode and leaves values
// alone, so a test can tell a copy from an element-by-element fill.
class VectorTarget : public NumericVectorTarget {
public:
  explicit VectorTarget(int n) : values(n, 0.0) {}
  int Length() const override { return static_cast<int>(values.size()); }
  // The index is zero-based and has to be below Length().
  void SetElement(int index, double value) override { values[index] = value; }
  bool CopyFrom(object& source, int mode) override {
    copiedFrom = &source;
    copyMode = mode;
    return true;
  }
  void MarkChanged() override { ++changes; }

  std::vector<double> values;
  object* copiedFrom = nullptr;
  int copyMode = -1;
  int changes = 0;
};

// Joins a page object with the scalar interface, so that code which finds it by name can also ask
// for its number.
class ScalarObject : public TestObject, public ScalarValueSource {
public:
  explicit ScalarObject(double v) : TestObject(kObjScalar), value_(v) {}
  double ScalarValue() const override { return value_; }

private:
  double value_;
};

class AlphaVector : public object {
public:
  std::vector<vstring> elements;
  vstring sortOption;
};

// Installs itself as the one set of command hooks for its lifetime. Each call records its text or
// name, and the switches below choose whether a call fails.
class FakeHooks : public StringCommandHooks {
public:
  FakeHooks() { set_string_command_hooks(this); }
  ~FakeHooks() override { set_string_command_hooks(nullptr); }
  bool CompileSpecification(const vstring& text, CompiledSpecification& out) override {
    compiledTexts.push_back(text);
    // Failing sets an error as well as returning false, so callers are tested against an error
    // state that is already filled.
    if (!compiles) {
      SetError(13);
      return false;
    }
    out = compiled;
    return true;
  }
  NumericVectorTarget* CoefficientVector(const vstring& name) override {
    requested.push_back(name);
    return &coefficients;
  }
  // Matches the prefix at position 0 alone; a path with "cloud:" further in does not count.
  bool IsCloudPath(const vstring& path, bool raise) override { return path.str().rfind("cloud:", 0) == 0; }
  object* MakeAlphaVector(const std::vector<vstring>& elements, const vstring& sortOption) override {
    auto* v = new AlphaVector;
    v->elements = elements;
    v->sortOption = sortOption;
    // The object is still returned along with the error, so ToVecAlpha has to look at the error
    // state and not just at the pointer.
    if (failAlpha) SetError(4);
    return v;
  }

  bool compiles = false;
  bool failAlpha = false;
  CompiledSpecification compiled;
  VectorTarget coefficients{3};
  std::vector<vstring> compiledTexts;
  std::vector<vstring> requested;
};

class StringCommands : public ErrorClean {
protected:
  void SetUp() override {
    ErrorClean::SetUp();
    env.page = &page;
  }
  // Puts the object straight into the list without the checks of PlaceInPage. The page then owns
  // it.
  nobject* Add(nobject* obj, const char* name) {
    obj->SetName(name, false);
    page.objects.push_back(obj);
    return obj;
  }
  TestPage page;
  TestEnvironment env;
  FakeHooks hooks;
};

struct ParamCase {
  const char* line;
  int error;
  std::vector<double> values;  // of the 3-element coefficient vector, starting from zeros
};

// The param word and its @ are optional, and a bare number such as 2 means an element of C.
// Elements count from 1, so c(0) and c(4) are out of range for three coefficients and give 119,
// while text that cannot be parsed gives 88. Pairs are applied as they are read: in "c(1) 1 c(4)
// 2" the first value stays although the second fails.
TEST_F(StringCommands, ParamStatement) {
  const ParamCase cases[] = {
      {"param c(1) 0.5 c(3) -2", 0, {0.5, 0, -2}},
      {"@PARAM 2 7", 0, {0, 7, 0}},
      {"C(2) 1e1", 0, {0, 10, 0}},
      {"param c(0) 1", 119, {0, 0, 0}},
      {"param c(4) 1", 119, {0, 0, 0}},
      {"param c(1) 1 c(4) 2", 119, {1, 0, 0}},
      {"param c(x) 1", 88, {0, 0, 0}},
      {"param c(1) abc", 88, {0, 0, 0}},
      {"param c(1)", 88, {0, 0, 0}},
      {"param 1.5 2", 88, {0, 0, 0}},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.line);
    ClearError();
    // The hooks hand out the same vector for each case, so it must be zeroed or values would carry
    // over.
    hooks.coefficients.values.assign(3, 0.0);
    param_statement(c.line);
    EXPECT_EQ(ErrorCode(), c.error);
    EXPECT_EQ(hooks.coefficients.values, c.values);
  }
  EXPECT_EQ(hooks.requested.front(), "C");
}

// The missing page is noticed before the coefficient vector is asked for, so nothing can be
// changed.
TEST_F(StringCommands, ParamNeedsAWorkfile) {
  env.page = nullptr;
  param_statement("param c(1) 1");
  EXPECT_EQ(ErrorCode(), 20);
  EXPECT_TRUE(hooks.requested.empty());
}

struct FillCase {
  const char* words;
  bool singleAllowed;
  int error;
  std::vector<double> values;  // NaN stands for NA
};

// The word count has to equal the length, except that a single word fills the whole vector when
// singleAllowed is false. Too few words give 215 and too many 216, and both leave the vector
// filled with NA. An NA among the words is stored in its place but still reports 704.
TEST_F(StringCommands, FillFromWords) {
  const double na = std::nan("");
  const FillCase cases[] = {
      {"1 2 3", false, 0, {1, 2, 3}},
      {"4", false, 0, {4, 4, 4}},
      {"4", true, 215, {na, na, na}},
      {"1 2", false, 215, {na, na, na}},
      {"1 2 3 4", false, 216, {na, na, na}},
      {"", false, 215, {na, na, na}},
      {"1 NA 3", false, 704, {1, na, 3}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.words);
    ClearError();
    VectorTarget target(3);
    fill_vector_from_words(target, c.words, c.singleAllowed);
    EXPECT_EQ(ErrorCode(), c.error);
    ASSERT_EQ(target.values.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) {
      // A NaN compares unequal to itself, so expected NA elements need their own check.
      if (std::isnan(c.values[i]))
        EXPECT_TRUE(IsNA(target.values[i])) << i;
      else
        EXPECT_EQ(target.values[i], c.values[i]) << i;
    }
  }
}

// A vector is handed to CopyFrom with mode 0, and a scalar is spread over the elements: 2.5 fills
// both. Lower-case names find the upper-case objects.
TEST_F(StringCommands, FillFromObject) {
  nobject* vec = Add(new TestObject(kObjVector), "V");
  Add(new ScalarObject(2.5), "S");
  Add(new ScalarObject(dNA), "SNA");
  Add(new TestObject(kObjTable), "T");

  VectorTarget target(2);
  fill_vector_from_words(target, "v", false);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(target.copiedFrom, vec);
  EXPECT_EQ(target.copyMode, 0);

  struct Case {
    const char* words;
    int mode;
    // Of these cases just the scalar in mode 0 succeeds. An NA scalar gives 704, a table or a
    // missing name 227, two words 55 and no words 215.
    int error;
  } cases[] = {{"s", 0, 0}, {"s", 1, 227}, {"sna", 0, 704}, {"t", 0, 227}, {"missing", 0, 227},
               {"v s", 0, 55}, {"", 0, 215}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ClearError();
    VectorTarget t(2);
    fill_vector_from_object(t, c.words, c.mode);
    EXPECT_EQ(ErrorCode(), c.error);
    if (c.error == 0) {
      EXPECT_EQ(t.values, (std::vector<double>{2.5, 2.5}));
    }
  }
}

struct ClassifyCase {
  const char* spec;
  bool compiles;
  bool isList;
  bool isLinear;
  int arma;
  bool result;
};

// The text is compiled first, and if that fails and it is no assignment it is treated as a list.
// For a list the flags come from its own words: "y c x" gives 0 although the compiled result below
// has two flags set. A compiled expression takes its flags and linearity from the hooks.
TEST_F(StringCommands, ClassifySpecification) {
  hooks.compiled.hasAr = true;
  hooks.compiled.hasDifference = true;
  hooks.compiled.linear = false;
  const ClassifyCase cases[] = {
      {"y c x ar(1) ma(2)", false, true, true, kSpecHasAr | kSpecHasMa, true},
      {"d(y) c sar(4) d", false, true, true, kSpecHasAr | kSpecHasDifference, true},
      {"y c x", false, true, true, 0, true},
      {"y = c(1) + c(2)*x", true, false, false, kSpecHasAr | kSpecHasDifference, true},
      // An assignment that does not compile stays an expression and reports its error.
      {"y = c(1) +", false, false, false, 0, false},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.spec);
    ClearError();
    hooks.compiles = c.compiles;
    bool isList = false, isLinear = false;
    // Starts at -1 so that an expected 0 has to be written by the call.
    int arma = -1;
    EXPECT_EQ(vstring_tb(c.spec).ClassifySpec(isList, isLinear, arma), c.result);
    EXPECT_EQ(isList, c.isList);
    EXPECT_EQ(isLinear, c.isLinear);
    EXPECT_EQ(arma, c.arma);
  }
  EXPECT_EQ(hooks.compiledTexts.front(), "Y C X AR(1) MA(2)");
}

TEST_F(StringCommands, ClipboardAndCloudPaths) {
  RecordingUiHost host;
  SetUiHost(&host);
  EXPECT_TRUE(vstring_tb("copied text").CopyToClipboard());
  // The host is a local object, so it is unregistered before it goes out of scope.
  SetUiHost(nullptr);
  EXPECT_EQ(host.clipboard, "copied text");

  EXPECT_TRUE(vstring_tb("cloud:drive/data.wf1").IsCloudPath());
  EXPECT_FALSE(vstring_tb("/tmp/data.wf1").IsCloudPath());
}

// Quoted words stay together as one element without their quotes, and the sort option is put in
// upper case. The elements reach the hook in their original order; no sorting happens before it.
TEST_F(StringCommands, AlphaVectors) {
  std::unique_ptr<object> made(vstring_tb("b \"two words\" a").ToVecAlpha("desc"));
  auto* alpha = dynamic_cast<AlphaVector*>(made.get());
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->elements, (std::vector<vstring>{"b", "two words", "a"}));
  EXPECT_EQ(alpha->sortOption, "DESC");

  hooks.failAlpha = true;
  EXPECT_EQ(vstring_tb("a").ToVecAlpha(), nullptr);
  EXPECT_EQ(ErrorCode(), 4);
}

}  // namespace
