// REORDER in all its forms (vector, names, reverse, random, ranking keys with ties and NA, the
// descending option) and the spreadsheet's sort keys.
#include <climits>
#include <memory>

#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/tests/group_fixture.h"

namespace {

class Ordering : public GroupFixture {
protected:
  void SetUp() override {
    GroupFixture::SetUp();
    // Means 2, 5 and 2 (a tie between A and D); maxima 3, 9, 3; B has no first value.
    AddSeries("A", {1, 2, 3});
    AddSeries("B", {dNA, 1, 9, 5});
    AddSeries("D", {3, 2, 1});
    AddSeries("E", {});
  }
  std::string Reordered(const char* members, const char* text, bool descending, int32_t* error = nullptr) {
    std::unique_ptr<series_list> g = Group(members);
    g->Reorder(vstring(text), descending);
    if (error) *error = ErrorCode();
    ClearError();
    return Text(*g);
  }
};

TEST_F(Ordering, ReorderFormsGiveTheirPermutation) {
  struct Case {
    const char* members;
    const char* text;
    bool descending;
    const char* result;
  } cases[] = {
      {"a b d", "@reverse", false, "D B A "},
      {"a b d", "@reverse", true, "A B D "},
      {"a b d", "\"d a b\"", false, "D A B "},
      {"a b d", "\"d,a,b\"", true, "D A B "},  // descending does not apply to names
      {"a b d", "@mean", false, "A D B "},       // the tie keeps its order
      {"a b d", "@mean", true, "B D A "},        // reversed with it
      {"a b d", "@max", false, "A D B "},
      {"a b d", "@min", false, "A B D "},        // all three have 1: the order stays
      {"b a d", "@first", false, "B A D "},      // B's first value (row 2) ties with A's
      {"a b d", "@firstna", false, "A D B "},    // B's first observation is NA: last
      {"a b e", "@obs", false, "E A B "},
      {"e a", "@mean", false, "A E "},           // a member without values ranks last
      {"a b d", "@median", false, "A D B "},
      {"a b d(-1)", "@reverse", false, "D B A "},  // lags do not survive
  };
  for (const Case& c : cases) EXPECT_EQ(Reordered(c.members, c.text, c.descending), c.result) << c.members << " " << c.text;
}

TEST_F(Ordering, AVectorIsThePermutationAndBadTextsAreError1932) {
  auto v = std::make_unique<Vector>(3, true);
  v->At(0, 0) = 2;
  v->At(1, 0) = 3;
  v->At(2, 0) = 1;
  v->SetName("P", false);
  page.AddObject(std::move(v));
  EXPECT_EQ(Reordered("a b d", "p", false), "B D A ");
  auto repeated = std::make_unique<Vector>(3, true);
  repeated->At(0, 0) = 1;
  repeated->At(1, 0) = 1;
  repeated->At(2, 0) = 3;
  repeated->SetName("Q", false);
  page.AddObject(std::move(repeated));
  EXPECT_EQ(Reordered("a b d", "q", false), "A A D ");
  for (const char* bad : {"\"d a\"", "\"d a x\"", "@sideways", "p2"}) {
    int32_t error = 0;
    EXPECT_EQ(Reordered("a b d", bad, false, &error), "A B D ") << bad;
    EXPECT_EQ(error, 1932) << bad;
  }
  auto wrong = std::make_unique<Vector>(3, true);
  wrong->At(0, 0) = 1;
  wrong->At(1, 0) = 4;
  wrong->At(2, 0) = 2.5;
  wrong->SetName("W", false);
  page.AddObject(std::move(wrong));
  int32_t error = 0;
  Reordered("a b d", "w", false, &error);
  EXPECT_EQ(error, 1932);
}

TEST_F(Ordering, ARandomOrderIsAPermutationOfTheMembers) {
  std::unique_ptr<series_list> g = Group("a b d e");
  ASSERT_TRUE(g->Reorder("@rand", false));
  ASSERT_EQ(g->Count(), 4);
  for (const char* n : {"A", "B", "D", "E"}) EXPECT_GE(g->IndexOf(vstring(n)), 0) << n;
}

TEST_F(Ordering, SortKeysRoundTripThroughTheMemberEntries) {
  std::unique_ptr<series_list> g = Group("a b d");
  g->SetSortKeys(2, -3, 1, false);
  EXPECT_EQ(g->Entry(1).sortKey, 1);
  EXPECT_EQ(g->Entry(2).sortKey, -2);
  EXPECT_EQ(g->Entry(0).sortKey, 3);
  EXPECT_EQ(g->GetSortKeys(), (std::vector<int>{2, -3, 1, 0}));
  g->SetSortKeys(0, 2, 3, true);  // no first key: nothing is marked
  EXPECT_EQ(g->GetSortKeys(), (std::vector<int>{0, 0, 0, 1}));
  g->SetSortKeys(INT_MIN, 3, 0, false);  // the first key left out, the second still marked
  EXPECT_EQ(g->GetSortKeys(), (std::vector<int>{3, 0, 0, 0}));
  g->SetMemberSortKey(2, 3);  // only a third key: it comes back first
  EXPECT_EQ(g->GetSortKeys()[0], 3);
}

TEST_F(Ordering, ACopyKeepsKeysTransformsAndOrderAndAListCanTakeItself) {
  std::unique_ptr<series_list> g = Group("a b d");
  g->SetSortKeys(-2, 3, 0, true);
  g->SetTransform(2, 5);
  series_list copy(*g);
  EXPECT_EQ(copy.GetSortKeys(), g->GetSortKeys());
  EXPECT_EQ(copy.Entry(2).transform, 5);
  copy.Append(copy);
  EXPECT_EQ(Text(copy), "A B D A B D ");
}

TEST_F(Ordering, MembersSortByAColumnTextWithEmptyTextsApart) {
  page.FindObject("A", 0, false)->SetDescription("pear");
  page.FindObject("B", 0, false)->SetDescription("Apple");
  page.FindObject("E", 0, false)->SetDescription("apple");
  std::unique_ptr<series_list> g = Group("a b d e");
  std::vector<int> perm;
  ASSERT_TRUE(g->SortMembers(perm, 2, false, 1, -1));
  EXPECT_EQ(perm, (std::vector<int>{2, 1, 3, 0}));  // D has none; B and E tie in member order
  ASSERT_TRUE(g->SortMembers(perm, 2, true, 1, -1));
  EXPECT_EQ(perm, (std::vector<int>{0, 1, 3, 2}));
  ASSERT_TRUE(g->SortMembers(perm, 0, true, 1, 1));  // names cut to one letter, in reverse
  EXPECT_EQ(perm, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_FALSE(g->SortMembers(perm, 7, false, 1, -1));  // no member has units
}

}  // namespace
