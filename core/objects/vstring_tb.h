#pragma once
// vstring_tb: the program's string object — a vstring wrapped as an object, written as a text
// record (record type 3: the characters and one NUL). command_tb is the same for a command
// text (record type 8).
#include <memory>
#include <string>

#include "core/objects/object.h"
#include "platform/tabrixcommon/command.h"

class diskBuffer;

class vstring_tb : public object {
public:
  vstring_tb() : text_(&own_) {}
  // Over a caller's string: not copied, not owned.
  explicit vstring_tb(vstring& caller) : text_(&caller) {}
  explicit vstring_tb(const char* text) : own_(text), text_(&own_) {}
  // From a text record attached to buffer.
  explicit vstring_tb(diskBuffer& buffer);
  ~vstring_tb() override = default;

  void Write(workIOFile& file, ObjEntry& entry) override;
  int RecordType() const override { return 3; }
  const vstring& Text() const { return *text_; }
  vstring& Text() { return *text_; }

  // Text utilities over the wrapped text (text_utilities.cpp).
  // A valid object name made from the text; unless keepExisting, a name the current page holds
  // (or a reserved word) becomes the page's next free name built from it.
  vstring MakeValidName(bool keepExisting, bool reservedCheck, int maxLength) const;
  // Whether the text matches any of a blank-separated list of wildcard patterns, case ignored.
  bool Matches(const vstring& patterns) const;
  bool MatchesCombined(bool current, const vstring& include, const vstring& exclude, int mode) const;
  vstring DoubleAmpersands() const;
  // The text as a sorted word list with word inserted before the first greater word.
  vstring InsertSorted(const vstring& word) const;
  // The terms sorted by the user's locale; descending when the option starts with "d".
  vstring SortTerms(const vstring& option) const;
  // The names that the text, a path whose last part may hold "*" or "?", matches: kind 0 files,
  // 1 folders (with a trailing "/"), 2 both. Hidden entries are left out; names with blanks are
  // quoted. Nothing found is error 40.
  vstring ListFiles(int kind) const;
  // Each word that names a group of the current page becomes the group's member list; words
  // with "?" and other words stay. Every word is followed by one blank.
  vstring ExpandGroups() const;
  // Command utilities over the text (string_commands.cpp).
  // A new alpha vector of the words (quotes stripped), sorted by option unless it is empty;
  // null when an error is pending or arises.
  object* ToVecAlpha(const vstring& sortOption) const;
  object* ToVecAlpha() const { return ToVecAlpha(vstring()); }
  bool CopyToClipboard() const;
  bool IsCloudPath() const;
  // See classify_specification.
  bool ClassifySpec(bool& isList, bool& isLinear, int& armaFlags) const;

protected:
  void ReadText(diskBuffer& buffer);
  vstring own_;
  vstring* text_;
};

// The next term of text from cursor: blank-separated outside quotes and parentheses; a closing
// parenthesis followed by an operator continues the term. With strip, a quoted term loses its
// quotes. False when no term is left.
bool next_term(const std::string& text, size_t& cursor, size_t& start, size_t& length, bool strip, bool& quoted);

// Reads "@name value @name value ..." lists: each value runs to the next "@" outside quotes.
class AttributeReader {
public:
  explicit AttributeReader(const vstring& text) : text_(text.str()) {}
  bool Next(vstring& name, vstring& value);

private:
  std::string text_;
  size_t position_ = 0;
};

// A column of the object list window: an attribute shown under a heading.
struct ListWinColumn {
  explicit ListWinColumn(const vstring& attributeName);
  uint8_t kind = 10;
  vstring attribute;
  int32_t width = 4;
  int32_t setting = 0;
  vstring heading;  // the name with "_" as blanks, in title case
};

// A filter of object lists (the workfile layer's object filter).
class ObjectFilter {
public:
  virtual ~ObjectFilter() = default;
  virtual bool Match(const object& obj) const = 0;
};
// Whether lists show the object: it is user visible and, with a filter, passes it.
bool ObjectShownByFilter(const object& obj, const ObjectFilter* filter);

// The type word an object list shows: the long word of the target type ("UNDEF" above 54), with
// " LINK" for a link object when flag is set or the target is unknown.
vstring type_word_for_list(const object& obj, bool flag);

class command_tb final : public vstring_tb {
public:
  explicit command_tb(const vstring& text) : command_(text) { text_ = &command_; }
  explicit command_tb(diskBuffer& buffer);
  int RecordType() const override { return 8; }
  const command& Command() const { return command_; }

private:
  command command_;
};
