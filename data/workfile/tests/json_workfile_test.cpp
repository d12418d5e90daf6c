// Workbooks saved to ".wf2" files (plain and gzip, indented and compact) and opened again: every
// page structure and object kind comes back bit for bit, a second save gives the same bytes, the
// file is JSON that another parser reads, and damaged or truncated files are a bad-file error.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_pair.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/json_spec.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "platform/tabrixcommon/na.h"

namespace {

using namespace workfile_test;

// Twelve observations: a numeric series with NA and awkward values, an alpha series with an
// empty element, a general, a vector and a symmetric matrix with NA, a named sample and a sample
// in force.
std::unique_ptr<workfile> make_page(Kind kind, const char* name) {
  auto page = make_structured_page(kind, name);
  // Has to equal the observation count of the structured page, because the loops below write that
  // many elements.
  const int n = 12;
  series* x = add(*page, std::make_unique<series>(*page), "X");
  // Twelve values, one for each observation. Several would show a loss that rounder numbers hide:
  // -0.0 its sign, 4.9e-324 the smallest double, and 0.1 and 1/3 their last digits.
  const double values[] = {1.5, dNA, -0.0, 1e-300, 3.25, 1e30, 0.1, dNA, 42, -7.125, 4.9e-324, 1.0 / 3};
  for (int i = 0; i < n; ++i) x->SetValue(i, values[i]);
  x->SetFormatCode(0x31);
  x->SetDescription("Values of every kind");
  x->AddRemark("NA at 1 and 7");
  auto* alpha = add(*page, std::make_unique<seriesAlpha>(*page, 8), "NAMES");
  // The quote inside each name has to be escaped in the file. The longest text, for observation
  // 11, has seven characters and so stays within the width of 8.
  for (int i = 0; i < n; ++i) alpha->SetText(i, i == 3 ? vstring("") : vstring("na\"me" + std::to_string(i)));
  // The page brings this series with it, so it is filled here and not added.
  page->ResidSeries()->SetValue(2, 9.5);
  // The constructor takes columns before rows: the loops below run over two rows and three
  // columns. The values show their place, so At(1, 0) is 10.25 and a transposed matrix would be
  // noticed.
  auto* m = add(*page, std::make_unique<Matrix>(3, 2), "M");
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) m->At(r, c) = r == 1 && c == 2 ? dNA : r * 10 + c + 0.25;
  auto* v = add(*page, std::make_unique<Vector>(4, false), "RV");
  for (int i = 0; i < 4; ++i) v->At(0, i) = i == 2 ? dNA : 0.1 * i;
  // Only elements on or below the diagonal are set.
  auto* sym = add(*page, std::make_unique<TriangularMatrix>(3), "S");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c <= r; ++c) sym->At(r, c) = r == 2 && c == 0 ? dNA : r + c / 7.0;
  // The sample is built on the page whose observations its bounds refer to, and is then handed to
  // that same page.
  auto smpl = std::make_unique<sample>(page.get());
  smpl->Set("@first+2 @first+8", 0, false);
  add(*page, std::move(smpl), "SUB");
  // Leaves out the first and the last observation, so a sample that fell back to the whole range
  // on opening would not compare equal.
  page->CurrentSample()->Set("@first+1 @last-1", 0, false);
  // One check covers all the steps above.
  EXPECT_EQ(ErrorCode(), 0);
  return page;
}

// Pages are added in the order of the kinds given, each under its name from kPages. A kind that is
// not in that table adds no page.
std::unique_ptr<workbook> make_book(std::initializer_list<Kind> kinds) {
  auto book = std::make_unique<workbook>();
  for (Kind k : kinds)
    for (const PageCase& c : kPages)
      if (c.kind == k) book->AddPage(make_page(k, c.name));
  return book;
}

