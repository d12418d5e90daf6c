#pragma once
// SPSS system files: the dictionary (records 1, 2, 3/4, 6, 7.3, 7.4, 7.11, 7.13, 7.14, 7.20,
// 999) and the cases, uncompressed or bytecode-compressed, read and written by our own code.
// A case travels as its 8-byte slots: doubles for numbers, space-padded bytes for strings.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/tabrixio/stats/stat_stream.h"

namespace tabrix::io {

// The system-missing value: -DBL_MAX.
double sav_sysmis();

struct sav_variable {
  std::string short_name;  // the 8-byte name of record 2
  std::string name;        // the long name (record 7.13), or the short name
  int32_t width = 0;       // 0 numeric, else bytes of text
  std::string label;
  int32_t print[3] = {5, 8, 2};  // format type, width, decimals
  int32_t write[3] = {5, 8, 2};
  int32_t missing_count = 0;     // 0 to 3 values; -2 a range; -3 a range and a value
  double missing[3] = {0, 0, 0};
  std::string missing_text[3];
  int32_t measure = 0;           // 1 nominal, 2 ordinal, 3 scale, 0 unknown
  int32_t column_width = 8;
  int32_t alignment = 0;         // 0 left, 1 right, 2 centre
  int32_t slot = 0;              // first 8-byte slot of the case
  int32_t slots = 1;             // slots used, all segments of a very long string included
  std::vector<std::pair<double, std::string>> number_labels;
  std::vector<std::pair<std::string, std::string>> text_labels;
};

struct sav_dictionary {
  std::string product;
  std::string creation_date;  // "dd mmm yy"
  std::string creation_time;  // "hh:mm:ss"
  std::string file_label;
  int32_t compression = 1;
  int32_t weight_variable = -1;  // index into vars
  int32_t cases = -1;
  double bias = 100;
  bool has_release = false;
  int32_t release[8] = {};
  std::vector<std::string> documents;
  std::string encoding;
  std::vector<sav_variable> vars;
  int32_t total_slots = 0;
};

class sav_reader {
 public:
  explicit sav_reader(const std::string& name);
  const sav_dictionary& dictionary() const { return dict_; }
  // Reads the next case into `slots` (8 bytes each); false at the end of the data.
  bool read_case(std::vector<uint8_t>& slots);

 private:
  void read_dictionary();
  void read_variable_record(std::vector<int32_t>& slot_owner);
  void read_value_labels(const std::vector<int32_t>& slot_owner);
  void read_extension(std::vector<int32_t>& slot_owner);
  bool next_command(uint8_t& code);
  std::string text(size_t length);

  std::unique_ptr<stat_stream> file_;
  sav_dictionary dict_;
  std::vector<sav_variable> raw_;  // one per record 2 before very long strings are joined
  std::vector<bool> slot_numeric_;
  std::string long_string_labels_;  // record 7.21, read once the names are known
  uint8_t commands_[8] = {};
  int32_t command_index_ = 8;
  int64_t cases_read_ = 0;
};

class sav_writer {
 public:
  // create_mode as for files: 1 new, 3 create or truncate.
  sav_writer(const std::string& name, int32_t create_mode);
  ~sav_writer();
  // Lays out the slots and writes the dictionary; the variables' widths must be 0 to 32767.
  void write_dictionary(sav_dictionary& dict);
  void write_case(const std::vector<uint8_t>& slots);
  // Writes the pending compressed block and the case count, and puts the file in place.
  void finish();
  const sav_dictionary& dictionary() const { return dict_; }

 private:
  void put_text(const std::string& s, size_t width, char pad = ' ');
  void flush_block();

  std::unique_ptr<stat_stream> file_;
  sav_dictionary dict_;
  std::vector<uint8_t> block_commands_;
  std::vector<uint8_t> block_data_;
  int32_t cases_ = 0;
  bool finished_ = false;
};

// Segments of a very long string (more than 255 bytes): one per 252 bytes of width; each but the
// last is a 255-byte variable holding 255 bytes of the text.
int32_t sav_segment_count(int32_t width);
int32_t sav_segment_width(int32_t width, int32_t segment);
inline int32_t sav_slots_of_width(int32_t width) { return width == 0 ? 1 : (width + 7) / 8; }

}  // namespace tabrix::io

namespace tabrix::io {

// The text of a string variable in a case (trailing blanks kept), across its segments.
std::string sav_text_of(const sav_variable& var, const std::vector<uint8_t>& slots);
// Stores text (cut to the width, padded with blanks) into a case.
void sav_put_text(const sav_variable& var, std::vector<uint8_t>& slots, const std::string& text);
double sav_number_of(const sav_variable& var, const std::vector<uint8_t>& slots);
void sav_put_number(const sav_variable& var, std::vector<uint8_t>& slots, double value);

}  // namespace tabrix::io
