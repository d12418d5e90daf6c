#pragma once
// The console's text views: the plain-text form of each kind's default view, for a terminal
// without windows. Tables in their fixed-width text form; matrices, vectors, series, groups and
// value maps as tables of their cells; scalars, strings, samples and text objects as their lines;
// equations as their output; links as the values they compute (or their report); graphs as the
// picture file they are written to.
#include <string>
#include <vector>

class nobject;

bool has_console_text_view(int typeCode);
// Fills lines with the view's text; false with the thread's error set when it cannot (998
// "<name>: ... cannot be shown as text" when the kind has no text view).
bool console_text_view(nobject& obj, std::vector<std::string>& lines);
