#pragma once
// TextObject: the workfile object that holds free text, and the program's general text
// accumulator (logs and report builders append lines to it; readers walk it line by line).
// The text is 8-bit with CR LF line breaks, kept in a data area that grows by at least 1000
// bytes or 25 %; a read cursor hands out one line at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects/nobject.h"
#include "core/objects/type_words.h"

inline constexpr int kRecordText = 33;

class TextObject : public nobject {
public:
  explicit TextObject(uint32_t initialCapacity = 0, int editorLock = 0);
  ~TextObject() override;

  // ---- object model ----
  int TypeCode() const override { return kObjText; }
  int RecordType() const override { return kRecordText; }
  vstring TypeWord() const override { return vstring("TEXT"); }
  void Write(workIOFile& file, ObjEntry& entry) override;
  nobject* Copy() override;
  const ClassDescriptor& ClassInfo() const override;
  const KeywordTable* ClassMemberTable() const override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;

  // ---- building (nothing happens while an error is pending) ----
  void Append(const vstring& text, bool addLineBreak, bool stripQuotes);
  void Append(std::string_view text, bool addLineBreak);
  void AppendText(const TextObject* other);
  void CopyFrom(const TextObject* other);
  // Replaces the text by the characters; here the zero byte counts in the length.
  void SetText(const char* characters);
  void Terminate();
  virtual void Clear();
  void NoteChange();

  // ---- reading ----
  // The lines come from a ring of 10 scratch strings: a line stays valid for ten more reads.
  const vstring* FirstLine(bool includeBlank);
  const vstring* NextLine(bool includeBlank, uint32_t end = 0, bool keepTabs = false, bool keepLeading = false);
  int CountLines(bool includeBlank, bool dropTrailingBlank) const;
  // Builds the line index (on the interface thread only); the number of lines.
  int SetLineStarts(bool includeBlank);
  vstring GetLine(int index);
  const vstring* GetLineAt(int index, bool keepTabs, bool includeBlank);
  int CurrentLine();
  int LineOfOffset(int n) const;
  int OffsetOfLine(int line) const;
  // Every line as it stands (blank ones too), without its line break.
  std::vector<std::string> Lines() const;

  // ---- files ----
  virtual bool ReadFile(const std::string& path, bool normalize, bool report, bool checkText);
  virtual bool WriteFile(const std::string& path);
  // The SAVE proc: the text in the format that T= names (text, RTF, HTML, CSV, PDF, LaTeX or
  // Markdown), else the one the name's extension names, else text; a name whose extension names
  // another format fails, so that a file always is what its name says. A bare name goes to the
  // default folder.
  bool Export(const CommandOptions& options, std::string path);
  void NormalizeLineBreaks();
  // Appends a line, or fromFile the contents of the file named by text.
  virtual void LoadText(const vstring& text, bool fromFile);
  // Writes the text to path; an existing file only with overwrite (error 802 otherwise).
  bool SaveTextFile(const std::string& path, bool overwrite);

  // ---- statements, search and replace ----
  const vstring* FirstStatement();
  const vstring* NextStatement();
  bool FindAll(std::string_view pattern, std::vector<int>& positions) const;
  void ReplaceAll(std::string_view pattern, std::string_view replacement);

  // ---- state ----
  std::string_view Text() const { return std::string_view(data_.data(), len_); }
  uint32_t Length() const { return len_; }
  size_t Capacity() const { return data_.size(); }
  int Cursor() const { return cursor_; }
  void SetCursor(int offset) { cursor_ = offset; }
  bool WordWrap() const { return wordWrap_ != 0; }
  void SetWordWrap(bool on) { wordWrap_ = on ? 1 : 0; }
  bool FixedPitch() const { return fixedPitch_ != 0; }
  void SetFixedPitch(bool on) { fixedPitch_ = on ? 1 : 0; }
  // Restores the fields of a workfile record.
  void LoadRecord(std::string_view text, bool wordWrap, bool fixedPitch);

private:
  void ResizeArea(size_t bytes);
  void EnsureZero();

  std::vector<char> data_;  // the data area: its size is the capacity
  uint32_t len_ = 0;
  int cursor_ = 0;
  std::unique_ptr<std::vector<int>> lineStarts_;
  int lineStartsMode_ = 0;
  int wordWrap_ = 1;
  int fixedPitch_ = 0;
  int editorLock_ = 0;
};

// True when the line is a statement of a definition text (not a keyword line, a comment or
// blank); start and end give the statement's extent.
bool is_statement_line(const std::string& line, size_t& start, size_t& end);

// The text of a file as a blank-separated word list ("@WREAD"): format "RAW", "T"/"TAB",
// ","/"C"/"COMMA", another text (line breaks), or empty (detected). False with the error pending
// when the file cannot be read.
bool read_word_list(std::string& result, const std::string& path, const std::string& format);

// Registers the TEXT kind with the object-creation registry and its workfile record reader.
void register_text_object_kind();
