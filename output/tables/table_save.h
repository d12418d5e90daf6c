#pragma once
// SAVE of a table: the table, or a range of it, written through the output filter of the chosen
// file type into a file that replaces an older one only once it is complete. The output filters,
// which lie above the tables, write it; they register the writer at start-up
// (register_filter_save_writers in output/filters/save_writers.h).
#include <string>
#include <vector>

class Table;

using TableSaveWriter = bool (*)(Table& table, const std::vector<std::string>& optionWords, const std::string& text);
void set_table_save_writer(TableSaveWriter writer);

// False with the error pending when the options are bad, the type cannot be written by this
// build (or no writer is registered) or the file cannot be written (an older file is then left as
// it was).
bool TableSaveAs(Table& table, const std::vector<std::string>& optionWords, const std::string& text);
