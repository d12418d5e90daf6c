// The record format language: the Fortran, C and column-range converters, the compiler's field
// layouts and record extent, format selection, and the column types that follow from fields.
#include <gtest/gtest.h>

#include <functional>

#include "libs/common/errors/db_exception.h"
#include "libs/common/messages/error_message.h"
#include "libs/tabrixio/text/field_column_types.h"
#include "libs/tabrixio/text/format_converters.h"
#include "libs/tabrixio/text/format_selection.h"
#include "libs/tabrixio/text/record_program.h"

namespace tabrix::io {
namespace {

// The result, or the code and message of the failure.
std::string outcome(const std::function<std::string()>& step) {
  // A failure becomes the code, a blank and the message, so one string comparison covers both
  // results. Exceptions of other types pass through and fail the test.
  try {
    return step();
  } catch (const common::db_exception& e) {
    return std::to_string(e.code()) + " " + tabrix::common::error_message(e).str();
  }
}

std::string fortran(const std::string& statement, bool reading = true) {
  return outcome([&] {
    std::string f;
    fortran_to_format(f, statement, reading);
    return f;
  });
}

std::string c_spec(const std::string& spec, bool reading = true) {
  return outcome([&] {
    std::string f;
    c_format_to_format(f, spec, reading);
    return f;
  });
}

std::string rformat(const std::string& spec) {
  return outcome([&] {
    std::string f, names;
    int32_t count = 0;
    rformat_to_format(f, names, count, spec);
    return f + " " + names + " " + std::to_string(count);
  });
}

TEST(FormatConverters, Fortran) {
  // The case of letters is kept, so D12.4 gives E12.4 and d12.4 gives e12.4, and a blank between
  // items turns into a comma. SP puts a plus into the number field when writing, so F8.2 becomes
  // F+8.2, and is dropped when reading.
  const struct {
    const char* in;
    bool reading;
    const char* out;
  } cases[] = {
      {"(F8.2, 2X, I5)", true, "(F8.2,2X,I5)"},
      {"F8.2 I5", true, "F8.2,I5"},
      {"(3(F8.2,1X))", true, "(3(F8.2,1X))"},
      {"(D12.4)", true, "(E12.4)"},
      {"(d12.4)", true, "(e12.4)"},
      {"(SP,F8.2)", false, "(F+8.2)"},
      {"(SP,F8.2)", true, "(F8.2)"},
      {"(F8.2,S,I5)", true, "(F8.2,I5)"},  // an item that writes nothing leaves no empty item
      {"(A4,'x''y',T10,TL2,2/)", true, "(A4,'x''y',T10,TL2,2/)"},
      {"(A)", true, "1921 syntax error: missing field width after 'A' in fortran format statement"},
      {"(2P,F8.2)", true, "1921 syntax error: precision option 'kP' not supported in fortran format statement"},
      {"(F8.2", true, "1921 syntax error: mismatched parentheses in fortran format statement"},
      {"('abc)", true, "1921 syntax error: mismatched quotes in fortran format statement"},
      {"(T)", true, "1921 syntax error: missing column count after T, TL or TR"},
      {"(L4)", true, "1921 syntax error: unexpected character 'L' in fortran format string"},
      {"(F8.2))", true, "1921 syntax error: unexpected character ')' in fortran format string"},
  };
  for (const auto& c : cases) EXPECT_EQ(fortran(c.in, c.reading), c.out) << c.in;
}

TEST(FormatConverters, CSpecification) {
  // Conversions turn into items and the text between them into quoted items, so the comma in
  // %d,%8.2f becomes ','. A backslash with n becomes a line change. Flags move behind the letter,
  // as in a-10 and i+5, and when writing, %f without a precision gets .6.
  const struct {
    const char* in;
    bool reading;
    const char* out;
  } cases[] = {
      {"%d,%8.2f%s", true, "i,',',f8.2,a"},
      {"%s\\n%d", true, "a/i"},
      {"%D", true, "I"},
      {"%%", true, "'%'"},
      {"%f %-10s", false, "f.6,' ',a-10"},
      {"%#g|%+5d", false, "z#.6,'|',i+5"},
      {"%*d", true, "1921 syntax error: width or precision of '*' not supported in C format specification"},
      {"%q", true, "1921 syntax error: unrecognized or unsupported type 'q' in C format speficication"},
      {"%5", true, "1921 syntax error: type specifier not found after '%' in C format speficication"},
  };
  for (const auto& c : cases) EXPECT_EQ(c_spec(c.in, c.reading), c.out) << c.in;
}

TEST(FormatConverters, ColumnRanges) {
  // The width is end - start + 1, so 10-15 gives 6, and .2 gives the decimals. Column 9 lies in
  // neither range, hence T10; adjoining ranges need no T. A dollar sign selects A, and a plain
  // range gives W.
  EXPECT_EQ(rformat("name $ 1-8 value 10-15.2"), "(A8,T10,F6.2) name,value 2");
  EXPECT_EQ(rformat("a 1-5 b 6-9"), "(W5,W4) a,b 2");
  // Columns start again at 1 after the slash, so b needs no T. The count is 3 for two names, so it
  // includes the line change.
  EXPECT_EQ(rformat("a 1-5 / b 1-3"), "(W5/W3) a,b 3");
  EXPECT_EQ(rformat("x 5-3"), "1921 syntax error: end column before start column (5-3) in rformat specification");
  EXPECT_EQ(rformat("x"), "1921 syntax error: start column not found in rformat specification");
}

// These tests use fieldtype 0 for delimited, 1 for fixed, 2 for streamed and 3 for undivided
// fields; fixed_fields must agree with it and is set from the same number.
text_layout layout_of(int32_t fieldtype, bool binary = false) {
  text_layout L;
  L.fieldtype = fieldtype;
  L.is_binary = binary;
  L.fixed_fields = fieldtype == 1;
  return L;
}

// Field letters and widths, record extent and last line, or the failure.
std::string compiled(const std::string& format, const text_layout& L, bool reading = true) {
  return outcome([&] {
    format_program p(format);
    // A false result and a raised error are different outcomes: text that does not parse gives
    // invalid, while missing widths and exceeded limits give a code.
    if (!compile_format(p, L, reading, false)) return std::string("invalid");
    std::string out;
    for (const field_layout& f : p.field_layouts) {
      out += f.letter;
      if (f.flags & 2) out += "U";
      out += std::to_string(f.width);
      if (f.decimals) out += "." + std::to_string(f.decimals);
      out += " ";
    }
    return out + "extent " + std::to_string(p.extent) + " line " + std::to_string(p.max_line);
  });
}

TEST(FormatCompiler, FieldsExtentAndLines) {
  const text_layout fixed = layout_of(1), delimited = layout_of(0), binary = layout_of(1, true);
  const struct {
    const char* format;
    const text_layout* layout;
    bool reading;
    const char* out;
  } cases[] = {
      {"(A8 F12)", &fixed, true, "A8 F12 extent 20 line 0"},
      {"(A8,F12)", &fixed, true, "A8 F12 extent 20 line 0"},
      {"((A8))", &fixed, true, "A8 extent 8 line 0"},
      {"(3F8)", &fixed, true, "F8 F8 F8 extent 24 line 0"},
      {"(0F8)", &fixed, true, "F8 extent 8 line 0"},
      {"(3X,2X5,I2)", &fixed, true, "I2 extent 15 line 0"},
      {"(A8/F12)", &fixed, true, "A8 F12 extent 12 line 1"},
      {"(T10,A2,tl5,TR1,Tl3,T0)", &fixed, true, "A2 extent 11 line 0"},
      {"(I8,IU8)", &fixed, true, "I8 IU8 extent 16 line 0"},
      {"(E9.3,G4)", &fixed, true, "F9.3 F4 extent 13 line 0"},
      {"(F)", &delimited, true, "F24 extent 25 line 0"},
      {"(F)", &delimited, false, "F24.2 extent 26 line 0"},
      {"(3X,X10,A)", &delimited, true, "A250 extent 357 line 0"},
      {"(F,I,L)", &binary, true, "F8 I4 L1 extent 13 line 0"},
      {"(A40000)", &fixed, true, "1920 data field with width > 32767 is currently not supported"},
      {"(X40000)", &fixed, true, "1920 'Xn' with n>32767 is currently not supported"},
      {"(T40000)", &fixed, true, "1920 'Tn' with n>32767 is currently not supported"},
      {"(T)", &fixed, true, "1921 syntax error: missing column count after T, TL or TR"},
      {"(A)", &fixed, true, "1921 syntax error: missing field width in format for fixed width file"},
      {"(A)", &binary, true, "1921 syntax error: missing field width in format of binary file"},
      {"(A8", &fixed, true, "invalid"},
      {"A8", &fixed, true, "invalid"},
      {"(A8,'x)", &fixed, true, "invalid"},
      {"(Q8)", &fixed, true, "invalid"},
  };
  for (const auto& c : cases) EXPECT_EQ(compiled(c.format, *c.layout, c.reading), c.out) << c.format;
}

TEST(FormatCompiler, ProgramShapeAndTypesMode) {
  const text_layout fixed = layout_of(1);
  format_program read("(A2,'--',I3)");
  ASSERT_TRUE(compile_format(read, fixed, true, false));
  // read record; mark, move 2, store col 0; expect "--"; mark, move 3, store col 1; end.
  const std::vector<uint8_t> expected = {27, 21, 5, 2, 0, 23, 0, 0, 17, '-', '-', 0, 21, 5, 3, 0, 23, 1, 0, 30};
  EXPECT_EQ(read.code, expected);
  format_program write("(A2,I3)");
  ASSERT_TRUE(compile_format(write, fixed, false, false));
  const std::vector<uint8_t> written = {1, 0, 26, 0, 0, 2, 0, 26, 1, 0, 3, 0, 28, 30};
  EXPECT_EQ(write.code, written);
  // types re-type the fields positionally and leave the code alone; "," keeps a field.
  write.text = "(,A3)";
  ASSERT_TRUE(compile_format(write, fixed, false, true));
  EXPECT_EQ(write.code, written);
  EXPECT_EQ(write.field_layouts[0].letter, 'A');
  EXPECT_EQ(write.field_layouts[1].letter, 'A');
  EXPECT_EQ(write.field_layouts[1].width, 3);
}

TEST(FormatSelection, DefaultsAndBuiltFormats) {
  text_layout undivided = layout_of(3);
  // Each line of the record becomes one W item, with a slash between lines.
  undivided.reclines = 3;
  EXPECT_EQ(default_read_format(undivided, false), "(1W/1W/1W)");
  text_layout binary = layout_of(3, true);
  binary.reclen = 16;
  EXPECT_EQ(default_read_format(binary, false), "A16");
  EXPECT_EQ(outcome([] { return default_read_format(layout_of(1, true), false); }),
            "1925 illegal file option settings: binary files require an explicit format");
  text_layout streamed = layout_of(2);
  EXPECT_EQ(outcome([&] { return default_read_format(streamed, false); }),
            "1925 illegal file option settings: files with streamed fields require an explicit format");
  // Streamed fields have no default format until recfields says how many make a record.
  streamed.recfields = 5;
  EXPECT_EQ(default_read_format(streamed, true), "5W");

  // Types 2, 20 and 30 give the letters A, F and D. Fixed text puts X1 between the fields,
  // delimited text needs just a count, and binary has no gaps and makes the text field 9, one more
  // than its width of 8.
  std::vector<ds_variable> columns(3);
  columns[0].spec.type = 2, columns[0].spec.width = 8;
  columns[1].spec.type = 20;
  columns[2].spec.type = 30;
  EXPECT_EQ(build_write_format(columns, layout_of(1)), "A8,X1,F12,X1,D12");
  EXPECT_EQ(build_write_format(columns, layout_of(0)), "3W");
  EXPECT_EQ(build_write_format(columns, layout_of(1, true)), "A9,F,D8");

  text_layout L = layout_of(1);
  L.reclines = 1;
  L.reclen = 0;
  format_program p;
  // The outer parentheses may be missing here, unlike in compile_format. Three slashes give four
  // lines, the third of them empty; fields are counted over all lines, and reclen is the longest
  // line, 8 + 12 = 20.
  compile_table_format(p, L, "A8,F12/I2//A1", true);
  EXPECT_EQ(L.reclines, 4u);
  EXPECT_EQ(L.recfields, 4);
  EXPECT_EQ(L.reclen, 20);
  // Where compile_format returns false, this call raises 1921 and quotes the format as given.
  EXPECT_EQ(outcome([&] {
              format_program q;
              compile_table_format(q, L, "A8,Q", true);
              return std::string();
            }),
            "1921 syntax error: bad format string 'A8,Q'");
}

TEST(FieldColumnTypes, FromLayouts) {
  auto type_of = [](const char* format, text_layout L) {
    return outcome([&] {
      format_program p(format);
      compile_format(p, L, true, false);
      const field_column c = column_for_field(p.field_layouts.at(0), L);
      return std::to_string(c.spec.type) + ((c.parse_format & kParseInfer) ? " infer" : "");
    });
  };
  // The three binary layouts differ just in float_format, so F4 can give 19 or 21 for the same
  // width.
  text_layout ieee = layout_of(1, true), msb = ieee, ibm = ieee, text = layout_of(1);
  msb.float_format = 22;
  ibm.float_format = 23;
  // In binary files the width picks the type: F4 gives 19 and F8 gives 20, and I2 and IU2 differ
  // by the unsigned flag. In text I5, I12 and I25 give 11, 13 and 15, while decimals send even
  // I8.2 to 15. D4 is left to inference, but D4.1 is not.
  const struct {
    const char* format;
    const text_layout* layout;
    const char* type;
  } cases[] = {
      {"(F4)", &ieee, "19"}, {"(F8)", &ieee, "20"},
      {"(F10)", &ieee, "1920 ieee float field larger then 8 bytes is currently not supported"},
      {"(F4)", &msb, "21"}, {"(F6)", &msb, "22"}, {"(F3)", &ibm, "23"},
      {"(I2)", &ieee, "9"}, {"(IU2)", &ieee, "10"}, {"(I6)", &ieee, "13"}, {"(I12)", &ieee, "15"},
      {"(I5)", &text, "11"}, {"(I12)", &text, "13"}, {"(I25)", &text, "15"}, {"(I8.2)", &text, "15"},
      {"(W5)", &text, "2 infer"}, {"(D4)", &text, "30 infer"}, {"(D4.1)", &text, "30"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_of(c.format, *c.layout), c.type) << c.format;

  // The width is 8 in both checks, so the letter alone decides: a column of type 20 refuses A and
  // accepts W.
  const field_layout a8{'A', 0, 8, 0};
  EXPECT_EQ(outcome([&] {
              check_field_for_column(a8, "price", 20);
              return std::string("fits");
            }),
            "1926 data type of 'price' is inconsistent with the specified field format");
  EXPECT_EQ(outcome([&] {
              check_field_for_column(field_layout{'W', 0, 8, 0}, "price", 20);
              return std::string("fits");
            }),
            "fits");
}

}  // namespace
}  // namespace tabrix::io
