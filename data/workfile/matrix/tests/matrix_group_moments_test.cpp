// Moment matrices of a group's series over a sample, checked against sums taken directly in long
// double, on one thread and on several.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

class GroupMoments : public ::testing::Test {
protected:
  void Make(int rows, int members) {
    ClearError();
    page.InitializeUndated(rows);
    set_current_workfile(&page);
    group = std::make_unique<series_list>(&page);
    std::string names;
    for (int j = 0; j < members; ++j) {
      auto s = std::make_unique<series>(page);
      for (int i = 0; i < rows; ++i) s->SetValue(i, std::sin(0.37 * i + j) * (j + 1) + 0.01 * (i % 7));
      const std::string name = "X" + std::to_string(j);
      s->SetName(vstring(name), false);
      page.AddObject(std::move(s));
      names += name + " ";
    }
    ListParseOptions options;
    ASSERT_TRUE(group->Parse(vstring(names), options));
  }
  void TearDown() override {
    set_current_workfile(nullptr);
    ClearError();
  }
  // Sum over the sample of sqrt(w)x_a sqrt(w)x_b for members from first on.
  long double Direct(int a, int b, const series* w = nullptr, int first = 0) {
    long double sum = 0;
    for (const int t : *page.CurrentSample()->GetIndex()) {
      const long double weight = w ? w->Value(t) : 1.0L;
      sum += weight * group->GetMember(a + first)->Value(t) * group->GetMember(b + first)->Value(t);
    }
    return sum;
  }
  void ExpectDirect(const TriangularMatrix& m, const series* w = nullptr, int first = 0) {
    for (int a = 0; a < m.Order(); ++a)
      for (int b = 0; b <= a; ++b) {
        const double direct = static_cast<double>(Direct(a, b, w, first));
        EXPECT_NEAR(m.At(a, b), direct, 1e-11 * (1 + std::fabs(direct))) << a << "," << b;
      }
  }
  workfile page;
  std::unique_ptr<series_list> group;
};

TEST_F(GroupMoments, CrossProductsOverTheSample) {
  Make(100, 5);
  ASSERT_TRUE(page.CurrentSample()->Set("11 90", 0, false));
  TriangularMatrix m(2);
  ASSERT_TRUE(m.MomentsFromGroup(*group, *page.CurrentSample()));
  EXPECT_EQ(m.Order(), 5);
  ExpectDirect(m);
}

TEST_F(GroupMoments, LaggedMembersReadTheirLaggedValues) {
  Make(30, 1);
  series_list lagged(&page);
  ListParseOptions options;
  options.allowDuplicate = true;
  ASSERT_TRUE(lagged.Parse(vstring("X0 X0(-1)"), options));
  ASSERT_TRUE(page.CurrentSample()->Set("2 30", 0, false));
  TriangularMatrix m(2);
  ASSERT_TRUE(m.MomentsFromGroup(lagged, *page.CurrentSample()));
  const series& x = *group->GetMember(0);
  long double cross = 0;
  for (int t = 1; t < 30; ++t) cross += static_cast<long double>(x.Value(t)) * x.Value(t - 1);
  EXPECT_NEAR(m.At(1, 0), static_cast<double>(cross), 1e-12);
}

TEST_F(GroupMoments, ManyObservationsOnSeveralThreadsGiveTheSameMoments) {
  // 100,000 observations of 5 series: the grain of 250 allows eight parts.
  Make(100000, 5);
  TriangularMatrix m(5);
  ASSERT_TRUE(m.MomentsFromGroup(*group, *page.CurrentSample()));
  ExpectDirect(m);
  // Blocks of 16,380 / k - 1 rows: the chunks cross several block boundaries.
  Make(100000, 40);
  TriangularMatrix wide(40);
  ASSERT_TRUE(wide.MomentsFromGroup(*group, *page.CurrentSample()));
  for (const auto& [a, b] : {std::pair{39, 0}, std::pair{20, 20}, std::pair{33, 17}}) {
    const double direct = static_cast<double>(Direct(a, b));
    EXPECT_NEAR(wide.At(a, b), direct, 1e-12 * (1 + std::fabs(direct))) << a << "," << b;
  }
}

TEST_F(GroupMoments, WeightedMomentsFromAFirstMember) {
  Make(50, 4);
  auto w = std::make_unique<series>(page);
  for (int i = 0; i < 50; ++i) w->SetValue(i, 1 + (i % 3));
  TriangularMatrix m(1);
  ASSERT_TRUE(m.WeightedMoments(*group, *page.CurrentSample(), w.get(), 1));
  EXPECT_EQ(m.Order(), 3);
  ExpectDirect(m, w.get(), 1);
  // A negative weight makes the moments NA.
  w->SetValue(7, -1);
  ASSERT_TRUE(m.WeightedMoments(*group, *page.CurrentSample(), w.get(), 1));
  EXPECT_TRUE(IsNA(m.At(0, 0)) || std::isnan(m.At(0, 0)));
  // Without weights: the plain moments of every member.
  ASSERT_TRUE(m.WeightedMoments(*group, *page.CurrentSample(), nullptr, 1));
  EXPECT_EQ(m.Order(), 4);
  ExpectDirect(m);
}

