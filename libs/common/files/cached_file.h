#pragma once
// cached_file: a ram_file loaded from a disk file and written back, by atomic replacement, when
// opened for writing.
#include <cstdint>

#include "libs/common/streams/ram_file.h"

namespace tabrix::common {

class cached_file : public ram_file {
 public:
  cached_file(const work_string& file_name, int32_t create_mode, int32_t writable);
  // Writes the content back now, through a temporary file renamed over the original, and
  // reports failures; the destructor does the same silently when it was not called.
  void commit();
  ~cached_file() override;

 private:
  work_string file_name_;
  int32_t writable_;
  bool committed_ = false;
};

}  // namespace tabrix::common
