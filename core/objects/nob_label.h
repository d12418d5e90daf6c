#pragma once
// nobLabel: the label of a named object — description, display name, remark lines, user
// attributes (lines "[Name] value"), history lines and a link identifier.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

using TextLines = std::vector<vstring>;

class nobLabel {
public:
  vstring description;
  vstring displayName;  // never holds a line feed
  TextLines remarks;
  TextLines attributes;  // "[Name] value"
  TextLines history;
  vstring linkId;

  void Clear();
  bool IsEmpty() const;
  // User lines whose bracketed name equals name (brackets added when missing), caseless.
  bool HasLine(const vstring& name) const;
  void RemoveLines(const vstring& name);
  // Appends each line of other whose name this label lacks; with replace, other's lines win.
  void MergeLinesFrom(const nobLabel& other, bool replace);
};

// The bracketed name of a user line, trimmed ("" when the line has none).
vstring attribute_line_name(const vstring& line);
// The value after the closing bracket, trimmed.
vstring attribute_line_value(const vstring& line);
// ASCII helpers used across the label code.
vstring text_upper(const vstring& s);
vstring text_lower(const vstring& s);
vstring text_trim(const vstring& s);
vstring title_case(const vstring& s);
bool text_equal_nocase(const vstring& a, const vstring& b);
