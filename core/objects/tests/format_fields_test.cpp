// Display formats as record fields, binary and keyed.
#include <algorithm>

#include "core/base/display_format_record.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/tests/keyed_spec_fake.h"
#include "core/objects/tests/test_support.h"

namespace {

// Fixture for both record forms: the keyed tests look at the specification through fake, while the
// binary ones write to a memory stream and read the same record back.
class FormatFields : public ErrorClean {
protected:
  // The raw pointer is taken before the move, because the file then owns the specification. It
  // stays usable only while the returned file lives, so the tests hold that file in a local
  // variable.
  std::unique_ptr<workIOFile> KeyedFile(bool reading) {
    auto spec = std::make_unique<KeyedSpecFake>();
    fake = spec.get();
    return std::make_unique<workIOFile>(std::move(spec), reading ? workIOFile::kRead : workIOFile::kCreate, 1,
                                        nullptr, false, true);
  }
  static DisplayFormat Custom() {
    DisplayFormat f = display_format_default();
    f.level_code = 0x7123;
    f.pch_code = 0x8044;
    f.column_width = 240;
    f.header_width = 3;
    f.justification = 4;
    f.transform = 2;
    f.log_state = 1;
    return f;
  }
  // Compares the encoded bytes instead of the members, so two formats count as equal when their
  // records would be identical.
  static bool Same(const DisplayFormat& a, const DisplayFormat& b) {
    uint8_t x[kDisplayFormatBytes], y[kDisplayFormatBytes];
    display_format_encode(a, x);
    display_format_encode(b, y);
    return std::equal(x, x + kDisplayFormatBytes, y);
  }
  KeyedSpecFake* fake = nullptr;
};

TEST_F(FormatFields, BinaryRoundTripAfterOtherFields) {
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  for (const DisplayFormat& format : {Custom(), display_format_default()}) {
    // The integer takes the first 4 bytes, so the format starts at offset 4 and a codec that
    // ignored the cursor would fail here.
    diskBuffer out(file, 33, 4 + kDisplayFormatBytes);
    out.PutInt(77);
    out.PutFormat(format, "format");
    EXPECT_EQ(out.Cursor(), 4 + kDisplayFormatBytes);
    ObjEntry entry;
    file.WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);
    diskBuffer in;
    ASSERT_TRUE(in.Attach(entry, file));
    EXPECT_EQ(in.GetInt(), 77);
    EXPECT_TRUE(Same(in.GetFormat("format"), format));
  }
}

TEST_F(FormatFields, BinaryReadPastTheRecordGivesTheDefaultAndAnError) {
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  // The record is 4 bytes long and holds one integer, so the format asked for below runs past its
  // end.
  diskBuffer out(file, 33, 4);
  out.PutInt(1);
  ObjEntry entry;
  file.WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  EXPECT_TRUE(Same(in.GetFormat("format"), display_format_default()));
  EXPECT_NE(ErrorCode(), 0);
}

TEST_F(FormatFields, KeyedWriteLeavesOutTheDefault) {
  auto file = KeyedFile(false);
  diskBuffer out(*file, 33, 0);
  out.PutFormat(display_format_default(), "format");
  EXPECT_TRUE(fake->written.empty());
  // An empty log shows that the default is recognised before BeginObject, so not even an empty
  // object is written.
  EXPECT_TRUE(fake->log.empty());

  out.PutFormat(Custom(), "format");
  ASSERT_FALSE(fake->log.empty());
  EXPECT_EQ(fake->log.front(), "begin object format");
  EXPECT_EQ(fake->written["level_code"], static_cast<int16_t>(0x7123));
  EXPECT_EQ(fake->written["column_width"], 240);
  EXPECT_EQ(fake->written["justification"], 4);
  EXPECT_EQ(fake->written["log_state"], 1);
}

TEST_F(FormatFields, KeyedReadMembersOrTheDefault) {
  auto file = KeyedFile(true);
  diskBuffer in;
  ObjEntry entry;
  entry.type = 33;
  in.Attach(entry, *file);
  EXPECT_TRUE(Same(in.GetFormat("format"), display_format_default()));

  // Naming the object makes HasMember true. The fake has one flat level, so the members of the
  // object are looked up straight in numbers.
  fake->objects.push_back("format");
  fake->numbers["column_width"] = {240};
  fake->numbers["transform"] = {2};
  const DisplayFormat f = in.GetFormat("format");
  EXPECT_EQ(f.column_width, 240);
  EXPECT_EQ(f.transform, 2);
  // Members missing from the object fall back one by one to the default.
  EXPECT_EQ(f.level_code, display_format_default().level_code);
  EXPECT_EQ(f.pch_state, display_format_default().pch_state);
}

}  // namespace
