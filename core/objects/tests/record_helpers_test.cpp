// Record field helpers and the matrix dimension block, in both forms.
#include <map>

#include "core/errors/error_codes.h"
#include "core/objects/matdim_on_disk.h"
#include "core/objects/record_helpers.h"
#include "core/objects/record_types.h"
#include "core/objects/tests/keyed_spec_fake.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"
#include "core/objects/vstring_tb.h"

namespace {

// The file owns the fake specification, so fake is valid just as long as the file returned by
// KeyedFile. A second call to KeyedFile points fake at the newer file's specification.
class RecordHelpers : public ErrorClean {
protected:
  // A keyed file over a fake specification (kept by the file; reached through fake).
  std::unique_ptr<workIOFile> KeyedFile(bool reading) {
    auto spec = std::make_unique<KeyedSpecFake>();
    // The raw pointer has to be taken before the move below, because spec is null afterwards.
    fake = spec.get();
    return std::make_unique<workIOFile>(std::move(spec), reading ? workIOFile::kRead : workIOFile::kCreate, 1,
                                        nullptr, false, true);
  }
  std::unique_ptr<workIOFile> BinaryFile() {
    stream = std::make_shared<MemoryByteStream>();
    return std::make_unique<workIOFile>(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  }
  KeyedSpecFake* fake = nullptr;
  std::shared_ptr<MemoryByteStream> stream;
};

// Begin runs on both passes of the loop, yet the log holds a single begin array. The closing entry
// comes from the helper's destructor, which is why the helper lives in an inner block that ends
// before the log is compared.
TEST_F(RecordHelpers, ArrayWriterBeginsOnceAndEndsOnce) {
  KeyedSpecFake spec;
  {
    IOSpecWriteArrayHelper array("items");
    for (int i = 0; i < 2; ++i) {
      array.Begin(&spec);
      // Built after Begin and destroyed at the end of the pass, so its begin and end entries fall
      // inside the array. The null name shows up as "-" in the log.
      IOSpecWriteObjectHelper element(&spec, nullptr);
    }
  }
  EXPECT_EQ(spec.log, (std::vector<std::string>{"begin array items", "begin object -", "end object 7",
                                                "begin object -", "end object 7", "end array 9"}));
}

// With a StreamSpecification the helpers still construct and destruct normally, but no scope
// counts as entered and the index stack stays empty.
TEST_F(RecordHelpers, ScopesDoNothingInBinaryFiles) {
  MemoryByteStream bytes;
  StreamSpecification spec;
  {
    IOSpecWriteObjectHelper obj(&spec, "x");
    IOSpecWriteArrayHelper array("y");
    array.Begin(&spec);
    // The binary form has no stored element count to consult here, so the 3 passed by the caller
    // comes back unchanged from Count().
    IOSpecArrayScope read(&spec, "z", 3, true);
    EXPECT_EQ(read.Count(), 3);
    IOSpecItemScope item(read);
    EXPECT_FALSE(item.Entered());
    EXPECT_FALSE(obj.Entered());
  }
  EXPECT_TRUE(record_index_stack().empty());
}

// A helper built from a name alone logs nothing until Begin gives it a specification. The second
// Begin is ignored, and the destructor closes the object once.
TEST_F(RecordHelpers, DeferredObjectBeginsOnFirstUse) {
  KeyedSpecFake spec;
  {
    IOSpecWriteObjectHelper deferred("late");
    EXPECT_TRUE(spec.log.empty());
    deferred.Begin(&spec);
    deferred.Begin(&spec);
  }
  EXPECT_EQ(spec.log, (std::vector<std::string>{"begin object late", "end object 7"}));
}

// The third argument caps the count and 0 means no cap. With four stored values, 10 gives 4, 0
// gives 4 and 2 gives 2.
TEST_F(RecordHelpers, ArrayScopeCountsAndIndexStack) {
  KeyedSpecFake spec;
  spec.numbers["values"] = {1, 2, 3, 4};
  {
    IOSpecArrayScope scope(&spec, "values", 10, true);
    EXPECT_EQ(scope.Count(), 4);
    ASSERT_EQ(record_index_stack().size(), 1u);
    // Opening the array leaves index 0 on top of the stack. While an item is open the top reads
    // -1, and once the item closes the stack is back to one entry.
    EXPECT_EQ(record_index_stack().back(), 0);
    {
      IOSpecItemScope item(scope);
      EXPECT_TRUE(item.Entered());
      EXPECT_EQ(record_index_stack().back(), -1);
    }
    EXPECT_EQ(record_index_stack().size(), 1u);
  }
  EXPECT_TRUE(record_index_stack().empty());
  IOSpecArrayScope all(&spec, "values", 0, true);
  EXPECT_EQ(all.Count(), 4);
  IOSpecArrayScope fewer(&spec, "values", 2, true);
  EXPECT_EQ(fewer.Count(), 2);
}

// A nested field that the keyed file lacks must return false without running the callback, so a
// caller can keep its defaults. A missing command gives a null pointer, which differs from a
// command that is present.
TEST_F(RecordHelpers, MissingKeyedNestedFieldIsNotRead) {
  auto file = KeyedFile(true);
  diskBuffer buffer;
  ObjEntry entry;
  entry.type = 33;
  buffer.Attach(entry, *file);
  bool ran = false;
  EXPECT_FALSE(buffer.GetNestedField("matrix", [&](diskBuffer&) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(buffer.GetCommandField("cmd"), nullptr);
  // The fake is changed after the buffer was attached. The next GetCommandField sees the text, so
  // the lookup happens at the call and not at Attach.
  fake->texts["cmd"] = "smpl 1990 2000";
  auto cmd = buffer.GetCommandField("cmd");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(*cmd, "smpl 1990 2000");
}

// Binary fields are found by position, so the reads below follow the order of the puts: the nested
// object first, then the text element.
TEST_F(RecordHelpers, NestedObjectAndTextElementRoundTripInBinary) {
  auto file = BinaryFile();
  // 2 * 18 = 36 bytes, for the two children put below.
  diskBuffer out(*file, 33, 2 * 18);
  vstring nestedText("nested");
  vstring_tb nested(nestedText);
  out.PutNestedObjectField(&nested, "inner");
  out.PutTextElement("element");
  ObjEntry entry;
  // WriteEntry fills entry, and Attach then uses it to find the record in the same open file.
  file->WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  vstring seen;
  EXPECT_TRUE(in.GetNestedField("inner", [&](diskBuffer& b) { seen = vstring_tb(b).Text(); }));
  EXPECT_EQ(seen, "nested");
  // No name is needed here, as the cursor already stands after the nested object.
  EXPECT_EQ(in.GetText(nullptr), "element");
}

// Leaves extra and info as the constructor sets them; tests that need other values assign them on
// the result.
matdimOnDisk dims(uint32_t rows, uint32_t cols, uint32_t size) {
  MatrixDimensions d;
  d.rows = rows;
  d.columns = cols;
  d.size = size;
  return matdimOnDisk(d);
}

// The same 5 by 2 block is written under two record types, and the data size depends on the type:
// 96 for 13 and 80 for 15.
TEST_F(RecordHelpers, DimensionBlockBinary) {
  auto file = BinaryFile();
  for (const auto& [type, expected] : {std::pair{13, 96}, std::pair{15, 80}}) {
    diskBuffer out(*file, type, kMatdimBytes);
    matdimOnDisk block = dims(5, 2, 10);
    block.extra = 3;
    // 0x102 is 258, more than one byte can hold, so a field cut to its low byte would come back as
    // 2 and fail.
    block.info = 0x102;
    block.Put(out);
    ObjEntry entry;
    file->WriteEntry(&entry, type, &out, kMatdimBytes, nullptr, 0, 0, false);
    diskBuffer in;
    ASSERT_TRUE(in.Attach(entry, *file));
    EXPECT_EQ(matrix_data_size(in), expected) << type;
    // matrix_data_size has to leave the cursor at the start, because the constructor below reads
    // the same block again from there.
    EXPECT_EQ(in.Cursor(), 0);
    const matdimOnDisk back(in);
    EXPECT_EQ(back.rows, 5u);
    EXPECT_EQ(back.columns, 2u);
    EXPECT_EQ(back.extra, 3u);
    EXPECT_EQ(back.info, 0x102);
    MatrixDimensions d;
    // ApplyTo copies the dimensions into d and hands back the extra word as its result.
    EXPECT_EQ(back.ApplyTo(d), 3u);
    EXPECT_EQ(d.size, 10u);
  }
  // Files before 800463 carry no extra word.
  diskBuffer out(*file, 13, kMatdimBytes);
  matdimOnDisk block = dims(1, 1, 1);
  // The 9 is written while the header still has its new version. The minor version is lowered to
  // 462 afterwards, so just the reading side sees an old file, and it must report 0 and not 9.
  block.extra = 9;
  block.Put(out);
  ObjEntry entry;
  file->WriteEntry(&entry, 13, &out, kMatdimBytes, nullptr, 0, 0, false);
  file->Header().versionMinor = 462;
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, *file));
  EXPECT_EQ(matdimOnDisk(in).extra, 0u);
}

// A keyed file may leave out rows and size, and they are then worked out from what is there. On
// writing, values that match the defaults are left out.
TEST_F(RecordHelpers, DimensionBlockKeyed) {
  auto file = KeyedFile(true);
  diskBuffer in;
  ObjEntry entry;
  entry.type = 13;
  in.Attach(entry, *file);
  fake->numbers["columns"] = {3};
  // Seven values in 3 columns need 3 rows, the last one partly filled: 7 / 3 rounded up is 3.
  fake->numbers["data"] = {1, 2, 3, 4, 5, 6, 7};
  matdimOnDisk a(in);
  EXPECT_EQ(a.rows, 3u);
  EXPECT_EQ(a.size, 3u);  // no "size": the rows
  fake->numbers.erase("data");
  fake->numbers["columns"] = {4};
  // With no data to count, a triangular matrix takes its rows from its columns, 4 and 4.
  fake->texts["_type"] = "tri_matrix";
  EXPECT_EQ(matdimOnDisk(in).rows, 4u);

  // From here fake belongs to the writer; the reading file above keeps its own specification.
  auto writer = KeyedFile(false);
  diskBuffer out(*writer, 13, 0);
  // One column and a size equal to the rows is the default shape, so nothing is written. The 6 by
  // 2 block below differs in both values and writes both.
  dims(6, 1, 6).Put(out);
  EXPECT_TRUE(fake->written.empty());
  dims(6, 2, 12).Put(out);
  EXPECT_EQ(fake->written.size(), 2u);
  EXPECT_EQ(fake->written["columns"], 2);
  EXPECT_EQ(fake->written["size"], 12);
}

}  // namespace

namespace {

// The header is read while the file is constructed, so a failure shows in the global error code
// straight after the constructor.
TEST(KeyedHeader, VersionWordsAndDefaults) {
  ClearError();
  struct Case {
    std::map<std::string, std::vector<double>> numbers;
    int32_t version;
  };
  // A version word alone is taken as it is, and no words give 801042. When a major or minor word
  // exists it wins over version: major defaults to 8 and minor to 0, so minor 5 gives 8 * 100000 +
  // 5 = 800005 and major 7 gives 700000.
  const Case cases[] = {{{{"version", {800014}}}, 800014},
                        {{}, 801042},
                        {{{"version", {801090}}, {"version minor", {5}}}, 800005},
                        {{{"version major", {7}}}, 700000}};
  for (const Case& c : cases) {
    auto spec = std::make_unique<KeyedSpecFake>();
    spec->numbers = c.numbers;
    spec->texts["last update"] = "2020-01-02 03:04:05 +0000";
    workIOFile file(std::move(spec), workIOFile::kRead, 0, nullptr, false, true);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(file.Version(), c.version);
    EXPECT_EQ(file.Header().objectType, 54);
    // 1577923200 is midnight UTC on 2020-01-02; adding 3 * 3600 + 4 * 60 + 5 = 11045 seconds gives
    // 1577934245.
    EXPECT_EQ(file.Header().lastUpdate, 1577934245u);
  }
  auto spec = std::make_unique<KeyedSpecFake>();
  // The cases above have no id and are accepted, but an id that is present has to be compatible.
  spec->texts["id"] = "Tabrix File V9";
  workIOFile file(std::move(spec), workIOFile::kRead, 0, nullptr, false, true);
  EXPECT_EQ(ErrorCode(), kErrIncompatibleFile);
  ClearError();
}

}  // namespace

namespace {

TEST(KeyedEntry, ExtraBytesAndNames) {
  struct Case {
    uint8_t extra[4];
    bool written;
  };
  // The bytes 0, 1, 1, 0 count as the default and are not written. A change in the last byte or
  // the first is enough to bring _extra into the file.
  for (const Case& c : {Case{{0, 1, 1, 0}, false}, Case{{0, 1, 1, 1}, true}, Case{{1, 0, 0, 0}, true}}) {
    KeyedSpecFake spec;
    NobEntry e;
    e.SetName("GDP");
    std::memcpy(e.extra, c.extra, 4);
    write_keyed_entry(spec, e);
    EXPECT_EQ(spec.written.count("_extra") == 1, c.written);
  }
  KeyedSpecFake spec;
  NobEntry e;
  e.SetName("GDP");
  e.protection = 0x83;
  e.baseType = 44;
  // These two fields hold their defaults, so their members are omitted. The reader below finds
  // neither member and must arrive at the same two values.
  e.displayAttributes = kDefaultDisplayAttributes;
  e.userVisible = 1;
  write_keyed_entry(spec, e);
  EXPECT_EQ(spec.written.count("_grattr30"), 0u);
  EXPECT_EQ(spec.written.count("_uservisible"), 0u);
  const auto has = [&](const std::string& line) {
    return std::find(spec.log.begin(), spec.log.end(), line) != spec.log.end();
  };
  EXPECT_TRUE(has("text _allowmodify=syskeep"));
  EXPECT_TRUE(has("text _basetype=series"));
  EXPECT_TRUE(has("text _shortname=GDP"));
  EXPECT_FALSE(has("text _longname=GDP"));

  KeyedSpecFake reader;
  // Twenty-six letters go in and the short name keeps the first 24, ending at x.
  reader.texts["_name"] = "abcdefghijklmnopqrstuvwxyz";
  // The writer above produces "series" in lower case; the reader accepts upper case too and maps
  // it back to 44.
  reader.texts["_basetype"] = "SERIES";
  reader.texts["_allowmodify"] = "keep noedit";
  NobEntry back;
  read_keyed_entry(reader, back);
  EXPECT_EQ(back.ShortName(), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(back.baseType, 44);
  EXPECT_EQ(back.protection, 7);
  EXPECT_EQ(back.userVisible, 1);
  EXPECT_EQ(back.displayAttributes, kDefaultDisplayAttributes);
}

}  // namespace

namespace {

// Labels go into a _labels object with the description first, then the attributes, then the
// remarks as an array of unnamed texts. In a keyed file descriptionRef acts as a flag: 1 when
// labels were written, 0 for an object without them.
TEST(KeyedLabels, WrittenAsMembersAndReadBack) {
  ClearError();
  auto spec = std::make_unique<KeyedSpecFake>();
  KeyedSpecFake* fake = spec.get();
  workIOFile file(std::move(spec), workIOFile::kCreate, 2, nullptr, false, true);
  TestObject obj;
  ASSERT_TRUE(obj.SetName("GDP", true));
  obj.SetDescription("output");
  obj.SetUnits("bn");
  obj.AddRemark("r1");
  NobEntry entry;
  fill_table_entry(entry, file, obj);
  EXPECT_EQ(entry.descriptionRef, 1u);
  EXPECT_EQ(fake->log, (std::vector<std::string>{"begin object _labels", "text description=output", "text Units=bn",
                                                 "begin array remarks", "text =r1", "end array 9",
                                                 "end object 7"}));
  TestObject bare;
  ASSERT_TRUE(bare.SetName("BARE", true));
  // Drops the entries of the first object, so an empty log proves that the bare one wrote nothing.
  fake->log.clear();
  NobEntry bareEntry;
  fill_table_entry(bareEntry, file, bare);
  EXPECT_TRUE(fake->log.empty());
  EXPECT_EQ(bareEntry.descriptionRef, 0u);

  // Reading: only a member named units gives one attribute line.
  auto readSpec = std::make_unique<KeyedSpecFake>();
  KeyedSpecFake* reader = readSpec.get();
  workIOFile in(std::move(readSpec), workIOFile::kRead, 0, nullptr, false, true);
  TestObject loaded;
  NobEntry none;
  none.SetName("L1");
  read_object_labels(none, in, loaded);
  EXPECT_EQ(loaded.GetLabel(false), nullptr);
  // The reader is filled after the file was opened, which works because labels are looked up when
  // read_object_labels runs. The call before this found no _labels object and created no label.
  reader->objects = {"_labels"};
  reader->memberNames = {"units"};
  reader->texts["units"] = "kg";
  TestObject labelled;
  read_object_labels(none, in, labelled);
  ASSERT_NE(labelled.GetLabel(false), nullptr);
  EXPECT_EQ(labelled.GetLabel(false)->attributes, TextLines{"[units]kg"});
  // The line keeps the member's own spelling, while the lookup ignores case.
  EXPECT_EQ(labelled.AttributeText("UNITS"), "kg");
  EXPECT_EQ(labelled.GetName(), "L1");
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
