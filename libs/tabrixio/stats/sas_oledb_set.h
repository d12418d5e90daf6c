#pragma once
// SAS data sets read through the SAS OLE DB local provider. No such provider exists on this
// platform: the name is checked as the provider would need it (a name without a folder is in the
// current folder), and opening an existing file then fails with 2201, the error of a provider
// that is not installed.
#include <string>

#include "libs/tabrixio/framework/dataset.h"

namespace tabrix::io {

// The folder the provider would open as its library: the name up to and including its last
// separator ('\\' counts as '/'), empty when it has none.
std::string sas_oledb_library_of(const std::string& name);

class SASOleDbSet : public Dataset {
 public:
  // Always throws: 1900 for a creation mode or writing, 105 for a missing folder, 104 for a
  // missing file, else 2201.
  SASOleDbSet(const std::string& name, int32_t create_mode, int32_t writable);

  int32_t get_format() const override { return 122; }
  int32_t get_table_count() override { return 0; }
  bool get_table_info(std::string&, std::string&, int32_t*, int32_t) override { return false; }
  void open_table(const std::string&, int32_t, int32_t) override { raise_not_open(); }
  void close_table() override {}
  int32_t get_var_count() override { raise_not_open(); }
  void get_var(ds_variable&, int32_t) override { raise_not_open(); }
  void set_var_count(int32_t) override {}
  void set_var(const ds_variable&, int32_t) override {}
  void commit_header() override {}
  int32_t get_row_count() override { raise_not_open(); }
  void seek_row(int32_t) override {}
  int32_t tell_row() override { return 0; }
  bool read_row() override { raise_not_open(); }
  void write_row(double) override {}

 private:
  [[noreturn]] static void raise_not_open();
};

}  // namespace tabrix::io
