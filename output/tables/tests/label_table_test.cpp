#include "output/tables/label_table.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"

namespace {

class Plain : public nobject {
public:
  int TypeCode() const override { return 33; }
};

std::vector<std::string> shown_lines(LabelTable& t) { return t.AsText(-1, -1, -1, -1, false); }

bool has_line(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
  for (const std::string& l : lines)
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  return false;
}

class LabelTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    obj.SetName("GDP", false);
  }
  void TearDown() override { ClearError(); }
  Plain obj;
};

// Without a label: the fixed rows, no custom attributes, "Remarks:" on row 6.
TEST_F(LabelTableTest, ObjectWithoutALabel) {
  LabelTable t(obj);
  EXPECT_EQ(t.TableType(), 7);
  EXPECT_EQ(t.Rows(), 36);
  EXPECT_EQ(t.CellText(0, 0, false), "Attribute");
  EXPECT_EQ(t.CellText(1, 1, false), "GDP");
  EXPECT_EQ(t.CellText(0, 6, false), "Remarks:");
  EXPECT_TRUE(t.GetCellFlags(0, 1) & cellflag::kLocked);
  EXPECT_FALSE(t.GetCellFlags(1, 4) & cellflag::kLocked);
  EXPECT_EQ(t.GetCell(2, 0), nullptr);
}

// Rows follow the label: attributes after the description, then the prompt row, remarks, the
// separator and the history; printing stops at the last row with a value.
TEST_F(LabelTableTest, RowsFollowTheLabel) {
  obj.SetDescription("gross domestic product");
  obj.SetAttribute(0, "Units", "bn", false, false, true);
  obj.AddRemark("first");
  obj.AddHistory("series gdp = 1", false);
  LabelTable t(obj);
  EXPECT_EQ(t.Rows(), 37);
  EXPECT_EQ(t.CellText(1, 4, false), "gross domestic product");
  EXPECT_EQ(t.CellText(0, 5, false), "Units:");
  EXPECT_EQ(t.CellText(1, 5, false), "bn");
  EXPECT_EQ(t.CellText(0, 7, false), "Remarks:");
  EXPECT_EQ(t.CellText(1, 7, false), "first");
  EXPECT_EQ(t.CellText(0, 9, false), "History:");
  EXPECT_EQ(t.CellText(1, 9, false), "series gdp = 1");
  const std::vector<std::string> lines = shown_lines(t);
  EXPECT_TRUE(has_line(lines, "Units:", "bn"));
  EXPECT_TRUE(has_line(lines, "History:", "series gdp = 1"));
  EXPECT_LE(lines.size(), 12u);
}

// Edits go to the label: a bracketed remark adds an attribute and leaves the remarks; an
// emptied remark goes; a name typed on the prompt row with ":" adds an attribute without value
// that closing the view removes.
TEST_F(LabelTableTest, EditsWriteTheLabel) {
  obj.AddRemark("keep");
  obj.AddRemark("drop");
  {
    LabelTable t(obj);
    t.SetChars(1, 2, "Output");
    EXPECT_EQ(obj.GetLabel(false)->displayName.str(), "Output");
    t.SetChars(1, 6, "[Source] the bank");
    ASSERT_EQ(obj.GetLabel(false)->attributes.size(), 1u);
    EXPECT_EQ(obj.GetLabel(false)->remarks.size(), 2u);
    // One attribute now: the remarks start at row 7.
    t.SetChars(1, 8, "");
    ASSERT_EQ(obj.GetLabel(false)->remarks.size(), 1u);
    EXPECT_EQ(obj.GetLabel(false)->remarks[0].str(), "keep");
    t.SetChars(0, 6, "Scale:");
    ASSERT_EQ(obj.GetLabel(false)->attributes.size(), 2u);
    EXPECT_EQ(t.CellText(0, 6, false), "Scale:");
  }
  ASSERT_EQ(obj.GetLabel(false)->attributes.size(), 1u);
  EXPECT_EQ(attribute_line_name(obj.GetLabel(false)->attributes[0]).str(), "Source");
}

}  // namespace
