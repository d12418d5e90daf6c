#pragma once
// The writer behind a table's SAVE (TableSaveAs): the table, or a range of it, written through
// the output filter of the chosen file type into a file that replaces an older one only once it is
// complete.
#include <string>
#include <vector>

class Table;

// False with the error pending when the options are bad, the type cannot be written by this
// build or the file cannot be written (an older file is then left as it was).
bool write_table_file(Table& table, const std::vector<std::string>& optionWords, const std::string& text);
