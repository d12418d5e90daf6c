// The binary layouts of record headers, table entries, object tables and page headers, checked
// against byte fixtures built by hand, both ways.
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/objects/obj_entry.h"
#include "core/objects/tests/test_support.h"
#include "core/objects/workio_file.h"

namespace {

// Appends little-endian (or, with big set, big-endian) fields to a byte fixture.
struct Bytes {
  std::vector<uint8_t> b;
  bool big = false;
  // Appends the low width bytes of v: 0x0102 in two bytes gives 02 01, or 01 02 with big set.
  // Returning the object lets a layout be written as one chain in file order.
  Bytes& u(uint64_t v, int width) {
    for (int i = 0; i < width; ++i) {
      const int shift = big ? (width - 1 - i) * 8 : i * 8;
      b.push_back(static_cast<uint8_t>(v >> shift));
    }
    return *this;
  }
  // Shorter texts are filled up with zeros and longer ones cut to the width. The byte order does
  // not touch them.
  Bytes& text(const char* s, int width) {
    for (int i = 0; i < width; ++i) b.push_back(i < static_cast<int>(std::strlen(s)) ? static_cast<uint8_t>(s[i]) : 0);
    return *this;
  }
  // The call u(0, 0) appends nothing; the comma expression is there so that one return can insert
  // the zeros and still hand back the object.
  Bytes& zeros(int n) { return u(0, 0), b.insert(b.end(), static_cast<size_t>(n), 0), *this; }
};

using Layout = ErrorClean;

// The narrow header is 2 + 4 + 4 + 4 + 4 = 18 bytes, the wide one 2 + 4 + 4 + 8 + 8 = 26. Choose
// stays narrow up to position 4294967295 and turns wide one past it.
TEST_F(Layout, RecordHeaderBothForms) {
  ObjEntry e;
  e.type = 11;
  e.length = 0x01020304;
  e.extraLength = 5;
  e.position = 0x10;
  const std::vector<uint8_t> narrow = Bytes{}.u(11, 2).u(0x01020304, 4).u(5, 4).u(0x10, 4).u(0, 4).b;
  uint8_t out[26];
  ASSERT_EQ(encode_entry_header(e, HeaderForm::Choose, out), 18);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 18), narrow);
  ObjEntry back;
  ASSERT_EQ(decode_entry_header(narrow.data(), narrow.size(), false, back), 18);
  EXPECT_EQ(back.type, 11);
  EXPECT_EQ(back.length, 0x01020304u);
  EXPECT_EQ(back.extraLength, 5u);
  EXPECT_EQ(back.position, 0x10u);

  e.position = 4294967295ULL;
  EXPECT_EQ(encode_entry_header(e, HeaderForm::Choose, out), 18);
  e.position = 4294967296ULL;
  e.child = 7;
  // The wide form is marked by the top bit of the type, so 11 is stored as 0x800B, and decoding
  // has to take the mark off again.
  const std::vector<uint8_t> wide = Bytes{}.u(0x800B, 2).u(0x01020304, 4).u(5, 4).u(4294967296ULL, 8).u(7, 8).b;
  ASSERT_EQ(encode_entry_header(e, HeaderForm::Choose, out), 26);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 26), wide);
  ASSERT_EQ(decode_entry_header(wide.data(), wide.size(), false, back), 26);
  EXPECT_EQ(back.type, 11);
  EXPECT_EQ(back.position, 4294967296ULL);
  EXPECT_EQ(back.child, 7u);
  // A wide mark with too few bytes behind it is not a header.
  EXPECT_EQ(decode_entry_header(wide.data(), 18, false, back), 0);

  Bytes swapped;
  swapped.big = true;
  swapped.u(11, 2).u(0x01020304, 4).u(5, 4).u(0x10, 4).u(0, 4);
  ASSERT_EQ(decode_entry_header(swapped.b.data(), 18, true, back), 18);
  EXPECT_EQ(back.length, 0x01020304u);
  EXPECT_EQ(back.position, 0x10u);
}

// Most fields get a value of their own, so that a field written to or read from the wrong place
// shows up in the comparison.
NobEntry sample_entry() {
  NobEntry e;
  e.type = 11;
  e.length = 100;
  e.position = 2000;
  e.SetName("GDP");
  e.conversion = 0x0623;
  e.descriptionRef = 3000;
  e.updateTime = 1700000000;
  e.baseType = 44;
  e.displayAttributes = kDefaultDisplayAttributes;
  e.userVisible = 1;
  e.compatView = 1;
  e.extra[0] = 9;
  e.protection = 3;
  e.view = 1;
  e.extraRef = 4000;
  return e;
}

