// The options the import body reads itself, and the answers of the host callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/display_format_record.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_options.h"
#include "data/datasets/foreign_import.h"
#include "data/datasets/host_option_callback.h"
#include "data/merge/workfile_import.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/identifier_structure.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"

namespace {

// TearDown resets the two things these tests change outside their own objects: the pending error
// and the installed settings reader. Without that, a refused word or the made-up proxy settings of
// one test would still be there for the next.
class ImportOptionsTest : public ::testing::Test {
protected:
  void TearDown() override {
    ClearError();
    set_host_settings_reader(nullptr);
  }
};

// The options are filled as IMPORT fills them.
CommandOptions import_words(const std::vector<std::string>& words) {
  CommandOptions options;
  // EXPECT and not ASSERT, because an ASSERT returns without a value and will not compile in a
  // function that returns one. After a refused word the test is marked as failed but goes on with
  // whatever was filled.
  EXPECT_TRUE(options.Fill(words, kImportCommandOptions, "IMPORT")) << ErrorMessage().str();
  return options;
}

// The table shows that a mode value may be abbreviated and is read without regard to case, that
// two mode words add their flags together, and that the words of the last row are accepted yet
// leave modeFlags at 0.
TEST_F(ImportOptionsTest, ModesAndSwitches) {
  struct Case {
    std::vector<std::string> options;
    int flags;
  } cases[] = {
      {{"mode=o"}, kImportOverwrite},
      {{"mode=update"}, kImportUpdate},
      {{"mode=merge"}, kImportMergePreferSource},
      {{"mode=ms"}, kImportMergePreferSource},
      {{"mode=md"}, kImportMergePreferDest},
      {{"mode=rename"}, kImportRename},
      {{"mode=P"}, kImportProtect},
      {{"mode=updateoverwrite", "nacat", "resize"}, kImportUpdateOverwrite | kImportNaCategory | kImportResize},
      {{"mode=r", "mode=uo"}, kImportRename | kImportUpdateOverwrite},
      {{"type=text", "wf=x", "aspage", "prompt", "nohistory", "nocache", "tbfiletype=odbc"}, 0},
  };
  // The first word labels a failure, so a new row needs at least one option.
  for (const Case& c : cases) {
    ImportOptions out;
    EXPECT_TRUE(read_import_options(import_words(c.options), out)) << c.options[0];
    EXPECT_EQ(out.modeFlags, c.flags) << c.options[0];
  }
  // These four switches land in fields of their own and not in modeFlags, which is why they are
  // checked apart from the table.
  ImportOptions out;
  ASSERT_TRUE(read_import_options(import_words({"dropempty", "link", "propnas", "notruncerr"}), out));
  EXPECT_TRUE(out.dropEmpty && out.link && out.propagateNAs && out.noTruncationError);
}

// A misspelt mode would otherwise overwrite; a mode of a dataset write is no import's.
TEST_F(ImportOptionsTest, UnknownWordsAndValuesAreRefused) {
  // The two wordings differ by cause: a known key with a bad value is reported as invalid, with
  // the whole word in quotes, while an unknown word is unrecognized. A switch that is given a
  // value, such as nacat=1, counts as unrecognized too.
  struct Case {
    const char* word;
    const char* message;
  } cases[] = {
      {"mode=updat", "'mode=updat' is an invalid option for IMPORT."},
      {"mode=create", "'mode=create' is an invalid option for IMPORT."},
      {"float32=half", "'float32=half' is an invalid option for IMPORT."},
      {"bogus", "bogus is an unrecognized option for IMPORT."},
      {"nacat=1", "nacat=1 is an unrecognized option for IMPORT."},
  };
  for (const Case& c : cases) {
    CommandOptions options;
    EXPECT_FALSE(options.Fill({c.word}, kImportCommandOptions, "IMPORT")) << c.word;
    EXPECT_EQ(ErrorMessage().str(), c.message);
    // Cleared for each word, so that the next message compared belongs to its own case.
    ClearError();
  }
  ImportOptions out;
  // Here the word list accepts c= with its text, and read_import_options is the one to refuse the
  // value. An error in a conversion method therefore shows up one step later than an error in a
  // mode.
  EXPECT_FALSE(read_import_options(import_words({"c=zzz"}), out));
  EXPECT_EQ(ErrorCode(), kErrFreqConvOption);
}

// WFOPEN takes the kind of the file besides the import's words; OPEN also HISTORY.
TEST_F(ImportOptionsTest, OpenCommandsTakeTheFileKind) {
  CommandOptions options;
  EXPECT_TRUE(options.Fill({"t", "type=text", "mode=o", "nohistory"}, kWorkfileOpenCommandOptions, "WFOPEN"));
  EXPECT_FALSE(options.Fill({"history"}, kWorkfileOpenCommandOptions, "WFOPEN"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
  // The refusal above is pending by design; it is cleared before the next Fill, which has to
  // succeed.
  ClearError();
  EXPECT_TRUE(options.Fill({"history", "p"}, kOpenCommandOptions, "OPEN"));
  EXPECT_FALSE(options.Fill({"aspage"}, kOpenCommandOptions, "OPEN"));
  EXPECT_EQ(ErrorCode(), kErrUnknownOption);
}

// Sends one request with a buffer of exactly size bytes and hands back the raw result code. The
// buffer starts as zeros, so a request that writes nothing gives an empty text, and std::string
// keeps a terminator behind the last byte for c_str().
int answer(const char* request, std::string* text, int size = 200) {
  std::string buffer(static_cast<size_t>(size), '\0');
  const int result = host_option_callback(buffer.data(), size, request);
  *text = buffer.c_str();
  return result;
}

// The proxy password stays out of the application text, which the library may log.
TEST_F(ImportOptionsTest, HostCallbackApplicationInfo) {
  set_host_settings_reader([] {
    HostSettings s;
    s.buildDate = "2026-12-01";
    s.proxyServer = "proxy:8080";
    s.proxyUser = "ann";
    s.proxyPassword = "secret";
    s.tempFolder = "/tmp/tabrix";
    s.dateStyle = 1;
    return s;
  });
  std::string text;
  // The requests in this test answer 1 when served and 0 when refused. The workfile requests in
  // the tests below use another scale: 0 for success, 1 for not found, and a negative number for
  // the size needed.
  EXPECT_EQ(answer("APPINFO", &text), 1);
  // rfind with position 0 is a prefix test. The process id differs from run to run, so the
  // comparison stops just before it.
  EXPECT_EQ(text.rfind("Tabrix14 2026-12-01 (pid=", 0), 0u) << text;
  // The single proxyServer setting is expected under two keys, once for plain and once for SSL
  // connections.
  EXPECT_NE(text.find(",proxyserver=proxy:8080,proxyserverssl=proxy:8080,proxyuser=ann)"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(answer("PROXYPWD", &text), 1);
  EXPECT_EQ(text, "secret");
  EXPECT_EQ(answer("APPINFO", &text, 20), 0);  // does not fit: nothing copied
  EXPECT_EQ(answer("GETTEMPDIR", &text), 1);
  EXPECT_EQ(text, "/tmp/tabrix");
  int32_t value = 0;
  EXPECT_EQ(host_option_callback(&value, 4, "DATESTYLE"), 1);
  EXPECT_EQ(value, 1);
  // Two bytes cannot hold the integer answer, so the request is refused. The next call passes no
  // buffer at all and still gets 1, so a null buffer is not an error for that request.
  EXPECT_EQ(host_option_callback(&value, 2, "GETMAXALPHALEN"), 0);
  EXPECT_EQ(host_option_callback(nullptr, 0, "GETDATEFORMATSTYLE"), 1);
  EXPECT_EQ(host_option_callback(nullptr, 0, nullptr), 0);
}

TEST_F(ImportOptionsTest, HostCallbackWorkfiles) {
  auto page = std::make_unique<workfile>();
  ASSERT_TRUE(page->InitializeUndated(3));
  page->SetName("P1");
  auto s = std::make_unique<series>(*page);
  s->SetName("X", false);
  for (int i = 0; i < 3; ++i) s->SetValue(i, i + 0.5);
  page->AddObject(std::move(s));
  // The list of open workbooks takes ownership; book is a plain pointer kept for closing it at the
  // end. A workbook left open would also appear in the WORKBOOKS answer of a later test.
  workbook* book = add_open_workbook(std::make_unique<workbook>(std::move(page)), "HOSTWF");
  ASSERT_NE(book, nullptr);
  std::string text;
  EXPECT_EQ(answer("WORKBOOKS", &text), 0);
  EXPECT_EQ(text, "HOSTWF");
  // Both halves of the pattern are matched without regard to case: host*::p* finds HOSTWF::P1.
  EXPECT_EQ(answer("PAGES host*::p*", &text), 0);
  EXPECT_EQ(text, "HOSTWF::P1");
  EXPECT_EQ(answer("PAGESPEC", &text), 0);
  EXPECT_EQ(text, "HOSTWF::P1");
  EXPECT_EQ(answer("NAMES x*", &text), 0);
  EXPECT_EQ(text, "X");
  EXPECT_EQ(answer("WORKBOOKS", &text, 3), -7);  // -(length + 1)
  int32_t shape[4] = {};
  // shape[2] equals the three observations of the page.
  EXPECT_EQ(host_option_callback(shape, sizeof shape, "DATAATTR \\x"), 0);
  EXPECT_EQ(shape[0], 2);
  EXPECT_EQ(shape[2], 3);
  double values[3] = {};
  // Binary answers have no terminator, so the size asked for is exact: 3 doubles of 8 bytes make
  // 24, without the extra 1 that text answers add.
  EXPECT_EQ(host_option_callback(values, 8, "DATA \\x"), -24);
  EXPECT_EQ(host_option_callback(values, sizeof values, "DATA \\x"), 0);
  EXPECT_EQ(values[2], 2.5);
  EXPECT_EQ(host_option_callback(values, sizeof values, "DATA \\nosuch"), 1);
  close_open_workbook(book);
}

TEST_F(ImportOptionsTest, HostCallbackPageFrequency) {
  auto page = std::make_unique<workfile>();
  ASSERT_TRUE(page->InitializeDated(12, "2000Q1", 8));  // quarterly, 2000Q1..2001Q4
  workbook* book = add_open_workbook(std::make_unique<workbook>(std::move(page)), "QWF");
  ASSERT_NE(book, nullptr);
  std::string text;
  EXPECT_EQ(answer("PAGEFREQ", &text), 0);
  // The range ends with the first day of its last period: eight quarters from 2000Q1 reach 2001Q4,
  // written as 2001-10-01.
  EXPECT_EQ(text, "Q 2000-01-01T00:00:00 2001-10-01T00:00:00");
  // The size asked for is not derived from this text: the answer above has 41 characters, yet 120
  // bytes are requested.
  EXPECT_EQ(answer("PAGEFREQ", &text, 10), -120);
  EXPECT_EQ(answer("PAGEFREQ nosuch::page", &text), 1);
  close_open_workbook(book);
}

TEST_F(ImportOptionsTest, HostCallbackObjectAttributes) {
  auto page = std::make_unique<workfile>();
  ASSERT_TRUE(page->InitializeDated(12, "2000Q1", 8));
  auto s = std::make_unique<series>(*page);
  s->SetName("X", false);
  s->SetDescription("Gross product");
  // The shift binds tighter than the or, so the value is 1 + 3 * 256 = 769. The low byte holds the
  // high-to-low method and the high byte the low-to-high one, as the two Convert entries below
  // show.
  s->SetConversionMethods(static_cast<uint16_t>(1 | 3 << 8));  // average; quad_a
  page->AddObject(std::move(s));
  workbook* book = add_open_workbook(std::make_unique<workbook>(std::move(page)), "AWF");
  ASSERT_NE(book, nullptr);
  std::string text;
  ASSERT_EQ(answer("ATTR \\x", &text, 1000), 0);
  EXPECT_EQ(text.rfind("[Type] SERIES\t", 0), 0u) << text;
  EXPECT_NE(text.find("\t[FreqEx] Q\t[Start] 2000-01-01T00:00:00\t[End] 2001-10-01T00:00:00\t[Obs] 8\t"
                      "[Convert_HiLo] average\t[Convert_LoHi] quad_a\t[Description] Gross product"),
            std::string::npos)
      << text;
  EXPECT_NE(text.back(), '\t');
  // Taken from the complete answer before the next call overwrites text; the short call must ask
  // for exactly this many bytes, terminator included.
  const int needed = -(static_cast<int>(text.size()) + 1);
  EXPECT_EQ(answer("ATTR \\x", &text, 20), needed);
  EXPECT_TRUE(text.empty()) << "nothing partial";
  EXPECT_EQ(answer("ATTR \\nosuch", &text), 1);
  EXPECT_EQ(answer("PAGEIDS", &text), 1) << "a regular dated page has no identifier series";
  close_open_workbook(book);
}

TEST_F(ImportOptionsTest, HostCallbackPageIdentifiers) {
  auto page = std::make_unique<workfile>();
  ASSERT_TRUE(page->InitializeUndated(4));
  auto country = std::make_unique<series>(*page);
  country->SetName("COUNTRY", false);
  for (int i = 0; i < 4; ++i) country->SetValue(i, i);
  // The page owns the series after AddObject, so the plain pointer is taken first; StructureByIds
  // needs it.
  series* ids = country.get();
  page->AddObject(std::move(country));
  ASSERT_TRUE(page->StructureByIds({IdSeriesRef{ids, vstring("COUNTRY")}}, false, nullptr)) << ErrorMessage().str();
  workbook* book = add_open_workbook(std::make_unique<workbook>(std::move(page)), "IDWF");
  ASSERT_NE(book, nullptr);
  std::string text;
  EXPECT_EQ(answer("PAGEIDS", &text), 0);
  EXPECT_EQ(text, "COUNTRY");
  // COUNTRY has 7 characters, and the terminator makes 8.
  EXPECT_EQ(answer("PAGEIDS", &text, 4), -8);
  close_open_workbook(book);
}

TEST_F(ImportOptionsTest, HostCallbackDefaultDisplayFormat) {
  uint8_t expected[kDisplayFormatBytes];
  display_format_encode(display_format_default(), expected);
  uint8_t buffer[20];
  // Filled with a non-zero byte so that the loop below proves the tail was written; a zeroed
  // buffer would pass even if the callback left it alone.
  std::memset(buffer, 0xAB, sizeof buffer);
  EXPECT_EQ(host_option_callback(buffer, sizeof buffer, "GETDEFDISPLAYFORMAT"), 1);
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
  for (size_t i = kDisplayFormatBytes; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0) << "the rest is cleared";
  EXPECT_EQ(host_option_callback(buffer, 8, "GETDEFDISPLAYFORMAT"), 0);
  EXPECT_EQ(host_option_callback(nullptr, 16, "GETDEFDISPLAYFORMAT"), 0);
}

}  // namespace
