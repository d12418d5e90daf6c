#pragma once
// Stata files in the binary layout before release 117: releases 103 to 115 are read, 103 to 114
// written (the release chosen by a keyword from "V2" to "V10"). A new file gets its header and
// descriptors, then the rows, then the value-label tables; the header is written again at close
// with the final observation count.
#include <string>
#include <vector>

#include "libs/tabrixio/stats/stata_dataset.h"

namespace tabrix::io {

class stata_file : public stata_dataset {
 public:
  stata_file(const std::string& name, int32_t create_mode, int32_t writable, const std::string& keyword);
  ~stata_file() override;

  void commit_header() override;

 protected:
  void load_label_table(stata_label_table& table) override;
  void write_label_table(stata_label_table& table) override;
  int32_t column_limit() const override { return release_ <= 110 ? 2047 : 32766; }
  int32_t name_limit() const override { return release_ < 109 ? 8 : 32; }
  bool value_column_is_int16() const override { return release_ < 108; }

 private:
  void read_file();
  void write_header();
  std::string fixed_text(size_t width);
  void write_fixed(const std::string& text, size_t width);
  void append_label_table(stata_label_table& table);

  std::vector<stata_label_table> pending_labels_;  // written after the rows, at close
};

// The release written for a keyword ("V10" 114, "V8" 113, "V7/SE" 111, "V7" 110, "V6" 108,
// "V5"/"V4" 105, "V3" 104, "V2" 103; anything else 110).
int32_t stata_release_for_keyword(const std::string& keyword);
// Whether the binary-layout reader accepts the release byte.
bool stata_release_readable(int32_t release);

}  // namespace tabrix::io
