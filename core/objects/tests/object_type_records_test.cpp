// Type records: registered member and keyword tables reach the objects of that type, and a
// type's member evaluation comes before the common members.
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_type_records.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"

namespace {

using ObjectTypeRecords = ErrorClean;

// Type codes no program type uses, so the process-wide registry stays clean for other tests.
constexpr int kRegisteredType = 250;
constexpr int kUnregisteredType = 251;

constexpr KeywordEntry kMembers[] = {{"@ROWS", 264, 1691, 0}, {"@T", 264, 1671, 0}};
constexpr KeywordEntry kKeywords[] = {{"SHEET", 0, 1, 0}, {"STATS", 0, 2, 0}};
const KeywordTable kMemberTable{kMembers, 2};
const KeywordTable kKeywordTable{kKeywords, 2};

bool rows_value(nobject&, MemberResult& result, const vstring&, const vstring&, int code) {
  if (code != 1691) return false;
  result.SetNumber(7);
  return true;
}

class ObjectTypeRecordsTest : public ObjectTypeRecords {
protected:
  void SetUp() override {
    ObjectTypeRecords::SetUp();
    register_object_type_record(kRegisteredType, ObjectTypeRecord{&kKeywordTable, &kMemberTable, nullptr, rows_value});
  }
};

TEST_F(ObjectTypeRecordsTest, MembersOfTheTypeAndCommonMembersAreFound) {
  TestObject registered(kRegisteredType);
  TestObject other(kUnregisteredType);
  int code = 0;
  EXPECT_EQ(registered.LookupMember("@rows", &code), 264);
  EXPECT_EQ(code, 1691);
  EXPECT_EQ(registered.LookupMember("@NAME", &code), 264);
  EXPECT_EQ(code, 1343);
  EXPECT_EQ(other.LookupMember("@ROWS", &code), kMemberNumber);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(other.LookupMember("@NAME", &code), 264);
  EXPECT_EQ(find_object_type_record(kUnregisteredType), nullptr);
  EXPECT_EQ(find_object_type_record(-1), nullptr);
  EXPECT_EQ(find_object_type_record(256), nullptr);
}

TEST_F(ObjectTypeRecordsTest, TheTypeEvaluatesItsMembersBeforeTheCommonOnes) {
  TestObject obj(kRegisteredType);
  obj.SetName("ABC", false);
  MemberResult result;
  obj.GetAttribute(result, "@ROWS", "", 1691);
  EXPECT_EQ(result.kind, MemberResult::Kind::Number);
  EXPECT_EQ(result.number, 7);
  obj.GetAttribute(result, "@NAME", "", 1343);
  EXPECT_EQ(result.kind, MemberResult::Kind::Text);
  EXPECT_EQ(result.text, vstring("ABC"));
  // A member of the table that the evaluation does not answer is an error, not a silent value.
  obj.GetAttribute(result, "@T", "", 1671);
  EXPECT_EQ(ErrorCode(), kErrNotMember);
  ClearError();
}

TEST_F(ObjectTypeRecordsTest, ViewWordsComeFromTheTypeThenTheCommonList) {
  TestObject registered(kRegisteredType);
  TestObject other(kUnregisteredType);
  EXPECT_EQ(registered.ViewCodeByName("stats"), 2);
  EXPECT_EQ(registered.ViewCodeByName("LABEL"), 1000);
  EXPECT_EQ(other.ViewCodeByName("LABEL"), 1000);
  EXPECT_EQ(other.ViewCodeByName("STATS"), -1);
  EXPECT_EQ(ErrorCode(), kErrNotValidView);
  ClearError();
}

}  // namespace
