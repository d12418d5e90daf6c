#pragma once
// SAS transport (XPORT) files: a library of members (data sets) in 80-byte records with numbers
// in IBM hexadecimal floating point. Each member is a table; members are read in place, new ones
// appended, and a member is deleted by moving the rest of the file down.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/stats/stat_stream.h"

namespace tabrix::io {

struct xpt_variable {
  int16_t type = 1;  // 1 numeric, 2 character
  int16_t length = 8;
  int16_t number = 0;
  std::string name;   // 8 bytes, blank padded
  std::string label;  // 40
  std::string format = "        ";
  int16_t format_length = 8, format_decimals = 0, justification = 1;
  std::string informat = "        ";
  int16_t informat_length = 8, informat_decimals = 0;
  int32_t position = 0;
  bool defined = false;
  int32_t date_kind = 0;
};

// 0 number, 1 date, 2 time, 3 date and time by the format name.
int32_t xpt_format_date_kind(const std::string& format_name);

class sasport_file : public Dataset {
 public:
  sasport_file(const std::string& name, int32_t create_mode, int32_t writable);
  ~sasport_file() override;

  int32_t get_format() const override { return 103; }
  int32_t get_table_count() override;
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void delete_table(const std::string& table, int32_t flag) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override;
  void get_open_table_info(std::string& text, int32_t* value) override;
  void set_open_table_info(const std::string& text, int32_t value) override;
  int32_t get_var_count() override { return static_cast<int32_t>(vars_.size()); }
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t count) override;
  void set_var(const ds_variable& var, int32_t index) override;
  void commit_header() override;
  int32_t get_row_count() override;
  void seek_row(int32_t row) override;
  int32_t tell_row() override { return row_; }
  bool read_row() override;
  void write_row(double height) override;

 private:
  struct member {
    std::string name;
    int64_t offset = 0;  // of its member header record
  };
  void scan_members();
  int32_t find_member(const std::string& name);
  std::string record_at(int64_t offset);
  void prepare_variables();
  void write_record_bytes(const std::string& bytes);
  void pad_record();
  std::string time_text(int64_t seconds) const;

  std::unique_ptr<stat_stream> file_;
  std::string library_header_;  // the two real header records
  std::string member_header_;   // of the member open or being written
  int64_t first_member_ = 0;
  std::vector<member> members_;
  bool members_known_ = false;
  int32_t descriptor_length_ = 140;
  std::vector<xpt_variable> vars_;
  int32_t open_member_ = -1;
  bool writing_ = false;
  bool header_committed_ = false;
  int64_t data_start_ = 0;
  int64_t data_end_ = 0;
  int64_t written_bytes_ = 0;  // of the member being written, since its first header
  int32_t observation_length_ = 0;
  int32_t row_count_ = -1;
  int32_t row_ = 0;
  std::vector<uint8_t> row_buffer_;
};

}  // namespace tabrix::io
