#pragma once
// IMPORTMAT, IMPORTSVEC and IMPORTTBL: a rectangular block of a text, HTML or Excel file, read by
// the import's dataset reader, as a matrix, a string vector or a table of the current page.
class ExecutionHandler;
struct CommandParts;

// IMPORTMAT|IMPORTSVEC|IMPORTTBL(name=, type=, mode=o, display=, wf=, page=, float32=) path
// [range or @-keywords]: the columns read become the columns of the matrix (NA kept, the
// column names as labels), the texts of the svector (column after column) or the cells of the
// table under a header row of names. Without a name the result is shown and not kept; an
// existing object of the name is error 8 unless mode=o (or overwrite) replaces it.
void import_table_command(ExecutionHandler& handler, const CommandParts& parts);

void register_import_table_commands();
