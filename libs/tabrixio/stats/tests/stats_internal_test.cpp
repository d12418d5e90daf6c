// Conversions of the statistics-package formats that the exported interface does not show
// directly.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "libs/tabrixio/stats/stata_dates.h"

namespace tabrix::io {
namespace {

struct stata_date_case {
  char kind;
  double value;
  double day;  // day number from 0001-01-01; NaN for no date
};

// The cases before 1960 check rounding towards earlier periods: month -1 is 31 days before 715509.
// Week 51 starts at 715866 and week 52 at 715875, nine days later, because 1960 is a leap year and
// its last week runs to 31 December. Of the NaN cases, 1e12 fails the int32 range, while year
// 10000 and month 1e9 pass it and are turned down as days.
TEST(StataDates, EveryUnit) {
  // Day numbers computed once with Python: date.toordinal() - 1.
  const stata_date_case cases[] = {
      {'d', 0, 715509},        {'d', 1.5, 715510.5},  {'d', -1, 715508},     {'m', -1, 715478},  // 1959-12-01
      {'q', 1, 715600},        {'h', 1, 715691},      {'y', 2000, 730119},   {'y', 1960, 715509},
      {'w', 1, 715516},        {'w', 51, 715866},     {'w', 52, 715875},     {'w', -1, 715501},  // 1959w52 = 1959-12-24
      {'d', 1e12, NAN},        {'y', 10000, NAN},     {'m', 1e9, NAN},
  };
  for (const auto& c : cases) {
    const double got = stata_value_to_day(c.kind, c.value);
    // NaN compares unequal to itself, so a missing date needs its own check.
    if (std::isnan(c.day)) EXPECT_TRUE(std::isnan(got)) << c.kind << c.value;
    else EXPECT_EQ(got, c.day) << c.kind << " " << c.value;
  }
}

// Only the characters right after the percent sign count: text behind the kind is ignored, and the
// '-' in %-td hides the unit.
TEST(StataDates, KindOfFormat) {
  EXPECT_EQ(stata_date_kind("%td"), 'd');
  EXPECT_EQ(stata_date_kind("%d"), 'd');
  EXPECT_EQ(stata_date_kind("%tdDD/NN/CCYY"), 'd');
  EXPECT_EQ(stata_date_kind("%ty"), 'y');
  EXPECT_EQ(stata_date_kind("%tc"), 0);
  EXPECT_EQ(stata_date_kind("%tb"), 0);
  EXPECT_EQ(stata_date_kind("%-td"), 0);
  EXPECT_EQ(stata_date_kind("%9.0g"), 0);
}

}  // namespace
}  // namespace tabrix::io

#include "libs/tabrixio/stats/por_numbers.h"

