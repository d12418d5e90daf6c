/*
 * Checks how program names are classified, stored as symbol records and found again across
 * subroutine calls. The fixture fills the environment with objects described by type numbers;
 * NameClass and ObjectNameClass derive a class from the name's shape and those objects, and
 * FindOrCreateSymbol keeps the result in a record. EnterCall and LeaveCall change which tables a
 * lookup searches, so they must be paired. Failures show up in the shared error state as well as
 * in the results.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/objects/object.h"
#include "lang/command/tests/language_fixture.h"

namespace {

class ProgramSymbolsTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    env.AddObject("M", 41);
    env.AddObject("V", 42);
    // RV shares type number 42 with V; the final false is what makes it a row vector. In the same
    // way, the third argument separates L, an alpha, from L2, a series.
    env.AddObject("RV", 42, 0, false);
    env.AddObject("L", 45, 15);
    env.AddObject("L2", 45, 44);
    env.AddObject("S", 11);
    env.AddObject("PRG", 7);
    env.AddObject("ODD", 99);
    // Exists so that X{%A} resolves to a matrix once {%A} is replaced by 1.
    env.AddObject("X1", 41);
  }
};

struct ClassCase {
  const char* name;
  int expected;
};

class NameClasses : public ProgramSymbolsTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(NameClasses, ByShapeAndWorkfile) {
  int32_t referenced = 0;
  EXPECT_EQ(symbols.NameClass(vstring(GetParam().name), 0, nullptr, &referenced, true), GetParam().expected)
      << GetParam().name;
  // Even an unknown name such as NEWNAME is classified without leaving an error.
  EXPECT_EQ(ErrorCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameClasses,
    ::testing::Values(ClassCase{"M", kSymMatrix}, ClassCase{"V", kSymVector}, ClassCase{"RV", kSymRowVector},
                      ClassCase{"L", kSymAlpha}, ClassCase{"L2", kSymSeries}, ClassCase{"S", kSymString},
                      ClassCase{"PRG", kSymProgram}, ClassCase{"ODD", kSymOtherObject},
                      ClassCase{"!X", kSymNumberVariable}, ClassCase{"%S", kSymTextVariable},
                      ClassCase{"12", kSymNumberName}, ClassCase{"NEWNAME", kSymUndefined}));

TEST_F(ProgramSymbolsTest, GivenClassIsKept) {
  // A nonzero class passed in is returned as it is, though M alone would classify as a matrix.
  EXPECT_EQ(symbols.NameClass(vstring("M"), kSymStringLiteral, nullptr, nullptr, true), kSymStringLiteral);
}

TEST_F(ProgramSymbolsTest, WithoutWorkfileNamesAreNewAndNoErrorStays) {
  env.workfile = false;
  EXPECT_EQ(symbols.ObjectNameClass(vstring("M"), true), kSymUndefined);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ProgramSymbolsTest, OverlongNameIsError17BeforeEqualsAnd201After) {
  // One character over the limit; the last check shows that 300 is still accepted.
  const vstring name(std::string(301, 'A'));
  EXPECT_EQ(symbols.ObjectNameClass(name, true), 0);
  EXPECT_EQ(ErrorCode(), kErrIllegalName);
  EXPECT_EQ(CurrentErrorState().name, name);
  ClearError();
  // The result is 0 either way, and the flag only selects the error code.
  EXPECT_EQ(symbols.ObjectNameClass(name, false), 0);
  EXPECT_EQ(ErrorCode(), kErrUnknownName);
  ClearError();
  EXPECT_EQ(symbols.ObjectNameClass(vstring(std::string(300, 'A')), true), kSymUndefined);
}

TEST_F(ProgramSymbolsTest, NameBuiltFromVariablesResolvesThroughSubstitution) {
  env.braceValues["{%A}"] = "1";
  int32_t referenced = 0;
  EXPECT_EQ(symbols.NameClass(vstring("X{%A}"), 0, nullptr, &referenced, true), kSymComputedName);
  // Two classes come back: the result says the name is computed, and this one is the class of X1,
  // the name it resolves to.
  EXPECT_EQ(referenced, kSymMatrix);
  SymbolRecord* s = symbols.FindOrCreateSymbol(vstring("X{%A}"), 0, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->symbolClass, kSymComputedName);
  EXPECT_EQ(s->referencedClass, kSymMatrix);
  // Unresolved: the reference is a new name.
  EXPECT_EQ(symbols.NameClass(vstring("Y{%B}"), 0, nullptr, &referenced, true), kSymComputedName);
  EXPECT_EQ(referenced, kSymUndefined);
}

TEST_F(ProgramSymbolsTest, VariablesGetValueObjectsOthersDoNot) {
  symbols.FindOrCreateSymbol(vstring("!I"), 0, true);
  symbols.FindOrCreateSymbol(vstring("%T"), 0, true);
  symbols.FindOrCreateSymbol(vstring("M"), 0, true);
  symbols.FindOrCreateSymbol(vstring("!i"), 0, true);  // the same symbol again
  // Three records but two values: M is an object name and gets none, and !i finds the record of
  // !I.
  EXPECT_EQ(env.valuesMade, 2);
}

TEST_F(ProgramSymbolsTest, UndefinedSymbolTakesTheClassOnceTheObjectExists) {
  SymbolRecord* s = symbols.FindOrCreateSymbol(vstring("later"), 0, true);
  EXPECT_EQ(s->symbolClass, kSymUndefined);
  env.AddObject("LATER", 35);
  // The second lookup updates the existing record in place, so pointers already held to it see the
  // new class.
  EXPECT_EQ(symbols.FindOrCreateSymbol(vstring("LATER"), 0, true), s);
  EXPECT_EQ(s->symbolClass, kSymScalar);
}

TEST_F(ProgramSymbolsTest, LocalSubroutineSeesOnlyItsOwnVariables) {
  SymbolRecord* outer = symbols.FindOrCreateSymbol(vstring("!X"), 0, true);
  symbols.EnterCall(true);
  // A local call hides the outer !X completely, so creating the name again makes a separate
  // record.
  EXPECT_EQ(symbols.FindSymbol(vstring("!x")), nullptr);
  SymbolRecord* inner = symbols.FindOrCreateSymbol(vstring("!X"), 0, true);
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner, outer);
  EXPECT_EQ(symbols.InnermostCall()->locals->Find(vstring("!X")), inner);
  symbols.LeaveCall();
  EXPECT_EQ(symbols.FindSymbol(vstring("!X")), outer);
}

TEST_F(ProgramSymbolsTest, GlobalSubroutineSearchesParametersThenTheHandler) {
  SymbolRecord* outer = symbols.FindOrCreateSymbol(vstring("!X"), 0, true);
  ProgramSymbols::CallScope& call = symbols.EnterCall(false);
  // A global call still sees the outer variable until a parameter of the same name hides it.
  EXPECT_EQ(symbols.FindSymbol(vstring("!X")), outer);
  SymbolRecord* parameter = call.parameters.Insert(vstring("!X"), kSymNumberVariable);
  EXPECT_EQ(symbols.FindSymbol(vstring("!x")), parameter);
  // New names of a global subroutine go to the handler's table.
  SymbolRecord* fresh = symbols.FindOrCreateSymbol(vstring("!NEW"), 0, true);
  symbols.LeaveCall();
  // Finding the record after the call has ended shows that it was not stored in the call's own
  // scope.
  EXPECT_EQ(symbols.FindSymbol(vstring("!NEW")), fresh);
}

// An object that counts the uses it is given back.
class CountingObject : public object {
public:
  int released = 0;
  // Counts the release and returns 0 without deleting anything, so instances can live on the
  // stack.
  int ReleaseUse() override { return ++released, 0; }
};

TEST_F(ProgramSymbolsTest, ClosingAPageEndsTheBindingsIntoItOnly) {
  CountingObject inPage, elsewhere, inCall;
  // Two plain integers stand for pages, since the bindings need only distinct addresses.
  int page = 0, otherPage = 0;
  SymbolRecord* a = symbols.FindOrCreateSymbol(vstring("A"), 0, true);
  SymbolRecord* b = symbols.FindOrCreateSymbol(vstring("B"), 0, true);
  a->boundObject = &inPage;
  a->boundPage = &page;
  b->boundObject = &elsewhere;
  b->boundPage = &otherPage;
  // The open call puts C in a local table, so the clearing has to reach call scopes as well as the
  // outer table.
  symbols.EnterCall(true);
  SymbolRecord* c = symbols.FindOrCreateSymbol(vstring("C"), 0, true);
  c->boundObject = &inCall;
  c->boundPage = &page;
  symbols.ClearBindingsInto(&page);
  EXPECT_EQ(a->boundObject, nullptr);
  EXPECT_EQ(c->boundObject, nullptr);
  EXPECT_EQ(inPage.released, 1);
  EXPECT_EQ(inCall.released, 1);
  EXPECT_EQ(b->boundObject, &elsewhere);
  EXPECT_EQ(elsewhere.released, 0);
  symbols.LeaveCall();
  // The symbol record outlives this test's local objects, so the remaining binding is ended before
  // its object goes away.
  b->ClearBinding();
  EXPECT_EQ(elsewhere.released, 1);
}

TEST_F(ProgramSymbolsTest, ValidVariableNames) {
  EXPECT_TRUE(symbols.ValidVariableName(vstring("!ABC1"), VariableNameKind::Number, false));
  EXPECT_TRUE(symbols.ValidVariableName(vstring("%A_$"), VariableNameKind::Text, false));
  // The percent prefix does not fit the Number kind, and the final true suppresses the error
  // report.
  EXPECT_FALSE(symbols.ValidVariableName(vstring("%ABC"), VariableNameKind::Number, true));
  EXPECT_EQ(ErrorCode(), 0);  // quiet
  EXPECT_FALSE(symbols.ValidVariableName(vstring("!A.B"), VariableNameKind::Number, false));
  EXPECT_EQ(ErrorCode(), kErrIllegalName);
  EXPECT_EQ(CurrentErrorState().name, "!A.B");
  ClearError();
  EXPECT_FALSE(symbols.ValidVariableName(vstring(""), VariableNameKind::Text, false));
  // An empty name is recorded as a phrase, which gives a message something to show.
  EXPECT_EQ(CurrentErrorState().name, "An empty string");
  ClearError();
  // The prefix counts toward the length: 301 characters fail here, while 300 without a prefix pass
  // as Any.
  EXPECT_FALSE(symbols.ValidVariableName(vstring("!" + std::string(300, 'A')), VariableNameKind::Number, true));
  EXPECT_TRUE(symbols.ValidVariableName(vstring(std::string(300, 'a')), VariableNameKind::Any, false));
}

}  // namespace
