#pragma once
// The lines of a text object as the output filters write them. The text object kind lives above
// this layer; it installs the reader of its lines at start-up.
#include <string>
#include <vector>

class nobject;

// Fills lines with the text object's lines; false with the thread's error set when it cannot.
using TextObjectLineReader = bool (*)(nobject& text, std::vector<std::string>& lines);
void set_text_object_line_reader(TextObjectLineReader reader);  // null removes it

// Line mode 0 turns tabs into blanks (other modes keep them); without keepBlank, lines that hold
// only blanks are left out. False with the thread's error set when the object is no text object
// (or no reader is installed).
bool text_object_lines(nobject& text, int lineMode, bool keepBlank, std::vector<std::string>& lines);