TEST_F(Layout, TableEntryBothWays) {
  const NobEntry e = sample_entry();
  const std::vector<uint8_t> base = Bytes{}
                                        .u(11, 2).u(100, 4).u(0, 4).u(2000, 4).u(0, 4)
                                        .text("GDP", 30)
                                        .u(0x0523, 2)  // conversion, file numbering
                                        .u(3000, 4).u(1700000000, 4).u(44, 2).u(kDefaultDisplayAttributes, 4)
                                        .u(1, 1).u(1, 1).u(9, 1).u(0, 3)
                                        .b;
  // Checks the fixture itself before the encoder: 18 bytes of header, 30 of name and 22 of other
  // fields. A miscounted fixture would otherwise look like an encoder error.
  ASSERT_EQ(base.size(), 70u);
  uint8_t out[430];
  encode_entry_base(e, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 70), base);

  // The extension repeats the header in its wide form even though position 2000 fits the narrow
  // one, followed by 64-bit copies of both references and the long name. With the 70 base bytes,
  // its 360 make an entry of 430.
  Bytes ext;
  ext.u(3, 1).u(0, 1).u(1, 1).zeros(5).u(4000, 4).u(0x800B, 2).u(100, 4).u(0, 4).u(2000, 8).u(0, 8).u(3000, 8)
      .u(4000, 8).text("GDP", 306);
  ASSERT_EQ(ext.b.size(), 360u);
  encode_entry_extension(e, out + 70);
  EXPECT_EQ(std::vector<uint8_t>(out + 70, out + 430), ext.b);

  NobEntry back;
  // The base is decoded first and the extension is then applied to the same entry. The version
  // passed with it decides whether the 64-bit copies are read.
  decode_entry_base(base.data(), false, back);
  decode_entry_extension(ext.b.data(), ext.b.size(), false, 801090, back);
  EXPECT_EQ(back.ShortName(), "GDP");
  EXPECT_EQ(back.LongName(), "GDP");
  EXPECT_EQ(back.conversion, 0x0623);
  EXPECT_EQ(back.updateTime, 1700000000u);
  EXPECT_EQ(back.baseType, 44);
  EXPECT_EQ(back.protection, 3);
  EXPECT_EQ(back.descriptionRef, 3000u);
  EXPECT_EQ(back.extraRef, 4000u);
  EXPECT_EQ(back.position, 2000u);
}

TEST_F(Layout, OlderEntriesAndForeignByteOrder) {
  const NobEntry e = sample_entry();
  uint8_t out[430];
  encode_entry_base(e, out);
  encode_entry_extension(e, out + 70);
  // Before the 64-bit copies the extension stops after the 4-byte reference.
  NobEntry old;
  decode_entry_base(out, false, old);
  decode_entry_extension(out + 70, 360, false, 800900, old);
  EXPECT_EQ(old.extraRef, 4000u);
  EXPECT_EQ(old.LongName(), "GDP");

  // The same 70-byte layout in the other byte order. Numbers are reversed field by field while the
  // name stays as it is.
  Bytes big;
  big.big = true;
  big.u(11, 2).u(100, 4).u(0, 4).u(2000, 4).u(0, 4).text("X", 30).u(0x0123, 2).u(0, 4).u(1, 4).u(44, 2)
      .u(kDefaultDisplayAttributes, 4).u(1, 1).u(0, 1).u(0, 4);
  NobEntry swapped;
  decode_entry_base(big.b.data(), true, swapped);
  EXPECT_EQ(swapped.baseType, 44);
  EXPECT_EQ(swapped.position, 2000u);
  // A stored time of 1 gets the foreign-order offset added, giving 2082826801.
  EXPECT_EQ(swapped.updateTime, 1u + 2082826800u);
}

