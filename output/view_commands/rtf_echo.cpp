/*
 * Appends a line to an RTF file by reading the whole document, cutting its closing brace, adding
 * the paragraph with a new brace, and replacing the file.
 */
#include "output/view_commands/rtf_echo.h"

#include <fstream>
#include <iterator>

#include "lang/command/output_redirect.h"
#include "libs/common/files/staged_file.h"
#include "output/filters/rtf_filter.h"

namespace {
constexpr const char* kDocumentStart = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20\n";
}

bool append_rtf_line(const std::string& file, const std::string& line) {
  std::string document;
  {
    // The inner scope closes the file before it is replaced below.
    std::ifstream in(file, std::ios::binary);
    if (in) document.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (document.find_first_not_of(" \t\r\n") == std::string::npos) {
    document = kDocumentStart;
  } else {
    // Reopen the document before its closing brace.
    const size_t close = document.find_last_not_of(" \t\r\n");
    if (document.rfind("{\\rtf", 0) != 0 || document[close] != '}') return false;
    // Cuts the brace and any blanks after it: "{\rtf1 a}" becomes "{\rtf1 a".
    document.resize(close);
  }
  document += rtf_escape(line) + "\\par\n}\n";
  return tabrix::common::replace_file_contents(file, document, tabrix::common::FileAccess::LikeTarget);
}

void register_rtf_echo() { set_rtf_line_writer(append_rtf_line); }
