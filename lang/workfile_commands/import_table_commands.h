#pragma once
// IMPORTMAT, IMPORTSVEC and IMPORTTBL: a rectangular block of a text, HTML or Excel file, read by
// the import's dataset reader, as a matrix, a string vector or a table of the current page.
#include <memory>

class ExecutionHandler;
class nobject;
class series_list;
class workfile;
struct CommandParts;

// IMPORTMAT|IMPORTSVEC|IMPORTTBL(name=, type=, mode=o, display=, wf=, page=, float32=) path
// [range or @-keywords]: the columns read become the columns of the matrix (NA kept, the
// column names as labels), the texts of the svector (column after column) or the cells of the
// table under a header row of names. Without a name the result is shown and not kept; an
// existing object of the name is error 8 unless mode=o (or overwrite) replaces it.
void import_table_command(ExecutionHandler& handler, const CommandParts& parts);

void register_import_table_commands();

// The table of the series an import read, a header row of their names over a row an observation:
// IMPORTTBL's result and the view of an untitled import. Tables are the output layer's, which
// installs the maker at start-up; without it the table is refused with a message.
using ImportedSeriesTable = std::unique_ptr<nobject> (*)(const series_list& list, const workfile& page);
void set_imported_series_table(ImportedSeriesTable maker);