namespace tabrix::io {
namespace {

// Digits run from 0 to 9 and then A to T. 1.5 is 1.F because F is 15 and 15 / 30 is a half; 2L-4
// is 81 / 30^4 = 0.0001, so a sign after the digits opens a power of 30.
TEST(PorNumbers, BaseThirtyTexts) {
  const std::pair<double, const char*> cases[] = {{0, "0"},     {1, "1"},       {1.5, "1.F"},   {-2.25, "-2.7F"},
                                                  {30, "10"},   {100, "3A"},    {0.5, ".F"},    {900, "1+2"},
                                                  {0.0001, "2L-4"}, {13166064000.0, "I1OC+3"}, {1.0 / 3, ".A"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(por_format_number(value), text) << value;
    // No case has the value -1, so a parse that reports success without storing anything is
    // caught.
    double back = -1;
    ASSERT_TRUE(por_parse_number(text, back)) << text;
    EXPECT_EQ(back, value) << text;
  }
}

TEST(PorNumbers, EveryDoubleReadsBackExactly) {
  for (double v : {0.1, 3.141592653589793, 1e300, -1e-300, 123456789.123456789, 2.0 / 3, 1e15 + 1, 6.02214076e23}) {
    double back = 0;
    ASSERT_TRUE(por_parse_number(por_format_number(v), back));
    EXPECT_EQ(back, v) << por_format_number(v);
  }
  // -1T is -(30 + 29); U would be digit 30 and lies outside the base. Empty text and an exponent
  // sign without digits are refused too.
  int64_t i = 0;
  EXPECT_TRUE(por_parse_integer("-1T", i));
  EXPECT_EQ(i, -59);
  EXPECT_FALSE(por_parse_integer("1U", i));
  double d = 0;
  EXPECT_FALSE(por_parse_number("", d));
  EXPECT_FALSE(por_parse_number("1+", d));
}

}  // namespace
}  // namespace tabrix::io

#include "libs/common/errors/db_exception.h"
#include "libs/common/messages/error_message.h"
#include "libs/tabrixio/stats/spssport_file.h"

namespace tabrix::io {
namespace {

// Needs a row already read and a first column of 8-byte numbers; the bytes are copied, so the
// alignment of the cell does not matter.
double first_number(Dataset& d) {
  double v = 0;
  std::memcpy(&v, d.row_cells()[0]->data(), 8);
  return v;
}

// The first column holds 1, 2 and 3, which shows where the reader stands. seek_row counts from 0,
// so seek_row(1) is followed by 2, and it also works after the end was reached.
TEST(PorRows, SoughtAndCounted) {
  spssport_file f(std::string(TABRIXIO_TEST_DATA) + "/dates.por", 0, 0);
  f.open_table("<data table>", 0, 0);
  EXPECT_EQ(f.get_row_count(), 3);
  ASSERT_TRUE(f.read_row());
  EXPECT_EQ(first_number(f), 1);
  ASSERT_TRUE(f.read_row());
  ASSERT_TRUE(f.read_row());
  EXPECT_EQ(first_number(f), 3);
  EXPECT_FALSE(f.read_row());
  f.seek_row(1);
  ASSERT_TRUE(f.read_row());
  EXPECT_EQ(first_number(f), 2);
  try {
    f.seek_row(5);
    ADD_FAILURE() << "seeking beyond the data";
  } catch (const common::db_exception& e) {
    EXPECT_EQ(e.code(), 1515);
  }
}

}  // namespace
}  // namespace tabrix::io

#include "libs/tabrixio/stats/sas_format_spec.h"
#include "libs/tabrixio/stats/sas_informats.h"

namespace tabrix::io {
namespace {

// Look-ups ignore case, but an unknown name gives 0 for informats and -1 for infile options. The
// length checks show how a field width becomes stored bytes: 4 hex digits make 2 and 8 binary
// digits make 1.
TEST(SasInformats, NamesAndCodes) {
  EXPECT_EQ(informat_code("comma"), 51);
  EXPECT_EQ(informat_code("COMMA"), 51);
  EXPECT_EQ(informat_code("DDMMYY"), 64);
  EXPECT_EQ(informat_code("BEST"), 49);
  EXPECT_EQ(informat_code(""), 43);
  EXPECT_EQ(informat_code("$char"), 2);
  EXPECT_EQ(informat_code("NOSUCH"), 0);
  EXPECT_EQ(informat_name(20), "S370FIBU");
  EXPECT_EQ(informat_char_length(11, 8), 1);
  EXPECT_EQ(informat_char_length(13, 4), 2);
  EXPECT_EQ(informat_char_length(14, 3), 5);
  EXPECT_EQ(informat_char_length(43, 8), -1);
  EXPECT_TRUE(is_date_informat(64));
  EXPECT_FALSE(is_date_informat(63));
  EXPECT_EQ(infile_option_code("dlm"), 2);
  EXPECT_EQ(infile_option_code("LS"), 15);
  EXPECT_EQ(infile_option_code("nothing"), -1);
}

struct format_spec_case {
  const char* text;
  const char* name;
  int32_t code;
  int16_t width;
  int16_t decimals;
};

TEST(SasFormatSpec, ParsedFromText) {
  const format_spec_case cases[] = {
      {"BEST12.", "BEST", 49, 12, 0},
      {"  COMMA10.2", "COMMA", 51, 10, 2},
      {"$CHAR8.", "$CHAR", 2, 8, 0},
      {"8.2", "", 43, 8, 2},
      {"ddmmyy10.", "ddmmyy", 64, 10, 0},
      {"LONGFORMATNAME5.1", "LONGFORM", 0, 5, 1},  // cut to 8 before the look-up
      {"X1Y2.", "X1Y", 0, 2, 0},                    // only the trailing digits are the width
      {"BEST", "BEST", 49, 0, 0},
      {"99999999.", "", 43, 32767, 0},  // held to the int16 range
  };
  for (const format_spec_case& c : cases) {
    const sas_format_spec f = parse_sas_format_spec(c.text);
    EXPECT_EQ(f.name, c.name) << c.text;
    EXPECT_EQ(f.code, c.code) << c.text;
    EXPECT_EQ(f.width, c.width) << c.text;
    EXPECT_EQ(f.decimals, c.decimals) << c.text;
  }
}

// size is the room in the result, width the field width of the informat. The '?' filling makes a
// byte that the decoder leaves alone visible in the comparison, so short fields have to be padded
// with spaces.
std::string text_of(int32_t code, int16_t width, const std::string& field, int32_t size) {
  std::string out(static_cast<size_t>(size), '?');
  EXPECT_TRUE(decode_informat_field(reinterpret_cast<uint8_t*>(out.data()), size, code, width, 0, field.data(),
                                    static_cast<int32_t>(field.size())));
  return out;
}

// Code 1 drops leading spaces and reads a lone point as blank, and code 13 turns the hex digits
// 4142 into AB. In the quoted field the outer quotes go and the doubled one becomes single.
TEST(SasInformats, CharacterFields) {
  EXPECT_EQ(text_of(2, 5, "ab", 5), "ab   ");
  EXPECT_EQ(text_of(1, 4, "   .", 4), "    ");
  EXPECT_EQ(text_of(1, 5, "  xy", 5), "xy   ");
  EXPECT_EQ(text_of(13, 4, "4142", 2), "AB");
  EXPECT_EQ(text_of(11, 8, "01000001", 1), "A");
  EXPECT_EQ(text_of(7, 3, "abc", 3), "ABC");
  EXPECT_EQ(text_of(9, 3, "abc", 3), "cba");
  EXPECT_EQ(text_of(6, 8, "'it''s'", 4).substr(0, 4), "it's");
}

struct number_case {
  int32_t code;
  int16_t width, decimals;
  std::string field;
  double value;  // NaN: the missing value
};

// Implied decimals apply only without a point in the field: 1234 with 2 decimals is 12.34, but
// 12.5 stays 12.5. Codes 24 and 25 keep a sign in the last half byte, so 12 34 5d is -12345. Dates
// count days and datetimes seconds, hence 86400 for 2 January 1960. Blank fields and the
// impossible 31APR1999 still return true and yield the missing value.
TEST(SasInformats, NumericFields) {
  // Dates count days from 1960-01-01 (computed with Python's datetime).
  const number_case cases[] = {
      {43, 8, 2, "1234", 12.34},          {43, 8, 2, "12.5", 12.5},         {43, 8, 0, "   ", NAN},
      {51, 10, 0, "1,234,567", 1234567}, {51, 10, 0, "          ", NAN}, {52, 10, 0, "1.234,5", 1234.5},
      {53, 10, 2, "$1,000.25", 1000.25}, {57, 6, 0, "25%", 0.25},          {15, 2, 0, "\x01\x00", 1},
      {19, 2, 0, std::string("\x00\x01", 2), 1}, {16, 2, 0, "\xff\xff", -1}, {25, 3, 0, "\x12\x34\x5d", -12345},
      {24, 2, 0, "\x12\x3f", 123},       {22, 2, 1, "\x12\x34", 123.4},    {38, 3, 0, "\xf1\xf2\xd3", -123},
      {35, 3, 0, "12C", 123},             {35, 3, 0, "12L", -123},          {123, 9, 0, "01JAN1960", 0},
      {123, 9, 0, "31DEC1999", 14609},   {64, 10, 0, "31/12/1999", 14609}, {71, 8, 0, "12/31/99", 14609},
      {78, 6, 0, "991231", 14609},       {78, 10, 0, "1999-12-31", 14609}, {78, 10, 0, "", NAN},
      {85, 5, 0, "60032", 31},            {129, 7, 0, "FEB1960", 31},        {102, 6, 0, "1960Q2", 91},
      {132, 8, 0, "01:02:03", 3723},     {141, 18, 0, "01JAN1960:00:00:01", 1}, {141, 18, 0, "02JAN1960:00:00:00", 86400},
      {123, 9, 0, "31APR1999", NAN},
  };
  for (const auto& c : cases) {
    // An unlikely start value, so a decoder that returns true without writing fails the
    // comparison.
    double v = -12345.678;
    ASSERT_TRUE(decode_informat_field(reinterpret_cast<uint8_t*>(&v), 8, c.code, c.width, c.decimals, c.field.data(),
                                      static_cast<int32_t>(c.field.size())))
        << c.code << " " << c.field;
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(v)) << c.code << " " << c.field;
    else EXPECT_DOUBLE_EQ(v, c.value) << c.code << " " << c.field;
  }
}

// Bytes that cannot be decoded return false, while a known informat without a decoder raises 1920.
// In 1a the low half byte is 10, not a decimal digit; 3d ends in the minus sign D where code 24
// takes only unsigned numbers.
TEST(SasInformats, BadBytesAndMissingDecoders) {
  double v = 0;
  EXPECT_FALSE(decode_informat_field(reinterpret_cast<uint8_t*>(&v), 8, 22, 2, 0, "\x1a\x00", 2));  // a digit above 9
  EXPECT_FALSE(decode_informat_field(reinterpret_cast<uint8_t*>(&v), 8, 24, 2, 0, "\x12\x3d", 2));  // signed, but unsigned wanted
  try {
    decode_informat_field(reinterpret_cast<uint8_t*>(&v), 8, 49, 12, 0, "1", 1);
    ADD_FAILURE() << "BEST has no decoding";
  } catch (const common::db_exception& e) {
    EXPECT_EQ(e.code(), 1920);
    EXPECT_NE(tabrix::common::error_message(e).str().find("format & 'BEST'"), std::string::npos);
  }
}

}  // namespace
}  // namespace tabrix::io

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "libs/tabrixio/stats/sas_tokenizer.h"

