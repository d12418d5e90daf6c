/*
 * Checks how a view is tied to its source object, button bar, window and pane, and how DISPLAY
 * turns a dotted path into a view. Small fakes stand in for the surroundings and record what the
 * view or the object layer does to them, so the tests read pointers, counters and lists
 * afterwards. ViewObjectTest supplies an environment with an empty page; DisplayTest puts a source
 * object and a named view on that page, and paths are resolved against it. The error state is
 * shared by the whole thread and steers several of the calls, so the fixture clears it around each
 * test and some tests clear it in between.
 */
#include "core/objects/view_object.h"

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"
#include "core/options/command_options.h"
#include "core/objects/tests/test_objects.h"

namespace {

// A view that freezes into a TestObject holding its view code.
class FreezableView : public viewObject {
public:
  // The caller owns the new object. Tests read its number to tell which view was frozen.
  nobject* FreezeView() override {
    auto* frozen = new TestObject(21);
    frozen->number = ViewCode();
    return frozen;
  }
  void Print(PrintTarget*) override { ++prints; }
  int prints = 0;
};

// An object whose views come back without a source, as a careless MakeView or procedure makes them.
class SourceObject : public TestObject {
public:
  // The use count is sampled while make_object_view is still inside this call, which is the one
  // moment when its temporary use of the source can be seen.
  nobject* MakeView(int code, int, vstring* commandOut) override {
    auto* v = new FreezableView();
    v->SetViewCode(code);
    v->SetWindowlessRequest(windowless);
    // The command text is optional for the caller, so the pointer may be null.
    if (commandOut) *commandOut = vstring("show src.view");
    usesSeen = UseCount();
    return v;
  }
  // Procedure 700 takes no options, so any word given to it is left over and reported as
  // unrecognized.
  const OptionTable& MethodOptions(int code) const override {
    return code == 700 ? kNoOptions : nobject::MethodOptions(code);
  }
  object* HandleCommand(int& code, const CommandOptions&, const vstring&) override {
    if (code != 700) return nullptr;
    return new FreezableView();
  }
  bool windowless = false;
  int usesSeen = 0;
};

class WindowlessView : public FreezableView {
public:
  void WindowlessHook() override { ++hooks; }
  int hooks = 0;
};

// Holds plain pointers without owning them. ForgetBar clears the pointer, so a test can see
// whether a dying view told its window that the bar is going away.
class FakeWindow : public ViewWindow {
public:
  ButtonBar* Bar() const override { return bar; }
  void ForgetBar() override { bar = nullptr; }
  nobject* HeldObject() const override { return held; }
  ButtonBar* bar = nullptr;
  nobject* held = nullptr;
};

class FakePane : public ViewPane {
public:
  viewObject* ShownView() const override { return shown; }
  void ForgetView() override { shown = nullptr; }
  viewObject* shown = nullptr;
};

// The window flag sets the answer of HasWindow. Entries of posted and items with the same index
// belong together, and items keeps what was posted alive until the host goes.
class FakeHost : public ViewHost {
public:
  bool HasWindow() const override { return window; }
  void Post(int message, int code, std::unique_ptr<object> item) override {
    posted.push_back({message, code});
    items.push_back(std::move(item));
  }
  bool window = true;
  std::vector<std::pair<int, int>> posted;
  std::vector<std::unique_ptr<object>> items;
};

// Keeps the recorded commands and the objects to be opened in lists instead of showing them. The
// pointers in opened are borrowed.
class RecordingEnvironment : public TestEnvironment {
public:
  void RecordCommand(const vstring& text, uint32_t colour) override { recorded.push_back({text.str(), colour}); }
  void OpenObjectWindow(nobject& obj) override { opened.push_back(&obj); }
  std::vector<std::pair<std::string, uint32_t>> recorded;
  std::vector<nobject*> opened;
};

// Adds one to the caller's counter when it is destroyed, which makes the deletion of a handed-over
// item visible. The counter must outlive the item.
class DeletionCounter : public object {
public:
  explicit DeletionCounter(int* count) : count_(count) {}
  ~DeletionCounter() override { ++*count_; }
  void Write(workIOFile&, ObjEntry&) override {}

private:
  int* count_;
};

class ViewObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // Tests that need a source without a holder set this pointer back to null for a while.
    env.page = &page;
  }
  void TearDown() override { ClearError(); }
  RecordingEnvironment env;
  TestPage page;
};