// NA must come back as exactly NA, and every other value with the same bits, so 0.0 does not pass
// for -0.0. Both arrays need n elements; callers compare the lengths first.
void expect_same_doubles(const double* a, const double* b, int n, const std::string& what) {
  for (int i = 0; i < n; ++i) {
    if (IsNA(a[i]))
      EXPECT_TRUE(IsNAExact(b[i])) << what << " " << i;
    else
      EXPECT_EQ(std::bit_cast<uint64_t>(a[i]), std::bit_cast<uint64_t>(b[i])) << what << " " << i;
  }
}

// Walks the objects of a and finds each partner in b by name; the equal object counts rule out
// extras in b. A failed ASSERT leaves only this function, and the calling test goes on. Pages must
// come from make_page, since the end looks for its series X.
void expect_same_page(workfile& a, workfile& b) {
  EXPECT_EQ(a.Name(), b.Name());
  ASSERT_EQ(a.ObsCount(), b.ObsCount());
  EXPECT_EQ(a.FrequencyCode(), b.FrequencyCode());
  EXPECT_EQ(a.IsPanel(), b.IsPanel());
  EXPECT_EQ(a.Structure()->Describe(), b.Structure()->Describe());
  for (int i = 0; i < a.ObsCount(); ++i) EXPECT_EQ(a.ObsText(i), b.ObsText(i)) << i;
  EXPECT_EQ(a.Objects().size(), b.Objects().size());
  for (const auto& obj : a.Objects()) {
    // The constant series is part of the count above but is not compared itself.
    if (obj->GetName() == kConstSeriesName) continue;
    nobject* other = b.FindObject(obj->GetName(), 0, false);
    ASSERT_NE(other, nullptr) << obj->GetName().str();
    EXPECT_EQ(other->TypeCode(), obj->TypeCode()) << obj->GetName().str();
    if (auto* alpha = dynamic_cast<seriesAlpha*>(obj.get())) {
      auto* back = dynamic_cast<seriesAlpha*>(other);
      ASSERT_NE(back, nullptr);
      for (int i = 0; i < a.ObsCount(); ++i) EXPECT_EQ(alpha->Get(i), back->Get(i));
    } else if (auto* s = dynamic_cast<series*>(obj.get())) {
      auto* back = dynamic_cast<series*>(other);
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(s->Length(), back->Length());
      expect_same_doubles(s->Values(), back->Values(), s->Length(), s->GetName().str());
      EXPECT_EQ(s->FormatCode(), back->FormatCode());
    } else if (auto* m = dynamic_cast<BaseMatrix*>(obj.get())) {
      auto* back = dynamic_cast<BaseMatrix*>(other);
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(back->Rows(), m->Rows());
      ASSERT_EQ(back->Cols(), m->Cols());
      // The length is checked before the payloads because the comparison runs over m's length in
      // both.
      ASSERT_EQ(back->Length(), m->Length());
      expect_same_doubles(m->Payload(), back->Payload(), m->Length(), m->GetName().str());
    } else if (auto* smpl = dynamic_cast<sample*>(obj.get())) {
      auto* back = dynamic_cast<sample*>(other);
      ASSERT_NE(back, nullptr);
      // Samples are compared through Equals; the two specifications are only printed when that
      // fails.
      EXPECT_TRUE(smpl->Equals(*back)) << smpl->Spec().str() << " / " << back->Spec().str();
    }
  }
  EXPECT_TRUE(a.CurrentSample()->Equals(*b.CurrentSample()));
  auto* x = dynamic_cast<series*>(b.FindObject("X", 0, false));
  ASSERT_NE(x, nullptr);
  // SetDescription on the original is read back here as an attribute, under a name in lower case.
  EXPECT_EQ(x->AttributeText("description"), "Values of every kind");
}

// A pair of save settings with a label for the trace. The first setting is gzip and the second is
// compact, so {false, true} is plain text without indentation.
struct Form {
  JsonSaveSettings settings;
  const char* name;
};
const Form kForms[] = {{{false, false}, "plain indented"},
                       {{false, true}, "plain compact"},
                       {{true, false}, "gzip indented"},
                       {{true, true}, "gzip compact"}};

