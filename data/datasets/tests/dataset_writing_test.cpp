// Export of a page to foreign datasets: what is written (read back by pandas where it is
// installed), which saves go to the dataset library, and that a failed export never touches a
// file that was there or leaves one that was not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_library.h"
#include "data/datasets/dataset_writing.h"
#include "data/datasets/export_foreign.h"
#include "libs/tabrixio/interface/tabrixio.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

namespace fs = std::filesystem;

class ExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeDated(10, "2000", 4);
    set_current_workfile(&page);
    auto x = std::make_unique<series>(page);
    const double xs[] = {1.5, dNA, -2, 1e6};
    for (int i = 0; i < 4; ++i) x->SetValue(i, xs[i]);
    x->SetName("X", false);
    page.AddObject(std::move(x));
    auto a = std::make_unique<seriesAlpha>(page, 8);
    a->SetText(0, "a, b");
    a->SetText(1, "plain");
    a->SetName("NAME", false);
    page.AddObject(std::move(a));
    folder = fs::temp_directory_path() /
             // The process id keeps runs in other build trees out of this folder.
             ("tabrix-export-" + std::to_string(::getpid()) + "-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    ClearError();
    set_current_workfile(nullptr);
    fs::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Export(const std::string& text, const std::vector<std::string>& words) {
    CommandOptions options;
    if (options.Fill(words, kSaveCommandOptions, "WFSAVE")) export_foreign_dataset(vstring(text), options, nullptr);
    return ErrorCode();
  }
  // The files of the folder: a failed export leaves no temporary file behind.
  int FileCount() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  bool Pandas(const std::string& read, const std::string& outName) {
    const std::string script = "/usr/bin/python3 -c \"import pandas as p; d=" + read +
                               "; print(list(d.columns)); print(d.values.tolist())\" > " + Path(outName) + " 2>&1";
    return std::system(script.c_str()) == 0;
  }
  static bool HasPython(const std::string& modules) {
    return fs::exists("/usr/bin/python3") &&
           std::system(("/usr/bin/python3 -c 'import " + modules + "' >/dev/null 2>&1").c_str()) == 0;
  }

  workfile page;
  fs::path folder;
};

// Where a save goes by its type word and the target's extension; a type that names nothing a
// save writes is refused, where it used to save a workfile.
TEST_F(ExportTest, TheTargetOfASave) {
  struct Case {
    const char* target;
    const char* word;
    SaveTarget kind;
    const char* message;
  } cases[] = {
      {"out.csv", "", SaveTarget::kForeignDataset, ""},
      {"out", "type=stata", SaveTarget::kForeignDataset, ""},
      {"out", "t=CSV", SaveTarget::kForeignDataset, ""},
      {"OUT.XLSX", "", SaveTarget::kForeignDataset, ""},
      {"out.wf1", "", SaveTarget::kWorkfile, ""},
      {"out", "", SaveTarget::kWorkfile, ""},
      {"out.WF2", "", SaveTarget::kKeyedWorkfile, ""},
      {"out", "type=json", SaveTarget::kKeyedWorkfile, ""},
      {"out", "type=wf2", SaveTarget::kKeyedWorkfile, ""},
      {"out.csv", "type=wf1", SaveTarget::kWorkfile, ""},
      {"out", "type=bogus", SaveTarget::kWorkfile, "'type=bogus' is an invalid option for WFSAVE."},
      {"out", "type=prg", SaveTarget::kWorkfile, "'type=prg' is an invalid option for WFSAVE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.word);
    CommandOptions options;
    ASSERT_TRUE(options.Fill(*c.word ? std::vector<std::string>{c.word} : std::vector<std::string>{},
                             kSaveCommandOptions, "WFSAVE"));
    SaveTarget got = SaveTarget::kWorkfile;
    EXPECT_EQ(save_target_of(vstring(c.target), options, got), !*c.message);
    EXPECT_EQ(ErrorMessage().str(), c.message);
    if (!*c.message) {
      EXPECT_EQ(got, c.kind);
    }
    ClearError();
  }
}

TEST_F(ExportTest, CsvWithDates) {
  ASSERT_EQ(Export(Path("out.csv"), {}), 0) << ErrorMessage().str();
  const std::string bytes = Read("out.csv");
  EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1).find("x"), bytes.find("x"));
  if (!HasPython("pandas")) GTEST_SKIP() << "python3 with pandas is not installed";
  ASSERT_TRUE(Pandas("p.read_csv('" + Path("out.csv") + "', keep_default_na=False, na_values=['NA'])", "p.txt"));
  EXPECT_EQ(Read("p.txt"),
            "['_date_', 'x', 'name']\n"
            "[['2000-01-01', 1.5, 'a, b'], ['2001-01-01', nan, 'plain'], ['2002-01-01', -2.0, nan], "
            "['2003-01-01', 1000000.0, nan]]\n");
}