TEST_F(ViewObjectTest, FreshViewHasConstructionValues) {
  viewObject v;
  EXPECT_TRUE(v.IsView());
  EXPECT_EQ(v.ViewCode(), 0);
  EXPECT_EQ(v.SecondViewCode(), 0);
  EXPECT_TRUE(v.MadeHere());
  EXPECT_FALSE(v.OwnedByDisplay());
  EXPECT_EQ(v.ViewValue(), 1);
  EXPECT_FALSE(v.InOperation());
  EXPECT_EQ(v.CopyKind(), 8);
  EXPECT_EQ(v.DefaultWidth(), 300);
  EXPECT_EQ(v.DefaultHeight(), 300);
  EXPECT_EQ(v.DefaultOrigin(), std::make_pair(0, 0));
  EXPECT_DOUBLE_EQ(v.DisplayScale(), 1.0);
  // The base view freezes to nothing; FreezableView overrides this for the tests that need a
  // result.
  EXPECT_EQ(v.FreezeView(), nullptr);
  EXPECT_EQ(v.MakeClipboardObject(nullptr), nullptr);
  EXPECT_EQ(v.CopyOptions(nullptr), 0);
}

TEST_F(ViewObjectTest, MadeHereIsSavedAndRestored) {
  viewObject v;
  // The saved value is the fresh view's true, so it has to survive the change to false in between.
  v.SaveMadeHere();
  v.SetMadeHere(false);
  v.RestoreMadeHere();
  EXPECT_TRUE(v.MadeHere());
}

TEST_F(ViewObjectTest, CurrentBarIsCopiedFromAssignedOnFirstNeed) {
  viewObject bare;
  // Without an assigned bar there is nothing to copy, and asking again does not change that.
  EXPECT_EQ(bare.CurrentButtonBar(), nullptr);
  EXPECT_EQ(bare.CurrentButtonBar(), nullptr);

  ButtonBar assigned({1, 2, 419}, true);
  viewObject v;
  v.SetButtonBar(&assigned);
  ButtonBar* current = v.CurrentButtonBar();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, &assigned);
  EXPECT_EQ(current->Commands(), assigned.Commands());
  // The copy is made once; later calls return the same bar, so a pointer to it stays good between
  // them.
  EXPECT_EQ(v.CurrentButtonBar(), current);
}

TEST_F(ViewObjectTest, PrepareCopiesSharedBarClearsFlagsAndDropsOleButtonWithoutClient) {
  ButtonBar shared({5, 419}, true);
  shared.SetFlags(7);
  viewObject v;
  // Works on a copy because the shared bar may serve other views. On the copy the flags go from 7
  // to 0 and button 419 is removed, as this view has no client; the copy then becomes the view's
  // current bar.
  ButtonBar* bar = v.PrepareButtonBar(&shared);
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar, &shared);
  EXPECT_EQ(bar->Flags(), 0u);
  EXPECT_FALSE(bar->Has(419));
  EXPECT_TRUE(shared.Has(419));  // the shared bar is left alone
  EXPECT_EQ(shared.Flags(), 7u);
  EXPECT_EQ(v.CurrentButtonBar(), bar);
}

TEST_F(ViewObjectTest, DestroyingViewClearsWindowBarAndPane) {
  FakeWindow window;
  FakePane pane;
  {
    // The view ends with this block while the window and the pane live on, so its destructor has
    // to clear their pointers or both would dangle. The assigned bar is declared before the view
    // and thus outlives it.
    ButtonBar assigned({1});
    viewObject v;
    v.SetButtonBar(&assigned);
    v.SetViewWindow(&window);
    v.SetPane(&pane);
    pane.shown = &v;
    window.bar = v.CurrentButtonBar();
  }
  EXPECT_EQ(window.bar, nullptr);
  EXPECT_EQ(pane.shown, nullptr);
}

