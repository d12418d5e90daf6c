#pragma once
// The statements of a SAS program that describes raw data: one DATA step with INFILE, INPUT,
// LENGTH, ATTRIB, INFORMAT, FORMAT and LABEL, PROC FORMAT value sets, and the harmless FILENAME,
// LIBNAME, OPTIONS, TITLE and RUN. The parse yields the variables in order of first mention, the
// INFILE settings, one record program per INPUT statement and the value sets; anything else is
// refused with a message that names it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/tabrixio/stats/sas_tokenizer.h"

namespace tabrix::io {

struct sas_variable {
  std::string name;
  int16_t kind = 0;  // 1 numeric, 2 character, 0 not yet known
  int16_t length = 0;
  sas_format_spec informat;
  sas_format_spec format;
  std::string label;
  int32_t column = 0;
};

struct sas_infile_settings {
  std::string source;
  int32_t record_format = 1;  // 0 F, 1 V or D, 2 N, 3 S, 4 P, 5 S370V, 6 S370VB, 7 S370VBS
  int32_t block_size = 8192;
  int32_t record_length = 256;
  int32_t line_size = 256;
  int32_t lines_per_record = 1;
  bool pad = false;
  bool expand_tabs = false;
  bool print = false;
  std::string delimiters;
  bool dsd = false;
  int32_t first_record = 1;
  int32_t last_record = INT32_MAX;
  int32_t end_of_line = 4;  // 0 STOPOVER, 1 MISSOVER, 2 TRUNCOVER, 4 FLOWOVER
  bool scan_over = false;
};

// Operations of a record program (operands 16-bit little-endian, texts ended by NUL).
enum record_op : uint8_t {
  kGoToLine = 1, kLinesForward = 2, kLineStart = 3, kColumn = 4, kColumnBy = 5, kPastChar = 8, kPastText = 9,
  kListField = 10, kListFieldAmpersand = 11, kSkipDelimiter = 13, kSkipDelimiters = 14, kSkipBlanks = 15,
  kMarkField = 21, kDecode = 24, kStartRecord = 27, kHoldLine = 29, kEndRecord = 30,
};

struct record_program {
  std::vector<uint8_t> bytes;
  std::vector<int32_t> starts;
  void start() { starts.push_back(static_cast<int32_t>(bytes.size())); }
  void op(uint8_t b) { bytes.push_back(b); }
  void u16(int32_t v) { bytes.push_back(static_cast<uint8_t>(v & 0xFF)), bytes.push_back(static_cast<uint8_t>(v >> 8 & 0xFF)); }
  void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()), bytes.push_back(0); }
};

struct sas_value_set {
  std::string name;  // "$" + the name for a character set
  bool character = false;
  std::vector<std::pair<double, std::string>> numbers;
  std::vector<std::pair<std::string, std::string>> texts;
  int32_t longest_key = 0;
  int32_t longest_label = 0;
};

class sas_program {
 public:
  explicit sas_program(SasTokenizer& lexer) : base_(&lexer), source_(&lexer) {}
  void parse();

  const std::string& output_set() const { return output_set_; }
  const std::vector<sas_variable>& variables() const { return vars_; }
  const sas_infile_settings& infile() const { return infile_; }
  const record_program& programs() const { return programs_; }
  const std::vector<sas_value_set>& value_sets() const { return value_sets_; }

 private:
  void advance(int32_t flags = 0) { token_ = source_->next_token(flags); }
  [[noreturn]] void expected(const std::string& what) const;
  void skip_comment();
  void data_step();
  void data_step_statements();
  void infile_statement();
  void attribute_statement(int32_t kind);
  void label_statement();
  void input_statement();
  void input_variable(sas_variable& v, bool created);
  void list_input(sas_variable& v, bool ampersand);
  void format_list(const std::vector<std::string>& names);
  void filename_statement(std::map<std::string, std::string>& refs, const char* what_ref, const char* what_path);
  void proc_format();
  void value_statement();
  // Finds or creates a variable; `created` tells which.
  sas_variable& variable(const std::string& name, bool* created = nullptr);
  sas_variable* find(const std::string& name);
  std::vector<std::string> range_names(const sas_name_range& r) const;
  void decode_op(const sas_variable& v, const sas_format_spec& f);

  SasTokenizer* base_;
  SasTokenizer* source_;
  sas_token token_;
  std::map<std::string, std::string> filerefs_, librefs_;
  bool data_step_seen_ = false;
  int16_t default_numeric_length_ = 8;
  sas_format_spec default_numeric_informat_;
  sas_format_spec default_character_informat_;
  int16_t default_character_length_ = 8;
  std::vector<sas_variable> vars_;
  std::map<std::string, size_t> index_;  // upper-case name -> variable
  std::string output_set_;
  sas_infile_settings infile_;
  record_program programs_;
  std::vector<sas_value_set> value_sets_;
};

}  // namespace tabrix::io
