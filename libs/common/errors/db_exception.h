#pragma once
// db_exception: the one exception of the libraries. Its code keys the library's message table and
// its argument fills the message's '%' marks, one separator-delimited part per mark.
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class db_exception {
 public:
  explicit db_exception(int32_t code) : code_(code) {}
  db_exception(int32_t code, work_string argument, char separator = ';')
      : code_(code), argument_(std::move(argument)), separator_(separator) {}
  db_exception(int32_t code, const char* argument) : code_(code), argument_(argument) {}
  virtual ~db_exception() = default;

  int32_t code() const { return code_; }
  const work_string& argument() const { return argument_; }
  char separator() const { return separator_; }

  work_string message() const;
  void reset();
  void set(int32_t code, work_string argument, char separator);

 private:
  int32_t code_ = 0;
  work_string argument_;
  char separator_ = ';';
};

// Files raise this family; the stream exceptions derive from it.
class file_exception : public db_exception {
 public:
  using db_exception::db_exception;
};

// The message of `code` with its marks filled from `argument` (see db_exception::message).
work_string error_message_fill(int32_t code, const work_string& argument, char separator);

}  // namespace tabrix::common