TEST_F(ViewObjectTest, ForgottenBarIsHandedOver) {
  ButtonBar assigned({1});
  viewObject v;
  v.SetButtonBar(&assigned);
  ButtonBar* bar = v.CurrentButtonBar();
  // Ownership passes to the caller, who has to delete the bar. Keeping it alive here also means
  // that the next copy cannot land at the same address, so the comparison below is a real one.
  std::unique_ptr<ButtonBar> taken(v.ForgetButtonBar());
  EXPECT_EQ(taken.get(), bar);
  EXPECT_NE(v.CurrentButtonBar(), bar);  // a fresh copy
}

TEST_F(ViewObjectTest, CanLinkRules) {
  struct Case {
    int viewCode, secondCode, sourceType;
    bool expected;
  };
  // With source type 6 the codes decide: 0/2 and 1/0 are refused, 0/0 and 5/0 are accepted. Where
  // 0/0 or 5/0 is refused further down, the source type alone makes the difference.
  const Case cases[] = {
      {0, 2, 6, false}, {1, 0, 6, false}, {0, 0, 6, true}, {5, 0, 6, true},
      {5, 5, 18, false}, {0, 0, 18, false}, {5, 0, 20, false}, {5, 0, 47, false},
      {5, 0, 48, false}, {5, 0, 216, false}, {5, 0, 217, false},
  };
  for (const Case& c : cases) {
    viewObject v;
    v.SetViewCode(c.viewCode);
    v.SetSecondViewCode(c.secondCode);
    v.SetSourceTypeCode(c.sourceType);
    EXPECT_EQ(v.CanLink(0), c.expected) << c.viewCode << " " << c.secondCode << " " << c.sourceType;
  }
}

TEST_F(ViewObjectTest, CanLinkRefusesSeriesWithNoLinkFlag) {
  TestObject series(kTypeSeries);
  viewObject v;
  v.SetViewCode(3);
  v.SetSource(&series);
  EXPECT_TRUE(v.CanLink(0));
  // The flag is set after the source was attached and still changes the answer, so CanLink looks
  // at the source when asked and not at something stored by SetSource.
  series.SetFlagByte(0, 16);
  EXPECT_FALSE(v.CanLink(0));
}

TEST_F(ViewObjectTest, ViewAnswersWithItsSourcesNameAndHolder) {
  auto* src = new TestObject();
  // The page takes the source. The view itself is not placed anywhere, so both answers below have
  // to come from the source; the command name is the stored name SRC in lower case.
  ASSERT_TRUE(src->PlaceInPage(&page, vstring("SRC"), true, true));
  viewObject v;
  v.SetSource(src);
  EXPECT_EQ(v.CommandName().str(), "src");
  EXPECT_EQ(v.GetHolder(), &page);
}

TEST_F(ViewObjectTest, CopyFreezesTheView) {
  FreezableView v;
  v.SetViewCode(4);
  // Copy gives what FreezeView returns, a new object owned by the caller; the number 4 shows that
  // it was made from this view.
  std::unique_ptr<nobject> copy(v.Copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<TestObject*>(copy.get())->number, 4);
}

// Claims any view it is given, so that the view's own Print is not called.
bool redirect_all(viewObject&) { return true; }

TEST_F(ViewObjectTest, PrintGoesThroughRedirectionWhenItTakesTheView) {
  FreezableView printable;
  printable.PrintOrRedirect(nullptr);
  EXPECT_EQ(printable.prints, 1);
  set_view_print_redirect(&redirect_all);
  printable.PrintOrRedirect(nullptr);
  // The redirection is not tied to a view and would also catch the prints of later tests, so it is
  // taken out again at once.
  set_view_print_redirect(nullptr);
  // The count stays at 1: the first call printed and the redirected one did not reach Print.
  EXPECT_EQ(printable.prints, 1);

  // A view without a Print of its own answers with a message to the user through the environment.
  viewObject plain;
  plain.PrintOrRedirect(nullptr);
  ASSERT_EQ(env.messages.size(), 1u);
  EXPECT_EQ(env.messages[0].str(), "This object does not print.");
}

