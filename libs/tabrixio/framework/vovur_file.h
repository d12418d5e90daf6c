/*
 * Plugs a record file into the Dataset interface as format 120 with exactly one table. An object
 * is built from an open request, its table is opened, and rows are then read in sequence or after
 * a seek. The overrides that would write or change variables have empty bodies, so such calls
 * return normally and leave the file as it was.
 */
#pragma once
// vOVUR table files (read only): the vOVUR II and III+ headers and Visual FoxPro files, one table
// of fixed-length records whose deleted records are passed over.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/dataset_factory.h"

namespace tabrix::io {

class vovur_file : public Dataset {
 public:
  explicit vovur_file(const open_request& request);
  ~vovur_file() override;

  int32_t get_format() const override { return 120; }
  int32_t get_table_count() override { return 1; }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  // Only clears the flag; file_, fields_ and row_ keep their values after the table is closed.
  void close_table() override { table_open_ = false; }
  int32_t get_var_count() override;
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t) override {}
  void set_var(const ds_variable&, int32_t) override {}
  void commit_header() override {}
  int32_t get_row_count() override;
  void seek_row(int32_t row) override;
  int32_t tell_row() override;
  bool read_row() override;
  void write_row(double) override {}

 private:
  struct field {
    std::string name;
    char type = 0;
    int32_t length = 0;
    int32_t storage = 0;
    int32_t width = 0;
  };
  void read_header();
  void require_open() const;

  std::string name_;
  std::FILE* file_ = nullptr;
  uint8_t version_ = 0;
  uint32_t records_ = 0;
  int32_t header_length_ = 0;
  int32_t record_length_ = 0;
  std::vector<field> fields_;
  std::vector<uint8_t> record_;
  bool table_open_ = false;
  // Starts at -1, which keeps "no row yet" distinct from row 0.
  int64_t row_ = -1;
};

void register_vovur_format();

}  // namespace tabrix::io
