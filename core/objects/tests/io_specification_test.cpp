/*
 * Drives the file, buffered file, memory stream and byte counter specifications through opening,
 * seeking, reading, writing and closing, then checks the resulting bytes. The replacing writes
 * share one rule: the target changes only when Close commits, and an error, Abandon or destruction
 * leaves the old file in place. Errors live in a shared state that lasts until ClearError, so
 * tests that provoke several clear it between steps. Inner scopes matter, because the destructor
 * of a specification has to run before the target is read again. Helpers for lines, scanned
 * values, byte order and staged files are tested as well.
 */
#include "core/objects/io_specification.h"

#include "core/errors/error_codes.h"
#include "core/matrix/na.h"
#include "core/objects/io_helpers.h"
#include "core/objects/tests/test_support.h"

namespace {

using IoSpec = ErrorClean;

// Its 11 bytes serve as the content to be preserved and as the known length in the short read and
// size checks.
const std::vector<uint8_t> kOld = {'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'};

// A disk file whose writes fail once a given number of bytes has gone through (a full disk).
class FailingFileSpecification final : public FileSpecification {
public:
  FailingFileSpecification(const vstring& path, int64_t budget) : FileSpecification(path), budget_(budget) {}
  // Spends the budget write by write. With 5 bytes left and a request for 50, the first 5 reach
  // the base class, the budget drops to 0, and the call reports 0 bytes written.
  int64_t WriteRaw(const void* source, int64_t n, int flags) override {
    if (ErrorCode() != 0) return 0;
    if (n > budget_) {
      FileSpecification::WriteRaw(source, budget_, flags);
      budget_ = 0;
      // The error is set before Close, so the close sees it and discards the write instead of
      // committing it.
      SetError(kErrWriting);
      Close();
      return 0;
    }
    budget_ -= n;
    return FileSpecification::WriteRaw(source, n, flags);
  }

private:
  int64_t budget_;
};

TEST_F(IoSpec, ReplacingWriteThatFailsMidwayKeepsTheOldFileByteForByte) {
  ScratchFolder dir;
  const std::string target = dir.File("Data.WF1");
  write_all(target, kOld);
  {
    FailingFileSpecification spec(vstring(target), 5);
    ASSERT_TRUE(spec.OpenUpdate(true, true, true, nullptr, 1));
    const std::vector<uint8_t> fresh(100, 0x5A);
    spec.WriteBytes(fresh.data(), 50);
    EXPECT_EQ(ErrorCode(), kErrWriting);
  }
  EXPECT_EQ(read_all(target), kOld);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Data.WF1"});  // no temporary file left
}

TEST_F(IoSpec, AbandonedAndPendingErrorWritesKeepTheOldFile) {
  ScratchFolder dir;
  const std::string target = dir.File("keep.wf1");
  write_all(target, kOld);
  {
    FileSpecification spec{vstring(target)};
    ASSERT_TRUE(spec.OpenUpdate(true, true, true, nullptr, 1));
    spec.WriteBytes("new", 3);
    spec.Abandon();
  }
  EXPECT_EQ(read_all(target), kOld);
  {
    // An error raised elsewhere while the file is open: the close discards the write.
    FileSpecification spec{vstring(target)};
    ASSERT_TRUE(spec.OpenWrite(true, true, true));
    spec.WriteBytes("new", 3);
    SetError(48);
  }
  EXPECT_EQ(read_all(target), kOld);
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST_F(IoSpec, SuccessfulReplaceCommitsOnCloseAndKeepsPermissions) {
  ScratchFolder dir;
  const std::string target = dir.File("perm.wf1");
  write_all(target, kOld);
  // Owner read and write plus group read is mode 0640, and the replaced file must end up with the
  // same bits even though its content comes from a new write.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  FileSpecification spec{vstring(target)};
  ASSERT_TRUE(spec.OpenUpdate(true, true, true, nullptr, 1));
  spec.WriteBytes("fresh", 5);
  EXPECT_EQ(read_all(target), kOld);  // nothing visible before the close
  spec.Close();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(read_all(target), (std::vector<uint8_t>{'f', 'r', 'e', 's', 'h'}));
  const auto perms = std::filesystem::status(target).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write |
                                                     std::filesystem::perms::group_read);
}

TEST_F(IoSpec, UpdateWithoutCreateStartsFromTheOldContent) {
  ScratchFolder dir;
  const std::string target = dir.File("upd.bin");
  write_all(target, kOld);
  FileSpecification spec{vstring(target)};
  // A false first argument keeps the old content as the starting point, where true starts from
  // nothing.
  ASSERT_TRUE(spec.OpenUpdate(false, true, true, nullptr, 1));
  spec.SeekWrite(0, SeekOrigin::Start);
  spec.WriteBytes("NEW", 3);
  EXPECT_EQ(spec.Size(), static_cast<int64_t>(kOld.size()));
  spec.Close();
  EXPECT_EQ(read_all(target), (std::vector<uint8_t>{'N', 'E', 'W', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
}

TEST_F(IoSpec, OpenRules) {
  ScratchFolder dir;
  const std::string target = dir.File("exists.txt");
  write_all(target, kOld);
  {
    FileSpecification spec{vstring(target)};
    // With 0 as the last argument an existing file is refused, where the replacing tests pass 1.
    EXPECT_FALSE(spec.OpenUpdate(true, true, true, nullptr, 0));
    EXPECT_EQ(ErrorCode(), kErrUnableToOpen);
    EXPECT_EQ(read_all(target), kOld);
  }
  ClearError();
  {
    FileSpecification spec{vstring(target)};
    EXPECT_FALSE(spec.OpenWrite(true, false, false));
    EXPECT_EQ(ErrorCode(), kErrObjectExists);
  }
  ClearError();
  {
    FileSpecification spec{vstring(target)};
    EXPECT_TRUE(spec.OpenWrite(true, true, false));
    spec.WriteBytes("x", 1);
    spec.Close();
  }
  EXPECT_EQ(read_all(target), std::vector<uint8_t>{'x'});
  {
    FileSpecification spec{vstring(dir.File("missing.wf1"))};
    EXPECT_FALSE(spec.OpenRead(true));
    EXPECT_EQ(ErrorCode(), kErrNotOnDisk);
  }
}

TEST_F(IoSpec, PathsKeepTheirCase) {
  // The surrounding quotes are removed from the path. The short name drops the folder and the
  // extension and keeps the capitals.
  FileSpecification spec{vstring("\"/Some/Folder/MixedCase.WF1\"")};
  EXPECT_EQ(spec.Path(), "/Some/Folder/MixedCase.WF1");
  EXPECT_EQ(spec.ShortName(), "MixedCase");
}

TEST_F(IoSpec, ShortReadIsCorruptionForEveryKind) {
  ScratchFolder dir;
  const std::string path = dir.File("short.bin");
  write_all(path, kOld);
  uint8_t buffer[64];
  {
    FileSpecification spec{vstring(path)};
    ASSERT_TRUE(spec.OpenRead(true));
    // 20 bytes are asked for and 11 exist, so the call delivers those 11, returns their count and
    // also raises the error.
    EXPECT_EQ(spec.ReadBytes(buffer, 20), static_cast<int64_t>(kOld.size()));
    EXPECT_EQ(ErrorCode(), kErrReadPastEnd);
  }
  ClearError();
  {
    BufferedFileSpecification spec{vstring(path)};
    ASSERT_TRUE(spec.OpenRead(true));
    EXPECT_EQ(spec.ReadBytes(buffer, 20), static_cast<int64_t>(kOld.size()));
    EXPECT_EQ(ErrorCode(), kErrReadPastEnd);
  }
  ClearError();
  {
    StreamSpecification spec;
    spec.AttachStream(std::make_shared<MemoryByteStream>(kOld));
    EXPECT_EQ(spec.ReadBytes(buffer, 20), static_cast<int64_t>(kOld.size()));
    EXPECT_EQ(ErrorCode(), kErrReadPastEnd);
  }
}

TEST_F(IoSpec, BufferedSeeksInsideTheBufferAndResynchronisesBeforeAWrite) {
  ScratchFolder dir;
  const std::string path = dir.File("buffered.bin");
  std::vector<uint8_t> bytes(200000);
  // Multiplying by 7 makes neighbouring bytes differ, and the pattern repeats only after 256
  // bytes, so a read from a slightly wrong offset is noticed. Byte 100 is 700 modulo 256, which is
  // 188.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  write_all(path, bytes);
  BufferedFileSpecification spec{vstring(path)};
  ASSERT_TRUE(spec.OpenRead(true));
  EXPECT_EQ(spec.Size(), 200000);
  ASSERT_TRUE(spec.SeekRead(100, SeekOrigin::Start));
  uint8_t b[4];
  spec.ReadBytes(b, 4);
  EXPECT_EQ(b[0], bytes[100]);
  // Tell gives the logical position, 100 + 4, however far the buffer has read ahead in the file.
  EXPECT_EQ(spec.Tell(), 104);
  // Across the buffer boundary and back.
  ASSERT_TRUE(spec.SeekRead(65530, SeekOrigin::Start));
  uint8_t across[12];
  spec.ReadBytes(across, 12);
  EXPECT_TRUE(std::equal(across, across + 12, bytes.begin() + 65530));
  ASSERT_TRUE(spec.SeekRead(-2, SeekOrigin::End));
  spec.ReadBytes(b, 2);
  EXPECT_EQ(b[1], bytes.back());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(IoSpec, ByteCounterBehavesLikeAStream) {
  DummySpec spec;
  const char ten[10] = {};
  spec.WriteBytes(ten, 10);
  EXPECT_EQ(spec.Size(), 10);
  spec.SeekWrite(4, SeekOrigin::Start);
  spec.WriteBytes(ten, 2);
  // Writing bytes 4 and 5 stays inside the 10 already counted, so the position moves to 6 and the
  // size does not change.
  EXPECT_EQ(spec.Size(), 10);
  EXPECT_EQ(spec.Tell(), 6);
  spec.SeekWrite(0, SeekOrigin::End);
  EXPECT_EQ(spec.Tell(), 10);
  // The position goes from 10 to 13, past the end. The gap counts once a byte is written there,
  // giving 14.
  spec.SeekWrite(3, SeekOrigin::Current);
  spec.WriteBytes(ten, 1);
  EXPECT_EQ(spec.Size(), 14);
}

TEST_F(IoSpec, MemoryStreamRoundTrip) {
  auto stream = std::make_shared<MemoryByteStream>();
  StreamSpecification spec;
  ASSERT_TRUE(spec.OpenUpdate(true, true, true, stream, 1));
  spec.WriteBytes("abcdef", 6);
  spec.SeekWrite(2, SeekOrigin::Start);
  spec.WriteBytes("XY", 2);
  EXPECT_EQ(spec.Size(), 6);
  spec.SeekRead(0, SeekOrigin::Start);
  char out[6];
  spec.ReadBytes(out, 6);
  EXPECT_EQ(std::string(out, 6), "abXYef");
}

TEST_F(IoSpec, LinesEndInLfOrLfCr) {
  ScratchFolder dir;
  const std::string path = dir.File("lines.txt");
  // The carriage return after the first line feed belongs to the line end. If it were left in the
  // stream, the second line would begin with it.
  const std::string text = "first\n\rsecond\nthird";
  write_all(path, std::vector<uint8_t>(text.begin(), text.end()));
  for (bool buffered : {false, true}) {
    std::unique_ptr<FileSpecification> spec = buffered ? std::make_unique<BufferedFileSpecification>(vstring(path))
                                                       : std::make_unique<FileSpecification>(vstring(path));
    ASSERT_TRUE(spec->OpenRead(false));
    vstring line;
    EXPECT_TRUE(io_read_line(line, *spec, true));
    EXPECT_EQ(line, "first");
    EXPECT_TRUE(io_read_line(line, *spec, true));
    EXPECT_EQ(line, "second");
    EXPECT_TRUE(io_read_line(line, *spec, true));
    EXPECT_EQ(line, "third");
    // At the end of input the last argument decides: false accepts it quietly, true returns false
    // and sets kErrEndOfInput.
    EXPECT_TRUE(io_read_line(line, *spec, false));
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_FALSE(io_read_line(line, *spec, true));
    EXPECT_EQ(ErrorCode(), kErrEndOfInput);
    ClearError();
  }
}

TEST_F(IoSpec, NumbersOrNa) {
  struct Case {
    const char* text;
    bool ok;
    bool na;
    double value;
  };
  // xnAx shows that the letters na count anywhere in the text and in either case, while abc has no
  // such pair and is not a number.
  const Case cases[] = {{"1.5", true, false, 1.5}, {"-2e3", true, false, -2000}, {"na", true, true, 0},
                        {"NA", true, true, 0},     {"xnAx", true, true, 0},    {"abc", false, false, 0}};
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(parse_number_or_na(c.text, v), c.ok) << c.text;
    // A missing value is tested with the predicate, as the 0 in the table is only a filler for
    // those rows.
    if (c.ok && c.na) EXPECT_TRUE(is_na_exact(v)) << c.text;
    if (c.ok && !c.na) EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST_F(IoSpec, ByteOrderHelpers) {
  uint16_t s = 0x0102;
  swap_bytes_if(2, true, &s, 1);
  EXPECT_EQ(s, 0x0201);
  uint32_t t = 0x01000000;  // 1 stored big-endian
  swap_time_fields(true, &t, 1);
  // The swap turns 0x01000000 into 1, and the epoch offset is added after it. The other order
  // would give a different result.
  EXPECT_EQ(t, 1u + kForeignEpochOffset);
  auto stream = std::make_shared<MemoryByteStream>();
  StreamSpecification spec;
  spec.AttachStream(stream);
  write_be_int32(spec, 0x01020304);
  EXPECT_EQ(stream->bytes(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(IoSpec, StagedFileReplacesTheTargetWithoutLosingItFirst) {
  ScratchFolder dir;
  const std::string target = dir.File("target.wf1");
  const std::string staged = dir.File("staged.wf1");
  write_all(target, kOld);
  write_all(staged, {'n', 'e', 'w'});
  // The staged file is consumed by a successful commit, so the second call below finds it missing.
  EXPECT_TRUE(commit_staged_file(vstring(staged), vstring(target)));
  EXPECT_EQ(read_all(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_FALSE(std::filesystem::exists(staged));
  // A staged file that is missing leaves the target as it was.
  EXPECT_FALSE(commit_staged_file(vstring(staged), vstring(target)));
  EXPECT_EQ(ErrorCode(), kErrWriting);
  EXPECT_EQ(read_all(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

}  // namespace

namespace {

TEST_F(IoSpec, ScannedValuesBetweenBufferedReads) {
  ScratchFolder dir;
  const std::string path = dir.File("values.txt");
  const std::string text = "AB 12,-7 2.5";
  write_all(path, std::vector<uint8_t>(text.begin(), text.end()));
  BufferedFileSpecification spec{vstring(path)};
  ASSERT_TRUE(spec.OpenRead(false));
  EXPECT_EQ(spec.GetChar(), 'A');  // read through the buffer
  char c = 0;
  ASSERT_TRUE(io_scan_char(spec, c));  // the scan starts at the logical position
  EXPECT_EQ(c, 'B');
  int16_t s = 0;
  // The scan passes over the blank after B and stops at the comma, which io_skip_to_comma then
  // consumes so that the next number starts at the minus sign.
  ASSERT_TRUE(io_scan_short(spec, s));
  EXPECT_EQ(s, 12);
  char last = 0;
  ASSERT_TRUE(io_skip_to_comma(spec, last));
  long l = 0;
  ASSERT_TRUE(io_scan_long(spec, l));
  EXPECT_EQ(l, -7);
  float f = 0;
  ASSERT_TRUE(io_scan_float(spec, f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(spec.Buffering());
}

}  // namespace

namespace {

TEST_F(IoSpec, DestroyingAnOpenReplacingWriteKeepsTheOldFile) {
  ScratchFolder dir;
  const std::string target = dir.File("interrupted.wf1");
  write_all(target, kOld);
  {
    FileSpecification spec{vstring(target)};
    ASSERT_TRUE(spec.OpenUpdate(true, true, true, nullptr, 1));
    spec.WriteBytes("partial", 7);
  }  // no Close: the write never finished
  // Giving up the write in the destructor is silent: the old file stays and no error is raised.
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(read_all(target), kOld);
  EXPECT_EQ(dir.Entries().size(), 1u);
}

}  // namespace