// Depends on exactly one object, compared by address, which is how the test chooses whether the
// link leads back to the view.
class BackLink : public DependencySpec {
public:
  explicit BackLink(const nobject* target) : target_(target) {}
  bool DependsOn(const nobject& other) const override { return &other == target_; }

private:
  const nobject* target_;
};

TEST_F(ViewObjectTest, DetachSourceClearsBackLinkOnly) {
  TestObject src;
  viewObject v;
  v.SetSource(&src);
  // This link names the view, so detaching removes it from the source. The second link, set below,
  // names another object and has to survive the same call.
  src.header()->dependency = new BackLink(&v);
  EXPECT_TRUE(v.DetachSource());
  EXPECT_EQ(v.Source(), nullptr);
  EXPECT_EQ(src.header()->dependency, nullptr);

  TestObject other;
  v.SetSource(&src);
  src.header()->dependency = new BackLink(&other);
  v.DetachSource();
  EXPECT_NE(src.header()->dependency, nullptr);
}

// An error that is pending when the operation ends is reported by EndOperation, which leaves the
// code at 0 so that it does not leak into the next command.
TEST_F(ViewObjectTest, EndOperationReportsPendingErrorAndClearsFlag) {
  viewObject v;
  v.BeginOperation();
  EXPECT_TRUE(v.InOperation());
  SetError(kErrAlreadyExists);
  v.EndOperation();
  EXPECT_FALSE(v.InOperation());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ViewObjectTest, PostToWindowHandsItemToWindowOrDeletesIt) {
  // Declared before the host because the host still holds the first item when the test ends, and
  // destroying that item writes to this counter.
  int deleted = 0;
  FakeHost host;
  viewObject v;
  v.SetHost(&host);
  // The item goes over by unique_ptr. With a window it moves into the host's list under message
  // 32807 and stays alive; without one nobody takes it, so it is deleted and nothing is posted.
  v.PostToWindow(3, std::make_unique<DeletionCounter>(&deleted));
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(host.posted[0], std::make_pair(32807, 3));
  EXPECT_EQ(deleted, 0);
  host.window = false;
  v.PostToWindow(4, std::make_unique<DeletionCounter>(&deleted));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(host.posted.size(), 1u);
}

TEST_F(ViewObjectTest, ReopenSourceNeedsAnObjectAndAHolder) {
  viewObject orphan;
  EXPECT_FALSE(orphan.ReopenSource(nullptr));

  // The loose object is on no page, and the environment offers none either, so the source has no
  // holder and cannot be reopened.
  env.page = nullptr;
  TestObject loose;
  viewObject v;
  v.SetSource(&loose);
  EXPECT_FALSE(v.ReopenSource(nullptr));

  env.page = &page;
  auto* src = new TestObject();
  ASSERT_TRUE(src->PlaceInPage(&page, vstring("SRC"), true, true));
  FakeWindow window;
  v.SetSource(src);
  v.SetViewWindow(&window);
  // On success the environment opens the source in a window of its own, and the view lets go of
  // both its source and its window.
  EXPECT_TRUE(v.ReopenSource(nullptr));
  EXPECT_EQ(v.Source(), nullptr);
  EXPECT_EQ(v.Window(), nullptr);
  ASSERT_EQ(env.opened.size(), 1u);
  EXPECT_EQ(env.opened[0], src);
}

TEST_F(ViewObjectTest, MakeObjectViewAdoptsSourceRecordsCommandAndGivesUseBack) {
  SourceObject src;
  // Taken before the call, since the test looks at the change: one more use while the view is
  // being built, and the old count again afterwards.
  const int uses = src.UseCount();
  // The view points to the source, so it is declared later and destroyed first.
  std::unique_ptr<nobject> view(make_object_view(src, 12, 1));
  auto* v = dynamic_cast<viewObject*>(view.get());
  ASSERT_NE(v, nullptr);
  // SourceObject::MakeView sets no source, so this link was made by make_object_view.
  EXPECT_EQ(v->Source(), &src);
  EXPECT_EQ(src.usesSeen, uses + 1);
  EXPECT_EQ(src.UseCount(), uses);
  EXPECT_EQ(view_building_depth(), 0);
  ASSERT_EQ(env.recorded.size(), 1u);
  // The text is what MakeView wrote to its commandOut argument, so the view's maker decides which
  // command gets recorded.
  EXPECT_EQ(env.recorded[0].first, "show src.view");
  EXPECT_EQ(env.recorded[0].second, 13403910u);
}