namespace tabrix::io {
namespace {

// The tokens of a program text as "kind:text" items, all read with the same flags.
// A file private to this process: CTest runs the tests of this program side by side.
std::string scratch_program(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".sas")).string();
}

std::vector<std::string> tokens_of(const std::string& program, int32_t flags) {
  const std::string path = scratch_program("tabrix_sas_lexer");
  // The temporary stream is flushed and closed at the end of this statement, before stat_stream
  // opens the path.
  std::ofstream(path, std::ios::binary) << program;
  stat_stream file(path, 0, 0);
  SasFileLexer lexer(file);
  std::vector<std::string> out;
  // The limit of 100 tokens ends the loop even if the lexer never reports the end.
  for (int i = 0; i < 100; ++i) {
    const sas_token t = lexer.next_token(flags);
    if (t.kind == sas_token_kind::end) break;
    out.push_back(std::to_string(static_cast<int>(t.kind)) + ":" + t.text());
  }
  return out;
}

using tokens = std::vector<std::string>;

// The number before each colon is the value of sas_token_kind, so reordering that enum changes the
// expectations. The flags decide what is joined: x1-x10 is one range token, while x1-y10, whose
// stems differ, falls back to three. Comments and quotes left open at the end of the text are
// accepted.
TEST(SasLexer, Tokens) {
  EXPECT_EQ(tokens_of("x1-x10", kScanNameRanges), (tokens{"5:x1-x10"}));
  EXPECT_EQ(tokens_of("x1-y10", kScanNameRanges), (tokens{"0:x1", "3:-", "0:y10"}));
  EXPECT_EQ(tokens_of("x1-x", kScanNameRanges), (tokens{"0:x1", "3:-", "0:x"}));
  EXPECT_EQ(tokens_of("x1-x10a", kScanNameRanges), (tokens{"0:x1", "3:-", "0:x10a"}));
  EXPECT_EQ(tokens_of("5-10", kScanColumns), (tokens{"7:5-10"}));
  EXPECT_EQ(tokens_of("5- 10", kScanColumns), (tokens{"7:5-10"}));
  EXPECT_EQ(tokens_of("5-10.2", kScanColumns), (tokens{"2:5", "3:-", "2:10.2"}));
  EXPECT_EQ(tokens_of("8.2", kScanWidths), (tokens{"4:8.2"}));
  EXPECT_EQ(tokens_of("8.2e1", kScanWidths), (tokens{"2:82"}));
  EXPECT_EQ(tokens_of("$CHAR20. $x", 0), (tokens{"4:$CHAR20.", "3:$", "0:x"}));
  EXPECT_EQ(tokens_of("COMMA10.2 BEST. work.set1", 0), (tokens{"4:COMMA10.2", "4:BEST.", "4:work.", "0:set1"}));
  EXPECT_EQ(tokens_of("work.set1", kScanDropPoint), (tokens{"0:work", "0:set1"}));
  EXPECT_EQ(tokens_of("'it''s' \"a^tb\" '4142'x 'n1'n '01jan60'd", 0),
            (tokens{"1:\"it's\"", "1:\"a\tb\"", "1:\"AB\"", "0:n1", "8:"}));
  EXPECT_EQ(tokens_of("< = >= <> || | 12 0x1F", kScanIntegers), (tokens{"3:<=", "3:>=", "3:<>", "3:||", "3:|", "6:12", "6:31"}));
  EXPECT_EQ(tokens_of("a /* note */ b /* open", 0), (tokens{"0:a", "0:b"}));
  EXPECT_EQ(tokens_of("'cut off", 0), (tokens{"1:\"cut off\""}));
}