// ATTR adds a row per attribute some written series fills, under a first column naming the rows;
// ATTRC adds the conversion methods and remarks.
// Day numbers (days since 0001-01-01, from Python's date.toordinal() - 1) with a date format.
TEST_F(ExportTest, DateFormattedSeries) {
  auto add = [&](const char* name, const std::vector<double>& values) {
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    s->SetFormatCode(kFormatKindDay);
    s->SetName(name, false);
    page.AddObject(std::move(s));
  };
  add("YEARS", {730119, 730485, 730850, 731215});  // the page's dates: it is the date column
  add("WHEN", {733937, dNA, 730119, 733937});     // 2010-06-15 and 2000-01-01
  add("NEG", {-3, dNA, -2, -1});                   // no valid date among them: numbers
  ASSERT_EQ(Export(Path("d.csv") + " @keep x years when neg", {}), 0) << ErrorMessage().str();
  EXPECT_EQ(Read("d.csv"),
            "years,x,when,neg\r\n"
            "2000-01-01,1.5,2010-06-15,-3\r\n"
            "2001-01-01,NA,NA,NA\r\n"
            "2002-01-01,-2,2000-01-01,-2\r\n"
            "2003-01-01,1e+06,2010-06-15,-1\r\n");
}

TEST_F(ExportTest, AttributeRows) {
  auto* x = dynamic_cast<series*>(page.FindObject(vstring("X"), 0, false));
  ASSERT_NE(x, nullptr);
  x->SetDescription("Gross product");
  x->SetUnits("dollars");
  ASSERT_EQ(Export(Path("a.csv") + " @keep x name", {"noid", "attr"}), 0) << ErrorMessage().str();
  // Missing values are written as NA; the names column is empty on data rows.
  EXPECT_EQ(Read("a.csv"),
            "Name,x,name\r\n"
            "Description,Gross product,\r\n"
            "Units,dollars,\r\n"
            ",1.5,\"a, b\"\r\n"
            ",NA,plain\r\n"
            ",-2,NA\r\n"
            ",1e+06,NA\r\n");
  ASSERT_EQ(Export(Path("c.csv") + " @keep x", {"noid", "attrc"}), 0) << ErrorMessage().str();
  const std::string c = Read("c.csv");
  EXPECT_NE(c.find("\r\nConvert_hilo,default\r\nConvert_lohi,default\r\n"), std::string::npos) << c;
  if (!HasPython("pandas")) GTEST_SKIP() << "python3 with pandas is not installed";
  ASSERT_TRUE(Pandas("p.read_csv('" + Path("a.csv") + "', keep_default_na=False, na_values=['NA'])", "p.txt"));
  EXPECT_EQ(Read("p.txt"),
            "['Name', 'x', 'name']\n"
            "[['Description', 'Gross product', ''], ['Units', 'dollars', ''], ['', '1.5', 'a, b'], "
            "['', nan, 'plain'], ['', '-2', nan], ['', '1e+06', nan]]\n");
  // A worksheet gets the same rows.
  ASSERT_EQ(Export(Path("a.xlsx") + " @keep x", {"noid", "attr", "type=excelxml"}), 0) << ErrorMessage().str();
  if (!HasPython("openpyxl")) return;
  ASSERT_TRUE(Pandas("p.read_excel('" + Path("a.xlsx") + "', header=None)", "x.txt")) << Read("x.txt");
  EXPECT_EQ(Read("x.txt"),
            "[0, 1]\n"
            "[['Name', 'x'], ['Description', 'Gross product'], ['Units', 'dollars'], [nan, 1.5], [nan, nan], "
            "[nan, -2], [nan, 1000000]]\n");
}