TEST_F(ViewObjectTest, RunObjectProcedureAdoptsSource) {
  SourceObject src;
  // The code is passed by reference, so it has to be a variable and not a literal.
  int code = 700;
  std::unique_ptr<object> result(run_object_procedure(src, code, "PROC", {}, vstring()));
  auto* v = dynamic_cast<viewObject*>(result.get());
  ASSERT_NE(v, nullptr);
  // HandleCommand returned the view without a source; run_object_procedure filled it in.
  EXPECT_EQ(v->Source(), &src);
}

// P asks a view to print; a procedure (700) has no view to print and takes it as any other word.
TEST_F(ViewObjectTest, RunObjectProcedureLeavesPToTheProceduresTable) {
  SourceObject src;
  int code = 700;
  EXPECT_EQ(run_object_procedure(src, code, "PROC", {"p"}, vstring()), nullptr);
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
  EXPECT_EQ(ErrorMessage().str(), "p is an unrecognized option for PROC.");
}

// Keeps a second, borrowed pointer to the view it made, so the test can read the hook count; the
// caller of make_object_view owns the view.
class WindowlessSource : public TestObject {
public:
  nobject* MakeView(int, int, vstring*) override {
    view = new WindowlessView();
    view->SetWindowlessRequest(true);
    return view;
  }
  WindowlessView* view = nullptr;
};

// The source has no window, so the request is met by calling the hook, once.
TEST_F(ViewObjectTest, WindowlessRequestRunsHookForObjectWithoutWindow) {
  WindowlessSource src;
  std::unique_ptr<nobject> view(make_object_view(src, 1, 1));
  ASSERT_NE(src.view, nullptr);
  EXPECT_EQ(src.view->hooks, 1);
}

// ---- ShowView and DISPLAY ----

// An object with one view word (SHEET, code 5), one object member (@PART) and a default view.
class DisplaySource : public TestObject {
public:
  // Any word but SHEET, in any case, sets an error and gives -1. This is how a wrong view word at
  // the end of a path becomes an error that names the word and the object.
  int ViewCodeByName(const vstring& word) override {
    if (text_upper(word).str() == "SHEET") return 5;
    SetErrorText(kErrNotValidView, word, GetName());
    return -1;
  }
  nobject* MakeView(int code, int, vstring*) override {
    auto* v = new FreezableView();
    v->SetViewCode(code);
    return v;
  }
  const OptionTable& MethodOptions(int code) const override {
    // Static because the caller gets a reference to the table and the table refers to this array;
    // neither may end with the call.
    static constexpr OptionSpec kSheetSpecs[] = {{.name = "a"}, {.name = "b"}};
    static constexpr OptionTable kSheet{kSheetSpecs};
    return code == 5 ? kSheet : nobject::MethodOptions(code);
  }
  // Joins the option words with commas, so (a, b) is remembered as "a,b". Returning null leaves
  // the making of the view to MakeView. The old text is cleared first, so a text that survives
  // proves that this was not called.
  object* HandleCommand(int& code, const CommandOptions& options, const vstring&) override {
    lastOptions.clear();
    for (const std::string& word : options.Words()) lastOptions += (lastOptions.empty() ? "" : ",") + word;
    return nullptr;
  }
  // Maps the member word to code 9001, which GetAttribute below tests for; the two numbers have to
  // agree.
  KeywordTable MemberTable() const override {
    static const KeywordEntry entries[] = {{"@PART", kMemberText, 9001, 0}};
    return {entries, 1};
  }
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument,
                             int code) override {
    if (code != 9001) return nobject::GetAttribute(result, word, argument, code);
    result.Clear();
    result.kind = MemberResult::Kind::Object;
    // Each request makes a new part, owned by the result. Being a DisplaySource too, it knows the
    // word SHEET, so a path can go on from it.
    result.value = std::make_unique<DisplaySource>();
    return result;
  }
  std::string lastOptions;
};

