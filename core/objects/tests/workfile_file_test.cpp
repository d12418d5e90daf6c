// Whole pages written through workIOFile and read back, and the file layer's behaviour on
// damaged files: every truncation and byte flip gives a bad-file error, never a crash or a hang.
#include <random>
#include <set>

#include "core/errors/error_codes.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"
#include "core/objects/record_types.h"
#include "core/objects/vstring_tb.h"
#include "core/objects/workio_file.h"

namespace {

class WorkfileFile : public ErrorClean {
protected:
  void SetUp() override {
    ErrorClean::SetUp();
    // Reading needs a registered function that builds a TestObject from its record; writing does
    // not.
    register_test_reader();
  }
};

// The value is derived from the number, 1 giving 1.5. Such halves are exact in binary, so a round
// trip can be compared with ==.
std::unique_ptr<TestObject> make_object(const char* name, int number, const char* text) {
  auto obj = std::make_unique<TestObject>();
  EXPECT_TRUE(obj->SetName(name, true));
  obj->number = number;
  obj->value = number * 1.5;
  obj->text = text;
  return obj;
}

// Writes a page of three objects (two with labels) into a memory stream.
std::vector<uint8_t> write_page(std::vector<uint64_t>* positions = nullptr) {
  // Shared with the file object, so the bytes can still be read after the file has been closed.
  auto stream = std::make_shared<MemoryByteStream>();
  TestObject owner(54);
  auto a = make_object("GDP", 1, "first");
  a->SetDescription("Gross domestic product");
  a->SetUnits("bn");
  a->AddRemark("seasonally adjusted");
  auto b = make_object("CPI", 2, "");
  auto c = make_object("UNEMP", 3, "third text");
  c->SetDisplayName("Unemployment rate");
  c->AddHistory("Modified: 1990 2000 // unemp=0", false);
  {
    // The block closes the file before the bytes are taken, so errors from closing show up in the
    // check below. Room for 5 entries is reserved although three are written, which leaves unused
    // entries in the table.
    workIOFile file(stream, workIOFile::kCreate, 5, 0, &owner, nullptr, 0);
    EXPECT_EQ(a->WriteObject(file), 1);
    EXPECT_EQ(b->WriteObject(file), 2);
    EXPECT_EQ(c->WriteObject(file), 3);
    if (positions)
      for (int i = 1; i <= 3; ++i) positions->push_back(file.Table()->At(i)->position);
    // The table is written after the objects because its entries hold their positions. Finish
    // comes last; without it the file does not count as a workfile.
    EXPECT_TRUE(file.WriteTable());
    EXPECT_TRUE(file.Finish());
  }
  EXPECT_EQ(ErrorCode(), 0);
  return stream->bytes();
}

// Reads every object of the first page; the error code that stopped it (0 when none).
int32_t read_page(const std::vector<uint8_t>& bytes, std::vector<std::unique_ptr<object>>* out = nullptr) {
  ClearError();
  // Opening can already fail on damaged bytes. The loop then does not start, and the error of the
  // constructor is the one returned.
  workIOFile file(std::make_shared<MemoryByteStream>(bytes), workIOFile::kRead, 0, 0, nullptr, nullptr, 0);
  for (int32_t i = 1; i <= 3 && ErrorCode() == 0; ++i) {
    std::unique_ptr<object> obj(file.ReadObject(i, false));
    if (!obj && ErrorCode() == 0) return kErrBadWorkfile;  // an object went missing without an error
    if (out) out->push_back(std::move(obj));
  }
  // Saved before the error state is cleared, so that callers can read one damaged file after
  // another without carrying an error over.
  const int32_t code = ErrorCode();
  ClearError();
  return code;
}

// The codes that damage may lead to. Any other code fails a test, even though it is an error as
// well.
const std::set<int32_t> kBadFileErrors = {kErrBadWorkfile,        kErrIncompatibleFile, kErrReadPastEnd,
                                          kErrRecordReadPastEnd,  kErrTableIndex,       kErrPartialLoad,
                                          kErrRecordTooLarge};

TEST_F(WorkfileFile, PageRoundTrip) {
  std::vector<uint64_t> positions;
  const std::vector<uint8_t> bytes = write_page(&positions);
  // The header reserves its widest form (196 bytes) and the table of 5 entries 2,188 bytes; the
  // first object's text child ("first" and its NUL) comes first, then its record.
  EXPECT_EQ(positions.front(), 196u + 2188u + 6u);
  std::vector<std::unique_ptr<object>> objects;
  ASSERT_EQ(read_page(bytes, &objects), 0);
  ASSERT_EQ(objects.size(), 3u);
  auto* a = dynamic_cast<TestObject*>(objects[0].get());
  auto* b = dynamic_cast<TestObject*>(objects[1].get());
  auto* c = dynamic_cast<TestObject*>(objects[2].get());
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetName(), "GDP");
  EXPECT_EQ(a->number, 1);
  EXPECT_EQ(a->value, 1.5);
  EXPECT_EQ(a->text, "first");
  // Attribute names are found without regard to case, so the three lookups use three spellings.
  EXPECT_EQ(a->AttributeText("Description"), "Gross domestic product");
  EXPECT_EQ(a->AttributeText("units"), "bn");
  EXPECT_EQ(a->AttributeText("REMARKS"), "seasonally adjusted");
  EXPECT_EQ(b->GetName(), "CPI");
  EXPECT_EQ(b->text, "");
  // No label text was ever set on this object, so it comes back without a label instead of with an
  // empty one.
  EXPECT_EQ(b->GetLabel(false), nullptr);
  EXPECT_EQ(c->GetDisplayName(), "Unemployment rate");
  EXPECT_EQ(c->LastHistoryLine(), "Modified: 1990 2000 // unemp=0");
  EXPECT_EQ(c->text, "third text");
}

