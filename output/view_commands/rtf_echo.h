#pragma once
// The RTF form of the OUTPUT redirection: each echoed command line becomes a paragraph of an RTF
// document that stays complete after every line.
#include <string>

// Appends the line as a paragraph (creating the document when the file is new or empty); false
// when the file cannot be read or written, or is no RTF document.
bool append_rtf_line(const std::string& file, const std::string& line);

void register_rtf_echo();
