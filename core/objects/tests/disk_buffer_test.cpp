// Record buffers: bounds of every field, the error texts, byte order and nested records.
#include "core/errors/error_codes.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/vstring_tb.h"
#include "core/objects/tests/keyed_spec_fake.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"

namespace {

// The stream is shared between the file and the fixture, so a test can look at the written bytes
// while the file is still open. A second call to Writer replaces it.
class DiskBuffer : public ErrorClean {
protected:
  // A file being written to memory, and one reading given bytes.
  std::unique_ptr<workIOFile> Writer() {
    stream_ = std::make_shared<MemoryByteStream>();
    return std::make_unique<workIOFile>(stream_, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  }
  std::shared_ptr<MemoryByteStream> stream_;
};

// The int and the short fill the 6 bytes exactly, and the char would end at 7. The detail gives
// required end, record size and field width, hence 7-6-1, and 1-0-1 for the empty record. The
// object line appears only when a page and object are set, so both are blanked first.
TEST_F(DiskBuffer, WritePastTheRecordSizeNamesTheRequiredEnd) {
  auto file = Writer();
  set_error_context_page("");
  set_error_context_object("");
  diskBuffer buffer(*file, 33, 6);
  buffer.PutInt(1);
  buffer.PutShort(2);
  EXPECT_EQ(ErrorCode(), 0);
  buffer.PutChar(3);
  EXPECT_EQ(ErrorCode(), kErrRecordWritePastEnd);
  EXPECT_EQ(CurrentErrorState().detail, "- (7-6-1)\nobType: 33\n\nPlease report this error message to Velmora");
  ClearError();
  set_error_context_page("PAGE1");
  set_error_context_object("GDP");
  diskBuffer other(*file, 11, 0);
  other.PutChar(1);
  EXPECT_EQ(CurrentErrorState().detail,
            "- (1-0-1)\nobType: 11\nobject: PAGE1.GDP\n\nPlease report this error message to Velmora");
}

// A reading buffer over hand-made record bytes placed in a file at position 200.
struct ReadFixture {
  // Builds a file that opens normally and puts the raw record behind it. The inner scope ends the
  // writer before its bytes are copied.
  explicit ReadFixture(const std::vector<uint8_t>& record, uint8_t byteOrder = 0) {
    // A valid page header (so the file opens) followed by the record.
    auto out = std::make_shared<MemoryByteStream>();
    {
      TestObject owner(54);
      workIOFile w(out, workIOFile::kCreate, 1, 0, &owner, nullptr, 0);
      w.WriteTable();
    }
    bytes = out->bytes();
    // The record's place is measured from what was written, so the tests do not depend on the size
    // of the header.
    position = bytes.size();
    bytes.insert(bytes.end(), record.begin(), record.end());
    file = std::make_unique<workIOFile>(std::make_shared<MemoryByteStream>(bytes), workIOFile::kRead, 0, 0, nullptr,
                                        nullptr, 0);
    // The header opened in this machine's order; records are then read as from the other one.
    file->Header().byteOrder = byteOrder;
  }
  // The lengths are taken as given and not compared with the real record, which lets tests
  // describe records that do not fit the file.
  ObjEntry Entry(uint32_t length, uint32_t extra = 0) const {
    ObjEntry e;
    e.type = 33;
    e.length = length;
    e.extraLength = extra;
    e.position = position;
    return e;
  }
  std::vector<uint8_t> bytes;
  uint64_t position = 0;
  std::unique_ptr<workIOFile> file;
};

// An int needs 4 bytes and 3 are there. The result is 0 and not a value made of the bytes at hand.
TEST_F(DiskBuffer, ReadsStopAtTheRecordEnd) {
  ReadFixture f({1, 2, 3});
  diskBuffer buffer;
  ASSERT_TRUE(buffer.Attach(f.Entry(3), *f.file));
  EXPECT_EQ(buffer.GetInt(), 0);
  EXPECT_EQ(ErrorCode(), kErrRecordReadPastEnd);
}

// Of the length 10, the last 4 bytes are extra and stay out of the buffer: 10 - 4 = 6, so the last
// byte held is 6.
TEST_F(DiskBuffer, AttachReadsLengthMinusExtra) {
  ReadFixture f({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  diskBuffer buffer;
  ASSERT_TRUE(buffer.Attach(f.Entry(10, 4), *f.file));
  EXPECT_EQ(buffer.RecordSize(), 6);
  EXPECT_EQ(buffer.Bytes()[5], 6);
}

TEST_F(DiskBuffer, AttachRefusesRecordsOutsideTheFileOrTooLarge) {
  ReadFixture f({1, 2, 3});
  struct Case {
    uint32_t length;
    uint32_t extra;
    int32_t error;
  };
  // Length 4 runs one byte past the file, and an extra part of 5 cannot come out of 3. The two
  // large lengths are outside the file as well, yet must report the size error, so a huge length
  // is told apart from a damaged entry.
  for (const Case& c : {Case{4, 0, kErrBadWorkfile}, Case{3, 5, kErrBadWorkfile},
                        Case{200000001, 0, kErrRecordTooLarge}, Case{0xFFFFFFFF, 0, kErrRecordTooLarge}}) {
    ClearError();
    diskBuffer buffer;
    EXPECT_FALSE(buffer.Attach(f.Entry(c.length, c.extra), *f.file));
    EXPECT_EQ(ErrorCode(), c.error) << c.length << "/" << c.extra;
  }
}

// Bytes are reversed within a field and not across the record: 01 02 gives 0x0102 and 00 00 00 01
// gives 1. A foreign time also gets a fixed offset added, so the stored 1 reads as 2082826801.
TEST_F(DiskBuffer, ForeignByteOrderReversesEachField) {
  ReadFixture f({0x01, 0x02, 0x00, 0x00, 0x00, 0x01}, 1);
  diskBuffer buffer;
  ASSERT_TRUE(buffer.Attach(f.Entry(6), *f.file));
  EXPECT_EQ(static_cast<uint16_t>(buffer.GetShort()), 0x0102);
  EXPECT_EQ(buffer.GetTime(), 1 + 2082826800LL);
}

TEST_F(DiskBuffer, TypedFieldsRoundTrip) {
  auto file = Writer();
  // The sum lists the file width of each field in the order written, 40 bytes in all. Long and
  // time take 4 bytes there, whatever their width in memory.
  diskBuffer out(*file, 33, 1 + 2 + 4 + 4 + 8 + 4 + 8 + 4 + 5);
  out.PutChar(200);
  out.PutShort(-3);
  out.PutInt(123456);
  out.PutLong(-7);
  // This value needs more than 32 bits, so a field cut to 4 bytes would read back as 0.
  out.PutInt64(1LL << 40);
  out.PutFloat(2.5f);
  out.PutDouble(-0.125);
  out.PutTime(1700000000);
  const char five[5] = {'a', 'b', 'c', 0, 0};
  out.PutChars(five, 5);
  ASSERT_EQ(ErrorCode(), 0);
  ObjEntry entry;
  EXPECT_EQ(file->WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false), out.RecordSize());
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  EXPECT_EQ(in.GetChar(), 200);
  EXPECT_EQ(in.GetShort(), -3);
  EXPECT_EQ(in.GetInt(), 123456);
  EXPECT_EQ(in.GetLong(), -7);
  EXPECT_EQ(in.GetInt64(), 1LL << 40);
  EXPECT_EQ(in.GetFloat(), 2.5f);
  EXPECT_EQ(in.GetDouble(), -0.125);
  EXPECT_EQ(in.GetTime(), 1700000000);
  char chars[5];
  in.GetChars(chars, 5);
  EXPECT_STREQ(chars, "abc");
  // The cursor at the exact end shows that the reading widths add up to the writing widths.
  EXPECT_EQ(in.Cursor(), in.RecordSize());
}

// A time takes 4 bytes read as unsigned: 4102444800 is above 2147483647 but below 4294967296 and
// survives. A negative time has no such form and comes back as 0.
TEST_F(DiskBuffer, TimesPast2038KeepTheirFileWidth) {
  auto file = Writer();
  diskBuffer out(*file, 33, 8);
  const int64_t in2100 = 4102444800LL;  // 2100-01-01, past the signed 32-bit range
  out.PutTime(in2100);
  out.PutTime(-5);
  ObjEntry entry;
  file->WriteEntry(&entry, 33, &out, 8, nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  EXPECT_EQ(in.GetTime(), in2100);
  EXPECT_EQ(in.GetTime(), 0);
}

// A missing child still takes its 18 bytes, so the fields after it keep their places. The cleared
// header is what tells the reader that there is no object.
TEST_F(DiskBuffer, NoObjectWritesACleared18ByteHeader) {
  auto file = Writer();
  diskBuffer out(*file, 33, 18);
  ObjEntry header;
  out.PutObject(header, nullptr, false, "child");
  EXPECT_EQ(out.Cursor(), 18);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(out.Bytes()[i], 0);
  out.SetCursor(0);
  // Read back through the same bytes: no object, no error.
  ObjEntry entry;
  file->WriteEntry(&entry, 33, &out, 18, nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  EXPECT_EQ(in.GetObject("child"), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(DiskBuffer, TextAndCommandChildren) {
  auto file = Writer();
  // The parent record has room for three 18-byte child headers and nothing else, so the texts
  // themselves lie elsewhere in the file.
  diskBuffer out(*file, 33, 3 * 18);
  ObjEntry h;
  vstring text("plain text");
  command cmd(vstring("ls -l"));
  out.PutString(h, &text, false, "a");
  EXPECT_EQ(h.type, 3);
  // One more than the ten characters of the text.
  EXPECT_EQ(h.length, 11u);
  out.PutString(h, &cmd, false, "b");
  EXPECT_EQ(h.type, 8);
  out.PutString(h, nullptr, false, "c");
  EXPECT_EQ(h.type, 0);
  ObjEntry entry;
  file->WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  EXPECT_EQ(in.GetText("a"), "plain text");
  int type = 0;
  // The returned object belongs to the caller, so it goes straight into a unique_ptr. Children are
  // taken in the order they were written.
  std::unique_ptr<object> child(in.GetObjectTyped(type, "b"));
  EXPECT_EQ(type, 8);
  ASSERT_NE(dynamic_cast<command_tb*>(child.get()), nullptr);
  EXPECT_EQ(dynamic_cast<command_tb*>(child.get())->Text(), "ls -l");
  EXPECT_EQ(in.GetText("c"), "");
  EXPECT_EQ(ErrorCode(), 0);
}

// An object with a current and an older record form: texts "new" and "old".
class TwoForms final : public object {
public:
  // Both forms go through vstring_tb, so either reads back with GetText, and the text alone tells
  // which method was called.
  void Write(workIOFile& file, ObjEntry& entry) override { vstring_tb(now_).Write(file, entry); }
  void WriteAlternate(workIOFile& file, ObjEntry& entry) override { vstring_tb(old_).Write(file, entry); }

private:
  vstring now_{"new"};
  vstring old_{"old"};
};

// PutObjectCompat must take the alternate form, while PutObject and PutSample take the current
// one. An absent sample still fills a header, so the cursor ends at 4 x 18 = 72.
TEST_F(DiskBuffer, CompatObjectsAndSamplesUseTheirOwnForms) {
  auto file = Writer();
  diskBuffer out(*file, 33, 4 * 18);
  TwoForms obj;
  ObjEntry h;
  out.PutObjectCompat(h, &obj, "summary");
  EXPECT_EQ(h.type, 3);
  out.PutObject(h, &obj, false, "summary");
  out.PutSample(nullptr, "sample");
  out.PutSample(&obj, "sample");
  EXPECT_EQ(out.Cursor(), 4 * 18);
  ObjEntry entry;
  file->WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  EXPECT_EQ(in.GetText("summary"), "old");
  EXPECT_EQ(in.GetText("summary"), "new");
  EXPECT_EQ(in.GetObject("sample"), nullptr);
  EXPECT_EQ(in.GetText("sample"), "new");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(DiskBuffer, KeyedCompatObjectsHaveNoTypeMember) {
  auto spec = std::make_unique<KeyedSpecFake>();
  // The file takes ownership of the spec, so the plain pointer is kept to read its log and is
  // valid only while the file lives.
  KeyedSpecFake* fake = spec.get();
  workIOFile file(std::move(spec), workIOFile::kCreate, 1, nullptr, false, true);
  diskBuffer out(file, 33, 0);
  TwoForms obj;
  ObjEntry h;
  out.PutObjectCompat(h, &obj, "summary");
  // In keyed output an absent sample leaves no trace, unlike the binary form, which writes a
  // cleared header.
  out.PutSample(nullptr, "sample");
  ASSERT_FALSE(fake->log.empty());
  EXPECT_EQ(fake->log.front(), "begin object summary");
  for (const std::string& line : fake->log) {
    EXPECT_EQ(line.find("_type"), std::string::npos) << line;
    EXPECT_EQ(line.find("sample"), std::string::npos) << line;
  }
}

TEST_F(DiskBuffer, EmptyWriteEntryWritesNothing) {
  auto file = Writer();
  // The size is compared with what was there before, because creating the file may already have
  // put bytes into the stream.
  const size_t before = stream_->bytes().size();
  ObjEntry entry;
  EXPECT_EQ(file->WriteEntry(&entry, 33, nullptr, 0, nullptr, 0, 0, false), 0);
  EXPECT_EQ(stream_->bytes().size(), before);
}

TEST_F(DiskBuffer, UnknownRecordTypeIsAPartialLoad) {
  ReadFixture f({1, 2, 3});
  ObjEntry e = f.Entry(3);
  // The entry's place and length are valid, so the error can only come from the type. A record of
  // unknown type gives no object and a partial load, not a bad file.
  e.type = 189;
  EXPECT_EQ(f.file->TransferObject(e, nullptr, false), nullptr);
  EXPECT_EQ(ErrorCode(), kErrPartialLoad);
}

}  // namespace

namespace {

// The name starts at byte 18, after five 16-bit fields (10 bytes) and the eight bytes from italic
// to pitch and family. Weight 700 is 0x02BC, so byte 8 holds 0xBC, the low half first. The
// negative height checks that the sign survives.
TEST(FontRecordTest, FiftyBytesInOrder) {
  ClearError();
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  FontRecord font;
  font.height = -12;
  font.weight = 700;
  font.italic = 1;
  font.pitchAndFamily = 34;
  std::strcpy(font.faceName, "DejaVu Sans");
  diskBuffer out(file, 33, kFontRecordBytes);
  write_font_fields(font, out);
  EXPECT_EQ(out.Cursor(), kFontRecordBytes);
  EXPECT_EQ(out.Bytes()[8], 700 & 0xFF);   // weight, the fifth 16-bit field
  EXPECT_EQ(out.Bytes()[10], 1);           // italic
  EXPECT_EQ(out.Bytes()[17], 34);          // pitch and family
  EXPECT_EQ(out.Bytes()[18], 'D');         // face name
  ObjEntry entry;
  file.WriteEntry(&entry, 33, &out, kFontRecordBytes, nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  FontRecord back;
  read_font_fields(back, in);
  EXPECT_EQ(back.height, -12);
  EXPECT_EQ(back.weight, 700);
  EXPECT_STREQ(back.faceName, "DejaVu Sans");
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