TEST_F(WorkfileFile, TableIsWrittenInsideItsReservation) {
  const std::vector<uint8_t> bytes = write_page();
  // Table: 12-byte head, 18-byte header, 5 x 430 entries = 2,180 bytes; the last 8 stay zero.
  const size_t table = 196;
  // Copied out with memcpy because the bytes need not be aligned for an int32_t. In the table head
  // the first index is at 0, the last at 4 and the entry length at 8.
  int32_t first, last;
  uint16_t entryLength;
  std::memcpy(&first, &bytes[table], 4);
  std::memcpy(&last, &bytes[table + 4], 4);
  std::memcpy(&entryLength, &bytes[table + 8], 2);
  EXPECT_EQ(first, 1);
  // The last index counts the reserved entries, not the three in use.
  EXPECT_EQ(last, 5);
  EXPECT_EQ(entryLength, 430);
  for (size_t i = table + 2180; i < table + 2188; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The first entry's short name sits at 30 + 18 bytes into the table.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[table + 30 + 18])), "GDP");
}

TEST_F(WorkfileFile, UnfinishedHeaderIsNotAWorkfile) {
  auto stream = std::make_shared<MemoryByteStream>();
  TestObject owner(54);
  {
    // Closed without WriteTable and Finish, so the header keeps the state it had while writing was
    // under way.
    workIOFile file(stream, workIOFile::kCreate, 2, 0, &owner, nullptr, 0);
  }
  EXPECT_EQ(read_page(stream->bytes()), kErrBadWorkfile);
}

TEST_F(WorkfileFile, IndexOutsideTheTable) {
  const std::vector<uint8_t> bytes = write_page();
  workIOFile file(std::make_shared<MemoryByteStream>(bytes), workIOFile::kRead, 0, 0, nullptr, nullptr, 0);
  // The indexes are 1 to 5, so 6 is the first one outside.
  EXPECT_EQ(file.ReadObject(6, false), nullptr);
  EXPECT_EQ(ErrorCode(), kErrTableIndex);
}

TEST_F(WorkfileFile, DiskRoundTripThroughTheReplacingWrite) {
  ScratchFolder dir;
  const std::string path = dir.File("Page.WF1");
  // The old content makes it visible when the file is replaced.
  write_all(path, {'o', 'l', 'd'});
  TestObject owner(54);
  auto a = make_object("X1", 42, "on disk");
  {
    workIOFile file(vstring(path), workIOFile::kCreate, 3, nullptr, 0, &owner, false, nullptr, true, 0);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_EQ(a->WriteObject(file), 1);
    // The new data is kept apart until the file is finished, so a write that breaks off leaves the
    // old file in place.
    EXPECT_EQ(read_all(path), (std::vector<uint8_t>{'o', 'l', 'd'}));  // not replaced before the end
    file.WriteTable();
    file.Finish();
  }
  ASSERT_EQ(ErrorCode(), 0);
  // Opened after the writing file object has gone, so this reads what really reached the disk. The
  // owner is null here; type 54 below comes from the header.
  workIOFile file(vstring(path), workIOFile::kRead, 0, nullptr, 0, nullptr, false, nullptr, true, 0);
  ASSERT_EQ(ErrorCode(), 0);
  std::unique_ptr<object> back(file.ReadObject(1, false));
  auto* t = dynamic_cast<TestObject*>(back.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->number, 42);
  EXPECT_EQ(t->text, "on disk");
  EXPECT_EQ(file.Header().objectType, 54);
}

TEST_F(WorkfileFile, SingleObjectFileKeepsItsEntryInTheHeader) {
  auto stream = std::make_shared<MemoryByteStream>();
  auto a = make_object("SOLO", 5, "alone");
  a->SetDescription("one object");
  {
    auto spec = std::make_unique<StreamSpecification>();
    // The specification carries the stream, so the same constructor serves memory and disk.
    spec->OpenUpdate(true, true, true, stream, 1);
    workIOFile file(std::move(spec), workIOFile::kCreate, 1, a.get(), true, true);
    EXPECT_EQ(a->WriteObject(file), 1);
    file.WriteTable();
  }
  ASSERT_EQ(ErrorCode(), 0);
  // The std::string constructor stops at the first NUL, so this compares only the text at the very
  // start of the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->bytes().data())), "Tabrix File");
  auto spec = std::make_unique<StreamSpecification>();
  spec->AttachStream(std::make_shared<MemoryByteStream>(stream->bytes()));
  workIOFile file(std::move(spec), workIOFile::kRead, 0, nullptr, false, true);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(file.IsSingleObject());
  std::unique_ptr<object> back(file.ReadObject(1, false));
  auto* t = dynamic_cast<TestObject*>(back.get());
  ASSERT_NE(t, nullptr);
  // The name and the description come back although this form of file was written without a call
  // to Finish.
  EXPECT_EQ(t->GetName(), "SOLO");
  EXPECT_EQ(t->text, "alone");
  EXPECT_EQ(t->AttributeText("description"), "one object");
}

TEST_F(WorkfileFile, SizePassCountsWhatTheWriteWouldProduce) {
  auto a = make_object("SIZED", 1, "some text");
  // Nothing is written yet at this point. The number has to equal the length of a complete
  // single-object file, header included, and not just that of the object's record.
  const int64_t measured = measure_object_size(*a);
  auto stream = std::make_shared<MemoryByteStream>();
  {
    auto spec = std::make_unique<StreamSpecification>();
    spec->OpenUpdate(true, true, true, stream, 1);
    workIOFile file(std::move(spec), workIOFile::kCreate, 1, a.get(), true, true);
    a->WriteObject(file);
    file.WriteTable();
  }
  EXPECT_EQ(measured, static_cast<int64_t>(stream->bytes().size()));
}

TEST_F(WorkfileFile, EveryTruncationIsABadFile) {
  const std::vector<uint8_t> bytes = write_page();
  // Runs over every proper prefix, beginning with the empty file. The full length is left out
  // because that file is good.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    const int32_t code = read_page(prefix);
    ASSERT_TRUE(kBadFileErrors.count(code)) << "prefix " << n << " gave " << code;
  }
}