class JsonWorkfile : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // A fixed time keeps the clock from making two saves of the same workbook differ.
    set_workfile_clock([] { return int64_t{1700000000}; });
    char templ[] = "/tmp/tabrix-jswf-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  void TearDown() override {
    // Settings, clock and current page are shared by the whole process, so each is reset here for
    // the next test.
    set_json_save_settings(JsonSaveSettings{});
    set_workfile_clock(nullptr);
    set_current_workfile(nullptr);
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(JsonWorkfile, EveryPageStructureRoundTripsInEveryForm) {
  for (const Form& form : kForms) {
    set_json_save_settings(form.settings);
    for (const PageCase& c : kPages) {
      SCOPED_TRACE(std::string(c.name) + ", " + form.name);
      std::unique_ptr<workbook> book = make_book({c.kind});
      // The extension is in capitals on purpose: saving and opening have to recognize it all the
      // same.
      const std::string path = File(std::string(c.name) + ".WF2");
      ASSERT_TRUE(save_workbook(*book, vstring(path))) << ErrorCode();
      const std::vector<uint8_t> bytes = read_all(path);
      // Stops the test before the next line would index past the end of a very short file.
      ASSERT_GE(bytes.size(), 2u);
      // 0x1F 0x8B are the first two bytes of a gzip stream, and they must be there only if
      // compression was asked for.
      EXPECT_EQ(bytes[0] == 0x1F && bytes[1] == 0x8B, form.settings.gzip);
      std::unique_ptr<workbook> back = open_workbook(vstring(path));
      ASSERT_NE(back, nullptr) << ErrorCode();
      ASSERT_EQ(back->PageCount(), 1);
      expect_same_page(*book->PageAt(0), *back->PageAt(0));
      // Building the pages while opening must not leave the workbook marked as changed.
      EXPECT_FALSE(back->IsModified());
    }
  }
}

// The option words choose the form of one save over the settings, which they leave as they were.
TEST_F(JsonWorkfile, OptionWordsChooseCompressionAndIndentation) {
  // The settings are those in force before the save; gzip and indented are the form the file
  // should then have.
  struct Case {
    JsonSaveSettings settings;
    const char* words;
    bool gzip;
    bool indented;
  };
  // A word changes only its own side: "gzip" over {false, false} compresses and leaves the
  // indentation on. Case does not matter, as "NOJF" shows, and of two opposite words the last one
  // wins. Without words the settings decide.
  const Case cases[] = {{{false, false}, "gzip", true, true},     {{true, true}, "nogzip jf", false, true},
                        {{false, false}, "NOJF", false, false},   {{true, false}, "gzip,nogzip", false, true},
                        {{false, true}, "", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    set_json_save_settings(c.settings);
    std::unique_ptr<workbook> book = make_book({Kind::Annual});
    const std::string path = File("form.wf2");
    ASSERT_TRUE(save_workbook(*book, vstring(path), save_words(c.words)));
    EXPECT_EQ(json_save_settings().gzip, c.settings.gzip);
    EXPECT_EQ(json_save_settings().compact, c.settings.compact);
    const std::vector<uint8_t> bytes = read_all(path);
    EXPECT_EQ(bytes[0] == 0x1F && bytes[1] == 0x8B, c.gzip);
    // Compressed data may contain a newline byte by chance, so lines are counted only in plain
    // files.
    if (!c.gzip) {
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n') > 0, c.indented);
    }
    EXPECT_NE(open_workbook(vstring(path)), nullptr) << ErrorCode();
  }
}

TEST_F(JsonWorkfile, SeveralPagesKeepOrderNamesAndTheCurrentPage) {
  std::unique_ptr<workbook> book = make_book({Kind::Annual, Kind::Panel, Kind::Daily5});
  // Makes the second page current, so the position 1 expected below cannot come from a default of
  // the first page.
  book->SetCurrentPage(book->PageAt(1));
  const std::string path = File("Three Pages.wf2");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorCode();
  ASSERT_EQ(back->PageCount(), 3);
  for (int i = 0; i < 3; ++i) expect_same_page(*book->PageAt(i), *back->PageAt(i));
  EXPECT_EQ(back->CurrentPagePosition(), 1);
  EXPECT_EQ(back->Path().str(), path);
}

TEST_F(JsonWorkfile, SaveOpenSaveGivesIdenticalBytes) {
  // Both saves use the same file name in different directories, so nothing that depends on the
  // name can make the bytes differ.
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    set_json_save_settings(form.settings);
    std::unique_ptr<workbook> book = make_book({Kind::Quarterly, Kind::Panel});
    const std::string first = File("a/again.wf2");
    const std::string second = File("b/again.wf2");
    std::filesystem::create_directories(File("a"));
    std::filesystem::create_directories(File("b"));
    ASSERT_TRUE(save_workbook(*book, vstring(first)));
    std::unique_ptr<workbook> back = open_workbook(vstring(first));
    ASSERT_NE(back, nullptr) << ErrorCode();
    // Saves the workbook that was opened, not the one first built, so whatever opening lost or
    // changed shows up in the bytes.
    ASSERT_TRUE(save_workbook(*back, vstring(second)));
    EXPECT_EQ(read_all(first), read_all(second));
  }
}

