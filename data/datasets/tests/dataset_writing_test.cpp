// Export of a page to foreign datasets: what is written (read back by pandas where it is
// installed), which saves go to the dataset library, and that a failed export never touches a
// file that was there or leaves one that was not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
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
  set_program_run_hooks(hooks);
  EXPECT_EQ(Export(Path("old.csv"), {"mode=create"}), kErrLibraryMessage);
  set_program_run_hooks(ProgramRunHooks());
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

// What another program reads back from a written file: per column its type (pandas' dtype, or
// haven's SPSS display format) and its values, NA as NaN.
struct ReadColumn {
  std::string type;
  std::vector<double> values;
};
using ReadBack = std::map<std::string, ReadColumn>;

// Lines "name type value value ..." as the reader scripts below print them.
ReadBack parse_read_back(const std::string& text) {
  ReadBack out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, type, word;
    if (!(words >> name >> type)) continue;
    ReadColumn& c = out[name];
    c.type = type;
    while (words >> word) c.values.push_back(word == "NA" ? std::nan("") : std::strtod(word.c_str(), nullptr));
  }
  return out;
}

// Every numeric writer's choice of storage, checked by R haven and pandas reading what it wrote:
// whole numbers may take a small integer type, anything else (logs, draws, 1e9+0.5) must come
// back whole, NA as missing.
TEST_F(ExportTest, NumericColumnsReadBackWholeByOtherPrograms) {
  std::map<std::string, std::vector<double>> columns;
  std::mt19937_64 engine(29);
  std::normal_distribution<double> draw(0.0, 1.0);
  for (int k = 0; k < 4; ++k) {  // the page's four observations
    columns["ints"].push_back(k + 1);
    columns["wide"].push_back((k - 2) * 300000.0);
    columns["lg"].push_back(std::log(k + 2.0));
    columns["draw"].push_back(draw(engine));
    columns["big"].push_back(1e9 + 0.5 + k);
    columns["nas"].push_back(k == 3 ? dNA : k);
    columns["lgna"].push_back(k == 1 ? dNA : std::log(k + 2.0));
    columns["dec"].push_back(1.5 + 0.25 * k);
    columns["neg"].push_back(-1.5 - 0.25 * k);
    columns["tens"].push_back(1e10 * (k + 1));  // whole, but beyond a 32-bit integer
  }
  std::string keep = " @keep";
  for (const auto& [name, values] : columns) {
    auto s = std::make_unique<series>(page);
    for (size_t k = 0; k < values.size(); ++k) s->SetValue(static_cast<int>(k), values[k]);
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    s->SetName(upper.c_str(), false);
    page.AddObject(std::move(s));
    keep += " " + name;
  }
  const bool haven = std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") == 0;
  const bool pandas = HasPython("pandas");
  const bool openpyxl = HasPython("pandas, openpyxl");
  if (!haven && !pandas) GTEST_SKIP() << "neither R with haven nor python3 with pandas is installed";

  // R prints SPSS display formats (where the file has them) as the type.
  auto r_script = [&](const std::string& reader, const std::string& file) {
    return "library(haven); d <- " + reader + "('" + Path(file) +
           "'); for (n in names(d)) { f <- attr(d[[n]], 'format.spss'); "
           "cat(tolower(n), if (is.null(f)) class(d[[n]])[1] else f, "
           "ifelse(is.na(d[[n]]), 'NA', sprintf('%.17g', as.numeric(d[[n]]))), '\\n') }\n";
  };
  // pandas reads an IBM zero as 16^-65 (it has no zero case); that is put back to 0.
  auto python_script = [&](const std::string& reader, const std::string& file) {
    return "import pandas as p\nd = p." + reader + "('" + Path(file) +
           "')\nfor c in d.columns:\n    v = d[c].mask(d[c].abs() < 1e-70, 0.0) if d[c].dtype.kind == 'f' else d[c]\n"
           "    print(c.lower(), d[c].dtype, *['NA' if x != x else repr(float(x)) for x in v])\n";
  };
  struct Reader {
    bool available;
    const char* program;  // "R" or "python"
    const char* function;
  };
  struct Target {
    const char* file;
    std::vector<std::string> options;
    std::vector<Reader> readers;
  };
  const Reader dta_r{haven, "R", "read_dta"}, dta_py{pandas, "python", "read_stata"};
  const Target targets[] = {
      {"out.dta", {"type=stata"}, {dta_r, dta_py}},
      {"v8.dta", {"type=stata", "s=v8"}, {dta_r, dta_py}},
      {"v7se.dta", {"type=stata", "s=v7/se"}, {dta_r, dta_py}},
      {"v6.dta", {"type=stata", "s=v6"}, {dta_r, dta_py}},
      {"v5.dta", {"type=stata", "s=v5"}, {dta_r, dta_py}},
      {"out.xpt", {"type=sasxport"}, {{haven, "R", "read_xpt"}, {pandas, "python", "read_sas"}}},
      {"out.sav", {"type=spss"}, {{haven, "R", "read_sav"}}},
      {"out.por", {"type=spssport"}, {{haven, "R", "read_por"}}},
      {"out.xlsx", {"type=excelxml"}, {{openpyxl, "python", "read_excel"}}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.file);
    ClearError();
    std::vector<std::string> options = t.options;
    options.push_back("noid");
    ASSERT_EQ(Export(Path(t.file) + keep, options), 0) << ErrorMessage().str();
    for (const Reader& r : t.readers) {
      if (!r.available) continue;
      SCOPED_TRACE(r.function);
      const bool isR = std::string(r.program) == "R";
      std::ofstream(Path("read.script")) << (isR ? r_script(r.function, t.file) : python_script(r.function, t.file));
      const std::string command = std::string(isR ? "Rscript " : "/usr/bin/python3 ") + Path("read.script") + " > " +
                                  Path("read.txt") + " 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << Read("read.txt");
      const ReadBack got = parse_read_back(Read("read.txt"));
      for (const auto& [name, want] : columns) {
        SCOPED_TRACE(name);
        const auto it = got.find(name);
        ASSERT_NE(it, got.end()) << Read("read.txt");
        ASSERT_EQ(it->second.values.size(), want.size()) << Read("read.txt");
        for (size_t k = 0; k < want.size(); ++k) {
          if (std::isnan(want[k])) {
            EXPECT_TRUE(std::isnan(it->second.values[k])) << k;
            continue;
          }
          // Tight enough to tell 1e9+0.5 from a float's 1e9.
          EXPECT_NEAR(it->second.values[k], want[k], 1e-12 * std::max(1.0, std::fabs(want[k]))) << k;
        }
      }
      // The storage chosen: the smallest integer types for whole numbers, doubles otherwise;
      // SPSS shows decimals for all but whole numbers.
      const std::string function = r.function;
      if (function == "read_stata") {
        EXPECT_EQ(got.at("ints").type, "int8");
        EXPECT_EQ(got.at("wide").type, "int32");
        for (const char* name : {"lg", "draw", "big", "dec", "neg", "tens"}) EXPECT_EQ(got.at(name).type, "float64") << name;
      } else if (function == "read_sav") {
        EXPECT_EQ(got.at("ints").type, "F4.0");
        for (const char* name : {"lg", "draw", "big", "lgna"}) EXPECT_EQ(got.at(name).type, "F10.2") << name;
        // Decimal columns show every digit: 2.25 needs its point, -2.25 its sign, 4e10 eleven digits.
        EXPECT_EQ(got.at("dec").type, "F4.2");
        EXPECT_EQ(got.at("neg").type, "F5.2");
        EXPECT_EQ(got.at("tens").type, "F11.0");
      }
    }
  }
}

}  // namespace