TEST_F(GroupMoments, MatrixSymAndSeriesSources) {
  Make(50, 2);
  // A matrix gives its own X'X whatever the sample; the target takes its order.
  Matrix x(2, 4);
  const double values[] = {1, 3, 5, 7, 2, 4, 6, 8};  // by columns
  std::copy(std::begin(values), std::end(values), x.begin());
  TriangularMatrix m(1);
  ASSERT_TRUE(m.MomentsFromGroup(x, *page.CurrentSample()));
  ASSERT_EQ(m.Order(), 2);
  EXPECT_EQ(m.At(0, 0), 84);
  EXPECT_EQ(m.At(1, 0), 100);
  EXPECT_EQ(m.At(1, 1), 120);
  // A sym gives S S, also when it is the target itself.
  TriangularMatrix s(2);
  const double packed[] = {2, 1, 3};
  std::copy(std::begin(packed), std::end(packed), s.begin());
  ASSERT_TRUE(s.MomentsFromGroup(s, *page.CurrentSample()));
  EXPECT_EQ(s.At(0, 0), 5);
  EXPECT_EQ(s.At(1, 0), 5);
  EXPECT_EQ(s.At(1, 1), 10);
  // One series is a group of one member.
  ASSERT_TRUE(page.CurrentSample()->Set("5 40", 0, false));
  ASSERT_TRUE(m.MomentsFromGroup(*group->GetMember(1), *page.CurrentSample()));
  ASSERT_EQ(m.Order(), 1);
  const double direct = static_cast<double>(Direct(1, 1));
  EXPECT_NEAR(m.At(0, 0), direct, 1e-12 * direct);
  // Objects that hold no columns.
  const object other;
  EXPECT_FALSE(m.MomentsFromGroup(other, *page.CurrentSample()));
  EXPECT_EQ(ErrorCode(), 75);
}

TEST_F(GroupMoments, WeightedMomentsOfAMatrixFollowTheSampleRows) {
  Make(50, 1);
  ASSERT_TRUE(page.CurrentSample()->Set("11 14", 0, false));
  ASSERT_EQ(*page.CurrentSample()->GetIndex(), (std::vector<int>{10, 11, 12, 13}));
  auto w = std::make_unique<series>(page);
  for (int i = 0; i < 50; ++i) w->SetValue(i, 1 + (i % 3));  // 2, 3, 1, 2 over the sample
  // Rows 0..3 are observations 11..14; column 0 is left out (first = 1).
  Matrix x(3, 4);
  const double values[] = {1, 4, 7, 2, 2, 5, 8, 1, 3, 6, 10, 0};
  std::copy(std::begin(values), std::end(values), x.begin());
  TriangularMatrix m(1);
  ASSERT_TRUE(m.WeightedMoments(x, *page.CurrentSample(), w.get(), 1));
  ASSERT_EQ(m.Order(), 2);
  // numpy: X' diag(w) X of the two columns.
  EXPECT_NEAR(m.At(0, 0), 149, 1e-12);
  EXPECT_NEAR(m.At(1, 0), 182, 1e-12);
  EXPECT_NEAR(m.At(1, 1), 226, 1e-12);
  // A matrix with fewer rows than the sample has observations.
  Matrix shorter(3, 3);
  EXPECT_FALSE(m.WeightedMoments(shorter, *page.CurrentSample(), w.get(), 1));
  EXPECT_EQ(ErrorCode(), 125);
}

TEST_F(GroupMoments, CollinearColumnsLeaveTheList) {
  // Column 2 repeats column 0: its member goes, the others stay in order.
  Make(10, 3);
  TriangularMatrix s(3);
  const double lower[] = {4, 2, 4, 3, 2, 4};  // packed by columns
  std::copy(std::begin(lower), std::end(lower), s.begin());
  EXPECT_EQ(s.CholeskyDropList(false, group.get(), 1e-11), 1);
  EXPECT_EQ(s.Order(), 2);
  ASSERT_EQ(group->Count(), 2);
  EXPECT_EQ(group->GetMember(1)->GetName().str(), "X1");
  // Without a list it is the plain factorisation.
  TriangularMatrix plain(2);
  const double pd[] = {4, 2, 3};
  std::copy(std::begin(pd), std::end(pd), plain.begin());
  EXPECT_EQ(plain.CholeskyDropList(false, nullptr, 1e-11), 0);
  EXPECT_DOUBLE_EQ(plain.At(0, 0), 2);
}

}  // namespace
