#pragma once
// An xlsx package opened for editing, or created: its sheets (listed, added, moved, deleted), its
// defined names, cells of every kind, formulas cleared (with the calculation chain), deduplicated
// cell styles, merged ranges, row heights and column widths. Parts that are not changed are
// written back exactly as they were stored; saving goes through a temporary file in the target's
// folder that is renamed over it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/excel/zip_archive.h"
#include "libs/tabrixio/spreadsheet/xml_tree.h"

namespace tabrix::io {

// What a cell style is made of; the empty texts and -1 leave a part at the workbook's default.
struct xlsx_style {
  std::string fill_argb;   // "FFRRGGBB"
  std::string font_argb;
  std::string font_name;
  double font_size = 0;
  std::string horizontal;  // "left", "right", "center"
  int32_t border = 0;      // bits: 1 left, 2 right, 4 top, 8 bottom (thin lines)
  std::string number_format;  // a built-in format id in decimal, or a format code
  bool operator<(const xlsx_style& o) const;
};

struct xlsx_cell_value {
  enum kind_t { kEmpty, kText, kBoolean, kInteger, kNumber, kError } kind = kEmpty;
  std::string text;
  double number = 0;
};

class xlsx_document {
 public:
  // A new workbook with one worksheet "Sheet1".
  xlsx_document();
  // Raises the reader's errors (104, 1500, 1501) for a package that cannot be edited.
  explicit xlsx_document(const std::string& path);

  int32_t sheet_count() const { return static_cast<int32_t>(sheets_.size()); }
  const std::string& sheet_name(int32_t index) const { return sheets_[static_cast<size_t>(index)].name; }
  bool is_chart(int32_t index) const { return sheets_[static_cast<size_t>(index)].chart; }
  // Index by name without regard to ASCII case, or -1.
  int32_t find_sheet(const std::string& name) const;
  // Raises 1902 with the name when it is no valid new sheet name.
  int32_t add_worksheet(const std::string& name);
  void move_sheet(const std::string& name, int32_t index);
  void delete_sheet(const std::string& name);
  // Defined names and their reference texts, in workbook order.
  std::vector<std::pair<std::string, std::string>> defined_names() const;

  bool has_formula(int32_t sheet, int32_t row, int32_t column);
  // Removes the formula and the workbook's calculation chain (it would name a cell without one).
  void clear_formula(int32_t sheet, int32_t row, int32_t column);
  // style -1 keeps the cell's style.
  void set_cell(int32_t sheet, int32_t row, int32_t column, const xlsx_cell_value& value, int32_t style);
  // The style index of the look, added once.
  int32_t style_index(const xlsx_style& style);
  void add_merge(int32_t sheet, const std::string& a1_range);
  void set_row_height(int32_t sheet, int32_t row, double height);
  void set_column_width(int32_t sheet, int32_t column, double width);

  // Writes the package over `path` (a temporary file renamed over it).
  void save(const std::string& path);

 private:
  struct sheet_entry {
    std::string name;
    std::string relationship_id;
    std::string part;  // package part name
    bool chart = false;
  };
  struct sheet_cache {
    std::unique_ptr<xml_node> root;
    std::map<int32_t, xml_node*> rows;
  };
  xml_node& part_tree(const std::string& part);
  bool has_part(const std::string& part) const;
  void list_sheets();
  sheet_cache& sheet_tree(int32_t sheet);
  xml_node* find_cell(int32_t sheet, int32_t row, int32_t column, bool create);
  xml_node& styles();
  std::string new_relationship_id();
  void remove_part(const std::string& part);
  void remap_local_sheet_ids(const std::vector<int32_t>& old_to_new);

  std::unique_ptr<zip_reader> source_;
  std::vector<std::string> part_order_;               // every part, in package order
  std::map<std::string, std::unique_ptr<xml_node>> trees_;  // parts parsed for editing
  std::map<std::string, std::string> new_parts_;      // parts made here, not yet trees
  std::map<int32_t, sheet_cache> sheet_trees_;
  std::vector<sheet_entry> sheets_;
  std::string workbook_part_;
  std::string workbook_rels_part_;
  std::string styles_part_;
  std::map<xlsx_style, int32_t> style_cache_;
};

}  // namespace tabrix::io
