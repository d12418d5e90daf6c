// Attribute names and values of a page's objects, and the objects an attribute condition selects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/attribute_search.h"
#include "data/workfile/page.h"
#include "data/workfile/tests/page_series.h"

namespace {

// Each test starts from the same page: GDP carries a description, units and a source, CONS carries
// units and a region, and X carries no attribute, so it shows what happens to an object that has
// nothing to match.
class AttributeSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(4);
    series* gdp = Add("GDP");
    gdp->SetDescription("Gross product");
    gdp->SetUnits("dollars");
    gdp->SetSource("bank");
    series* cons = Add("CONS");
    cons->SetUnits("euros");
    cons->SetAttribute(200, "region", "north", true, false, false);
    Add("X");
  }
  void TearDown() override { ClearError(); }
  series* Add(const char* name) { return add_page_series(page, name); }
  // With values false the result holds attribute names, with true their values. The texts are
  // copied to std::string so that a failed comparison prints readable lists.
  std::vector<std::string> Search(bool values, const char* objects, const char* attributes, int mode = 0) {
    std::vector<vstring> found;
    search_attributes(page, values, vstring(objects), vstring(attributes), mode, found);
    std::vector<std::string> out;
    for (const vstring& v : found) out.push_back(v.str());
    return out;
  }
  workfile page;
};

using Words = std::vector<std::string>;

TEST_F(AttributeSearchTest, NamesAndValuesOfTheSelectedObjects) {
  // Every object, every attribute; each name once, in the order found.
  EXPECT_EQ(Search(false, "*", ""), (Words{"Description", "Units", "Source", "region"}));
  // An empty pattern selects the same as "*", for the objects as well as for the attributes.
  EXPECT_EQ(Search(false, "", "*"), (Words{"Description", "Units", "Source", "region"}));
  // Only CONS begins with C, so Description and Source, which GDP alone carries, drop out.
  EXPECT_EQ(Search(false, "C*", ""), (Words{"Units", "region"}));
  EXPECT_EQ(Search(true, "*", "units"), (Words{"dollars", "euros"}));
  // Both arguments are lists split at blanks. In "unit?" the question mark stands for the one
  // letter s of Units.
  EXPECT_EQ(Search(true, "gdp cons", "unit? region"), (Words{"dollars", "euros", "north"}));
  EXPECT_EQ(Search(false, "X", ""), Words{});
}

TEST_F(AttributeSearchTest, MatchModes) {
  // Mode 1 compares whole names without case; a wildcard then matches only itself.
  EXPECT_EQ(Search(false, "*", "UNITS", 1), Words{"Units"});
  EXPECT_EQ(Search(false, "*", "un*", 1), Words{});
  EXPECT_EQ(Search(false, "*", "un*", 2), Words{});
}

TEST_F(AttributeSearchTest, ObjectsWithAnAttributeCondition) {
  // The result is one text in which each name is followed by a blank, the last one included.
  EXPECT_EQ(objects_with_attribute(page, vstring("*"), vstring("units=d*"), vstring("*"), 0).str(), "GDP ");
  EXPECT_EQ(objects_with_attribute(page, vstring("*"), vstring("units=EUROS"), vstring("*"), 1).str(), "CONS ");
  // The default condition "*=*" keeps every object that carries any attribute, sorted.
  EXPECT_EQ(objects_with_attribute(page, vstring("*"), vstring(""), vstring("*"), 0).str(), "CONS GDP ");
  // A condition without "=" is an error, not a search for the bare name.
  EXPECT_EQ(objects_with_attribute(page, vstring("*"), vstring("units"), vstring("*"), 0).str(), "");
  EXPECT_EQ(ErrorCode(), kErrAttributeExpression);
  ClearError();
  // The condition is well formed here, so the error can come only from mode 3.
  EXPECT_EQ(objects_with_attribute(page, vstring("*"), vstring("a=b"), vstring("*"), 3).str(), "");
  EXPECT_EQ(ErrorCode(), kErrUnknownSearchMode);
}

}  // namespace
