// The file option string: writing settings, reading the library's answer back, and the preview
// over a text file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/errors/error_state.h"
#include "data/datasets/ascii_spec.h"
#include "data/datasets/dataset_library.h"
#include "data/datasets/dataset_preview.h"

namespace {

// A fresh spec writes just what the preview flags ask for, and nothing when there are none.
// Clearing fresh, as most blocks below do, makes it write out its settings even with flags 0.
TEST(AsciiSpec, WritesOptionStrings) {
  AsciiSpec fresh(113, 0);
  EXPECT_EQ(fresh.ToOptionString(kPreviewRawLines), "fieldtype=undivided, emptylines=keep");
  EXPECT_EQ(fresh.ToOptionString(kPreviewRawNames), "namepos=raw");
  EXPECT_EQ(fresh.ToOptionString(kPreviewRawLines | kPreviewRawFields), "fieldtype=undivided, emptylines=keep, rawfields");
  EXPECT_EQ(fresh.ToOptionString(0), "");

  AsciiSpec text(113, 0);
  text.fresh = 0;
  EXPECT_EQ(text.ToOptionString(0), "ftype=ascii, rectype=crlf, fieldtype=delimited, eoltype=pad, badfield=NA");

  AsciiSpec binary(114, 0);
  binary.fresh = 0;
  binary.binary = 1;
  binary.recordType = 1;
  binary.recordLength = 120;
  EXPECT_EQ(binary.ToOptionString(0),
            "ftype=binary, endian=little, float=ieee, string=nullpad, rectype=fixed, reclen=120, eoltype=pad, badfield=NA");
  // For raw lines the stored length of 120 gives way to fixed records of 16 bytes, and the endian,
  // float and string words disappear.
  binary.recordType = 0;
  EXPECT_EQ(binary.ToOptionString(kPreviewRawLines),
            "ftype=binary, fieldtype=undivided, rectype=fixed, reclen=16, eoltype=pad, badfield=NA");

  AsciiSpec fixed(113, 0);
  fixed.fresh = 0;
  fixed.fieldType = 1;
  fixed.widthsGiven = 1;
  fixed.widths = {5, 5, 8};
  // The mark on the third field says that it starts a new line, written as " / "; the two equal
  // fields before it fold into 2W5.
  fixed.newLineMarks = {0, 0, 1};
  fixed.typeLetters = {'W', 'W', 'W'};
  const std::string written = fixed.ToOptionString(0);
  EXPECT_NE(written.find("format=(2W5 / W8)"), std::string::npos) << written;
  // Reading the text back must unfold 2W5 into two separate fields and restore the line mark.
  AsciiSpec back(113, 0);
  back.fieldType = 1;
  back.FromOptionString("format=(2W5 / W8)", 0);
  EXPECT_EQ(back.widths, fixed.widths);
  EXPECT_EQ(back.newLineMarks, fixed.newLineMarks);
  EXPECT_EQ(back.typeLetters, fixed.typeLetters);

  AsciiSpec named(113, 0);
  named.fresh = 0;
  named.namesGiven = 1;
  named.names = {"a b", "c"};
  EXPECT_NE(named.ToOptionString(0).find("names=(\"a b\",c)"), std::string::npos);
  // This spec stays fresh, yet names that were given are written all the same. Type 121 quotes
  // each name, where type 113 above quotes just the one with a blank.
  AsciiSpec sheet(121, 0);
  sheet.namesGiven = 1;
  sheet.names = {"a b", "c"};
  EXPECT_EQ(sheet.ToOptionString(0), "names=(\"a b\",\"c\")");
  sheet.typesGiven = 1;
  sheet.typeLetters = {'A', 'A', 'F'};
  EXPECT_NE(sheet.ToOptionString(0).find(", format=(2A,F)"), std::string::npos);

  AsciiSpec roles(113, 0);
  roles.fresh = 0;
  roles.headerRolesGiven = 1;
  // An empty first role next to a skipped row yields no colheadnames word at all.
  roles.headerRoles = {"", "[Skip Row]"};
  EXPECT_EQ(roles.ToOptionString(0).find("colheadnames"), std::string::npos);
}

TEST(AsciiSpec, ReadsOptionStrings) {
  // One spec reads most of the strings in turn, so settings pile up and the order of these checks
  // matters.
  AsciiSpec s(113, 0);
  s.FromOptionString("delim=;", 0);
  EXPECT_EQ(s.customCharacters, ";");
  EXPECT_EQ(s.customDelimiter, 1);
  EXPECT_EQ(s.delimiterGiven, 1);
  // A named delimiter has to switch off the custom one that the line before turned on.
  s.FromOptionString("delim=tab", 0);
  EXPECT_EQ(s.delimiter, 1);
  EXPECT_EQ(s.customDelimiter, 0);
  // A bare word means on; "=off" is needed to undo it.
  s.FromOptionString("mult", 0);
  EXPECT_EQ(s.multipleAsOne, 1);
  s.FromOptionString("mult=off", 0);
  EXPECT_EQ(s.multipleAsOne, 0);
  // The skip count is kept per field type. The 4 lands in slot 0; the next string switches to
  // fixed first, so its 3 goes to slot 1 and the 4 survives.
  s.FromOptionString("skip=4", 0);
  s.FromOptionString("fieldtype=fixed, skip=3", 0);
  EXPECT_EQ(s.skipCount[1], 3);
  EXPECT_EQ(s.skipCount[0], 4);
  s.FromOptionString("rectype=junk", 0);
  EXPECT_EQ(s.recordType, 0);
  // A length that is not a number reads as the integer missing value, not as 0.
  s.FromOptionString("reclen=abc", 0);
  EXPECT_EQ(s.recordLength, kIntegerNA);
  s.FromOptionString("float=ibm", 0);
  EXPECT_EQ(s.floatStorage, 1);
  AsciiSpec unknown(113, 0);
  // Even a string whose key is unknown ends the fresh state.
  unknown.FromOptionString("nosuchkey=1", 0);
  EXPECT_EQ(unknown.fresh, 0);

  std::string key, value;
  size_t pos = 0;
  // Commas inside quotes or nested brackets do not split an option. Quotes are removed when they
  // enclose the whole value, so "x, y" loses them while 'q'r keeps them. Each call resumes at pos,
  // and the call after the last option returns false.
  const std::string text = "a=\"x, y\", b=(1,(2)), c , d='q'r";
  ASSERT_TRUE(NextFileOption(text, &pos, &key, &value));
  EXPECT_EQ(value, "x, y");
  ASSERT_TRUE(NextFileOption(text, &pos, &key, &value));
  EXPECT_EQ(value, "(1,(2))");
  ASSERT_TRUE(NextFileOption(text, &pos, &key, &value));
  EXPECT_EQ(key, "c");
  EXPECT_EQ(value, "");
  ASSERT_TRUE(NextFileOption(text, &pos, &key, &value));
  EXPECT_EQ(value, "'q'r");
  EXPECT_FALSE(NextFileOption(text, &pos, &key, &value));
}

TEST(AsciiSpec, HexDump) {
  // 0x41 is the letter A, and the zero byte, having no printable form, shows as a dot.
  const unsigned char two[] = {0x41, 0x00};
  EXPECT_EQ(hex_dump_cell(two, 2), "41 00  A.");
  // Nine bytes pass the group of eight, so a second blank separates the eighth byte from the
  // ninth.
  const unsigned char nine[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
  EXPECT_EQ(hex_dump_cell(nine, 9), "61 62 63 64 65 66 67 68  69  abcdefghi");
}

// Holds one temporary file and the library handle opened on it. Both start empty, so TearDown also
// copes with a test that stopped before Open was done.
class PreviewTest : public ::testing::Test {
protected:
  void TearDown() override {
    ClearError();
    // The dataset is closed before its directory is removed.
    if (handle) tbio::DsCloseDataset(handle);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  void Open(const std::string& bytes) {
    // A file of this process and test: the tests of this fixture run in parallel.
    dir = std::filesystem::temp_directory_path() /
                     ("tabrix_datasets_tests-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    path = (dir / "preview.csv").string();
    // Binary mode keeps the line ends as given, and the unnamed stream closes at the end of the
    // statement, so the bytes are on disk before the library opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_TRUE(ds_check(tbio::DsOpenDataset(&handle, 113, path.c_str(), 0, 0, "", "", "", 10, 30, nullptr, 0, 0, 0, 0)));
  }
  std::filesystem::path dir;
  std::string path;
  DsHandle handle = nullptr;
};

TEST_F(PreviewTest, LoadsHeaderAndRowsOnce) {
  Open("a,b\n1,x\n2,y\n");
  DsDataPreview preview(handle);
  // Before the first load a cell is null; after it, a row past the end gives an empty string, as
  // row 4 shows below.
  EXPECT_EQ(preview.CellText(0, 0), nullptr);
  AsciiSpec settings(113, 0);
  preview.Refresh(settings, 0, 100);
  ASSERT_EQ(preview.Status(), kPreviewLoaded) << ErrorMessage().str();
  EXPECT_EQ(preview.ColumnCount(), 2);
  // The preview counts two header rows although the file has one name line, so the two data lines
  // make four rows and the data starts at row 2.
  EXPECT_EQ(preview.HeaderRowCount(), 2);
  EXPECT_EQ(preview.RowCount(), 4);
  EXPECT_STREQ(preview.CellText(0, 0), "a");
  EXPECT_STREQ(preview.CellText(2, 0), "1");
  EXPECT_STREQ(preview.CellText(3, 1), "y");
  EXPECT_STREQ(preview.CellText(4, 0), "");
  // Column 0 holds numbers and goes right; column 1 holds text and goes left.
  EXPECT_EQ(preview.ColumnAlignment(0), 'R');
  EXPECT_EQ(preview.ColumnAlignment(1), 'L');
  // The library's answer was read back: the settings are no longer fresh.
  EXPECT_EQ(settings.fresh, 0);
  // The first call changed settings through the read-back, and the same settings must still count
  // as unchanged here: the load count stays 1.
  preview.Refresh(settings, 0, 100);
  EXPECT_EQ(preview.LoadCount(), 1);
}

// A field longer than a two-byte length can hold is kept whole up to the cell bound.
TEST_F(PreviewTest, LongRawFieldsAreBounded) {
  // 70000 is above 65535, the largest two-byte length.
  const std::string longField(70000, 'z');
  Open("a,b\n" + longField + ",p\nshort,q\n");
  DsDataPreview preview(handle);
  AsciiSpec settings(113, 0);
  preview.Refresh(settings, kPreviewRawFields, 100);
  ASSERT_EQ(preview.Status(), kPreviewLoaded) << ErrorMessage().str();
  // Raw fields: the name row of the file is a data row here.
  ASSERT_EQ(preview.RowCount(), 5);
  EXPECT_STREQ(preview.CellText(2, 0), "a");
  // The long field is cut at the bound, but its neighbour p and the following line must still be
  // found in their places.
  EXPECT_EQ(std::string(preview.CellText(3, 0)).size(), static_cast<size_t>(kPreviewMaxCell));
  EXPECT_STREQ(preview.CellText(3, 1), "p");
  EXPECT_STREQ(preview.CellText(4, 0), "short");
  EXPECT_STREQ(preview.CellText(4, 1), "q");
}

}  // namespace
