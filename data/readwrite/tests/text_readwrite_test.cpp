// READ and WRITE of delimited text: how a file is cut into items, the header guess, naming and
// dropping new series, the written form, and a CSV read back by pandas.
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/objects/object_method.h"
#include "data/readwrite/tests/readwrite_fixture.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/readwrite/matrix_read_write.h"
#include "data/workfile/sample/sample.h"

namespace {

// The page has four observations but just the first two are compared, so an expected list such as
// {1, na} means one line was read and the next observation stayed empty.
struct TextCase {
  const char* name;
  const char* bytes;
  std::vector<std::string> words;
  std::vector<double> p, q, r;  // the first two observations of P, Q and R
};

// P, Q and R live on from case to case. A one-line case after a two-line one therefore also checks
// that the old second value is replaced by NA.
TEST_F(ReadWriteTest, TextItemsBecomeValues) {
  const double na = dNA;
  // In "1,2,,3" the empty item takes R's place and 3 is not stored; with mult the two commas count
  // as one and R gets 3. With norect line ends do not matter: "1 2" and "3 4 5 6" are dealt out as
  // 1 2 3, then 4 5 6. An unclosed quote makes "1,2,3" a single text, so the first observation is
  // NA in all three series and the next line is read normally. The cases with a text in the first
  // line use nonames so that it is not taken for a header.
  const TextCase cases[] = {
      {"empty item", "1,2,,3\n", {"d=c"}, {1, na}, {2, na}, {na, na}},
      {"many as one", "1,2,,3\n", {"d=c", "mult"}, {1, na}, {2, na}, {3, na}},
      {"blank delimited", "1  2 3\n4 5 6\n", {}, {1, 4}, {2, 5}, {3, 6}},
      {"comment line", "#note\n1,2,3\n", {"comment=#"}, {1, na}, {2, na}, {3, na}},
      {"exponent D", "1.5D3,2d-1,7\n", {}, {1500, na}, {0.2, na}, {7, na}},
      {"currency and commas", "$1,234 (2) 3\n", {"d=s", "currency=$", "allowcomma", "negparen"}, {1234, na}, {-2, na}, {3, na}},
      {"empty parentheses are text", "() 1 2\n", {"d=s", "negparen", "nonames"}, {na, na}, {1, na}, {2, na}},
      {"carriage returns alone", "1,2,3\r4,5,6\r", {}, {1, 4}, {2, 5}, {3, 6}},
      {"NA code", "-99,2,NA\n", {"na=-99"}, {na, na}, {2, na}, {na, na}},
      {"quotes end at the line end", "\"1,2,3\n4,5,6\n", {"nonames"}, {na, 4}, {na, 5}, {na, 6}},
      {"skipped columns and rows", "junk\n0,1,2,3\n", {"skiprow=1", "skipcol=1"}, {1, na}, {2, na}, {3, na}},
      {"not rectangular", "1 2\n3 4 5 6\n", {"d=s", "norect"}, {1, 4}, {2, 5}, {3, 6}},
      {"series in rows", "1,2\n3,4\n5,6\n", {"t"}, {1, 2}, {3, 4}, {5, 6}},
      {"no final line end", "1,2,3", {}, {1, na}, {2, na}, {3, na}},
  };
  for (const TextCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    ClearError();
    const std::string path = WriteFile("in.txt", tc.bytes);
    ASSERT_EQ(Run(false, path + " p q r", tc.words), 0);
    for (const auto& [name, want] : {std::pair{"P", tc.p}, std::pair{"Q", tc.q}, std::pair{"R", tc.r}}) {
      const std::vector<double> got = Values(name);
      // The length is asserted first because the two elements below are read without a bounds
      // check.
      ASSERT_EQ(got.size(), 4u) << name;
      expect_values({got[0], got[1]}, want);
    }
  }
}

// The $ after a name makes that series hold text. A comma inside quotes does not split the item,
// and a doubled quote stands for one; the fourth observation has no line and stays NA in N.
TEST_F(ReadWriteTest, QuotedTextsIntoAlphaSeries) {
  const std::string path = WriteFile("in.csv", "1,\"a,b\"\n2,\"say \"\"hi\"\"\"\n3,plain\n");
  ASSERT_EQ(Run(false, path + " n t $", {"nonames"}), 0);
  auto* t = static_cast<seriesAlpha*>(Find("T"));
  ASSERT_TRUE(t && t->IsAlpha());
  EXPECT_EQ(t->GetText(0).str(), "a,b");
  EXPECT_EQ(t->GetText(1).str(), "say \"hi\"");
  EXPECT_EQ(t->GetText(2).str(), "plain");
  expect_values(Values("N"), {1, 2, 3, dNA});
}

// Two lines are cut but one notice is expected, since a series is reported once however many of
// its texts were too long. The whole report is compared, so nothing else may be added to it.
TEST_F(ReadWriteTest, CutTextsAreReported) {
  const std::string longText(static_cast<size_t>(max_alpha_length()) + 10, 'z');
  ASSERT_EQ(Run(false, WriteFile("long.csv", longText + "\n" + longText + "\n") + " t $", {"nonames"}), 0);
  EXPECT_EQ(static_cast<seriesAlpha*>(Find("T"))->GetText(0).len(), max_alpha_length());
  EXPECT_EQ(report, std::vector<std::string>{"Texts read into T were cut to " + std::to_string(max_alpha_length()) +
                                             " characters."});
}

TEST_F(ReadWriteTest, HeaderLineIsGuessed) {
  struct Guess {
    const char* bytes;
    std::vector<std::string> words;
    const char* first;   // the name the first series gets
    double value;        // its first observation
  };
  // One item that is not a number is enough to make the line a header: "1 y" names the first
  // series _1, and the value 1 is not read as data. With nonames the line "x y" is data, so the
  // first observation is NA. Skipped rows are passed over before the guess is made.
  const Guess cases[] = {
      {"x y\n1 2\n", {}, "X", 1},
      {"1 2\n3 4\n", {}, "SER01", 1},
      {"1 y\n3 4\n", {}, "_1", 3},
      {"x y\n1 2\n", {"nonames"}, "SER01", dNA},
      {"junk\njunk\nx,y\n1,2\n", {"skiprow=2"}, "X", 1},
  };
  for (const Guess& g : cases) {
    SCOPED_TRACE(g.bytes);
    // Each case needs a page of its own, because the expected SER01 and X depend on those names
    // being free.
    workfile fresh;
    fresh.InitializeDated(10, "2000", 4);
    set_current_workfile(&fresh);
    SeriesListTarget target(fresh);
    ForeignFileOptions options;
    ForeignRunResult result;
    // The bare 2 is a count, not a name, so the read makes two new series and has to name them.
    read_write_foreign(target, options, false, WriteFile("g.txt", g.bytes) + " 2", rw_words(g.words), result);
    ASSERT_EQ(ErrorCode(), 0);
    nobject* obj = fresh.FindObject(vstring(g.first), 0, false);
    ClearError();
    ASSERT_TRUE(obj) << g.first;
    const double v = static_cast<series*>(obj)->Value(0);
    if (IsNA(g.value)) EXPECT_TRUE(IsNA(v));
    else EXPECT_EQ(v, g.value);
    // The fixture's page is made current again before fresh is destroyed at the end of this pass,
    // so the current page does not dangle.
    set_current_workfile(&page);
  }
}

TEST_F(ReadWriteTest, CountReadNamesAndDrops) {
  // A column without a name cell is named SER + its place, counting from the free names.
  ASSERT_EQ(Run(false, WriteFile("n.csv", "u,v\n1,2,3\n") + " 3", {}), 0);
  // The header has two names for three columns. The third series is numbered by its place, which
  // gives SER03 even though SER01 and SER02 are free.
  EXPECT_TRUE(Find("U"));
  EXPECT_TRUE(Find("V"));
  ASSERT_TRUE(Find("SER03"));
  EXPECT_EQ(Find("SER03")->Value(0), 3);
  // Nothing read: the three new series go again.
  ASSERT_EQ(Run(false, WriteFile("e.csv", "\n\n") + " 3", {}), 0);
  // A read that finds no items still ends without an error. SER03 is held by the first read, so
  // the free names on both sides of it are looked up to show that no empty series stayed.
  EXPECT_FALSE(Find("SER01"));
  EXPECT_FALSE(Find("SER04"));
}

TEST_F(ReadWriteTest, NameCellOfAnExistingSeriesIsNotTakenSilently) {
  AddSeries("X", {7, 7, 7, 7});
  // The answer is queued before the read that asks for it. The header "x" finds X whatever its
  // case.
  host.answers.push_back(kAnswerNo);
  // Interactively the user is asked; No ends the read and keeps X.
  EXPECT_EQ(Run(false, WriteFile("x.csv", "x\n1\n2\n") + " 1", {}), kErrSilent);
  expect_values(Values("X"), {7, 7, 7, 7});
  ASSERT_EQ(host.boxes.size(), 1u);
  // The refusal leaves kErrSilent pending, and it must go before the next read's code is checked.
  ClearError();
  host.answers.push_back(kAnswerYes);
  EXPECT_EQ(Run(false, Path("x.csv") + " 1", {}), 0);
  // After Yes the file's two lines fill two observations and the rest become NA, so none of the
  // old sevens remain.
  expect_values(Values("X"), {1, 2, dNA, dNA});
  // Named in the command, it is read without a question.
  ASSERT_EQ(Run(false, Path("x.csv") + " x", {}), 0);
  expect_values(Values("X"), {1, 2, dNA, dNA});
  // Three reads, two boxes: the last one named x in the command and asked nothing.
  EXPECT_EQ(host.boxes.size(), 2u);
}

TEST_F(ReadWriteTest, ReadTargetsAreChecked) {
  AddSeries("X", {1, 2, 3, 4});
  const std::string path = WriteFile("in.csv", "1\n");
  // A lagged series is refused as the target of a read, though a write takes one, as y(-1) in
  // TextWriteWithDates shows.
  EXPECT_EQ(Run(false, path + " x(-1)", {}), kErrLagNotAllowed);
  ClearError();
  EXPECT_EQ(Run(false, path + " c", {}), kErrOverwriteC);
  ClearError();
  // A file name alone is incomplete, since the read has neither names nor a count to tell it where
  // the values go.
  EXPECT_EQ(Run(false, path, {}), kErrBatchIncomplete);  // no series
  ClearError();
  EXPECT_EQ(Run(false, Path("absent.csv") + " y", {}), 9);
  ClearError();
  EXPECT_EQ(Run(true, Path("out.csv") + " 2", {}), kErrBatchIncomplete);  // a write needs names
  ClearError();
  EXPECT_EQ(Run(false, path + " a", {"skiprow=-1"}), kErrSkipNegative);
}

TEST_F(ReadWriteTest, TextWriteWithDates) {
  AddSeries("X", {1.5, dNA, 3, 0.1});
  AddSeries("Y", {2, 4, 6, 8});
  ASSERT_EQ(Run(true, Path("out.txt") + " x y", {"dates"}), 0);
  // Without a D= word this .txt comes out with tabs and the .csv below with commas. Names, dates
  // and the OBS heading are quoted; numbers and NA are not.
  EXPECT_EQ(ReadFile("out.txt"),
            "\"OBS\"\t\"X\"\t\"Y\"\n\"2000\"\t1.5\t2\n\"2001\"\tNA\t4\n\"2002\"\t3\t6\n\"2003\"\t0.1\t8\n");
  // A lagged member writes the lagged values under its item name; by series each is a line.
  ASSERT_EQ(Run(true, Path("lag.csv") + " y(-1)", {"t", "na=."}), 0);
  // The first observation of y(-1) has no earlier value and is written as the NA code, followed by
  // 2, 4 and 6; the 8 of the last observation falls out.
  EXPECT_EQ(ReadFile("lag.csv"), "\"Y(-1)\",.,2,4,6\n");
}

TEST_F(ReadWriteTest, CsvReadBackByPandas) {
  if (!python_has("pandas")) GTEST_SKIP() << "python3 with pandas is not installed";
  AddSeries("X", {1.25, dNA, -3e-7, 12345678.5});
  auto a = std::make_unique<seriesAlpha>(page, 8);
  a->SetName("LABEL", false);
  a->SetText(0, "a,\"b\"");
  a->SetText(1, "plain");
  // The page owns the series from here on, and a is empty.
  page.AddObject(std::move(a));
  ASSERT_EQ(Run(true, Path("out.csv") + " x label", {"dates"}), 0);
  // std::system returns just an exit status, so the script prints into a file that is read back
  // below. Only two labels are printed because the other two observations were given no text.
  const std::string script = "/usr/bin/python3 -c \"import pandas as p; d=p.read_csv('" + Path("out.csv") +
                             "'); print(list(d.columns)); print(d['X'].tolist()); print(d['LABEL'].tolist()[:2]); "
                             "print(d['OBS'].tolist())\" > " + Path("pandas.txt");
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(ReadFile("pandas.txt"),
            "['OBS', 'X', 'LABEL']\n[1.25, nan, -3e-07, 12345678.5]\n['a,\"b\"', 'plain']\n[2000, 2001, 2002, 2003]\n");
}

TEST_F(ReadWriteTest, ReadReportAndDroppedStrings) {
  ASSERT_EQ(Run(false, WriteFile("r.txt", "1 x 2\n3 4\n") + " a b", {"dropstrings", "debug", "nonames"}), 0);
  // The dropped text gives its place to the next number.
  expect_values(Values("A"), {1, 3, dNA, dNA});
  expect_values(Values("B"), {2, 4, dNA, dNA});
  // The first six lines are compared in order, which needs a report at least that long; the later
  // lines are looked up by content wherever they stand.
  const std::vector<std::string> head(report.begin(), report.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"Report for read of file: " + Path("r.txt"), "Requested series to read: A B",
                                             "Sample: @ALL", "Orientation: by observation (Series in columns)",
                                             "Names expected 0 lines  before series data",
                                             "Names in file will be ignored"}));
  auto has = [&](const std::string& line) { return std::find(report.begin(), report.end(), line) != report.end(); };
  EXPECT_TRUE(has("Unrecognized string dropped at line 1, item 2"));
  EXPECT_TRUE(has("Item at row 1, col 1, num: 1"));
  EXPECT_TRUE(has("Ignore unrecognized strings"));
}

