/*
 * Reads and writes lines of name=value pairs. The splitter cuts one line at a time out of its
 * text, hands it to a sep_tokenizer and takes each part apart into name and value; the joiner
 * builds such a line in a text_builder. Construction already loads the first line, so callers read
 * pairs while has_more() holds and then call next_line().
 */
#include "libs/common/tokenize/field_list.h"

#include <string>
#include <string_view>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common {
namespace {

std::string_view strip_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

string_fieldexpr_splitter::string_fieldexpr_splitter(work_string text, work_string separator, int32_t start)
    : text_(std::move(text)), separator_(std::move(separator)), position_(start) {
  next_line();
}

bool string_fieldexpr_splitter::next_line() {
  const char* t = text_.data();
  const size_t len = text_.length();
  size_t p = static_cast<size_t>(position_);
  if (p >= len) return false;
  bool quoted = false;
  size_t end = p;
  size_t next = len;
  for (; end < len; ++end) {
    const char c = t[end];
    // A doubled quote flips the state twice, so an escaped quote leaves it unchanged.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r') {
      // CR LF must count as one line end, or the LF would produce an extra empty line.
      next = end + 1 < len && t[end + 1] == '\n' ? end + 2 : end + 1;
      break;
    }
    if (c == '\n') {
      next = end + 1;
      break;
    }
  }
  current_ = work_string(t + p, end - p);
  // For "a=1\r\nb=2" the first line ends at 3 and position_ becomes 5. Without a line end it
  // becomes len, and the next call returns false.
  position_ = static_cast<int32_t>(end < len ? next : len);
  line_.reset(current_, separator_, 0);
  return true;
}

void string_fieldexpr_splitter::rewind() { line_.reset(current_, separator_, 0); }

work_string string_fieldexpr_splitter::next_pair(work_string& value) {
  const work_string part_text = line_.next();
  const std::string_view part = strip_blanks(part_text.view());
  if (part.empty()) throw db_exception(900, "field list incomplete");
  int depth = 0;
  size_t eq = std::string_view::npos;
  for (size_t i = 0; i < part.size(); ++i) {
    // An equals sign inside brackets belongs to the name: "[a=b]=1" gives the name "a=b" and the
    // value "1".
    if (part[i] == '[') ++depth;
    else if (part[i] == ']') --depth;
    else if (part[i] == '=' && depth == 0) {
      eq = i;
      break;
    }
  }
  std::string_view name = strip_blanks(eq == std::string_view::npos ? part : part.substr(0, eq));
  std::string_view raw = eq == std::string_view::npos ? std::string_view() : strip_blanks(part.substr(eq + 1));
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  std::string v;
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    raw = raw.substr(1, raw.size() - 2);
    for (size_t i = 0; i < raw.size(); ++i) {
      v.push_back(raw[i]);
      // Skips the second of two quotes, so a doubled quote yields one.
      if (raw[i] == '"' && i + 1 < raw.size() && raw[i + 1] == '"') ++i;
    }
  } else {
    v.assign(raw);
  }
  value = work_string(std::string_view(v));
  return work_string(name);
}

// text() empties the builder but leaves count_ standing; this resets both.
void string_fieldexpr_joiner::clear() {
  builder_.reset();
  count_ = 0;
}

void string_fieldexpr_joiner::add_pair(const work_string& name, const work_string& value) {
  if (builder_.used() > builder_.mark()) {
    builder_.append_string(separator_);
    // next_pair() strips this blank again when the line is read back.
    builder_.append(" ", 1);
  }
  const std::string_view n = name.view();
  // Brackets keep the assign text inside a name from being taken as the end of the name.
  const bool bracket = n.find(' ') != std::string_view::npos ||
                       (assign_.length() && n.find(assign_.view()) != std::string_view::npos);
  if (with_names_) {
    if (bracket) builder_.append("[", 1);
    builder_.append_string(name);
    if (bracket) builder_.append("]", 1);
    builder_.append_string(assign_);
  }
  const std::string_view v = value.view();
  if (separator_.length() && v.find(separator_.view()) != std::string_view::npos) {
    std::string quoted = "\"";
    for (char c : v) {
      quoted.push_back(c);
      if (c == '"') quoted.push_back('"');
    }
    quoted.push_back('"');
    builder_.append(quoted.data(), static_cast<int32_t>(quoted.size()));
  } else {
    builder_.append_string(value);
  }
  ++count_;
}

}  // namespace tabrix::common