TEST_F(WorkfileFile, ByteFlipsAnywhereNeverCrash) {
  const std::vector<uint8_t> bytes = write_page();
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The masks turn over all bits, the highest bit and the lowest bit, so a length or position is
    // changed by a lot as well as by a little.
    for (uint8_t mask : {0xFF, 0x80, 0x01}) {
      std::vector<uint8_t> damaged = bytes;
      damaged[i] ^= mask;
      const int32_t code = read_page(damaged);
      // Code 0 is allowed because a flipped byte inside a text or a number changes the content but
      // leaves the structure readable.
      ASSERT_TRUE(code == 0 || kBadFileErrors.count(code)) << "byte " << i << " gave " << code;
    }
  }
}

TEST_F(WorkfileFile, DamagedStructureFieldsAreBadFiles) {
  // The table head takes 30 bytes, and the five entries have their first 70 bytes in a row; what
  // remains of each entry follows after that. This gives 196 + 30 + 350 = 576 as the start of the
  // first extension.
  constexpr size_t kExtensions = 196 + 30 + 5 * 70;
  const std::vector<uint8_t> bytes = write_page();
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // The numbers are stored low byte first, so most rows hit a high byte to make a value huge. The
  // entry length shows the opposite: 430 is 0x01AE, and with its high byte at 0 it becomes 174,
  // too short for an entry.
  const Case cases[] = {
      {"magic", 0, 'X'},
      {"table position", 70 + 10 + 3, 0x40},  // page form: 48 common bytes, 22 more, then the header
      {"table last index", 196 + 7, 0x7F},
      {"entry length below an entry", 196 + 9, 0x00},
      // Files of this version take the entry's 64-bit header copy from its extension.
      {"first record position", kExtensions + 12 + 10 + 4, 0x7F},
      {"first record length", kExtensions + 12 + 2 + 3, 0x7F},
      {"next page behind this one", 48 + 22 + 18 + 24 + 1 + 1 + 4 + 4 + 18 + 4 + 3, 0x7F},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    damaged[c.offset] = c.value;
    const int32_t code = read_page(damaged);
    EXPECT_TRUE(kBadFileErrors.count(code)) << c.what << " gave " << code;
  }
}