// Strict parsers read the file (NA is null, no bare NaN), and Tabrix reads it back with its NAs.
TEST_F(JsonWorkfile, TheFileIsStrictJsonThatOtherParsersRead) {
  std::unique_ptr<workbook> book = make_book({Kind::Monthly});
  const std::string script = File("check.py");
  // Python's parser accepts bare NaN and Infinity unless told otherwise; parse_constant is called
  // for them and raises, which makes it strict. The assertions then check the NAs at observations
  // 1 and 7, exact numbers, the empty text and the escaped quote.
  std::ofstream(script) << "import json, sys\n"
                           "def bare(name):\n"
                           "    raise ValueError('not JSON: ' + name)\n"
                           "d = json.load(open(sys.argv[1]), parse_constant=bare)\n"
                           "p = d['_pages'][0]\n"
                           "assert p['range'] == 12 and p['page name'] == 'MONTHLY'\n"
                           "assert p['_objects'][0]['_oo'] == 1\n"
                           "x = [o for o in p['_objects'] if o.get('_name') == 'X'][0]\n"
                           "assert x['data'][1] is None and x['data'][7] is None\n"
                           "assert x['data'][0] == 1.5 and x['data'][11] == 1/3\n"
                           "n = [o for o in p['_objects'] if o.get('_name') == 'NAMES'][0]\n"
                           "assert n['data'][3] == '' and n['data'][0] == 'na\"me0'\n";
  const std::string js = File("check.js");
  // JSON.parse has no such leniency, so reading the file at all is most of this check. A wrong
  // value ends the script with exit code 1.
  std::ofstream(js) << "const d = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
                       "const x = d._pages[0]._objects.find(o => o._name === 'X');\n"
                       "if (x.data[1] !== null || x.data[0] !== 1.5) process.exit(1);\n";
  // A ".json" save is always plain indented text whatever the settings; ".wf2" follows them.
  set_json_save_settings(JsonSaveSettings{true, true});
  for (const char* name : {"check.json", "check.wf2"}) {
    SCOPED_TRACE(name);
    // Compression goes off for the ".wf2" file because both scripts read it as plain text.
    if (std::string(name) == "check.wf2") set_json_save_settings(JsonSaveSettings{false, true});
    const std::string path = File(name);
    ASSERT_TRUE(save_workbook(*book, vstring(path)));
    const std::vector<uint8_t> bytes = read_all(path);
    const std::string text(bytes.begin(), bytes.end());
    // The result is 0 only if the script ran to its end; an uncaught Python exception gives
    // another code. The file's text is printed on failure.
    EXPECT_EQ(std::system(("/usr/bin/python3 " + script + " '" + path + "'").c_str()), 0) << text;
    // Node is optional and is skipped where it is not installed, whereas the Python check is
    // required.
    if (std::filesystem::exists("/usr/bin/node"))
      EXPECT_EQ(std::system(("/usr/bin/node " + js + " '" + path + "'").c_str()), 0) << text;
    if (std::string(name) == "check.json") {
      // Indented by four spaces per level.
      EXPECT_NE(text.find("\n    \"_pages\": ["), std::string::npos);
      // The ".json" file is judged by its text and the scripts; only the ".wf2" file is opened
      // again below.
      continue;
    }
    std::unique_ptr<workbook> back = open_workbook(vstring(path));
    ASSERT_NE(back, nullptr) << ErrorCode();
    expect_same_page(*book->PageAt(0), *back->PageAt(0));
    auto* x = dynamic_cast<series*>(back->PageAt(0)->FindObject("X", 0, false));
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(IsNAExact(x->Value(1)));
    EXPECT_EQ(x->Value(0), 1.5);
  }
}