// Missing values are NaN, so their bits are compared: .B carries a 1 in the low word, which tells
// it from the plain point.
TEST(SasLexer, MissingValuesAndErrors) {
  const std::string path = scratch_program("tabrix_sas_lexer2_");
  std::ofstream(path, std::ios::binary) << ".B . ;";
  stat_stream file(path, 0, 0);
  SasFileLexer lexer(file);
  const sas_token b = lexer.next_token(0);
  EXPECT_EQ(std::bit_cast<uint64_t>(b.number), (uint64_t{0x7FF80000} << 32) | 1);
  EXPECT_EQ(std::bit_cast<uint64_t>(lexer.next_token(0).number), 0xFFF8000000000000ull);
  EXPECT_TRUE(lexer.next_token(0).is_op(kOpSemicolon));
  for (const std::string& bad : std::vector<std::string>{"'4G'x", "'" + std::string(300, 'a') + "'", "`"}) {
    try {
      tokens_of(bad, 0);
      ADD_FAILURE() << bad;
    } catch (const common::db_exception& e) {
      EXPECT_EQ(e.code(), 1921) << bad;
    }
  }
}

// skip_statement stops behind the next semicolon and returns false when none is left. The second
// half replays a stored list, which reports end once its two tokens are used up.
TEST(SasLexer, SkipsStatementsAndReplaysLists) {
  const std::string path = scratch_program("tabrix_sas_lexer3_");
  std::ofstream(path, std::ios::binary) << "* a comment 'with; quote; next";
  stat_stream file(path, 0, 0);
  SasFileLexer lexer(file);
  EXPECT_TRUE(lexer.skip_statement());  // quotes mean nothing while skipping
  EXPECT_EQ(lexer.next_token(0).text(), "quote");
  EXPECT_TRUE(lexer.skip_statement());
  EXPECT_EQ(lexer.next_token(0).text(), "next");
  EXPECT_FALSE(lexer.skip_statement());
  std::vector<sas_token> stored(2);
  stored[0].kind = sas_token_kind::integer;
  stored[0].value = 2;
  stored[1].kind = sas_token_kind::op;
  stored[1].value = kOpStar;
  SasListTokenizer replay(stored);
  EXPECT_EQ(replay.next_token(0).text(), "2");
  EXPECT_EQ(replay.next_token(0).text(), "*");
  EXPECT_EQ(replay.next_token(0).kind, sas_token_kind::end);
}

}  // namespace
}  // namespace tabrix::io

