// Spool records: save and reopen keeps members, order, folders, names, comments and settings.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/objects/workio_file.h"
#include "output/spool/spool_object.h"
#include "output/spool/spool_record.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_record.h"

namespace {

// Name and cell text are given separately, so a test can tell a restored name from restored
// contents.
std::unique_ptr<nobject> sheet(const std::string& name, const std::string& text) {
  auto t = std::make_unique<DenseSheet>(2, 2);
  t->PutString(0, 0, text, 0);
  t->SetName(vstring(name), false);
  return t;
}

std::vector<std::string> names(const SpoolViewObject& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.GetMember(i)->GetName().str());
  return out;
}

// Registers the readers for tables and for spools before each test, because the round trip has to
// bring back both kinds.
class SpoolRecord : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    register_table_record_reader();
    register_spool_record_readers();
  }
  void TearDown() override { ClearError(); }

  // Writes the spool to a file in memory and reads it back through the entry that Write filled in.
  // Errors are checked after each half, so a failure shows which side caused it. The result may be
  // null, so callers test it before use.
  std::unique_ptr<SpoolViewObject> RoundTrip(SpoolViewObject& spool) {
    auto stream = std::make_shared<MemoryByteStream>();
    workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
    ObjEntry entry;
    spool.Write(file, entry);
    EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
    diskBuffer in;
    EXPECT_TRUE(in.Attach(entry, file));
    std::unique_ptr<SpoolViewObject> back(SpoolRecordIO::Read(in, file));
    EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
    return back;
  }
};

TEST_F(SpoolRecord, ReopenedSpoolHasTheSameTree) {
  SpoolViewObject spool("OUT");
  spool.AddFlags(0x1228);
  spool.SetVertSpacing(4);
  spool.SetTreeWidth(200);
  spool.SetTitleLines({"First title", "Second"});
  for (const char* n : {"T1", "T2"}) {
    // AddMember takes the pointer by reference, so each member needs a named variable.
    auto o = sheet(n, std::string("text of ") + n);
    ASSERT_TRUE(spool.AddMember(o));
  }
  SpoolFolder* folder = spool.AddFolder(-1);
  for (const char* n : {"A", "B"}) {
    auto o = sheet(n, n);
    ASSERT_TRUE(folder->AddMember(o));
  }
  auto child = std::make_unique<SpoolViewObject>("INNER");
  SpoolViewObject* inner = child.get();
  // The pointer is moved into one of the base type because AddMember takes a reference to exactly
  // that type. inner keeps the address, since child is empty afterwards.
  std::unique_ptr<nobject> c = std::move(child);
  ASSERT_TRUE(spool.AddMember(c));
  auto o = sheet("DEEP", "deep");
  ASSERT_TRUE(inner->AddMember(o));
  spool.SetMemberDisplayName(0, "Table one");
  // The doubled backslash stores a backslash and an n, not a line break.
  spool.SetMemberComment(1, "line 1\\nline 2");
  spool.SetMemberOpen(1, false);
  // A folder's members are listed in the outer spool right after the folder, which puts A at 3, B
  // at 4 and INNER at 5. DEEP is missing because a child spool keeps its members to itself.
  ASSERT_EQ(names(spool), (std::vector<std::string>{"T1", "T2", "FOLDER", "A", "B", "INNER"}));

  std::unique_ptr<SpoolViewObject> back = RoundTrip(spool);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(names(*back), names(spool));
  EXPECT_EQ(back->Flags(), spool.Flags());
  EXPECT_EQ(back->VertSpacing(), 4);
  EXPECT_EQ(back->TreeWidth(), 200);
  EXPECT_EQ(back->Titles(), spool.Titles());
  EXPECT_EQ(back->GetMember(0)->GetDisplayName().str(), "Table one");
  EXPECT_EQ(back->GetMember(1)->LabelText(true).str(), spool.GetMember(1)->LabelText(true).str());
  EXPECT_EQ(back->MemberRecord(1)->open, 0);
  auto* t2 = dynamic_cast<Table*>(back->GetMember(1));
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->CellText(0, 0, false), "text of T2");
  auto* f = dynamic_cast<SpoolFolder*>(back->GetMember(2));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Count(), 2);
  // The folder numbers its own members from 0, so B is 1 here and 4 in the spool.
  EXPECT_EQ(f->GetMember(1)->GetName().str(), "B");
  auto* in = dynamic_cast<SpoolViewObject*>(back->GetMember(5));
  ASSERT_NE(in, nullptr);
  // The parent link must point at the reopened spool, not at the one that was written.
  EXPECT_EQ(in->Parent(), back.get());
  EXPECT_EQ(names(*in), (std::vector<std::string>{"DEEP"}));
}

// A record without members is valid and must give an empty spool, not null.
TEST_F(SpoolRecord, EmptySpoolRoundTrips) {
  SpoolViewObject spool("EMPTY");
  std::unique_ptr<SpoolViewObject> back = RoundTrip(spool);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Count(), 0);
  EXPECT_EQ(back->Flags(), spoolflag::kDefault);
}

}  // namespace
