#pragma once
// The plain-text form of an object's default view, for a terminal without windows: SHOW, PRINT
// and untitled objects print it. The subsystem that owns a kind registers its writer at start-up
// (tables, matrices and data objects by the application; equations, text objects and others by
// their own subsystems).
#include <functional>
#include <string>
#include <vector>

class nobject;

// Fills lines with the view's text; false with the thread's error set when it cannot.
using TextViewWriter = std::function<bool(nobject& obj, std::vector<std::string>& lines)>;

void register_text_view(int typeCode, TextViewWriter writer);
bool has_text_view(int typeCode);
// False with error 998 "<name> cannot be shown as text ..." when the kind has no writer.
bool object_text_view(nobject& obj, std::vector<std::string>& lines);