#include "libs/tabrixio/stats/sas_program.h"

namespace tabrix::io {
namespace {

// Members are destroyed in reverse order, so the program goes before the lexer it was built on,
// and the lexer before its file. The unique_ptrs keep all three at fixed addresses when the struct
// is moved.
struct parsed {
  std::unique_ptr<stat_stream> file;
  std::unique_ptr<SasFileLexer> lexer;
  std::unique_ptr<sas_program> program;
};

parsed parse_program(const std::string& text) {
  const std::string path = scratch_program("tabrix_sas_program");
  std::ofstream(path, std::ios::binary) << text;
  parsed p;
  p.file = std::make_unique<stat_stream>(path, 0, 0);
  p.lexer = std::make_unique<SasFileLexer>(*p.file);
  p.program = std::make_unique<sas_program>(*p.lexer);
  p.program->parse();
  return p;
}

// Gives code and message as one string, or "parsed" when nothing was raised, so a program accepted
// by mistake shows up as a plain mismatch.
std::string parse_error(const std::string& text) {
  try {
    parse_program(text);
  } catch (const common::db_exception& e) {
    return std::to_string(e.code()) + " " + tabrix::common::error_message(e).str();
  }
  return "parsed";
}

// Variables stand in order of first mention: length declares x and y, informat adds day, and input
// adds name and age. kind is 2 for character and 1 for numeric; columns 1-10 give name its length
// of 10. The infile name raw is resolved through the filename statement.
TEST(SasProgram, DataStepStatements) {
  const parsed p = parse_program(
      "filename raw 'people.txt';\n"
      "data lib.set1(keep=a);\n"
      "  infile raw dlm=',' dsd missover firstobs=2;\n"
      "  length x $ 20 y 4;\n"
      "  informat day date9.;\n"
      "  input x $ y day name $ 1-10 age 12-13 .1;\n"
      "  label x='The x' y=' ';\n"
      "run;\n");
  const sas_program& s = *p.program;
  EXPECT_EQ(s.output_set(), "set1");
  EXPECT_EQ(s.infile().source, "people.txt");
  EXPECT_EQ(s.infile().delimiters, ",");
  EXPECT_TRUE(s.infile().dsd);
  EXPECT_EQ(s.infile().end_of_line, 1);
  EXPECT_EQ(s.infile().first_record, 2);
  ASSERT_EQ(s.variables().size(), 5u);
  EXPECT_EQ(s.variables()[0].name, "x");
  EXPECT_EQ(s.variables()[0].kind, 2);
  EXPECT_EQ(s.variables()[0].length, 20);
  EXPECT_EQ(s.variables()[0].label, "The x");
  EXPECT_EQ(s.variables()[1].kind, 1);
  EXPECT_EQ(s.variables()[1].length, 4);
  EXPECT_EQ(s.variables()[2].informat.code, 123);
  EXPECT_EQ(s.variables()[3].kind, 2);
  EXPECT_EQ(s.variables()[3].length, 10);
  EXPECT_EQ(s.variables()[4].kind, 1);
  ASSERT_EQ(s.programs().starts.size(), 1u);
  const std::vector<uint8_t>& b = s.programs().bytes;
  EXPECT_EQ(b.front(), kStartRecord);
  EXPECT_EQ(b.back(), kEndRecord);
}

// Formats in parentheses are dealt out over the variables before them: 2*5.1 serves x1 and x2, and
// the single 3. is used again for each of a, b and c.
TEST(SasProgram, InputForms) {
  const parsed lists = parse_program("data; input (x1-x3) (2*5.1 4.) (a b c) (3.); run;");
  const auto& v = lists.program->variables();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[2].name, "x3");
  const std::vector<uint8_t>& b = lists.program->programs().bytes;
  // x1, x2 with 5.1, x3 with 4., then a, b, c with 3.: six decodes.
  std::vector<int> widths;
  // This slides over raw bytes, not instructions: a decode is kDecode, with the informat code 3
  // bytes on and the width after it, low byte first. Testing for 43 as well makes chance matches
  // less likely.
  for (size_t i = 0; i + 7 < b.size(); ++i)
    if (b[i] == kDecode && b[i + 3] == 43) widths.push_back(b[i + 4] | b[i + 5] << 8);
  EXPECT_EQ(widths, (std::vector<int>{5, 5, 4, 3, 3, 3}));
  const parsed pointers = parse_program("data; input #2 @5 x 3. / y; run;");
  const std::vector<uint8_t>& q = pointers.program->programs().bytes;
  EXPECT_EQ(std::vector<uint8_t>(q.begin(), q.begin() + 6), (std::vector<uint8_t>{kStartRecord, kGoToLine, 1, kColumn, 4, 0}));
  const parsed modifiers = parse_program("data; input x : 8. y & $20.; run;");
  const std::vector<uint8_t>& m = modifiers.program->programs().bytes;
  EXPECT_NE(std::find(m.begin(), m.end(), kSkipDelimiter), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), kSkipDelimiters), m.end());
  EXPECT_EQ(modifiers.program->variables()[1].length, 20);
}

