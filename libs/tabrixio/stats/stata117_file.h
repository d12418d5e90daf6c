#pragma once
// Stata files of releases 117 and 118, whose sections are framed by text tags. Read only: the
// descriptor part, the long strings and every value-label table are read when the file opens,
// the rows on demand.
#include <map>
#include <string>
#include <utility>

#include "libs/tabrixio/stats/stata_dataset.h"

namespace tabrix::io {

class stata117_file : public stata_dataset {
 public:
  explicit stata117_file(const std::string& name);

  void commit_header() override;

 protected:
  void write_data_row() override;
  void read_strl(const uint8_t* reference, ds_cell& cell) override;

 private:
  void read_descriptor();
  void expect(const char* tag);
  bool next_is(const char* tag);
  std::string element_text(const char* element);
  std::string fixed_text(size_t width);

  std::map<std::pair<uint32_t, uint64_t>, std::string> strls_;
};

// The release of a file that begins "<stata_dta>" (117, 118, ...); 1500 when it does not.
int32_t stata117_release_of(stat_stream& file);

}  // namespace tabrix::io