TEST_F(ExportTest, KeepDropAndSample) {
  ASSERT_EQ(Export(Path("k.csv") + " @keep x name @drop name @smpl 2001 2002", {"noid"}), 0) << ErrorMessage().str();
  EXPECT_EQ(Read("k.csv"), "x\r\nNA\r\n-2\r\n");
}

TEST_F(ExportTest, FailuresKeepTheFileThatWasThere) {
  std::ofstream(Path("old.csv")) << "old contents\n";
  // Nothing selected.
  EXPECT_NE(Export(Path("old.csv") + " @keep nothing*", {}), 0);
  ClearError();
  EXPECT_NE(Export(Path("new.csv") + " @keep nothing*", {}), 0);
  ClearError();
  // MODE=CREATE over an existing file: a program is refused.
  ProgramRunHooks hooks;
  hooks.inProgram = [] { return true; };
  SetProgramRunHooks(hooks);
  EXPECT_EQ(Export(Path("old.csv"), {"mode=create"}), kErrLibraryMessage);
  SetProgramRunHooks(ProgramRunHooks());
  ClearError();
  EXPECT_EQ(Read("old.csv"), "old contents\n");
  EXPECT_FALSE(fs::exists(Path("new.csv")));
  EXPECT_EQ(FileCount(), 1);
  // A successful overwrite replaces it.
  ASSERT_EQ(Export(Path("old.csv") + " @keep x", {"noid"}), 0);
  EXPECT_EQ(Read("old.csv"), "x\r\n1.5\r\nNA\r\n-2\r\n1e+06\r\n");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ExportTest, ValueMapsAsLabelsOrAsTables) {
  auto map = std::make_unique<ValMap>();
  map->AddEntry("1", "one", false, false);
  map->AddEntry("2", "two", false, false);
  map->RebuildIndex();
  map->SetName("VM", false);
  ValMap* vm = map.get();
  page.AddObject(std::move(map));
  auto k = std::make_unique<series>(page);
  for (int i = 0; i < 4; ++i) k->SetValue(i, i % 2 ? 2 : 1);
  k->SetValue(3, 7);
  k->SetName("K", false);
  k->SetValueMapName("VM");
  k->SetValueMap(vm);
  page.AddObject(std::move(k));
  // Text holds the labels (a value without one keeps its own text).
  ASSERT_EQ(Export(Path("m.csv") + " @keep k", {"noid"}), 0) << ErrorMessage().str();
  EXPECT_EQ(Read("m.csv"), "k\r\none\r\ntwo\r\none\r\n7\r\n");
  ASSERT_EQ(Export(Path("m2.csv") + " @keep k", {"noid", "nomapval"}), 0) << ErrorMessage().str();
  EXPECT_EQ(Read("m2.csv"), "k\r\n1\r\n2\r\n1\r\n7\r\n");
  // Stata keeps the values and writes the map as a value-label table; the map's own name is
  // taken by the map, so the table is vm01.
  ASSERT_EQ(Export(Path("m.dta") + " @keep k", {"noid"}), 0) << ErrorMessage().str();
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 100, Path("m.dta").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0);
  int count = 0;
  ASSERT_EQ(DsGetTableCount(h, &count), 0);
  std::vector<std::string> labelTables;
  for (int i = 0; i < count; ++i) {
    char name[64] = {0}, description[64] = {0};
    int kind = -1;
    ASSERT_EQ(DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, i), 0);
    if (kind == 1) labelTables.push_back(name);
  }
  EXPECT_EQ(labelTables, std::vector<std::string>{"vm01"});
  DsCloseDataset(h);
}

