#pragma once
// The application's side of SHELL and SPAWN (the table that the OUT option fills with a
// program's output), CD/CHDIR, which set the default folder, and SUPPORTINFO.
#include <string>

class ObjectHolder;

// Splits text into rows at rowSeparator and cells at columnSeparator (trimmed when asked; a
// final separator starts no row) and stores the table under name in page. False, storing
// nothing, without a page or when the table cannot be stored.
bool text_to_table(ObjectHolder* page, const std::string& name, const std::string& text, char rowSeparator,
                   char columnSeparator, bool trim);

void register_process_commands();
