#pragma once
// db_exception: the one exception of the libraries. Its code keys the library's message table and
// its argument fills the message's '%' marks, one separator-delimited part per mark
// (messages/error_message.h gives the text). The argument is a plain string so that the exception
// sits below the work strings, whose allocation failures throw it.
#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix::common {

class db_exception {
 public:
  explicit db_exception(int32_t code) : code_(code) {}
  db_exception(int32_t code, std::string_view argument, char separator = ';')
      : code_(code), argument_(argument), separator_(separator) {}
  db_exception(int32_t code, const char* argument) : code_(code), argument_(argument ? argument : "") {}
  virtual ~db_exception() = default;

  int32_t code() const { return code_; }
  const std::string& argument() const { return argument_; }
  char separator() const { return separator_; }

  void reset() { set(0, {}, ';'); }
  void set(int32_t code, std::string_view argument, char separator) {
    code_ = code;
    argument_ = argument;
    separator_ = separator;
  }

 private:
  int32_t code_ = 0;
  std::string argument_;
  char separator_ = ';';
};

// Files raise this family; the stream exceptions derive from it.
class file_exception : public db_exception {
 public:
  using db_exception::db_exception;
};

}  // namespace tabrix::common
