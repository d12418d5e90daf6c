// The positional table record of the oldest workfiles, built byte by byte as those files hold it
// and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/workio_file.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_record.h"

namespace {

// Builds a record of the oldest format in a memory file, reads it back as a DenseSheet and checks
// the result. Read writes the title, sizes, settings, long texts and font to the main buffer and
// passes the cells as a separate block; it then attaches a second buffer to the written entry and
// hands that to ReadOld. The tests own the returned sheet, and a null pointer means the record was
// refused. The error state is shared, so it is cleared before and after each test.
struct OldCell {
  uint8_t flags, kind, a, b;
  uint8_t payload[8];
};

// The signed arguments are stored as raw bytes, so -5 goes in as 251 and the reader has to take
// the sign back.
OldCell number_cell(double x, int8_t a, int8_t b) {
  OldCell c{0x4, kCellNumber, static_cast<uint8_t>(a), static_cast<uint8_t>(b), {}};
  std::memcpy(c.payload, &x, 8);
  return c;
}

OldCell short_text(const char* text) {
  // Up to ten characters: the two format bytes, then the payload.
  char chars[10] = {};
  // A short text is padded with zeros: "Variable" puts V and a in the two format bytes, and
  // "riable" plus two zeros in the payload. Ten characters fill the array with no terminator.
  std::strncpy(chars, text, sizeof chars);
  OldCell c{0x2, kCellInlineText, static_cast<uint8_t>(chars[0]), static_cast<uint8_t>(chars[1]), {}};
  std::memcpy(c.payload, chars + 2, 8);
  return c;
}

class OldTableRecord : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  // A 3 x 2 record: widths 80, 120, 95; row attribute words 0 and 7; cells row by row.
  std::unique_ptr<DenseSheet> Read(const std::vector<OldCell>& cells, const std::vector<vstring>& longTexts,
                                   int declaredRows = 2) {
    auto stream = std::make_shared<MemoryByteStream>();
    workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
    const int columns = 3;
    // The size must match what is put below. With three columns and two rows the numbers take 2 +
    // 12 + 6 + 12 + 6 + 4 + 2 = 44 bytes; the font, an entry header for the title and one for each
    // long text come on top.
    const int64_t main = kEntryHeader64Bytes + 2 + 4 * 3 + 2 * 3 + 2 * 6 + 2 * columns + 2 * declaredRows +
                         kEntryHeader64Bytes * static_cast<int64_t>(longTexts.size()) + 2 + LogFont::kStoredSize;
    diskBuffer out(file, kRecordTableOld, main);
    ObjEntry title;
    const vstring text("Old results");
    out.PutString(title, &text, false, nullptr);
    out.PutShort(0);
    out.PutInt(columns);
    out.PutInt(declaredRows);
    out.PutInt(0);
    out.PutShort(1);  // header columns
    out.PutShort(1);  // header rows
    out.PutShort(0);
    for (int v : {1, 0, 0, 0, 0, -1}) out.PutShort(static_cast<int16_t>(v));  // grid on, ..., no header row
    for (int w : {80, 120, 95}) out.PutShort(static_cast<int16_t>(w));
    for (int r = 0; r < declaredRows; ++r) out.PutShort(static_cast<int16_t>(r == 1 ? 7 : 0));
    for (const vstring& t : longTexts) {
      ObjEntry e;
      out.PutString(e, &t, false, nullptr);
    }
    out.PutShort(1);  // print first column as header
    LogFont font;
    font.SetFace("Courier New");
    font.height = 11;
    uint8_t bytes[LogFont::kStoredSize];
    font.Encode(bytes);
    out.PutBytes(bytes, sizeof bytes);
    std::vector<uint8_t> block;
    for (const OldCell& c : cells) {
      // A cell takes 16 bytes on disk: four leading zeros, the four descriptive bytes, then the
      // payload. Six cells make a block of 96.
      const uint8_t head[8] = {0, 0, 0, 0, c.flags, c.kind, c.a, c.b};
      block.insert(block.end(), head, head + 8);
      block.insert(block.end(), c.payload, c.payload + 8);
    }
    ObjEntry entry;
    file.WriteEntry(&entry, kRecordTableOld, &out, out.RecordSize(), block.data(), static_cast<int64_t>(block.size()),
                    0, false);
    EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
    diskBuffer in;
    EXPECT_TRUE(in.Attach(entry, file));
    return std::unique_ptr<DenseSheet>(TableRecordIO::ReadOld(in, file));
  }
};

TEST_F(OldTableRecord, CellsSettingsAndFontReadBack) {
  const OldCell empty{0x10, 0, 0, 0, {}};
  const OldCell emptyWithRule{0x8, 0, 0, 0, {}};
  const OldCell longText{0x1, kCellLongText, 0, 0, {}};
  std::unique_ptr<DenseSheet> t = Read({short_text("Variable"), longText, number_cell(2.5, 0, 3),
                                        number_cell(-1.25, -5, 2), empty, emptyWithRule},
                                       {vstring("Coefficient estimate")});
  ASSERT_NE(t, nullptr) << ErrorMessage().str();
  EXPECT_EQ(t->Title(), "Old results");
  ASSERT_EQ(t->Columns(), 3);
  ASSERT_EQ(t->Rows(), 2);
  EXPECT_EQ(t->GetColWidth(1), 120);
  EXPECT_EQ(t->RowFlags(1), 7);
  EXPECT_EQ(t->Record(0, 0)->Text(), "Variable");
  EXPECT_EQ(t->Record(1, 0)->Text(), "Coefficient estimate");
  EXPECT_EQ(t->Record(2, 0)->Number(), 2.5);
  EXPECT_EQ(t->Record(2, 0)->format, 0x0033);  // byte b: three decimals
  // Byte b is 2 here but leaves no trace in the format, so a negative byte a takes precedence.
  EXPECT_EQ(t->Record(0, 1)->format, 0x0015);  // byte a negative: five characters
  // Both empty cells gain 4 in reading: 16 + 4 = 20 here and 8 + 4 = 12 below.
  EXPECT_EQ(t->Record(1, 1)->flags, 20u);
  EXPECT_EQ(t->Record(2, 1)->flags, 12u);
  EXPECT_EQ(t->Record(0, 0)->indent, 1);
  EXPECT_EQ(t->Record(0, 0)->font, -1);
  EXPECT_NE(t->CellText(2, 0, false).find("2.500"), std::string::npos) << t->CellText(2, 0, false);
  EXPECT_TRUE(t->PrintFirstColAsHeader());
  ASSERT_NE(t->TableFont(), nullptr);
  EXPECT_EQ(t->TableFont()->Face(), "Courier New");
  EXPECT_TRUE(t->Frozen());
}

TEST_F(OldTableRecord, ACellBlockShorterThanTheGridIsCorruption) {
  // Two rows of three columns need 96 bytes of cells, and this single cell gives 16.
  std::unique_ptr<DenseSheet> t = Read({number_cell(1, 0, 0)}, {}, 2);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
}

}  // namespace
