#pragma once
// GAUSS datasets: the single-file form (a 128-byte header, variable names and type bytes, then
// the rows) is read and written; the older form (a ".dht" header beside a headerless ".dat") is
// read. All variables share one number type; character variables hold 8 bytes in a double slot.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "libs/common/files/staged_file.h"
#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/dataset_factory.h"

namespace tabrix::io {

struct gauss_header {
  int32_t byte_order = 0;
  uint32_t magic = 0xABCDEF02u;
  int32_t version = 1;
  int32_t header_kind = 1;
  int32_t data_type = 1008;  // 12 int16, 1004 float, 1008 double
  int32_t element_size = 8;
  int32_t complex = 0;
  int32_t field56 = 1;
  int32_t object_kind = 2;
  int32_t dataset_flag = 1;
  int32_t header_length = 128;
  int32_t rows = 0;
  int32_t variables = 0;
};

class gauss96_set : public Dataset {
 public:
  explicit gauss96_set(const open_request& request);
  ~gauss96_set() override;

  int32_t get_format() const override { return 104; }
  int32_t get_table_count() override { return 1; }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override { table_open_ = false; }
  int32_t get_var_count() override { return static_cast<int32_t>(vars_.size()); }
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t count) override;
  void set_var(const ds_variable& var, int32_t index) override;
  void commit_header() override;
  int32_t get_row_count() override { return header_.rows; }
  void seek_row(int32_t row) override;
  int32_t tell_row() override { return current_row_; }
  bool read_row() override;
  void write_row(double height) override;

 private:
  struct variable {
    bool defined = false;
    std::string name;
    uint8_t numeric = 1;
  };
  void read_header();
  bool read_old_header();
  void update_cells();
  void read_exact(void* out, size_t n);
  int32_t read_int32();
  void write_bytes(const void* p, size_t n);
  void finish();

  std::string name_;
  int32_t mode_ = 0;
  common::StagedFile staged_;  // writing goes here and replaces the target when the dataset closes
  std::FILE* file_ = nullptr;
  gauss_header header_;
  std::vector<variable> vars_;
  int64_t data_start_ = -1;
  int64_t row_size_ = -1;
  int32_t current_row_ = 0;
  bool header_in_place_ = false;
  bool swap_ = false;
  bool table_open_ = false;
};

// Whether the file is a GAUSS dataset (either form); failures answer false.
bool is_gauss_file(const std::string& name);
void register_gauss_format();

}  // namespace tabrix::io
