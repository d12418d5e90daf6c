#pragma once
// Field lists: lines of name=value pairs that carry record attributes between the libraries,
// their extensions and the host. The abstract interfaces let other list forms plug in.
#include <cstdint>

#include "libs/common/tokenize/sep_tokenizer.h"
#include "libs/common/tokenize/text_builder.h"
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class fieldexpr_splitter {
 public:
  virtual ~fieldexpr_splitter() = default;
  virtual void rewind() = 0;
  virtual bool has_more() = 0;
  virtual work_string next_pair(work_string& value) = 0;
  virtual bool next_line() = 0;
};

class fieldexpr_joiner {
 public:
  virtual ~fieldexpr_joiner() = default;
  virtual void clear() = 0;
  virtual void add_pair(const work_string& name, const work_string& value) = 0;
};

class string_fieldexpr_splitter : public fieldexpr_splitter {
 public:
  string_fieldexpr_splitter(work_string text, work_string separator, int32_t start);
  void rewind() override;
  bool has_more() override { return !line_.exhausted(); }
  // db_exception 900 "field list incomplete" for an empty pair.
  work_string next_pair(work_string& value) override;
  bool next_line() override;

 private:
  work_string text_, separator_, current_;
  int32_t position_;
  sep_tokenizer line_;
};

class string_fieldexpr_joiner : public fieldexpr_joiner {
 public:
  string_fieldexpr_joiner(work_string separator, work_string assign, bool with_names)
      : with_names_(with_names), assign_(std::move(assign)), separator_(std::move(separator)) {}
  void clear() override;
  void add_pair(const work_string& name, const work_string& value) override;
  work_string text() { return builder_.take(); }
  int32_t count() const { return count_; }

 private:
  bool with_names_;
  work_string assign_, separator_;
  text_builder builder_{4000};
  int32_t count_ = 0;
};

}  // namespace tabrix::common
