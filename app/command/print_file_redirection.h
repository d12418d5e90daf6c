#pragma once
// Printed views redirected by OUTPUT(T) and OUTPUT(V) into a text or a CSV file.
#include <string>

class nobject;

// Appends the view to the file of the destination (1 text, 4 CSV): tables as their text, or
// through the CSV filter; other views as their text. Graphs are not taken (false: they print as
// usual). True when written, or when an error (46: the file cannot be written) is pending.
bool print_view_to_file(nobject& view, int destination, const std::string& path);
