#pragma once
// A small, forgiving HTML reader: character references, comments, declarations, scripts and
// implied end tags. It lists a page's tables and preformatted blocks (and the page itself) as
// candidate tables, picks a default one, and gives a chosen table's rows as cells.
#include <cstdint>
#include <string>
#include <vector>

namespace tabrix::io {

// Open elements beyond this depth are ignored rather than tracked.
inline constexpr size_t kMaxOpenElements = 64;

struct html_table_entry {
  int32_t kind = 17;  // 6 table, 17 preformatted block or the page
  size_t token = 0;   // index of its start token
  int32_t rows = 0;
  int32_t cells_in_row = 0;
  int32_t most_cells = 0;
  int32_t fewest_cells = INT32_MAX;
  int32_t parent = -1;
  bool open = true;
  bool has_child = false;
  bool has_text = false;
  int32_t first_wide_row = -1;
  std::string caption;
};

class html_scanner {
 public:
  // Raises 1500 naming the file when the page stops inside markup that cannot be completed.
  html_scanner(const std::string& name, const std::string& page);

  const std::vector<html_table_entry>& tables() const { return tables_; }
  int32_t default_table() const { return default_table_; }
  // The rows of a kept table as cells (column spans give empty cells), or a block's lines as
  // words; `is_table` tells which.
  std::vector<std::vector<std::string>> table_rows(int32_t index) const;

 private:
  struct token {
    int32_t type = 1;  // 1 text, 2 start tag, 3 end tag
    int32_t kind = 0;
    char ch = 0;
    int32_t colspan = 1;
  };
  void tokenize(const std::string& page);
  void discover();

  std::string name_;
  std::vector<token> tokens_;
  std::vector<html_table_entry> tables_;
  int32_t default_table_ = -1;
};

}  // namespace tabrix::io