class DisplayTest : public ViewObjectTest {
protected:
  void SetUp() override {
    // Runs first because the page has to be in the environment and the error state clear before
    // objects are placed.
    ViewObjectTest::SetUp();
    source = new DisplaySource();
    // The page takes both placed objects; source and namedView are borrowed pointers to them.
    ASSERT_TRUE(source->PlaceInPage(&page, vstring("SRC"), true, true));
    namedView = new FreezableView();
    namedView->SetViewCode(7);
    ASSERT_TRUE(namedView->PlaceInPage(&page, vstring("VIEW1"), true, true));
  }
  DisplaySource* source = nullptr;
  FreezableView* namedView = nullptr;
};

TEST_F(DisplayTest, ShowViewSetsCodeAndBar) {
  ButtonBar bar({1});
  auto* v = new FreezableView();
  // The negative code leaves the view with code 0. The view refers to the caller's bar instead of
  // copying it, so the bar is declared first and outlives the view.
  std::unique_ptr<object> shown(source->ShowView(-3, v, &bar, 1, nullptr));
  ASSERT_EQ(shown.get(), v);
  EXPECT_EQ(v->ViewCode(), 0);
  EXPECT_EQ(v->AssignedButtonBar(), &bar);
}

TEST_F(DisplayTest, ShowViewWithoutViewGivesNullOrLabelCommand) {
  EXPECT_EQ(source->ShowView(12, nullptr, nullptr, 1, nullptr), nullptr);
  vstring command;
  // For code 199 the command text is what matters: the source's command name followed by .label.
  // The returned pointer is held only so that an object, if there is one, is freed.
  std::unique_ptr<object> label(source->ShowView(199, nullptr, nullptr, 1, &command));
  EXPECT_EQ(command.str(), "src.label");
}

