// The object bases: shared use, typed resizes, member look-up, type words, update stamps,
// header bytes, protection and views.
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"
#include "core/objects/type_words.h"

namespace {

using ObjectModel = ErrorClean;

// A buffer object that counts its destructions.
struct Counted : bufferObject {
  // The counter lives outside the object so that it can still be read after the object is gone.
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

TEST_F(ObjectModel, SharedUse) {
  // Declared before the stack objects below, whose destructors still write to it when the test
  // ends.
  int deaths = 0;
  auto* shared = new Counted(&deaths);
  hold_object(*shared);
  EXPECT_EQ(shared->ReleaseUse(), 1);  // count already 0: stays 0 and the object goes
  EXPECT_EQ(deaths, 1);

  // An object that is not held survives its last release, which matters here because it lives on
  // the stack. ReleaseUse returns 0 for that, and a surplus release leaves the count at 0.
  Counted unshared(&deaths);
  unshared.AddUse();
  EXPECT_EQ(unshared.ReleaseUse(), 0);
  EXPECT_EQ(unshared.ReleaseUse(), 0);
  EXPECT_EQ(unshared.UseCount(), 0);
  EXPECT_EQ(deaths, 1);

  auto* twoUsers = new Counted(&deaths);
  EXPECT_FALSE(twoUsers->IsHeld());
  hold_object(*twoUsers);
  // Asked through the base type, the buffer object must still give its own answer.
  EXPECT_TRUE(static_cast<object*>(twoUsers)->IsHeld());
  twoUsers->AddUse();
  twoUsers->AddUse();
  // The count goes from 2 to 1 and the object stays; the next release takes the last use, destroys
  // it and returns 1.
  EXPECT_EQ(release_object(twoUsers), 0);
  EXPECT_EQ(twoUsers->UseCount(), 1);
  EXPECT_EQ(release_object(twoUsers), 1);
  EXPECT_EQ(deaths, 2);
  // Unlike ReleaseUse, release_object also destroys an object that was not held and has no users.
  EXPECT_EQ(release_object(new Counted(&deaths)), 1);
  EXPECT_EQ(deaths, 3);

  Counted flags(&deaths);
  // Holding turns flags 6, where the lowest bit is clear, into 1, so the other bits are dropped.
  // Flags 3 already have that bit and stay 3.
  flags.SetFlags(6);
  hold_object(flags);
  EXPECT_EQ(flags.Flags(), 1);
  flags.SetFlags(3);
  hold_object(flags);
  EXPECT_EQ(flags.Flags(), 3);
  release_hold(flags);
  EXPECT_FALSE(flags.IsHeld());
  object plain;
  EXPECT_FALSE(plain.IsHeld());  // no buffer: never held
}

TEST_F(ObjectModel, TypedResizesKeepThePrefix) {
  bufferObject b;
  ASSERT_TRUE(b.Resize4(3));
  auto* ints = static_cast<int32_t*>(b.Data());
  ints[0] = 1, ints[1] = 2, ints[2] = 3;
  ASSERT_TRUE(b.Resize4(5));
  // A resize may move the block, so the pointer is fetched again before the two new elements are
  // read as zeros.
  ints = static_cast<int32_t*>(b.Data());
  EXPECT_EQ((std::vector<int32_t>(ints, ints + 5)), (std::vector<int32_t>{1, 2, 3, 0, 0}));
  ASSERT_TRUE(b.Resize4(2));
  EXPECT_EQ(b.DataBytes(), 8u);
  EXPECT_EQ(static_cast<int32_t*>(b.Data())[1], 2);
  ASSERT_TRUE(b.ResetSize8(4));
  EXPECT_EQ(static_cast<double*>(b.Data())[3], 0.0);
}

TEST_F(ObjectModel, FailedResizeIsReportedAndKeepsTheBlock) {
  bufferObject b;
  ASSERT_TRUE(b.Resize4(2));
  static_cast<int32_t*>(b.Data())[0] = 77;
  void* before = b.Data();
  // A request for 2^62 bytes cannot be met. The old block must stay in place, with the same
  // address and contents, so that callers can carry on after the error.
  EXPECT_FALSE(b.ResizeBytes(uint64_t{1} << 62));
  EXPECT_EQ(ErrorCode(), kErrOutOfMemory);
  EXPECT_EQ(b.Data(), before);
  EXPECT_EQ(static_cast<int32_t*>(b.Data())[0], 77);
}

TEST_F(ObjectModel, StringResizes) {
  bufferObject b;
  ASSERT_TRUE(b.ResizeStrings(4));
  auto* s = static_cast<vstring*>(b.Data());
  for (int i = 0; i < 4; ++i) s[i] = vstring(std::string(40, static_cast<char>('a' + i)));  // heap-held texts
  ASSERT_TRUE(b.ResizeStrings(1));
  EXPECT_EQ(static_cast<vstring*>(b.Data())[0], std::string(40, 'a'));
  ASSERT_TRUE(b.ResizeStrings(3));
  s = static_cast<vstring*>(b.Data());
  // Growing again gives null strings, not the texts that stood in these places before the shrink
  // to one.
  EXPECT_TRUE(s[1].isNull());
  EXPECT_TRUE(s[2].isNull());
  ASSERT_TRUE(b.ResizeStrings(0));  // destroys the rest; the sanitizer build checks for leaks
}

TEST_F(ObjectModel, MemberLookup) {
  TestObject obj;
  // A starting value that no look-up yields, so that the codes written below are seen to be
  // written.
  int code = -5;
  EXPECT_EQ(obj.LookupMember("@name", &code), kMemberText);
  EXPECT_EQ(code, 1343);
  EXPECT_EQ(obj.LookupMember("@ATTR", &code), kMemberTextWithArgument);
  // An unknown name also returns kMemberNumber, so only the code 0 tells it from a numeric member.
  EXPECT_EQ(obj.LookupMember("@DESCRIPTIONXXXXX", &code), kMemberNumber);  // 17 characters
  EXPECT_EQ(code, 0);
  object plain;
  EXPECT_EQ(plain.LookupMember("@NAME", &code), kMemberNumber);
  MemberResult r;
  plain.GetAttribute(r, "@NAME", "", 1343);
  EXPECT_EQ(ErrorCode(), kErrNoMethods);
}

TEST_F(ObjectModel, TypeWords) {
  struct Case {
    int code;
    bool shortForm;
    const char* word;
  };
  // An empty word is the answer for a code that has none, and different codes may share a word, as
  // 52 and 210 do.
  const Case cases[] = {{3, true, "EQN"},       {3, false, "EQUATION"}, {46, false, ""},     {207, false, ""},
                        {221, false, "SERIES"}, {1, true, "SMPL"},      {52, true, "FRML"},  {210, true, "FRML"},
                        {199, false, ""},       {54, false, "WORKFILE"}, {36, true, "MAT"}, {25, false, ""}};
  for (const Case& c : cases) EXPECT_EQ(object_type_word(c.code, c.shortForm), c.word) << c.code;
}

// A series-like object for the detailed type words.
struct LinkedSeries : TestObject {
  LinkedSeries(int mode, bool db) : TestObject(44), mode_(mode), db_(db) {}
  bool IsSeries() const override { return true; }
  int LinkMode() const override { return mode_; }
  bool IsDbLink() const override { return db_; }
  int mode_;
  bool db_;
};

TEST_F(ObjectModel, DetailedTypeWords) {
  // The link mode decides first: 2 gives the formula word and 0 the plain series word. With mode 5
  // on a database link, the short form is LINK and the long one names the database.
  EXPECT_EQ(LinkedSeries(2, false).DetailedTypeWord(false), "FRML");
  EXPECT_EQ(LinkedSeries(5, true).DetailedTypeWord(true), "LINK");
  EXPECT_EQ(LinkedSeries(5, true).DetailedTypeWord(false), "DB Link");
  EXPECT_EQ(LinkedSeries(0, false).DetailedTypeWord(false), "SERIES");
  EXPECT_EQ(TestObject(kTypeLink).DetailedTypeWord(false), "Series Link");
}

// Atomic because one test advances it from a second thread while the stamp code reads it.
std::atomic<int64_t> g_clock{1000};
int64_t fixed_clock() { return g_clock.load(); }

class Stamps : public ObjectModel {
protected:
  void SetUp() override {
    ObjectModel::SetUp();
    set_stamp_clock(&fixed_clock);
    // Set again for each test, since the counter restart test leaves it at 1001.
    g_clock = 1000;
  }
  void TearDown() override {
    // The clock and the sequence are shared beyond this fixture, so both go back to their defaults
    // for later tests.
    set_stamp_clock(nullptr);
    set_stamp_sequence(0);
    ObjectModel::TearDown();
  }
};

TEST_F(Stamps, StampsOfOneSecondDifferBySequence) {
  const UpdateStamp a = take_fresh_stamp();
  const UpdateStamp b = take_fresh_stamp();
  EXPECT_EQ(a.seconds, b.seconds);
  EXPECT_LT(a, b);
}

TEST_F(Stamps, CounterRestartWaitsForTheNextSecond) {
  const UpdateStamp before = take_fresh_stamp();
  set_stamp_sequence(4294967279u);
  // The fixed clock does not move by itself, so without this thread the wait for the next second
  // would not end. The delay gives the main thread time to reach that wait.
  std::thread tick([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    g_clock.store(1001);
  });
  const UpdateStamp last = take_fresh_stamp();  // 4294967280: the limit
  // A std::thread that is still joinable when destroyed ends the program, so it is joined before
  // it leaves scope.
  tick.join();
  // The stamp waited for the clock's next second and the counter restarted.
  EXPECT_EQ(last.seconds, 1001);
  EXPECT_EQ(last.sequence, 0u);
  // Seconds are compared before the sequence, so 1001 with sequence 0 still comes after a stamp of
  // second 1000.
  EXPECT_LT(before, last);
  EXPECT_LT(last, take_fresh_stamp());
}

TEST_F(Stamps, SetUpdateTime) {
  TestObject obj;
  // A time in the past, 500 against the clock's 1000, is taken as given with sequence 0.
  obj.SetUpdateTime(500);
  EXPECT_EQ(obj.Stamp().seconds, 500);
  EXPECT_EQ(obj.Stamp().sequence, 0u);
  obj.SetUpdateTime(1001);  // in the future: a fresh stamp
  EXPECT_EQ(obj.Stamp().seconds, 1000);
  EXPECT_NE(obj.Stamp().sequence, 0u);
  EXPECT_EQ(obj.CreationTime(), 1000);
}

TEST_F(ObjectModel, FlagBytesMarkTheHolderOnlyOnChange) {
  TestPage page;
  TestEnvironment env;
  env.page = &page;
  auto* obj = new TestObject();
  ASSERT_TRUE(obj->PlaceInPage(&page, "A1", true, true));
  // Placing the object may mark the window too, so marks are counted from here.
  const int marks = page.windowMarks;
  obj->SetFlagByte(0, 0);
  EXPECT_EQ(page.windowMarks, marks);
  obj->SetFlagByte(0, 5);
  EXPECT_EQ(page.windowMarks, marks + 1);
  EXPECT_EQ(obj->GetFlagByte(0), 5);
}

TEST_F(ObjectModel, BuiltinProtection) {
  TestPage page;
  TestEnvironment env;
  env.page = &page;
  auto* c = new TestObject();
  auto* resid = new TestObject();
  ASSERT_TRUE(c->PlaceInPage(&page, "C", true, true));
  ASSERT_TRUE(resid->PlaceInPage(&page, "RESID", true, true));
  // Protection follows from being listed as a page builtin, and the place in the list matters: the
  // two entries get different flags.
  page.builtins = {c, resid};
  EXPECT_EQ(c->ProtectionFlags(), 135);
  EXPECT_FALSE(c->CanDelete());
  EXPECT_FALSE(c->CanRename());
  EXPECT_FALSE(c->CanModify());
  // 131 is 135 without the 4, and modifying is what this object allows and the first one refuses.
  EXPECT_EQ(resid->ProtectionFlags(), 131);
  EXPECT_TRUE(resid->CanModify());
  EXPECT_FALSE(resid->CanDelete());
  EXPECT_FALSE(resid->CanReplace());
}

TEST_F(ObjectModel, ViewCodes) {
  TestObject obj;
  EXPECT_EQ(obj.ViewCodeByName(""), 0);
  obj.SetLastView(7);
  // "last" is not a view of its own but resolves to the stored code, and letter case is ignored in
  // view words.
  EXPECT_EQ(obj.ViewCodeByName("last"), 7);
  EXPECT_EQ(obj.ViewCodeByName("Label"), 1000);
  EXPECT_EQ(obj.ViewCodeByName("nosuchview"), -1);
  EXPECT_EQ(ErrorCode(), kErrNotValidView);
  EXPECT_TRUE(is_generic_object_command(5201));
  EXPECT_FALSE(is_generic_object_command(199));
}

TEST_F(ObjectModel, DestroyingAnUnnamedObjectLeavesTheHolderAlone) {
  TestPage page;
  TestEnvironment env;
  env.page = &page;
  auto* named = new TestObject();
  ASSERT_TRUE(named->PlaceInPage(&page, "KEEP", true, true));
  const int changes = page.changes;
  // The page is current while this object dies, yet without a name it was not entered there and
  // must not count as a change.
  delete new TestObject();
  EXPECT_EQ(page.changes, changes);
  EXPECT_EQ(page.objects.size(), 1u);
  delete named;  // a named one takes itself out
  EXPECT_TRUE(page.objects.empty());
}

// Each break ends a line and starts another, with \r\n taken as one break, so "a\n" gives two
// elements, the second empty. Only the empty text gives none.
TEST(StringArrayFromLines, OneElementPerLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a", ""}},
      {"\n\n", {"", "", ""}},
      {"x\r\n\r\ny", {"x", "", "y"}},
  };
  bufferObject array;
  // Start from a longer array so that shrinking is checked as well.
  ASSERT_EQ(vstring_array_from_lines("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", array), 12);
  // The same array serves all cases, so its length goes 12, 0, 1, 4, 2, 3, 3 and old texts must
  // not show through.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(vstring_array_from_lines(c.text, array), static_cast<int>(c.lines.size()));
    ASSERT_EQ(array.DataBytes(), c.lines.size() * sizeof(vstring));
    const auto* items = static_cast<const vstring*>(array.Data());
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(items[i].str(), c.lines[i]) << i;
  }
  // A null text counts as having no lines, like an empty one.
  EXPECT_EQ(vstring_array_from_lines(nullptr, array), 0);
  array.ResizeStrings(0);
}

TEST(FillDoubles, EveryElementOfTheBlock) {
  for (const double value : {2.5, -0.0, std::nan("")}) {
    bufferObject buffer;
    ASSERT_TRUE(buffer.ResetSize8(7));
    fill_doubles(buffer, value);
    const auto* values = static_cast<const double*>(buffer.Data());
    // Bytes are compared because == would call NaN unequal to itself and could not tell -0.0 from
    // the 0.0 left by ResetSize8.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::memcmp(&values[i], &value, sizeof(double)), 0) << value << " at " << i;
  }
  bufferObject none;
  // A buffer without a block is accepted and stays empty.
  fill_doubles(none, 1.0);
  EXPECT_EQ(none.DataBytes(), 0u);
}

}  // namespace
