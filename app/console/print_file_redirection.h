#pragma once
// The console's printer when OUTPUT redirects printing into a file: text (T), CSV (V), RTF (R),
// LaTeX (X) or Markdown (M).
#include <string>

class nobject;

// Appends the view to the file of the destination (a file destination of the redirection record,
// see PrintRedirection). Text and CSV take tables as their text (CSV
// through its filter) and other views as their text, but not graphs (false: they print as
// usual). RTF and LaTeX continue the document the file holds (a new file gets the document's
// header), Markdown appends; they take graphs as pictures, tables, text objects and spools. True
// when written, or when an error (46: the file cannot be written) is pending.
bool print_view_to_file(nobject& view, int destination, const std::string& path);
