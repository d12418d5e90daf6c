#pragma once
// A stream inside an OLE compound file (structured storage), read by our own reader of the file
// format and offered as a seekable byte stream. Streams are found among the root storage's
// elements by either of two names ("Workbook" or "Book"); the first one in the storage's element
// order wins.
#include <cstdint>
#include <string>
#include <vector>

namespace tabrix::io {

class compound_file_stream {
 public:
  // Raises 104, 105, 101 for the file, 2000 when it is not a compound file (or is damaged), and
  // 2001 when neither stream is there.
  compound_file_stream(const std::string& file_name, const std::string& first_name, const std::string& second_name);

  const std::string& name() const { return name_; }
  int64_t size() const { return static_cast<int64_t>(data_.size()); }
  // Up to n bytes from the position; the count read.
  int64_t read_some(void* buffer, int64_t n);
  // Exactly n bytes, else error 103.
  void read_exact(void* buffer, int64_t n);
  // origin 0 start, 1 current, 2 end (others count as the start); error 103 outside the stream.
  void seek_from(int64_t offset, int32_t origin);
  void seek(int64_t position) { seek_from(position, 0); }
  int64_t tell() const { return position_; }
  bool more_available() const { return true; }

 private:
  std::string name_;
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// Whether the file starts with the compound-file signature.
bool is_storage_file(const std::string& file_name);

}  // namespace tabrix::io
