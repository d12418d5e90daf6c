#pragma once
// The table of the series an import read (IMPORTTBL, and the view of an untitled IMPORTMAT,
// IMPORTSVEC or IMPORTTBL): a header row of their display names over their texts, one row an
// observation.
#include <memory>

class nobject;
class series_list;
class workfile;

// Null when a member of the list is missing.
std::unique_ptr<nobject> imported_series_table(const series_list& list, const workfile& page);
