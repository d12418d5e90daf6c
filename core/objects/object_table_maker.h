#pragma once
// Tables that the object layer fills without knowing the table classes (a list view freezes into
// one). The table layer installs the maker at start-up.
#include <cstdint>
#include <memory>
#include <string>

class nobject;

class ObjectTableBuilder {
public:
  virtual ~ObjectTableBuilder() = default;
  virtual void SetColumnWidth(int col, int width) = 0;
  // The text with the cell flag word (justification and rules of the table layer).
  virtual void PutText(int col, int row, const std::string& text, uint32_t flags) = 0;
  // The finished table, now the caller's; the builder holds nothing afterwards.
  virtual nobject* Release() = 0;
};

// A dense table of the given size and initial column width.
using ObjectTableMaker = std::unique_ptr<ObjectTableBuilder> (*)(int columns, int rows, int width);
void set_object_table_maker(ObjectTableMaker maker);  // null removes it
// Null with error 200 (internal error) when no table layer is installed.
std::unique_ptr<ObjectTableBuilder> make_object_table(int columns, int rows, int width);
