#include "estimation/equation/summary_stat_list.h"

#include <gtest/gtest.h>

#include "core/matrix/na.h"

namespace {

TEST(SummaryStatList, SetGetRemoveAndOrder) {
  SummaryStatList list;
  EXPECT_TRUE(is_na(list.Get(0)));
  list.Set(0.5, 6);
  list.Set(0.9, 0);
  list.Set(1.5, 6);  // overwritten in place: its position stays
  EXPECT_EQ(list.IndexOf(6), 0);
  EXPECT_EQ(list.Get(6), 1.5);
  list.Set(na_value(), 6);  // NA with display 0 removes it
  EXPECT_EQ(list.IndexOf(6), -1);
  list.Set(na_value(), 12, kStatSameLabel, 1);  // display 1 keeps an NA
  EXPECT_EQ(list.IndexOf(12), 1);
  list.Set(na_value(), 99);  // absent id: nothing happens
  EXPECT_EQ(list.Count(), 2);
  list.Set(3.0, 256);
  list.Set(2.0, 4);
  list.Normalize();
  EXPECT_EQ(list.At(0).id, 0);
  EXPECT_EQ(list.At(1).id, 4);
  EXPECT_EQ(list.At(2).id, 12);
  EXPECT_EQ(list.At(3).id, 256);
}

TEST(SummaryStatList, DisplayDecisionsAndFormats) {
  SummaryStat s;
  double v = 0;
  float format = 0;
  std::string label;
  s.id = s.labelId = 0;
  s.value = 0.25;
  ASSERT_TRUE(s.GetDisplay(v, format, label, 9));
  EXPECT_EQ(label, "R-squared");
  EXPECT_FLOAT_EQ(format, 9.6f);  // fixed, six decimals
  s.id = s.labelId = 16;  // observations: not shown under display mode 0
  EXPECT_FALSE(s.GetDisplay(v, format, label, 9));
  s.display = 1;
  EXPECT_TRUE(s.GetDisplay(v, format, label, 9));
  EXPECT_FLOAT_EQ(format, 9.0f);  // a whole number
  s.id = s.labelId = 256;  // no descriptor: never printed
  EXPECT_FALSE(s.GetDisplay(v, format, label, 9));
  s.id = s.labelId = 404;
  s.display = 2;  // stored, never shown
  EXPECT_FALSE(s.GetDisplay(v, format, label, 9));
}

TEST(SummaryStatList, LabelsAndKeywords) {
  EXPECT_EQ(StatIdFromLabel("R-squared"), kStatNotFound);  // ids 0 to 8 are not searched
  EXPECT_EQ(StatIdFromLabel("Hannan-Quinn criter."), 9);
  EXPECT_EQ(StatIdFromLabel("Probability(LR stat)"), 104);
  EXPECT_EQ(StatIdForKeyword("@sc"), 7);
  EXPECT_STREQ(StatKeywordForId(0), "@R2");
  EXPECT_EQ(StatKeywordForId(18), nullptr);
  ASSERT_NE(FindStatDescriptor(139), nullptr);
  EXPECT_STREQ(FindStatDescriptor(139)->label, "Prob(Wald F-statistic)");
  EXPECT_EQ(FindStatDescriptor(5000), nullptr);
}

}  // namespace
