#pragma once
// A SAS program that describes raw data, opened as a dataset: the DATA step's output set is the
// data table (its rows read from the INFILE data by the record programs), and each PROC FORMAT
// value set is a two-column table. Read only.
#include <memory>
#include <string>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/stats/sas_program.h"
#include "libs/tabrixio/stats/sas_record_reader.h"

namespace tabrix::io {

class sas_program_file : public Dataset {
 public:
  sas_program_file(const std::string& name, int32_t create_mode, int32_t writable);
  ~sas_program_file() override;

  int32_t get_format() const override { return 116; }
  int32_t get_table_count() override { return static_cast<int32_t>(program_->value_sets().size()) + 1; }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override;
  int32_t get_var_count() override;
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t) override { raise_read_only(); }
  void set_var(const ds_variable&, int32_t) override { raise_read_only(); }
  void commit_header() override { raise_read_only(); }
  int32_t get_row_count() override;
  void seek_row(int32_t) override {}
  int32_t tell_row() override { return row_; }
  bool read_row() override;
  void write_row(double) override { raise_read_only(); }

 private:
  [[noreturn]] static void raise_read_only();
  void require_table() const;

  std::string folder_;  // of the program file, for data file names without a folder
  std::unique_ptr<stat_stream> file_;
  std::unique_ptr<SasFileLexer> lexer_;
  std::unique_ptr<sas_program> program_;
  std::unique_ptr<sas_record_reader> reader_;
  int32_t open_ = -1;  // 0 the data table, k value set k
  int32_t row_ = 0;
};

}  // namespace tabrix::io