// The READ and WRITE procedures of a matrix object run through the object's method words.
TEST_F(ReadWriteTest, MatrixProcedures) {
  // Registration comes first, since it is what ties the READ and WRITE codes used below to their
  // procedures.
  register_matrix_read_write();
  Matrix m(2, 2);
  // The procedure codes the matrix keyword lists give READ and WRITE.
  int code = 201;
  run_object_method(m, code, "READ", {"t=csv"}, vstring(WriteFile("in.csv", "1,2\n3,4\n")));
  ASSERT_EQ(ErrorCode(), 0) << ErrorMessage().str();
  // Element(column, row): the file's lines are the rows.
  EXPECT_EQ(*m.Element(0, 0), 1);
  EXPECT_EQ(*m.Element(1, 0), 2);
  EXPECT_EQ(*m.Element(0, 1), 3);
  code = 202;
  // The mixed-case name is read back as written, so the file must be made under exactly that name.
  run_object_method(m, code, "WRITE", {"t=csv"}, vstring(Path("Out.csv")));
  ASSERT_EQ(ErrorCode(), 0) << ErrorMessage().str();
  EXPECT_EQ(ReadFile("Out.csv"), "1,2\n3,4\n");
}

TEST_F(ReadWriteTest, MatrixTargets) {
  // Two columns, three rows; with T the file's lines are the matrix columns.
  Matrix m(2, 3);
  // One target and one options object serve all the calls, so each call must take its layout from
  // its own words and not from the call before.
  MatrixTarget target(m, kTargetMatrix);
  ForeignFileOptions options;
  ForeignRunResult result;
  read_write_foreign(target, options, false, WriteFile("m.txt", "1 2\n3 4\n5 x\n"), {}, result);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(*m.Element(0, 0), 1);
  EXPECT_EQ(*m.Element(1, 1), 4);
  EXPECT_TRUE(IsNA(*m.Element(1, 2)));  // a text keeps the element's NA
  // With t the line "1 2 3" fills matrix column 0, so Element(0, 2) is 3 and the second line
  // starts at Element(1, 0).
  read_write_foreign(target, options, false, WriteFile("t.txt", "1 2 3\n4 5 6\n"), rw_words({"t"}), result);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(*m.Element(0, 2), 3);
  EXPECT_EQ(*m.Element(1, 0), 4);
  read_write_foreign(target, options, true, Path("out.csv"), {}, result);
  ASSERT_EQ(ErrorCode(), 0);
  // The t of the last read does not carry over: the columns 1 2 3 and 4 5 6 are written as three
  // lines, one for each matrix row.
  EXPECT_EQ(ReadFile("out.csv"), "1,4\n2,5\n3,6\n");
  // The same word on the same file is fine for a series and an error for the matrix below, so it
  // is the target that decides.
  EXPECT_EQ(Run(false, Path("t.txt") + " a", {"names"}), 0);
  ClearError();
  read_write_foreign(target, options, false, Path("t.txt"), rw_words({"names"}), result);
  EXPECT_EQ(ErrorCode(), kErrMatrixNames);
}

TEST_F(ReadWriteTest, SampleLimitsTheRead) {
  AddSeries("X", {9, 9, 9, 9});
  // The page starts in 2000, so this sample covers observations 1 and 2 counted from 0. The file's
  // first line goes to the sample's first observation, 2001, and not to the page's.
  page.CurrentSample()->Set("2001 2002", 0, false);
  ASSERT_EQ(Run(false, WriteFile("in.csv", "1\n2\n3\n") + " x", {}), 0);
  // Observations outside the sample keep their values; the third line has no place.
  expect_values(Values("X"), {9, 1, 2, 9});
}

}  // namespace
