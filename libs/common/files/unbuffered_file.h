#pragma once
// unbuffered_file: a resizeable stream that moves whole blocks through one buffer of its own,
// for large text files read line by line once and for downloads written from the start. A reader
// recognises the byte-order mark and counts positions from the first byte after it. A writer
// with create mode 3 writes a temporary sibling that replaces the target when it is closed (or
// destroyed normally), so an interrupted download never destroys the file it replaces.
#include <cstdint>
#include <vector>

#include "libs/common/files/staged_file.h"
#include "libs/common/streams/stream_interfaces.h"

namespace tabrix::common {

class unbuffered_file : public resizeable_stream {
 public:
  // create_mode 0-3 as for file_handle; buffer_size 0 means one block of the volume.
  unbuffered_file(const work_string& name, int32_t create_mode, int32_t writable, int32_t retry_ms,
                  int32_t buffer_size);
  ~unbuffered_file() override;
  unbuffered_file(const unbuffered_file&) = delete;
  unbuffered_file& operator=(const unbuffered_file&) = delete;

  // Writes the last block, syncs, puts the file in place and closes; reports failures.
  void close();

  int32_t read_some(void* buffer, int32_t count) override;
  void read(void* buffer, int32_t count) override;
  void skip(int64_t count) override { seek(count, 1); }
  int32_t more() override;
  // The line with its line end (LF, CR LF or a lone CR), at most size bytes, no NUL.
  int32_t get_line(char* buffer, int32_t size) override;
  int32_t skip_line() override;
  work_string read_line() override;

  void seek_to(int64_t position) override { seek_raw(position + data_start); }
  // Origins 0 and 1; 2 counts from the end of the file. Ignored by a writer.
  void seek(int64_t offset, int origin) override;
  int64_t tell() override { return buffer_position_ + cursor_; }
  void grow(int64_t) override {}
  // Only 0 has an effect: the file is emptied.
  void set_size(int64_t size) override;

  void write(const void* data, int32_t count) override;

  int32_t buffer_size() const { return static_cast<int32_t>(buffer_.size()); }

 private:
  bool fill();
  void seek_raw(int64_t p);
  void flush_block();

  work_string name_;
  work_string target_;  // the file a create-mode-3 writer replaces
  StagedFile staged_;   // the replacement a create-mode-3 writer writes
  int fd_ = -1;
  int32_t writable_;
  std::vector<char> buffer_;
  bool at_end_ = false;
  int64_t buffer_position_ = 0;
  int32_t filled_ = 0;
  int32_t cursor_ = 0;
  bool replacing_ = false;
  int unwinding_at_start_ = 0;
};

}  // namespace tabrix::common