// The value-label tables of a Stata file, by name.
std::vector<std::string> label_tables(const std::string& path) {
  std::vector<std::string> names;
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, 100, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0) != 0) return {"<unreadable>"};
  int count = 0;
  DsGetTableCount(h, &count);
  for (int i = 0; i < count; ++i) {
    char name[64] = {0}, description[64] = {0};
    int kind = -1;
    if (DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, i) == 0 && kind == 1)
      names.push_back(name);
  }
  DsCloseDataset(h);
  return names;
}

TEST_F(ExportTest, MapsChosenByPattern) {
  for (const char* name : {"VMA", "VMB", "OTHER"}) {
    auto map = std::make_unique<ValMap>();
    map->AddEntry("1", "one", false, false);
    map->RebuildIndex();
    map->SetName(name, false);
    page.AddObject(std::move(map));
  }
  // A text-only map has no number key for a value-label table.
  auto text = std::make_unique<ValMap>();
  text->AddEntry("\"a\"", "letter a", false, false);
  text->RebuildIndex();
  text->SetName("VMTEXT", false);
  page.AddObject(std::move(text));
  struct Case {
    const char* keywords;
    std::vector<std::string> tables;
  } cases[] = {
      {" @keep x @keepmap vm*", {"vma01", "vmb01"}},
      {" @keep x @keepmap vm* @dropmap vmb", {"vma01"}},
      {" @keep x @dropmap vm*", {"other01"}},
      // No series: the maps alone are written.
      {" @keep x @drop x @keepmap other", {"other01"}},
  };
  for (const Case& c : cases) {
    fs::remove(Path("p.dta"));
    ASSERT_EQ(Export(Path("p.dta") + c.keywords, {"noid"}), 0) << c.keywords << ": " << ErrorMessage().str();
    std::vector<std::string> tables = label_tables(Path("p.dta"));
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, c.tables) << c.keywords;
  }
  // Neither series nor maps.
  EXPECT_EQ(Export(Path("p.dta") + " @keep x @drop x @keepmap nothing*", {"noid"}), kErrLibraryMessage);
}

TEST_F(ExportTest, StataAndXlsxReadBackByPandas) {
  struct Target {
    const char* file;
    const char* type;
    const char* modules;
    const char* reader;
  };
  const Target targets[] = {{"out.dta", "stata", "pandas", "p.read_stata('%s')"},
                            {"out.xlsx", "excelxml", "pandas, openpyxl", "p.read_excel('%s')"}};
  for (const Target& t : targets) {
    SCOPED_TRACE(t.file);
    ClearError();
    if (Export(Path(t.file) + " @keep x", {"noid", std::string("type=") + t.type}) != 0) {
      // The format may not be in the dataset library yet.
      ADD_FAILURE_AT(__FILE__, __LINE__) << "export failed: " << ErrorMessage().str();
      continue;
    }
    if (!HasPython(t.modules)) continue;
    char reader[512];
    std::snprintf(reader, sizeof reader, t.reader, Path(t.file).c_str());
    ASSERT_TRUE(Pandas(reader, "r.txt")) << Read("r.txt");
    const std::string got = Read("r.txt");
    EXPECT_NE(got.find("'x'"), std::string::npos) << got;
    EXPECT_NE(got.find("1.5"), std::string::npos) << got;
    EXPECT_NE(got.find("1000000.0"), std::string::npos) << got;
  }
}

}  // namespace