TEST_F(JsonWorkfile, TruncatedOrFlippedFilesAreABadFile) {
  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip ? "gzip" : "plain");
    set_json_save_settings(JsonSaveSettings{gzip, true});
    auto book = std::make_unique<workbook>();
    auto page = std::make_unique<workfile>();
    // Three observations keep the file short, which matters because the loops below open a damaged
    // copy for each of its bytes, twice.
    page->InitializeDated(10, "1990", 3);
    page->SetName("small");
    series* x = add(*page, std::make_unique<series>(*page), "X");
    x->SetValue(1, 2.5);
    add(*page, std::make_unique<seriesAlpha>(*page, 4), "A");
    book->AddPage(std::move(page));
    const std::string path = File("small.wf2");
    ASSERT_TRUE(save_workbook(*book, vstring(path)));
    const std::vector<uint8_t> good = read_all(path);
    const std::string damaged = File("damaged.wf2");
    // Runs from the empty file up to the one that lacks only its last byte, and even that one has
    // to be refused.
    for (size_t n = 0; n < good.size(); ++n) {
      write_all(damaged, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_EQ(open_workbook(vstring(damaged)), nullptr) << n;
      EXPECT_EQ(ErrorCode(), kErrBadWorkfile) << n;
      ClearError();
    }
    // A flipped byte either still makes a workfile (a digit of a value) or is a bad file.
    int rejected = 0;
    for (size_t i = 0; i < good.size(); ++i) {
      std::vector<uint8_t> bytes = good;
      // Turns all eight bits of one byte, so 0x31 becomes 0xCE. Each round starts from a fresh
      // copy, so only one byte is wrong at a time.
      bytes[i] ^= 0xFF;
      write_all(damaged, bytes);
      std::unique_ptr<workbook> back = open_workbook(vstring(damaged));
      if (!back) {
        ++rejected;
        EXPECT_EQ(ErrorCode(), kErrBadWorkfile) << i;
      }
      // Clears the code whether or not the file opened, so the next round is judged by its own
      // error.
      ClearError();
    }
    // More than half of the changes must be refused: for a file of 400 bytes at least 201. A
    // reader that accepted nearly everything would pass the loop but fail here.
    EXPECT_GT(rejected, static_cast<int>(good.size()) / 2);
  }
}

