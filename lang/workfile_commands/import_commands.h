#pragma once
// IMPORT: brings a foreign file (text, spreadsheet, statistics-package dataset) or another
// workfile's data into the current page, a new page (ASPAGE) or a new workfile.
#include <string>

struct CommandParts;
class workbook;

void register_import_commands();
// WFOPEN and PAGELOAD of a foreign file: the file, at path as the command settled it, becomes a
// new workfile, or with into a new page of that workfile; the words after the file name (a table
// or range, @-keywords) and the options are the import's.
void open_foreign_workfile(const CommandParts& parts, const std::string& path, workbook* into = nullptr);
