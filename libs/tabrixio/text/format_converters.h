#pragma once
// Translates the three foreign record descriptions a text-family table may be given (a Fortran
// FORMAT statement, a C printf/scanf specification, a list of named column ranges) into the
// record format language. Only the text is translated; the compiler decides whether it is valid.
#include <cstdint>
#include <string>

namespace tabrix::io {

// "(F8.2, 2X, I5)" -> "(F8.2,2X,I5)". Raises 1921 on a statement it cannot translate.
bool fortran_to_format(std::string& format, const std::string& statement, bool reading);
// "%d,%8.2f%s" -> "i,',',f8.2,a" (reading). Raises 1921 on unsupported conversions.
bool c_format_to_format(std::string& format, const std::string& specification, bool reading);
// "name $ 1-8 value 10-15.2" -> "(A8,T10,F6.2)" with names "name,value" and count 2 (entries
// plus line breaks). Raises 1921 on a malformed specification.
bool rformat_to_format(std::string& format, std::string& names, int32_t& count, const std::string& specification);

}  // namespace tabrix::io
