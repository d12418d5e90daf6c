// Naming, storing and renaming objects in a page.
#include "core/errors/error_codes.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"
#include "core/options/command_options.h"

namespace {

// The environment is declared after the page and so is destroyed first. The objects left in the
// page are then deleted with no environment set.
class Store : public ErrorClean {
protected:
  TestPage page;
  TestEnvironment env;
  void SetUp() override {
    ErrorClean::SetUp();
    env.page = &page;
  }
  // The page's list holds the new object and the page deletes it at the end, so a test must not
  // delete the result unless it first takes the object out of the page.
  TestObject* Stored(const char* name, int type = 6) {
    auto* obj = new TestObject(type);
    EXPECT_TRUE(obj->PlaceInPage(&page, name, true, true)) << name;
    return obj;
  }
};

// Names with lower-case letters, a leading digit or a dash are refused, as are the reserved words
// NOT and UNTITLED. NOTE and RESID show that longer words and similar special names still pass. A
// refused name leaves the object unnamed.
TEST_F(Store, NameRules) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {{"_A1$", true},   {"GDP", true},    {"NOTE", true}, {"1ABC", false},
                        {"Gdp", false},   {"A-B", false},   {"NOT", false}, {"UNTITLED", false},
                        {"", false},      {"RESID", true}};
  for (const Case& c : cases) {
    ClearError();
    TestObject obj;
    EXPECT_EQ(obj.SetName(c.name, true), c.accepted) << c.name;
    EXPECT_EQ(ErrorCode(), c.accepted ? 0 : kErrIllegalName) << c.name;
    EXPECT_EQ(obj.GetName(), c.accepted ? c.name : "") << c.name;
  }
  ClearError();
  TestObject longName;
  EXPECT_TRUE(longName.SetName(vstring(std::string(301, 'A')), true));  // cut to 300 first
  EXPECT_EQ(longName.GetName().len(), 300);
}

// Renaming keeps the same object in the list, so the count stays at 1 and the old name stops being
// found. A refused rename leaves the earlier name B in place.
TEST_F(Store, PlaceAndRename) {
  TestObject* a = Stored("A");
  EXPECT_EQ(page.FindObject("A"), a);
  EXPECT_TRUE(a->Rename("B", true, true));
  EXPECT_EQ(page.FindObject("A"), nullptr);
  EXPECT_EQ(page.FindObject("B"), a);
  EXPECT_EQ(page.objects.size(), 1u);
  EXPECT_FALSE(a->Rename("bad name", true, true));
  EXPECT_EQ(ErrorCode(), kErrIllegalName);
  EXPECT_EQ(a->GetName(), "B");
}

TEST_F(Store, BuiltinObjectsCannotBeRenamed) {
  struct BuiltinEnv : TestEnvironment {
    const nobject* builtin = nullptr;
    // Compares addresses, so just the one object chosen by the test counts as built in.
    bool IsPageBuiltinAnywhere(const nobject& o) const override { return &o == builtin; }
  } builtinEnv;
  // Constructing builtinEnv made it the current environment in place of env, so it needs its own
  // page pointer.
  builtinEnv.page = &page;
  TestObject* c = Stored("C");
  builtinEnv.builtin = c;
  EXPECT_FALSE(c->Rename("D2", true, true));
  EXPECT_EQ(ErrorCode(), kErrCannotRename);
  EXPECT_EQ(c->GetName(), "C");
}

TEST_F(Store, StoringOverAnotherType) {
  Stored("T1", 5);  // a table
  // In a program a different type is refused.
  env.programRunning = true;
  // No question is asked here; the count of 1 further down covers just the interactive call.
  EXPECT_EQ(store_object(&page, new TestObject(44), "T1", false, false, "", nullptr, false, ""), nullptr);
  EXPECT_EQ(ErrorCode(), kErrOtherType);
  ClearError();
  // Interactively the user is asked, and Yes replaces the table.
  env.programRunning = false;
  nobject* series = store_object(&page, new TestObject(44), "T1", false, false, "", nullptr, false, "");
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(env.questions.size(), 1u);
  EXPECT_EQ(env.questions[0], "TABLE T1 already exists.\r\n\r\nReplace it in the workfile with the SERIES T1?");
  EXPECT_EQ(page.FindObject("T1"), series);
  // Still one object, so the table was taken out of the list and not left beside the series.
  EXPECT_EQ(page.objects.size(), 1u);
  // No keeps the old object, silently.
  env.answer = 7;
  EXPECT_EQ(store_object(&page, new TestObject(44), "T1", false, false, "", nullptr, false, ""), nullptr);
  EXPECT_EQ(ErrorCode(), kErrSilent);
  EXPECT_EQ(page.FindObject("T1"), series);
}

// The name belongs to the very object the new one is stored beside. That is refused even though
// both have type 3, and the source stays in the page.
TEST_F(Store, StoringOverTheReferenceObjectFails) {
  TestObject* source = Stored("EQ1", 3);
  EXPECT_EQ(store_object_beside(*source, new TestObject(3), "EQ1", false, false, "", false, ""), nullptr);
  EXPECT_EQ(ErrorCode(), kErrAlreadyExists);
  EXPECT_EQ(page.FindObject("EQ1"), source);
}