// Members whose values do not hold up (sizes, ranges, kinds, NaN where a count belongs) are a
// bad file, and a claimed size is never allocated before the values are there.
TEST_F(JsonWorkfile, MembersThatDoNotHoldUpAreABadFile) {
  // The compact form has no blank after a colon, and the search texts below depend on that.
  set_json_save_settings(JsonSaveSettings{false, true});
  auto book = std::make_unique<workbook>();
  auto page = std::make_unique<workfile>();
  page->InitializeDated(10, "1990", 3);
  page->SetName("small");
  add(*page, std::make_unique<series>(*page), "X");
  add(*page, std::make_unique<seriesAlpha>(*page, 4), "A");
  add(*page, std::make_unique<Matrix>(2, 2), "M");
  book->AddPage(std::move(page));
  const std::string path = File("small.wf2");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  const std::vector<uint8_t> bytes = read_all(path);
  const std::string good(bytes.begin(), bytes.end());
  // The first place where from occurs in the good file is replaced by to.
  struct Case {
    const char* from;
    const char* to;
  };
  // Some rows are well formed and only disagree with the rest of the file. A range of 4 has just
  // three values behind it, three rows do not fit the four matrix values, and renaming X to A
  // repeats a name. 16384 rows and columns claim 268435456 elements where only four are present.
  const Case cases[] = {
      {"\"range\":3", "\"range\":-1"},
      {"\"range\":3", "\"range\":NaN"},
      {"\"range\":3", "\"range\":1e300"},
      {"\"range\":3", "\"range\":4"},
      {"\"version\":", "\"version\":-"},
      {"\"width\":4", "\"width\":0"},
      {"\"width\":4", "\"width\":9000"},
      {"\"rows\":2,\"columns\":2", "\"rows\":16384,\"columns\":16384"},
      {"\"rows\":2", "\"rows\":3"},
      {"\"_type\":\"matrix\"", "\"_type\":\"sym\""},
      {"\"_type\":\"matrix\"", "\"_type\":\"table\""},
      {"\"_oo\":1", "\"_oo\":0"},
      {"\"time index\":-1", "\"time index\":0"},
      {"\"_name\":\"X\"", "\"_name\":\"\""},
      {"\"_name\":\"X\"", "\"_name\":\"A\""},
      {"\"_name\":\"X\"", "\"_name\":7"},
      {"\"origin ms\":0", "\"origin ms\":86400000"},
  };
  const std::string damaged = File("damaged.wf2");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    std::string text = good;
    const size_t at = text.find(c.from);
    // If the writer spelled a member differently the case would test nothing, so a text that is
    // not found ends the test.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    write_all(damaged, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(open_workbook(vstring(damaged)), nullptr);
    EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
    ClearError();
  }
}

// Deep nesting costs the parser heap, not stack: no crash, just a page that is no page.
TEST_F(JsonWorkfile, DeeplyNestedTextIsABadFileNotACrash) {
  // Half a million levels would take as many nested calls in a recursive parser, while the file
  // itself is only about one megabyte. The brackets are balanced, so what is wrong is that the
  // page is an array.
  const int depth = 500000;
  const std::string text = "{\"_pages\":[" + std::string(depth, '[') + std::string(depth, ']') + "]}";
  const std::string path = File("deep.wf2");
  write_all(path, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(open_workbook(vstring(path)), nullptr);
  EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
}

// A disk that fills during the save: the save fails with error 48 and the old file stays.
TEST_F(JsonWorkfile, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip ? "gzip" : "plain");
    const std::string path = File("full.wf2");
    write_all(path, {'o', 'l', 'd'});
    // The size limit and the ignored signal apply to a whole process, so the save runs in a child
    // and the test process keeps its own state.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writing past the limit would otherwise end the child by signal. With SIGXFSZ ignored the
      // write fails with an error, as it does on a full disk.
      std::signal(SIGXFSZ, SIG_IGN);
      // No file written by the child can grow beyond 4096 bytes.
      rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      set_json_save_settings(JsonSaveSettings{gzip, false});
      auto book = std::make_unique<workbook>();
      auto page = std::make_unique<workfile>();
      page->InitializeUndated(100000);
      series* x = add(*page, std::make_unique<series>(*page), "X");
      // These fractions have many different digits, so even the gzip form of 100000 of them is far
      // larger than the limit.
      for (int i = 0; i < 100000; ++i) x->SetValue(i, 1.0 / (i + 3));
      book->AddPage(std::move(page));
      const bool saved = save_workbook(*book, vstring(path));
      // _exit skips destructors and exit handlers, so the child neither removes the directory the
      // parent still needs nor reports test results of its own. Code 0 means that the save failed
      // and failed with kErrWriting.
      _exit(!saved && ErrorCode() == kErrWriting ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_all(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    size_t files = 0;
    // Counts regular files only; the one expected is the target that still holds the old text.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind
  }
}

}  // namespace
