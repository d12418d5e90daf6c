// SAS programs that describe raw data, opened through the exported interface: delimited, column
// and formatted input, value sets as tables, and refused programs.
#include <gtest/gtest.h>

#include "libs/tabrixio/interface/tests/stats_test_support.h"

namespace tabrixio_test {
namespace {

using rows_t = std::vector<text_row>;

TEST(SasProgramFile, DelimitedData) {
  // The rows exercise the infile options: a quoted comma and an empty field for dsd, a line that
  // ends after two fields for missover, and a heading that firstobs=2 skips. The program names
  // this file without a directory, so both files are written through temp_path.
  write_file(temp_path("people.csv"), "name,age,born,score\n\"Smith, J\",41,01JAN1960,\"1,234.5\"\nLee,,31DEC1999,7\nShort,5\n");
  const std::string program = temp_path("people.sas");
  write_file(program,
             "/* people */\n"
             "proc format; value $who 'Lee'='Mr Lee'; run;\n"
             "data work.people;\n"
             "  infile 'people.csv' dlm=',' dsd missover firstobs=2;\n"
             "  length name $ 12;\n"
             "  input name $ age born : date9. score : comma10.;\n"
             "  format name $who.;\n"
             "  label age='Age in years';\n"
             "run;\n");
  read_table t;
  // The table is opened as people, without the "work." that the data statement puts before it.
  ASSERT_TRUE(read_table_named(program, "people", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"name", "age", "born", "score"}));
  // Classes are 1 text, 2 number and 3 date; the date9. informat is what makes born a date.
  EXPECT_EQ(t.classes, (std::vector<int>{1, 2, 3, 2}));
  // The name column keeps the stored value Lee. Its format $who. does not turn it into "Mr Lee";
  // that text is found in the value set's own table.
  EXPECT_EQ(t.rows, (rows_t{{"Smith, J", "41", "1960-01-01", "1234.5"}, {"Lee", "NA", "1999-12-31", "7"}, {"Short", "5", "NA", "NA"}}));
  read_table labels;
  ASSERT_TRUE(read_table_named(program, "$who", labels)) << last_error();
  EXPECT_EQ(labels.rows, (rows_t{{"Lee", "Mr Lee"}}));
  DsHandle h = nullptr;
  // Code -1 names no format, so the program has to be recognised without one. "<data table>" then
  // opens the table that was called people above.
  ASSERT_EQ(DsOpenDataset(&h, -1, program.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  ASSERT_EQ(DsOpenTable(h, "<data table>", 0, 0), 0) << last_error();
  char name[64], label[64], map[64];
  value_spec spec;
  // Variables count from 0, so 1 is age.
  ASSERT_EQ(DsGetVar(h, 1, name, sizeof name, label, sizeof label, map, sizeof map, &spec), 0);
  EXPECT_EQ(std::string(label), "Age in years");
  ASSERT_EQ(DsGetVar(h, 0, name, sizeof name, label, sizeof label, map, sizeof map, &spec), 0);
  // The map is given without the closing dot of the format, which is the form that opens the value
  // set as a table above.
  EXPECT_EQ(std::string(map), "$who");
  DsCloseDataset(h);
}

TEST(SasProgramFile, ColumnsAndPointers) {
  write_file(temp_path("fixed.dat"), "AB  123 4567\nCD   45   89\n");
  const std::string program = temp_path("fixed.sas");
  write_file(program, "data fixed; infile 'fixed.dat' truncover; input code $ 1-2 n 5-7 @9 x 4.2; run;");
  read_table t;
  // In the first line columns 9-12 hold 4567, and the informat 4.2 puts two implied decimals in
  // it, giving 45.67. The second line has two blanks and 89 there, giving 0.89.
  ASSERT_TRUE(read_table_named(program, "", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"AB", "123", "45.67"}, {"CD", "45", "0.89"}}));
}

TEST(SasProgramFile, Refusals) {
  const std::string program = temp_path("bad.sas");
  // This program is refused when the dataset is opened. The recfm=s program below opens, and the
  // refusal comes from DsOpenTable.
  write_file(program, "data a; input x; run; proc print; run;");
  DsHandle h = nullptr;
  EXPECT_EQ(DsOpenDataset(&h, -1, program.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1920);
  write_file(program, "data a; infile 'x.dat' recfm=s; input x; run;");
  ASSERT_EQ(DsOpenDataset(&h, -1, program.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  EXPECT_EQ(DsOpenTable(h, "a", 0, 0), 1);
  // The test writes no x.dat, yet the error is the same 1920 as for the refused program, not the
  // 104 that a missing system file gives.
  EXPECT_EQ(DsGetErrno(), 1920);
  DsCloseDataset(h);
  // Disposition 3 with the write flag set asks for output, which is refused for programs.
  EXPECT_EQ(DsOpenDataset(&h, 116, program.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1900);
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

TEST(SasProgramFile, SampleProgramParses) {
  // The test lists the tables and opens none of them, so it needs just the program's text. Table
  // indexes start at 0, which makes 2 the last of three.
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 116, sample_path("program.sas").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  int count = 0;
  ASSERT_EQ(DsGetTableCount(h, &count), 0);
  EXPECT_EQ(count, 3);
  char name[64], description[64];
  int kind = 0;
  ASSERT_EQ(DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, 0), 0);
  EXPECT_EQ(std::string(name), "people");
  ASSERT_EQ(DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, 2), 0);
  EXPECT_EQ(std::string(name), "age");
  DsCloseDataset(h);
}

}  // namespace
}  // namespace tabrixio_test