TEST_F(Store, StoringWithRemarkAndDescription) {
  nobject* obj = store_object(&page, new TestObject(), "R1", false, false, "made here", nullptr, false, "about it");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->AttributeText("remarks"), "made here");
  EXPECT_EQ(obj->AttributeText("description"), "about it");
  env.programRunning = true;
  // With an empty name, the fifth argument decides the outcome in a program: true gives null
  // without an error, false gives the object back and the test deletes it.
  EXPECT_EQ(store_object(&page, new TestObject(), "", false, true, "", nullptr, false, ""), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  nobject* kept = store_object(&page, new TestObject(), "", false, false, "", nullptr, false, "");
  EXPECT_NE(kept, nullptr);
  delete kept;
}

// The fallback appends an X and tries again. NOT becomes NOTX, which is legal, and the caller's
// name variable is updated to match. 1X would become 1XX, which still starts with a digit, so the
// call fails and the error keeps the name as first given.
TEST_F(Store, FallbackNameForIllegalNames) {
  auto* obj = new TestObject();
  vstring name("NOT");
  EXPECT_TRUE(obj->StoreWithFallbackName(name, &page));
  EXPECT_EQ(name, "NOTX");
  EXPECT_EQ(obj->GetName(), "NOTX");
  ASSERT_EQ(env.messages.size(), 1u);
  EXPECT_EQ(env.messages[0], "NOT is illegal name - renamed NOTX");
  auto* other = new TestObject();
  vstring bad("1X");
  EXPECT_FALSE(other->StoreWithFallbackName(bad, &page));
  EXPECT_EQ(ErrorCode(), kErrIllegalName);
  EXPECT_EQ(CurrentErrorState().name, "1X");
  // The failed call did not store the object, so it still belongs to the test.
  delete other;
}

TEST_F(Store, RemoveFromHolderClearsTheName) {
  TestObject* a = Stored("GONE");
  // Removing takes the object out of the list without deleting it, so ownership returns to the
  // test.
  EXPECT_TRUE(a->RemoveFromHolder());
  EXPECT_EQ(a->GetName(), "");
  EXPECT_TRUE(page.objects.empty());
  delete a;
}

TEST_F(Store, CopyCommandStoresBesideTheSource) {
  TestObject* a = Stored("ORIG");
  a->number = 9;
  int code = 281;
  // The copy comes from TestObject::Copy, which carries number over. The name dup is put in upper
  // case before storing.
  a->HandleCommand(code, CommandOptions(), "dup");
  auto* copy = dynamic_cast<TestObject*>(page.FindObject("DUP"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->number, 9);
}

TEST_F(Store, LoadedReservedNamesAreRenamed) {
  // Must come before ReadObject, which needs a reader for the test record type.
  register_test_reader();
  auto stream = std::make_shared<MemoryByteStream>();
  TestObject owner(54);
  {
    workIOFile file(stream, workIOFile::kCreate, 1, 0, &owner, nullptr, 0);
    TestObject obj;
    obj.SetNameRaw("NOT");  // a name that has become reserved since the file was written
    obj.WriteObject(file);
    file.WriteTable();
  }
  workIOFile file(stream, workIOFile::kRead, 0, 0, nullptr, nullptr, 0);
  // The target has to be set before ReadObject, since loading is what places the object in the
  // page and renames it there.
  file.SetLoadTarget(&page);
  object* obj = file.ReadObject(1, false);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(page.FindObject("NOTX"), obj);
  ASSERT_FALSE(env.messages.empty());
  EXPECT_EQ(env.messages.back(), "NOT is reserved - renamed to NOTX");
}

}  // namespace

namespace {

struct Estimated : TestObject {
  Estimated() : TestObject(3) {}
  bool CanMakeModel() const override { return true; }
};

// Records the keys of each sort call, so the test can check how the command text was split.
struct Sortable : TestObject {
  Sortable() : TestObject(44) {}
  void SortByKeys(const std::vector<vstring>& keys) override { sorted.push_back(keys); }
  std::vector<std::vector<vstring>> sorted;
};

// MakeModel passes the environment a colon and the object's name, stores the result under the
// upper-case name, and writes the command text in lower case. An object that does not override
// CanMakeModel gets null.
TEST_F(Store, ModelsAndSorting) {
  struct ModelEnv : TestEnvironment {
    vstring seen;
    nobject* CreateModel(const vstring& spec) override {
      seen = spec;
      return new TestObject(8);
    }
  } modelEnv;
  modelEnv.page = &page;
  auto* eq = new Estimated();
  ASSERT_TRUE(eq->PlaceInPage(&page, "EQ1", true, true));
  vstring command;
  nobject* model = eq->MakeModel("mod1", &command);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(modelEnv.seen, ":EQ1");
  EXPECT_EQ(page.FindObject("MOD1"), model);
  EXPECT_EQ(command, "eq1.makemodel(mod1)");
  TestObject plain;
  EXPECT_EQ(plain.MakeModel("", nullptr), nullptr);

  Sortable s;
  // The text holds two sort commands. The first has four keys and keeps three, so d is dropped;
  // the second has none and gives an empty list.
  s.SortCommand("sort(a, -b,c,d) +sort");
  ASSERT_EQ(s.sorted.size(), 2u);
  EXPECT_EQ(s.sorted[0], (std::vector<vstring>{"a", "-b", "c"}));
  EXPECT_TRUE(s.sorted[1].empty());
}

}  // namespace