TEST_F(WorkfileFile, ChildChainThatLoopsIsABadFile) {
  // A record whose child reference points back at its own header.
  auto stream = std::make_shared<MemoryByteStream>();
  TestObject owner(54);
  auto a = make_object("LOOP", 1, "x");
  uint64_t headerPosition = 0;
  {
    workIOFile file(stream, workIOFile::kCreate, 1, 0, &owner, nullptr, 0);
    // The entry is put together by hand so that an extra record header can be hung on it before it
    // goes into the table.
    NobEntry entry;
    a->Write(file, entry);
    ObjEntry child;
    child.type = kRecExtended;
    // An empty header is appended, and its position is kept both for the entry's reference and for
    // the patch below.
    headerPosition = file.AppendEntryHeader(child, false);
    entry.extraRef = headerPosition;
    fill_table_entry(entry, file, *a);
    file.AddTableEntry(entry);
    file.WriteTable();
  }
  std::vector<uint8_t> bytes = stream->bytes();
  const uint32_t self = static_cast<uint32_t>(headerPosition);
  // The header becomes its own child, so a reader that simply follows the chain would never come
  // to an end. The patch is made on the closed file's bytes because the writer had no reason to
  // produce such a reference.
  std::memcpy(&bytes[headerPosition + 14], &self, 4);  // the header's child field
  workIOFile file(std::make_shared<MemoryByteStream>(bytes), workIOFile::kRead, 0, 0, nullptr, nullptr, 0);
  std::unique_ptr<object> obj(file.ReadObject(1, false));
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
}

}  // namespace