TEST_F(DisplayTest, ShowViewWithPendingErrorDeletesViewAndFollowsErrorMode) {
  SetError(kErrAlreadyExists);
  // The fourth argument selects what happens to the pending error. With -1 the call gives null and
  // leaves the error pending, so it is still there for the next ShowView call.
  EXPECT_EQ(source->ShowView(5, new FreezableView(), nullptr, -1, nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), kErrAlreadyExists);

  source->SetLastView(4);
  // With 0 the error is cleared. For view code 0 there is no simpler view to fall back on, so the
  // result is null and the last view goes from 4 to 0.
  EXPECT_EQ(source->ShowView(0, new FreezableView(), nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(source->LastView(), 0);

  SetError(kErrAlreadyExists);
  // View code 5 with 0 also clears the error, which had to be set again for this, but now the
  // object's default view comes back instead of null.
  std::unique_ptr<object> fallback(source->ShowView(5, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_NE(dynamic_cast<FreezableView*>(fallback.get()), nullptr);  // the default view
}

TEST_F(DisplayTest, DisplayOfObjectGivesItsDefaultViewOwnedByDisplay) {
  // A path that ends at an object asks for its default view. The result belongs to the caller, and
  // the name remembered as last displayed is the stored one, in upper case.
  std::unique_ptr<object> shown(display_object_path(*source, vstring("src")));
  ASSERT_EQ(ErrorCode(), 0);
  auto* v = dynamic_cast<viewObject*>(shown.get());
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->OwnedByDisplay());
  EXPECT_TRUE(v->MadeHere());
  EXPECT_EQ(v->AssignedButtonBar(), &display_button_bar());
  EXPECT_EQ(last_displayed_name().str(), "SRC");
}

TEST_F(DisplayTest, DisplayOfViewWordPassesOptions) {
  // The options go to HandleCommand with the view's code before the view is made. The word after
  // the closing parenthesis is not part of the path and causes no error.
  std::unique_ptr<object> shown(display_object_path(*source, vstring("src.sheet(a, b) extra")));
  ASSERT_EQ(ErrorCode(), 0);
  auto* v = dynamic_cast<viewObject*>(shown.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ViewCode(), 5);
  EXPECT_EQ(source->lastOptions, "a,b");
}

// The options of a view on the path are the view's: P (print) is every view's, another word the
// view does not take fails the path, named.
TEST_F(DisplayTest, DisplayOfViewWordFillsItsOptions) {
  // P is taken out before the words reach the source, which leaves "b".
  std::unique_ptr<object> shown(display_object_path(*source, vstring("src.sheet(p, b)")));
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(source->lastOptions, "b");
  // A marker: had HandleCommand run for the failing path, it would have cleared this text.
  source->lastOptions = "untouched";
  EXPECT_EQ(display_object_path(*source, vstring("src.sheet(a, bogus)")), nullptr);
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
  EXPECT_EQ(ErrorMessage().str(), "bogus is an unrecognized option for SHEET.");
  EXPECT_EQ(source->lastOptions, "untouched");
}

TEST_F(DisplayTest, DisplayOfNamedViewCopiesIt) {
  // The name is looked up on the page, so it need not belong to the source. The stored view itself
  // stays there; the caller gets a frozen copy with its code 7.
  std::unique_ptr<object> shown(display_object_path(*source, vstring("view1")));
  ASSERT_EQ(ErrorCode(), 0);
  auto* frozen = dynamic_cast<TestObject*>(shown.get());
  ASSERT_NE(frozen, nullptr);
  EXPECT_EQ(frozen->number, 7);
  EXPECT_EQ(page.FindObject(vstring("VIEW1")), namedView);
}

TEST_F(DisplayTest, DisplayWalksMembersThenViews) {
  // The walk takes three steps: src from the page, @part through GetAttribute, and sheet as a view
  // word of that part and not of src.
  std::unique_ptr<object> shown(display_object_path(*source, vstring("src.@part.sheet")));
  ASSERT_EQ(ErrorCode(), 0);
  auto* v = dynamic_cast<viewObject*>(shown.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ViewCode(), 5);
}

TEST_F(DisplayTest, DisplayErrors) {
  struct Case {
    const char* text;
    int error;
  };
  // An unknown first name gives 2138, as no object was found to start from. Once an object or a
  // member has been reached, a wrong last word gives 182.
  const Case cases[] = {{"nosuch", 2138}, {"src.nosuchview", 182}, {"src.@part.nosuchview", 182}};
  for (const Case& c : cases) {
    // A failed path leaves its error pending, which would otherwise carry over into the next case.
    ClearError();
    EXPECT_EQ(display_object_path(*source, vstring(c.text)), nullptr) << c.text;
    EXPECT_EQ(ErrorCode(), c.error) << c.text;
  }
}

TEST_F(DisplayTest, DisplayCommandCodeRunsThePath) {
  int code = 198;
  // The call names nobject explicitly because the override in DisplaySource would just record the
  // options and return null. Code 198 takes its third argument as the path to display.
  std::unique_ptr<object> shown(source->nobject::HandleCommand(code, CommandOptions(), vstring("view1")));
  EXPECT_NE(dynamic_cast<TestObject*>(shown.get()), nullptr);
}

// A plain object makes no view of its own: DISPLAY takes the installed default view, and without
// one (or when the maker has none) it is an object without a view.
TEST_F(DisplayTest, ObjectWithoutViewsTakesTheDefaultViewMaker) {
  ASSERT_TRUE((new TestObject())->PlaceInPage(&page, vstring("PLAIN"), true, true));
  EXPECT_EQ(display_object_path(*source, vstring("plain")), nullptr);
  EXPECT_EQ(ErrorCode(), 2138);
  ClearError();

  // The maker is installed for all objects, not for this one. It is asked because PLAIN makes no
  // view itself, and its view is then marked as owned by the display like any other.
  set_default_view_maker([](nobject&) -> nobject* { return new FreezableView(); });
  std::unique_ptr<object> shown(display_object_path(*source, vstring("plain")));
  ASSERT_EQ(ErrorCode(), 0);
  auto* v = dynamic_cast<FreezableView*>(shown.get());
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->OwnedByDisplay());

  // A maker that returns null ends in the same error as no maker at all.
  set_default_view_maker([](nobject&) -> nobject* { return nullptr; });
  EXPECT_EQ(display_object_path(*source, vstring("plain")), nullptr);
  EXPECT_EQ(ErrorCode(), 2138);
  // The maker stays installed beyond this test unless it is removed here.
  set_default_view_maker(nullptr);
}

}  // namespace
