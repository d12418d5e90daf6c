#pragma once
// IMPORT: brings a foreign file (text, spreadsheet, statistics-package dataset) or another
// workfile's data into the current page, a new page (ASPAGE) or a new workfile.
#include <string>

struct CommandParts;

void register_import_commands();
// WFOPEN of a foreign file: the file, at path as WFOPEN settled it, becomes a new workfile; the
// words after the file name (a table or range, @-keywords) and the options are the import's.
void open_foreign_workfile(const CommandParts& parts, const std::string& path);
