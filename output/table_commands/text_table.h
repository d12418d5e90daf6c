#pragma once
// A table object made of text: the table that the OUT option of SHELL and SPAWN fills with a
// program's output.
#include <string>

class ObjectHolder;

// Splits text into rows at rowSeparator and cells at columnSeparator (trimmed when asked; a
// final separator starts no row) and stores the table under name in page. False, storing
// nothing, without a page or when the table cannot be stored.
bool text_to_table(ObjectHolder* page, const std::string& name, const std::string& text, char rowSeparator,
                   char columnSeparator, bool trim);
