// The keyed specification's member keys, defaults, forced arrays and levels, read from the text
// it writes; and numbers that do not fit the field they are read into.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/date_pair.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "data/workfile/json_spec.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Binary mode keeps the bytes as they are, so the text can be compared literally. A missing file
// gives an empty string.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test works on "t.wf2" in a directory of its own. Saving is set to uncompressed and compact,
// so the expected texts can be written out without line breaks or blanks.
class JsonSpec : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    char templ[] = "/tmp/tabrix-jspec-XXXXXX";
    dir_ = mkdtemp(templ);
    path_ = dir_ + "/t.wf2";
    set_json_save_settings(JsonSaveSettings{false, true});
  }
  void TearDown() override {
    set_json_save_settings(JsonSaveSettings{});
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  // Writes one page whose body is filled by write; returns the compact text.
  template <typename F>
  std::string Write(F write) {
    JSONFileSpecification spec;
    spec.SetName(vstring(path_));
    EXPECT_TRUE(spec.OpenWrite(true, 1));
    const int64_t doc = spec.BeginDocument();
    EXPECT_EQ(doc, 2);
    const int64_t page = spec.BeginPage("P");
    write(spec);
    // The End calls take the level that the matching Begin call returned, which is how an End call
    // can also close levels left open inside it.
    spec.EndObject(page, 1);
    spec.EndDocument(doc);
    spec.Close();
    // Checked after Close, so that an error raised while finishing the file counts as well.
    EXPECT_EQ(ErrorCode(), 0);
    return read_text(path_);
  }
  std::string dir_;
  std::string path_;
};

TEST_F(JsonSpec, UnnamedMembersCountEveryKeyedMemberAndDefaultsAreOmitted) {
  const std::string text = Write([](JSONFileSpecification& s) {
    const int32_t one = 1, zero = 0;
    s.WriteField(FieldKind::Int32, &one, 1, nullptr, nullptr);
    s.WriteField(FieldKind::Int32, &one, 1, "named", nullptr);
    // Becomes "_att3": the named member before it took number 2.
    s.WriteField(FieldKind::Int32, &one, 1, nullptr, nullptr);
    // Omitted: no key counted, and the pending name waits for the next written member.
    s.SetElementKey("pending");
    // The value equals its default, so nothing is written.
    s.WriteField(FieldKind::Int32, &zero, 1, nullptr, &zero);
    // This value differs from the default 0, so it is written, and it takes the name "pending".
    s.WriteField(FieldKind::Int32, &one, 1, nullptr, &zero);
    const int32_t two[2] = {0, 0};
    // Two elements are written as "[0,0]" although both equal the default; only the single zero
    // above was left out.
    s.WriteField(FieldKind::Int32, two, 2, "pair", &zero);
    const double na = dNA;
    // NA is written as null even though the default is NA too.
    s.WriteField(FieldKind::Double, &na, 1, "na", &na);
    // The text holds five characters with a zero byte in third place; only "ab", the part before
    // it, reaches the file.
    s.WriteText("t", std::string("ab\0cd", 5));
  });
  EXPECT_EQ(text,
            "{\"_pages\":[{\"_att1\":1,\"named\":1,\"_att3\":1,\"pending\":1,\"pair\":[0,0],\"na\":null,\"t\":\"ab\"}]}");
}

TEST_F(JsonSpec, ForcedArraysAndClosingAnOuterLevelClosesTheInnerOnes) {
  const std::string text = Write([](JSONFileSpecification& s) {
    const int32_t zero = 0;
    {
      // While this object lives, even a single value that equals its default is written, and as an
      // array: "[0]". The braces around it end the effect before the next member.
      JsonForceArrays force;
      s.WriteField(FieldKind::Int32, &zero, 1, "data", &zero);
    }
    const int64_t outer = s.BeginObject("o");
    // Named "_array1" because numbering starts afresh inside "o".
    s.BeginArray(nullptr);
    s.BeginObject(nullptr);
    s.WriteText("x", "y");
    // Closes three levels at once: the unnamed object, the array around it and "o" itself.
    s.EndObject(outer, 0);
    const double inf[2] = {INFINITY, -INFINITY};
    // Back on the page level "data" and "o" were the first two members, so this one is "_att3".
    s.WriteField(FieldKind::Double, inf, 2, nullptr, nullptr);
  });
  EXPECT_EQ(text, "{\"_pages\":[{\"data\":[0],\"o\":{\"_array1\":[{\"x\":\"y\"}]},\"_att3\":[Infinity,-Infinity]}]}");
}

// Dates are written as texts where the text keeps the value exactly, else as numbers.
TEST_F(JsonSpec, DatesAreTextsWhereTheTextKeepsTheValue) {
  DatePair p;
  date_from_ymd(p, 2001, 1, 5, false);
  // Half a day is exactly 12:00:00 and can be written as text. A seventh of a day is no whole
  // number of seconds, so it stays a number. NA and infinity both become "NA".
  const double dates[4] = {p.day + 0.5, dNA, p.day + 1.0 / 7, INFINITY};
  const std::string text = Write([&](JSONFileSpecification& s) { s.WriteField(FieldKind::Date, dates, 4, "d", nullptr); });
  EXPECT_NE(text.find("\"d\":[\"2001-01-05 12:00:00\",\"NA\",730489.142857"), std::string::npos) << text;
  EXPECT_NE(text.find(",\"NA\"]"), std::string::npos) << text;
  JSONFileSpecification spec;
  spec.SetName(vstring(path_));
  ASSERT_TRUE(spec.OpenRead(true));
  // Moves the reader to the first page object, where Write put its members.
  ASSERT_TRUE(spec.EnterMember("_pages", true) && spec.EnterNextItem());
  double back[4];
  EXPECT_EQ(spec.ReadField(FieldKind::Date, back, 4, "d", nullptr), 4);
  // Comparing bits also catches a change in the last digit of the fraction.
  EXPECT_EQ(std::bit_cast<uint64_t>(back[0]), std::bit_cast<uint64_t>(dates[0]));
  EXPECT_TRUE(IsNAExact(back[1]));
  EXPECT_EQ(std::bit_cast<uint64_t>(back[2]), std::bit_cast<uint64_t>(dates[2]));
  EXPECT_TRUE(IsNAExact(back[3]));
}

