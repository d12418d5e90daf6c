// The JSON writers: exact output of both layouts, NaN as null and infinities as literals, gzip
// files that decompress to the same text, and a full disk reported once as error 48 in both file
// forms.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/json_writer.h"

namespace {

// Each test works in a fresh directory of its own, and the error state is cleared before and after
// it, so an ErrorCode() check can only see what that test caused.
class JsonWriter : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // mkdtemp replaces the X characters in place, so the template has to be a writable array
    // rather than a pointer to a literal. The result points into this local array, and assigning
    // it to dir_ copies the text before the array goes away.
    char templ[] = "/tmp/tabrix-json-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string File(const char* name) const { return dir_ + "/" + name; }

  // Writes a small document in one of the four forms and returns the file's bytes.
  std::string Write(const char* name, bool pretty, bool gzip) {
    std::FILE* f = std::fopen(File(name).c_str(), "wb");
    EXPECT_NE(f, nullptr);
    {
      // The inner block ends the writer's life before fclose, because the caller keeps the FILE
      // and closes it itself.
      JsonFileWriter w(f, pretty, gzip);
      ICommonWriter& j = w.Writer();
      j.StartObject();
      j.Key("page name");
      j.String("UNTITLED \"q\"");
      j.Key("data");
      j.StartArray();
      // The values cover the number forms: 1.0 keeps its decimal point so that it still reads as a
      // double, 1e30 stays in exponent form, and the Uint64 is the largest 64-bit value, which no
      // signed integer could hold.
      j.Double(1.0);
      j.Double(std::numeric_limits<double>::quiet_NaN());
      j.Double(-std::numeric_limits<double>::infinity());
      j.Double(1e30);
      j.Int(-3);
      j.Uint64(18446744073709551615ull);
      j.EndArray();
      j.EndObject();
      w.Finish();
    }
    // Closing flushes the stdio buffer; reading the file back before this could miss its tail.
    std::fclose(f);
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

constexpr const char* kCompact =
    "{\"page name\":\"UNTITLED \\\"q\\\"\",\"data\":[1.0,null,-Infinity,1e30,-3,18446744073709551615]}";

TEST_F(JsonWriter, CompactAndIndentedText) {
  EXPECT_EQ(Write("c.json", false, false), kCompact);
  EXPECT_EQ(Write("p.json", true, false),
            "{\n    \"page name\": \"UNTITLED \\\"q\\\"\",\n    \"data\": [\n        1.0,\n        null,\n"
            "        -Infinity,\n        1e30,\n        -3,\n        18446744073709551615\n    ]\n}");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(JsonWriter, EmptyRootIsJustBraces) {
  std::FILE* f = std::fopen(File("e.json").c_str(), "wb");
  {
    // Finish() is not called here, so the braces must be in the stream once the destructor has
    // run, ahead of fclose.
    JsonFileWriter w(f, true, false);
    w.Writer().StartObject();
    w.Writer().EndObject();
  }
  std::fclose(f);
  std::ifstream in(File("e.json"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{}");
}

TEST_F(JsonWriter, GzipFilesDecompressToTheSameText) {
  for (bool pretty : {false, true}) {
    const std::string plain = Write("plain.json", pretty, false);
    const std::string packed = Write("packed.json.gz", pretty, true);
    ASSERT_GE(packed.size(), 2u);
    // These two bytes open every gzip file. The check is needed because gzread passes a file
    // without them through unchanged, so plain text would also satisfy the comparison below.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8B);
    gzFile g = gzopen(File("packed.json.gz").c_str(), "rb");
    ASSERT_NE(g, nullptr);
    std::string text;
    char buffer[4096];
    // gzread returns the number of bytes it produced, 0 at the end and a negative number on
    // failure, so the loop stops in both of the last cases.
    int n;
    while ((n = gzread(g, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    gzclose(g);
    EXPECT_EQ(text, plain);
  }
}

TEST_F(JsonWriter, AFullDiskIsErrorFortyEightInBothForms) {
  // /dev/full can be opened for writing, but each write that reaches it fails for lack of space.
  // Systems without the device skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip ? "gzip" : "plain");
    // Cleared in each round, so the gzip form cannot pass on the error left by the plain one.
    ClearError();
    std::FILE* f = std::fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    {
      JsonFileWriter w(f, false, gzip);
      ICommonWriter& j = w.Writer();
      j.StartArray();
      // More than one buffer of text, so the writes happen before the end.
      for (int i = 0; i < 300000; ++i) j.Double(i * 0.5);
      j.EndArray();
      w.Finish();
    }
    std::fclose(f);
    EXPECT_EQ(ErrorCode(), 48);
  }
}

TEST_F(JsonWriter, IOExceptionFormatsItsMessage) {
  const IOException e("Required json member '%s' could not be found.", "abc");
  EXPECT_STREQ(e.what(), "Required json member 'abc' could not be found.");
}

}  // namespace
