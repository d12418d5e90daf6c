#pragma once
// The interactive query builder of ODBC datasets. The query program it drives exists only on
// the desktop platform the design comes from; here none is ever found, so building a query
// interactively fails with error 1600 rather than handing back an empty statement as if the
// user had built one.
#include <string>

namespace tabrix::io {

// The query program's full path, or empty text when it is not found (always, on this platform).
std::string ms_query_path();
bool ms_query_installed();

// Lets the user build a query starting from the connection and statement given, returns 1 with
// both texts replaced by the program's results. Raises 1600 ("Microsoft Query") when the
// program is not installed.
int run_ms_query(std::string& connection_string, std::string& sql_statement, const std::string& return_caption);

}  // namespace tabrix::io
