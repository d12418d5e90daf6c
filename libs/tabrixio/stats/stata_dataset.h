#pragma once
// What the two Stata readers share: the variable records, storage types (kept in the codes of
// release 117, whatever the file's release), the missing-value rules, the dates, the data table
// and the value-label tables as tables, and the in-memory side of defining columns.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/stats/stat_stream.h"

namespace tabrix::io {

namespace stata {
inline constexpr uint16_t kStrL = 32768;
inline constexpr uint16_t kDouble = 65526;
inline constexpr uint16_t kFloat = 65527;
inline constexpr uint16_t kLong = 65528;
inline constexpr uint16_t kInt = 65529;
inline constexpr uint16_t kByte = 65530;
inline constexpr uint16_t kMaxStringWidth = 2045;
// Bytes of a value in a data row (strL references take 8).
int32_t storage_width(uint16_t type);
}  // namespace stata

struct stata_variable {
  std::string name;
  std::string format;
  std::string value_label;
  std::string label;
  char date_kind = 0;
  uint16_t type = 0;
};

struct stata_label_table {
  std::string name;
  int64_t offset = -1;  // file offset, for tables read when opened
  bool loaded = false;
  bool old_layout = false;
  std::vector<int32_t> values;
  std::vector<int32_t> offsets;
  std::string text;
};

class stata_dataset : public Dataset {
 public:
  ~stata_dataset() override;

  int32_t get_format() const override { return 100; }
  std::string get_dataset_label() override { return data_label_; }
  int32_t get_table_count() override { return static_cast<int32_t>(labels_.size()) + 1; }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override;
  void get_open_table_info(std::string& text, int32_t* value) override;
  void set_open_table_info(const std::string& text, int32_t value) override;
  void select_number_format(value_spec& spec, bool flag, int32_t minimum, int32_t maximum, int32_t decimals) override;
  int32_t get_var_count() override;
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t count) override;
  void set_var(const ds_variable& var, int32_t index) override;
  int32_t get_row_count() override;
  void seek_row(int32_t row) override;
  int32_t tell_row() override { return row_; }
  bool read_row() override;
  void write_row(double height) override;

  int32_t release() const { return release_; }

 protected:
  explicit stata_dataset(const std::string& name, int32_t create_mode, int32_t writable);

  // Missing-value limits and thresholds of the release.
  void set_release_limits();
  int32_t row_width() const;
  // Reads a label table kept as a file offset (older releases).
  virtual void load_label_table(stata_label_table& table) { table.loaded = true; }
  // The entry count, text length, offsets, values and text of a label table (release 105 on),
  // read from just after the table's name.
  static void read_label_entries(stat_stream& f, stata_label_table& t);
  // Writes a data row at the current position; the 117 reader refuses.
  virtual void write_data_row();
  // Appends a finished value-label table to the file.
  virtual void write_label_table(stata_label_table& table) {}
  virtual int32_t column_limit() const { return 32766; }
  virtual int32_t name_limit() const { return 32; }
  virtual bool value_column_is_int16() const { return false; }
  // Fills the cell from the 8-byte strL reference of the current row.
  virtual void read_strl(const uint8_t* reference, ds_cell& cell) { cell.set_state(3); }
  void require_table() const;
  void build_data_cells();
  // Texts in the file: code page 1252 up to release 117, UTF-8 (as inside) from 118 on.
  std::string text_from_file(const std::string& bytes) const;
  std::string text_to_file(const std::string& text) const;
  std::string timestamp_text(int64_t seconds) const;

  std::unique_ptr<stat_stream> file_;
  int32_t create_mode_ = 0;
  int32_t writable_ = 0;
  int32_t release_ = 117;
  bool header_present_ = false;
  bool rows_present_ = false;
  std::string data_label_;
  std::string timestamp_;
  int64_t observations_ = 0;
  std::vector<int16_t> sort_list_;
  std::vector<stata_variable> vars_;
  int32_t max_byte_ = 100, max_int_ = 32740, max_long_ = 2147483620;
  int64_t data_offset_ = -1;
  std::vector<stata_label_table> labels_;

  int32_t open_ = -1;  // -1 none, 0 data table, n label table n (1-based; 1 for one being written)
  bool writing_ = false;
  int32_t row_ = -1;
  stata_label_table writing_table_;
  int32_t longest_label_ = -1;
  std::vector<bool> cut_reported_;  // one warning per column about values it could not hold
  std::vector<uint8_t> row_buffer_;
  int32_t strl_width_ = 1;  // the longest long string of the file
};

}  // namespace tabrix::io