namespace {

TEST_F(WorkfileFile, RandomFilesAreBadFiles) {
  // A fixed seed gives the same files in each run, so a failing round can be repeated.
  std::mt19937 random(12345);
  const std::vector<uint8_t> good = write_page();
  for (int round = 0; round < 300; ++round) {
    // The length is between 0 and 2999 bytes, so an empty file can occur as well.
    std::vector<uint8_t> bytes(random() % 3000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Half of them carry a valid identification, so the reader goes past the first check.
    if (round % 2 && bytes.size() > 40) std::memcpy(bytes.data(), good.data(), 40);
    const int32_t code = read_page(bytes);
    ASSERT_TRUE(kBadFileErrors.count(code)) << "round " << round << " gave " << code;
  }
}

TEST_F(WorkfileFile, TruncatedDiskFilesThroughTheBufferedReader) {
  ScratchFolder dir;
  const std::vector<uint8_t> bytes = write_page();
  const std::string path = dir.File("cut.wf1");
  // Each length needs a real file on disk, so the steps are 0, 61, 122 and so on;
  // EveryTruncationIsABadFile goes through every length in memory.
  for (size_t n = 0; n < bytes.size(); n += 61) {
    write_all(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    ClearError();
    workIOFile file(vstring(path), workIOFile::kRead, 0, nullptr, 0, nullptr, false, nullptr, true, 0);
    // The caller owns what ReadObject returns. It may be null after an error, which delete
    // accepts.
    for (int32_t i = 1; i <= 3 && ErrorCode() == 0; ++i) delete file.ReadObject(i, false);
    EXPECT_TRUE(kBadFileErrors.count(ErrorCode())) << "prefix " << n << " gave " << ErrorCode();
  }
}

}  // namespace

namespace {

TEST_F(WorkfileFile, SingleObjectFileWithAHugeDescriptionLength) {
  auto stream = std::make_shared<MemoryByteStream>();
  auto a = make_object("SOLO", 5, "alone");
  a->SetDescription("one object");
  {
    auto spec = std::make_unique<StreamSpecification>();
    spec->OpenUpdate(true, true, true, stream, 1);
    workIOFile file(std::move(spec), workIOFile::kCreate, 1, a.get(), true, true);
    a->WriteObject(file);
    file.WriteTable();
  }
  std::vector<uint8_t> bytes = stream->bytes();
  // This is 4,294,967,280, just below the 32-bit limit: adding 16 or more would wrap round to a
  // small number. The length has to be rejected before it is used for memory or for a position.
  const uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(&bytes[42], &huge, 4);  // the header's description length
  auto spec = std::make_unique<StreamSpecification>();
  spec->AttachStream(std::make_shared<MemoryByteStream>(bytes));
  workIOFile file(std::move(spec), workIOFile::kRead, 0, nullptr, false, true);
  std::unique_ptr<object> back(file.ReadObject(1, false));
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
}

}  // namespace

namespace {

// Returns a good single-object file as raw bytes for the damage tests below.
std::vector<uint8_t> write_single() {
  auto stream = std::make_shared<MemoryByteStream>();
  auto a = make_object("SOLO", 5, "alone");
  a->SetDescription("one object");
  auto spec = std::make_unique<StreamSpecification>();
  spec->OpenUpdate(true, true, true, stream, 1);
  workIOFile file(std::move(spec), workIOFile::kCreate, 1, a.get(), true, true);
  a->WriteObject(file);
  file.WriteTable();
  // The bytes are copied while the file object still exists, so WriteTable must already have
  // brought all of them into the stream.
  return stream->bytes();
}

int32_t read_single(const std::vector<uint8_t>& bytes) {
  ClearError();
  auto spec = std::make_unique<StreamSpecification>();
  spec->AttachStream(std::make_shared<MemoryByteStream>(bytes));
  workIOFile file(std::move(spec), workIOFile::kRead, 0, nullptr, false, true);
  std::unique_ptr<object> obj(file.ReadObject(1, false));
  // A missing object without an error counts as a bad file, as in read_page. The code is taken
  // before the error state is cleared for the next call.
  const int32_t code = (!obj && ErrorCode() == 0) ? kErrBadWorkfile : ErrorCode();
  ClearError();
  return code;
}

TEST_F(WorkfileFile, DamagedSingleObjectFiles) {
  const std::vector<uint8_t> bytes = write_single();
  // Shows that the undamaged file reads well; otherwise the failures expected below would prove
  // nothing.
  ASSERT_EQ(read_single(bytes), 0);
  for (size_t n = 0; n < bytes.size(); ++n) {
    const int32_t code = read_single(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    ASSERT_TRUE(kBadFileErrors.count(code)) << "prefix " << n << " gave " << code;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> damaged = bytes;
    damaged[i] ^= 0xFF;
    const int32_t code = read_single(damaged);
    ASSERT_TRUE(code == 0 || kBadFileErrors.count(code)) << "byte " << i << " gave " << code;
  }
}

}  // namespace

namespace {

TEST_F(WorkfileFile, TwoPagesChainThroughTheNextPagePosition) {
  ScratchFolder dir;
  const std::string path = dir.File("two.wf1");
  TestObject owner(54);
  auto first = make_object("FIRST", 1, "page one");
  auto second = make_object("SECOND", 2, "page two");
  {
    // The false after the page name says that another page follows; for P2 the same argument is
    // true. IsLastPage gives these values back when the file is read.
    workIOFile file(vstring(path), workIOFile::kCreate, 2, nullptr, 0, &owner, false, "P1", false, 0);
    first->WriteObject(file);
    ASSERT_TRUE(file.WriteTable());
    // The first page's table has to be written before the header is reset, since the reset starts
    // the next page. Finish is called once, after the last page.
    ASSERT_TRUE(file.ResetHeader(2, "P2", true, 0));
    second->WriteObject(file);
    ASSERT_TRUE(file.WriteTable());
    ASSERT_TRUE(file.Finish());
  }
  workIOFile file(vstring(path), workIOFile::kRead, 0, nullptr, 0, nullptr, false, nullptr, true, 0);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(file.IsLastPage());
  std::unique_ptr<object> a(file.ReadObject(1, false));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), "FIRST");
  // Moves on to the next page. Indexes start at 1 again there, so the same ReadObject call now
  // gives a different object.
  ASSERT_TRUE(file.LoadHeader());
  EXPECT_TRUE(file.IsLastPage());
  std::unique_ptr<object> b(file.ReadObject(1, false));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName(), "SECOND");
  EXPECT_EQ(dynamic_cast<TestObject*>(b.get())->text, "page two");
}

}  // namespace
