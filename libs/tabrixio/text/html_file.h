/*
 * Declares the dataset class for HTML pages and the function that registers it. Calls about the
 * page, such as the table count, are answered from the scanner and work at any time. Calls about
 * variables and rows go to the formatted_file of the open table, and calls that would write raise
 * an error.
 */
#pragma once
// HTML pages as datasets: each kept table or preformatted block is one table ("Table01" ...).
// The chosen table's cells become tab-separated lines read by the text engine, so types, heading
// rows and missing values are guessed as for text files.
#include <memory>
#include <string>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/text/formatted_file.h"
#include "libs/tabrixio/text/html_scanner.h"

namespace tabrix::io {

// The scanner lives as long as the object, while the inner formatted_file exists between
// open_table and close_table.
class html_file : public Dataset {
 public:
  explicit html_file(const open_request& request);

  int32_t get_format() const override { return 117; }
  int32_t get_table_count() override { return static_cast<int32_t>(scanner_->tables().size()); }
  int32_t get_default_table() override { return scanner_->default_table(); }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& spec, int32_t mode, int32_t option) override;
  void close_table() override;
  void get_open_table_info(std::string& text, int32_t* value) override;
  int32_t get_var_count() override { return table().get_var_count(); }
  ds_variable& var_attributes(int32_t index) override { return table().var_attributes(index); }
  void get_var(ds_variable& out, int32_t index) override { table().get_var(out, index); }
  void set_var_count(int32_t) override { raise_read_only(); }
  void set_var(const ds_variable&, int32_t) override { raise_read_only(); }
  void commit_header() override { raise_read_only(); }
  int32_t get_row_count() override { return table().get_row_count(); }
  void seek_row(int32_t row) override { table().seek_row(row); }
  int32_t tell_row() override { return table().tell_row(); }
  bool read_row() override { return table().read_row(); }
  // With no table open this falls back to the object's own cells instead of raising, unlike the
  // row calls above that go through table().
  std::vector<std::unique_ptr<ds_cell>>& row_cells() override { return open_ ? open_->row_cells() : row_cells_; }
  void write_row(double) override { raise_read_only(); }
  // Gives 0, and get_var_att an empty string, when no table is open.
  int32_t get_col_head_row_count() override { return open_ ? open_->get_col_head_row_count() : 0; }
  std::string get_var_att(int32_t index) override { return open_ ? open_->get_var_att(index) : std::string(); }

 private:
  // Raises 1905 when no table is open, so the forwarding methods need no check of their own.
  formatted_file& table();
  [[noreturn]] void raise_read_only();

  std::string name_;
  std::unique_ptr<html_scanner> scanner_;
  // Null means that no table is open.
  std::unique_ptr<formatted_file> open_;
  // Built by open_table: the table name, the caller's options and any guessed heading details.
  std::string open_info_;
};

void register_html_format();

}  // namespace tabrix::io
