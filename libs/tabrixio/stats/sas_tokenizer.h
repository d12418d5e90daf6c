#pragma once
// The tokens of SAS program files and their sources: the scanner over the program text and a
// replay of tokens the INPUT parser stored (a parenthesised format list).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/stats/sas_format_spec.h"
#include "libs/tabrixio/stats/stat_stream.h"

namespace tabrix::io {

struct sas_name_range {
  std::string prefix;
  int32_t first = 0;
  int32_t last = 0;
};

enum class sas_token_kind : int32_t {
  name = 0,
  string = 1,
  number = 2,
  op = 3,
  format = 4,
  range = 5,
  integer = 6,
  columns = 7,
  none = 8,
  end = 9,
};

// Operator codes (kind op).
enum sas_operator : int32_t {
  kOpOpenParen = 1, kOpCloseParen = 2, kOpOpenBrace = 3, kOpCloseBrace = 4, kOpOpenBracket = 5, kOpCloseBracket = 6,
  kOpSemicolon = 7, kOpComma = 8, kOpQuestion = 9, kOpAt = 10, kOpHash = 11, kOpDollar = 12, kOpPlus = 13, kOpMinus = 14,
  kOpStar = 15, kOpPower = 16, kOpSlash = 17, kOpBackslash = 18, kOpPercent = 19, kOpQuote = 20, kOpBang = 21,
  kOpCaret = 22, kOpColon = 23, kOpTilde = 24, kOpEquals = 25, kOpLess = 26, kOpLessEqual = 27, kOpGreater = 28,
  kOpGreaterEqual = 29, kOpNotEqual = 30, kOpGreaterLess = 31, kOpAmpersand = 32, kOpBar = 33, kOpConcat = 34, kOpIn = 35,
};

struct sas_token {
  sas_token_kind kind = sas_token_kind::none;
  std::string name;                            // names: at most 32 characters
  std::shared_ptr<const std::string> literal;  // strings: shared by copies
  double number = 0;
  int32_t value = 0;  // operator code, integer, or the first column
  int32_t last_column = 0;
  sas_format_spec format;
  sas_name_range range;

  bool is_op(int32_t code) const { return kind == sas_token_kind::op && value == code; }
  bool is_name(const char* keyword) const;  // caseless
  // The token as error messages show it.
  std::string text() const;
};

// Flags of next_token.
enum sas_scan_flag : int32_t {
  kScanIntegers = 1,     // integral numbers in the int32 range as integers
  kScanColumns = 2,      // "5-10" as one column range
  kScanWidths = 4,       // "8.2" as a format with an empty name
  kScanNameRanges = 8,   // "x1-x10" as one name range
  kScanDropPoint = 32,   // a point after a name is dropped ("work.set1" reads as two names)
};

class SasTokenizer {
 public:
  virtual ~SasTokenizer() = default;
  virtual sas_token next_token(int32_t flags) = 0;
  // Consumes through the next ";"; false at the end of the input.
  virtual bool skip_statement() = 0;
};

class SasLexer : public SasTokenizer {
 public:
  sas_token next_token(int32_t flags) override;
  bool skip_statement() override;

 protected:
  // The next raw character, 0 at the end.
  virtual char read_char() = 0;

 private:
  void fill();
  void advance();
  void push_back(char c);
  sas_token number_token(int32_t flags);
  sas_token literal_token();
  sas_token dollar_token();
  sas_token name_token(int32_t flags);
  sas_token operator_token();

  bool initialised_ = false;
  char current_ = 0;
  char next_ = 0;
  std::vector<char> pushed_;  // grows as needed: a failed name range pushes back what it read
};

class SasFileLexer : public SasLexer {
 public:
  explicit SasFileLexer(stat_stream& file) : file_(file) {}

 protected:
  char read_char() override;

 private:
  stat_stream& file_;
};

class SasListTokenizer : public SasTokenizer {
 public:
  explicit SasListTokenizer(const std::vector<sas_token>& tokens) : tokens_(tokens) {}
  sas_token next_token(int32_t) override;
  bool skip_statement() override { return false; }

 private:
  const std::vector<sas_token>& tokens_;
  size_t next_ = 0;
};

}  // namespace tabrix::io