TEST_F(Layout, ConversionCodesAndProtectionWords) {
  // Only the high byte is renumbered, 06 in memory to 05 in the file; the low byte 23 passes
  // through. Codes such as 0x0123 are the same on both sides.
  EXPECT_EQ(conversion_code_to_file(0x0623), 0x0523);
  EXPECT_EQ(conversion_code_from_file(0x0523), 0x0623);
  EXPECT_EQ(conversion_code_to_file(0x0123), 0x0123);
  EXPECT_EQ(conversion_code_from_file(0x0123), 0x0123);
  // Coming back unchanged means that no two of these codes share a number in the file.
  for (uint16_t mem : {0x0500, 0x0600, 0x0700, 0x0800, 0x1700})
    EXPECT_EQ(conversion_code_from_file(conversion_code_to_file(mem)), mem);

  struct Case {
    uint8_t flags;
    const char* words;
  };
  // A full combination gets its short word and others are spelled out: 3 is keep and 7 is lock,
  // but 0x45 is 0x40 + 4 + 1, lacks bit 2 and so gives separate words. Bit 0x80 puts sys in front.
  for (const Case& c : {Case{7, "lock"}, Case{3, "keep"}, Case{0x83, "syskeep"}, Case{0x87, "syslock"},
                        Case{0x45, "nodelete noedit inuse"}, Case{0, ""}})
    EXPECT_EQ(protection_words(c.flags), c.words) << int(c.flags);
  // Case and extra spaces do not matter, and flags add up: keep is 3 and noedit 4, so the result
  // is 7, the value that prints as lock. An unknown word is passed over.
  EXPECT_EQ(protection_from_words("  KEEP noEdit "), 7);
  EXPECT_EQ(protection_from_words("sys bogus"), 0x80);
}