// A set named with $ keeps its keys as texts, the other as numbers, and Female gives the longest
// label of 6. Without lengths of their own, a gets the 4 of the length default and b the 20 of the
// default informat.
TEST(SasProgram, DefaultsAndValueSets) {
  const parsed p = parse_program(
      "proc format; value $sex 'M'='Male' 'F'='Female'; value age 1='young' 2=old; run;\n"
      "data people; length default=4; informat default=$char20.; input a b $; run;");
  const auto& sets = p.program->value_sets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].name, "$sex");
  EXPECT_EQ(sets[0].texts.size(), 2u);
  EXPECT_EQ(sets[0].longest_key, 1);
  EXPECT_EQ(sets[0].longest_label, 6);
  EXPECT_EQ(sets[1].numbers[1], (std::pair<double, std::string>{2, "old"}));
  EXPECT_EQ(p.program->variables()[0].length, 4);
  EXPECT_EQ(p.program->variables()[1].length, 20);
}

// The whole message is compared, so a change of wording has to be made here too. 1920 stands for
// what is not supported, 1921 for syntax errors and 1922 for an unexpected token.
TEST(SasProgram, Refusals) {
  const std::pair<const char*, const char*> cases[] = {
      {"data a; run; data b; run;", "1920 more than one data step in sas program file is currently not supported"},
      {"%let x=1;", "1920 SAS macro functionality '%let' is currently not supported"},
      {"proc format; value age 1-10='young'; run;", "1920 use of ranges in proc format values is currently not supported"},
      {"data; input x; label y='text'; run;", "1921 syntax error: implicit declaration of 'y' by specifying a label is not allowed"},
      {"data; infile 'x' bogus; run;", "1921 syntax error: unrecognized infile option 'bogus'"},
      {"data; infile datalines; input x; datalines;", "1920 statement 'datalines' is currently not supported"},
      {"data; input x 10-5; run;", "1921 syntax error: range last is less than first '10-5'"},
      {"data lib.x w;", "1922 syntax error: found 'w' when expecting ';'"},
      {"proc print; run;", "1920 proc 'print' is currently not supported"},
  };
  for (const auto& [program, message] : cases) EXPECT_EQ(parse_error(program), message) << program;
}

}  // namespace
}  // namespace tabrix::io
