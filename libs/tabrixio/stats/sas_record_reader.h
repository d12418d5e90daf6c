#pragma once
// Runs the record programs of a SAS program over the lines of its raw data file: pointer
// controls, formatted, column and list input under the INFILE settings (delimiters, DSD,
// FIRSTOBS and OBS, and the end-of-line modes).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/value_cell.h"
#include "libs/tabrixio/stats/sas_program.h"

namespace tabrix::io {

class sas_record_reader {
 public:
  sas_record_reader(const std::string& path, const sas_program& program);
  ~sas_record_reader();
  sas_record_reader(const sas_record_reader&) = delete;
  sas_record_reader& operator=(const sas_record_reader&) = delete;

  // Fills one cell per variable; false at the end of the data.
  bool read_row(std::vector<std::unique_ptr<ds_cell>>& cells);

 private:
  bool next_line(std::string& line);
  bool ensure_line(size_t index);
  bool run(size_t start, std::vector<std::unique_ptr<ds_cell>>& cells);
  bool is_delimiter(char c) const;
  bool at_line_end() const { return column_ >= static_cast<int32_t>(current().size()); }
  const std::string& current() const { return lines_[line_]; }
  void decode(ds_cell& cell, const sas_variable& v, int32_t code, int16_t width, int16_t decimals);

  std::FILE* file_ = nullptr;
  std::string path_;
  const sas_program& program_;
  std::string delimiters_;
  std::string quotes_;
  int64_t records_read_ = 0;
  std::vector<std::string> lines_;  // the lines of the current record
  size_t line_ = 0;
  int32_t column_ = 0;
  int32_t mark_ = 0;
  bool held_ = false;
  bool missing_rest_ = false;  // MISSOVER and TRUNCOVER: the line ended, later fields are missing
};

}  // namespace tabrix::io