TEST_F(JsonSpec, AnExistingFileIsKeptWithoutLeaveToOverwrite) {
  std::ofstream(path_) << "old";
  JSONFileSpecification spec;
  // The quotes around the path are not part of the name, and the short name leaves out both
  // directory and extension.
  spec.SetName(vstring("\"" + path_ + "\""));
  EXPECT_EQ(spec.ShortName().str(), "t");
  EXPECT_FALSE(spec.OpenWrite(false, 1));
  EXPECT_EQ(ErrorCode(), kErrObjectExists);
  EXPECT_EQ(read_text(path_), "old");
}

TEST_F(JsonSpec, AnUnendedDocumentNeverReplacesTheTarget) {
  std::ofstream(path_) << "old";
  {
    JSONFileSpecification spec;
    spec.SetName(vstring(path_));
    ASSERT_TRUE(spec.OpenWrite(true, 1));
    spec.BeginDocument();
    spec.WriteText("x", "y");
  }
  // Destroying the specification without ending the document is no error; the unfinished output is
  // dropped.
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(read_text(path_), "old");
  // Exactly one entry, the target itself, so no temporary file has stayed in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

// Integer fields take only whole numbers inside their type; anything else is a damaged file.
TEST_F(JsonSpec, NumbersThatDoNotFitTheirFieldAreABadFile) {
  // The value is raw JSON text placed in the file as it stands, so it can hold arrays, strings and
  // bare NaN.
  struct Case {
    const char* value;
    FieldKind kind;
    bool fits;
  };
  const Case cases[] = {
      {"7", FieldKind::Int32, true},           {"-7", FieldKind::Int16, true},
      {"7.0", FieldKind::Int32, true},         {"NaN", FieldKind::Int32, false},
      {"Infinity", FieldKind::Int64, false},   {"1e300", FieldKind::Int32, false},
      {"3.5", FieldKind::Int32, false},        {"-1", FieldKind::UInt32, false},
      {"2147483648", FieldKind::Int32, false}, {"65536", FieldKind::UInt16, false},
      {"9223372036854775808", FieldKind::Int64, false},
      {"18446744073709551615", FieldKind::UInt64, true},
      {"1e20", FieldKind::UInt64, false},      {"\"7\"", FieldKind::Int32, false},
      {"256", FieldKind::Char, false},         {"1e39", FieldKind::Float, false},
      {"NaN", FieldKind::Double, true},        {"[1,2]", FieldKind::Int32, true},
      {"{}", FieldKind::Double, false},
  };
  // Many rows sit right at a limit. 2147483648 is one more than Int32 holds and 65536 one more
  // than UInt16 holds. 18446744073709551615 still fits UInt64, although a detour through a double
  // would round it up out of range. "7.0" is accepted because its value is whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::ofstream(path_, std::ios::trunc) << "{\"_pages\":[{\"v\":" << c.value << "}]}";
    JSONFileSpecification spec;
    spec.SetName(vstring(path_));
    ASSERT_TRUE(spec.OpenRead(true));
    ASSERT_TRUE(spec.EnterMember("_pages", true));
    ASSERT_TRUE(spec.EnterNextItem());
    // Two 64-bit words have room for two elements of any kind in the table.
    uint64_t out[2] = {};
    spec.ReadField(c.kind, out, 2, "v", nullptr);
    EXPECT_EQ(ErrorCode(), c.fits ? 0 : kErrBadWorkfile);
    ClearError();
  }
}

TEST_F(JsonSpec, NaNReadsBackAsNA) {
  std::ofstream(path_, std::ios::trunc) << "{\"_pages\":[{\"v\":[NaN,1.5,null]}]}";
  JSONFileSpecification spec;
  spec.SetName(vstring(path_));
  ASSERT_TRUE(spec.OpenRead(true));
  ASSERT_TRUE(spec.EnterMember("_pages", true) && spec.EnterNextItem());
  double v[3];
  // The return value is the number of elements read, and the NaN and null entries count too.
  EXPECT_EQ(spec.ReadField(FieldKind::Double, v, 3, "v", nullptr), 3);
  EXPECT_TRUE(IsNAExact(v[0]));
  EXPECT_EQ(v[1], 1.5);
  EXPECT_TRUE(IsNAExact(v[2]));
}

TEST_F(JsonSpec, TextThatIsNotAWorkfileDocumentIsABadFile) {
  // In turn: no text, a top level that is not an object, "_pages" that is not an array, text after
  // the end, an array that is cut off, and the start of a gzip header with no data. Each is
  // refused on opening, before a member is asked for.
  for (const char* text : {"", "[]", "{\"_pages\":{}}", "{\"_pages\":[]} x", "{\"_pages\":[", "\x1f\x8b\x08"}) {
    SCOPED_TRACE(text);
    std::ofstream(path_, std::ios::trunc | std::ios::binary) << text;
    JSONFileSpecification spec;
    spec.SetName(vstring(path_));
    EXPECT_FALSE(spec.OpenRead(true));
    EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
    ClearError();
  }
}

}  // namespace