// Five entries of 430 bytes make 2150, and the other 38 bytes of 2188 belong to the table itself.
// Add returns a slot number counted from 1, so 0 is free to mean that the table is full.
TEST_F(Layout, TableSizes) {
  NobTable table(1, 5);
  EXPECT_EQ(table.ByteSize(), 2188);
  EXPECT_EQ(NobTable::ByteSizeFor(5), 2188);
  NobEntry e;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(table.Add(e), i);
  EXPECT_EQ(table.Add(e), 0);
  EXPECT_EQ(ErrorCode(), kErrTableFull);
  ClearError();
  NobEntry named;
  // The long name field is 306 bytes wide, so a name of 306 characters would leave no room for a
  // closing zero.
  named.SetName(std::string(306, 'A').c_str());
  EXPECT_EQ(ErrorCode(), kErrLongNameTooLong);
  ClearError();
  named.SetName("abcdefghijklmnopqrstuvwxyz");
  // The short name keeps the first 24 of the 26 letters, while Matches compares the full name
  // without regard to case.
  EXPECT_EQ(named.ShortName(), "abcdefghijklmnopqrstuvwx");
  EXPECT_TRUE(named.Matches("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

// The page header of a small first page, built by hand.
Bytes page_header_fixture(bool big) {
  Bytes h;
  h.big = big;
  h.text("New Quilbran Workfile", 22).zeros(10);
  // The first byte tells the byte order. It is a single byte and so reads the same in either
  // order, before anything else is decoded.
  h.u(big ? 1 : 0, 1).u(0, 1).u(8, 2).u(1090, 2);
  h.u(0, 4).u(0xFFFFFFFF, 4).u(54, 2);                            // description, object type
  h.u(1, 1).zeros(21);                                             // active page, reserved
  h.u(1, 2).u(2188, 4).u(0, 4).u(196, 4).u(0, 4).zeros(24);        // table header
  h.u(0, 1).u(1, 1).u(7, 4).u(1600000000, 4);                      // eurodate, record index, update
  h.u(1, 2).u(4, 2).u(1, 2).u(2020, 4).u(1, 4).u(0, 4);            // calendar sub-record
  h.u(40, 4).u(0, 4);                                              // range, next page
  double anchor = 44000.5;
  uint64_t bits;
  // Copying the bits into an integer lets u() lay out the double in either byte order, as it does
  // the other 8-byte values.
  std::memcpy(&bits, &anchor, 8);
  h.u(bits, 8).u(3, 2).u(1, 2).u(1, 4).u(2, 4).u(3, 4).u(4, 4).u(5, 4);
  return h;
}

// The same header as page_header_fixture(false), as fields instead of bytes. The two must be
// changed together, since the tests compare one with the other.
WorkfileHeader page_header_fields() {
  WorkfileHeader h;
  std::memcpy(h.id, "New Quilbran Workfile", 21);
  h.versionMajor = 8;
  h.versionMinor = 1090;
  h.descriptionLength = 0xFFFFFFFF;
  h.objectType = 54;
  h.activePage = 1;
  h.tableHeader.type = 1;
  h.tableHeader.length = 2188;
  h.tableHeader.position = 196;
  h.euroDate = 1;
  h.pageRecordIndex = 7;
  h.lastUpdate = 1600000000;
  h.freqV4 = {1, 4, 1, {2020, 1, 0}};
  h.range = 40;
  h.freqSpec = {44000.5, 3, 1, {1, 2, 3, 4, 5}};
  return h;
}

TEST_F(Layout, PageHeaderBothWays) {
  const Bytes fixture = page_header_fixture(false);
  ASSERT_EQ(fixture.b.size(), 180u);
  uint8_t out[200];
  ASSERT_EQ(encode_header(page_header_fields(), HeaderForm::Choose, out), 180);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 180), fixture.b);

  WorkfileHeader back;
  ASSERT_EQ(decode_header(fixture.b.data(), fixture.b.size(), back, true), 0);
  // The version joins both parts as major x 100000 + minor: 800000 + 1090.
  EXPECT_EQ(back.Version(), 801090);
  EXPECT_EQ(back.tableHeader.position, 196u);
  EXPECT_EQ(back.tableHeader.length, 2188u);
  EXPECT_EQ(back.range, 40);
  EXPECT_EQ(back.pageRecordIndex, 7);
  EXPECT_EQ(back.freqV4.base[0], 2020);
  EXPECT_EQ(back.freqSpec.anchor, 44000.5);
  EXPECT_EQ(back.freqSpec.words[4], 5);

  // No swap flag is passed here, unlike for entries, because the header carries its own byte order
  // mark. The update time gets the foreign offset and the double must come back exactly.
  const Bytes big = page_header_fixture(true);
  ASSERT_EQ(decode_header(big.b.data(), big.b.size(), back, true), 0);
  EXPECT_EQ(back.Version(), 801090);
  EXPECT_EQ(back.range, 40);
  EXPECT_EQ(back.tableHeader.position, 196u);
  EXPECT_EQ(back.lastUpdate, 1600000000u + 2082826800u);
  EXPECT_EQ(back.freqSpec.anchor, 44000.5);
}

TEST_F(Layout, WideHeaderWhenAPositionNeeds64Bits) {
  WorkfileHeader h = page_header_fields();
  h.descriptionPosition = 4294967296ULL;
  uint8_t out[200];
  const int size = encode_header(h, HeaderForm::Choose, out);
  // One position past 32 bits widens more than its own field: the header grows from 180 to 196
  // bytes, 16 and not 4.
  EXPECT_EQ(size, 196);
  EXPECT_EQ(out[35] & 0x80, 0x80);  // bit 15 of version major
  WorkfileHeader back;
  ASSERT_EQ(decode_header(out, static_cast<size_t>(size), back, true), 0);
  // The version must come out without the wide mark that shares its bytes, and the range, which
  // lies behind widened fields, shows that later offsets have moved along.
  EXPECT_EQ(back.Version(), 801090);
  EXPECT_EQ(back.descriptionPosition, 4294967296ULL);
  EXPECT_EQ(back.range, 40);
  // This size is 200 while the encoder above returned 196, so the two must not be used for each
  // other. For the narrow form both are 180.
  EXPECT_EQ(header_binary_size(true, true), 200);
  EXPECT_EQ(header_binary_size(true, false), 180);
}

TEST_F(Layout, IdentificationTexts) {
  struct Case {
    const char* id;
    int32_t result;
  };
  for (const Case& c : {Case{"New Quilbran Workfile", 0}, Case{"Tabrix File", 0}, Case{"Tabrix File V01", 0},
                        Case{"Tabrix File V02", kErrIncompatibleFile}, Case{"Tabrix Fil", kErrIncompatibleFile},
                        Case{"Old Quilbran Workfile", kErrBadWorkfile}, Case{"", kErrBadWorkfile}}) {
    Bytes b = page_header_fixture(false);
    // The whole 22-byte field is cleared first, or the tail of the fixture's longer text would
    // remain behind a shorter one.
    std::memset(b.b.data(), 0, 22);
    std::memcpy(b.b.data(), c.id, std::strlen(c.id));
    WorkfileHeader h;
    EXPECT_EQ(decode_header(b.b.data(), b.b.size(), h, true), c.result) << c.id;
  }
}

}  // namespace
