#pragma once
// The lines of a text object as the output filters write them. The text object kind lives above
// this layer; its lines come through the text view it registers for the terminal.
#include <string>
#include <vector>

class nobject;

// Line mode 0 turns tabs into blanks (other modes keep them); without keepBlank, lines that hold
// only blanks are left out. False with the thread's error set when the object has no text view.
bool text_object_lines(nobject& text, int lineMode, bool keepBlank, std::vector<std::string>& lines);
