/*
 * Stores text as bytes with a length and a read cursor, and turns it into lines, a line index and
 * workfile records. The data area keeps at least one byte beyond the length for a closing zero;
 * the appending methods grow the area, write that zero and then drop the line index through
 * NoteChange. NextLine advances the cursor, and the indexed readers set the same cursor, so mixing
 * them moves the sequential position. register_text_object_kind has to run before records of this
 * kind are read, as it connects the creator, the record reader and the output filters' line
 * reader.
 */
#include "output/text_objects/text_object.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/object_creators.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"
#include "output/filters/text_object_lines.h"

namespace {

// The workfile version from which records carry the word-wrap and fixed-pitch fields.
constexpr int32_t kVersionWithTextFlags = 800432;
// The binary fields written by Write: a short, an int and two shorts, 2 + 4 + 2 + 2 bytes.
constexpr int kTextRecordFieldBytes = 10;

// The lines handed out by the readers: one process-wide ring, reused round-robin.
vstring& next_ring_string() {
  // The tenth further call returns the same string again, whichever object asks, so a caller that
  // keeps a line must copy it.
  static std::array<vstring, 10> ring;
  static size_t next = 0;
  vstring& s = ring[next];
  next = (next + 1) % ring.size();
  return s;
}

bool line_break(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// The extra byte holds the closing zero. Widening before the addition keeps the largest 32-bit
// capacity from wrapping to 0.
TextObject::TextObject(uint32_t initialCapacity, int editorLock)
    : nobject(0), data_(static_cast<size_t>(initialCapacity) + 1, 0), editorLock_(editorLock) {}

TextObject::~TextObject() = default;

// Never goes below one byte, and cuts the length when the area shrinks so that the closing zero
// still fits. The zero itself is left to the caller.
void TextObject::ResizeArea(size_t bytes) {
  data_.resize(std::max<size_t>(bytes, 1));
  if (len_ >= data_.size()) len_ = static_cast<uint32_t>(data_.size() - 1);
}

void TextObject::EnsureZero() { data_[len_] = 0; }

// ---- building ----

void TextObject::Append(const vstring& text, bool addLineBreak, bool stripQuotes) {
  if (ErrorCode()) return;
  std::string_view t(text.str());
  // The size check keeps a single quote character from counting as both ends of a pair.
  if (stripQuotes && t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  Append(t, addLineBreak);
}

void TextObject::Append(std::string_view text, bool addLineBreak) {
  if (ErrorCode()) return;
  // The 3 stands for CR, LF and the closing zero, the 1 for the zero alone. Up to 4000 needed
  // bytes the fixed 1000 is the larger step; above that the quarter wins and keeps repeated
  // appends from copying the text each time.
  const size_t needed = text.size() + len_ + (addLineBreak ? 3 : 1);
  if (data_.size() < needed)
    ResizeArea(std::max(needed + 1000, static_cast<size_t>(static_cast<double>(needed) * 1.25)));
  std::memcpy(data_.data() + len_, text.data(), text.size());
  len_ += static_cast<uint32_t>(text.size());
  if (addLineBreak) {
    data_[len_++] = '\r';
    data_[len_++] = '\n';
  }
  EnsureZero();
  NoteChange();
}

void TextObject::AppendText(const TextObject* other) {
  if (ErrorCode() || !other) return;
  const uint32_t add = other->len_;
  const std::string copy(other->data_.data(), add);  // other may be this object
  // Grows to the exact size, without the spare room that Append leaves.
  if (data_.size() < size_t{len_} + add + 1) ResizeArea(size_t{len_} + add + 1);
  std::memcpy(data_.data() + len_, copy.data(), add);
  len_ += add;
  EnsureZero();
  NoteChange();
}

void TextObject::CopyFrom(const TextObject* other) {
  if (ErrorCode()) return;
  // Without this test, Clear would wipe the text before it could be copied. A null source passes
  // on and leaves the object empty.
  if (other == this) return;
  Clear();
  AppendText(other);
}

// The length excludes the closing zero: "plain" gives length 5 and capacity 6. Null gives an empty
// text. The characters must not point into this object's own data, which is overwritten before
// they are copied.
void TextObject::SetText(const char* characters) {
  if (ErrorCode()) return;
  const size_t n = characters ? std::strlen(characters) : 0;
  data_.assign(n + 1, 0);
  if (n) std::memcpy(data_.data(), characters, n);
  len_ = static_cast<uint32_t>(n);
  cursor_ = 0;
}

// Gives up the spare room, so that the capacity is the length plus one.
void TextObject::Terminate() {
  if (ErrorCode()) return;
  data_.resize(size_t{len_} + 1);
  EnsureZero();
}

void TextObject::Clear() {
  data_.assign(1, 0);
  len_ = 0;
  cursor_ = 0;
}

// The index holds offsets into the text, which a change makes stale. GetLine rebuilds a dropped
// index, while GetLineAt sets an error until SetLineStarts has run.
void TextObject::NoteChange() {
  MarkModified();
  lineStarts_.reset();
}

// Does not mark the object modified, since the content comes from the workfile. The zero byte
// after the text comes from the fill in the first step.
void TextObject::LoadRecord(std::string_view text, bool wordWrap, bool fixedPitch) {
  data_.assign(text.size() + 1, 0);
  std::memcpy(data_.data(), text.data(), text.size());
  len_ = static_cast<uint32_t>(text.size());
  cursor_ = 0;
  wordWrap_ = wordWrap ? 1 : 0;
  fixedPitch_ = fixedPitch ? 1 : 0;
}

// ---- reading ----

const vstring* TextObject::FirstLine(bool includeBlank) {
  cursor_ = 0;
  return NextLine(includeBlank, 0, false, false);
}

// Reads one line from the cursor and leaves the cursor on that line's terminator, which the next
// call consumes. Null means the end or a pending error. Vertical tabs met on the way are rewritten
// as line breaks, so reading can change the text.
const vstring* TextObject::NextLine(bool includeBlank, uint32_t end, bool keepTabs, bool keepLeading) {
  if (ErrorCode() || cursor_ < 0 || static_cast<uint32_t>(cursor_) >= len_) return nullptr;
  len_ = std::min<uint32_t>(len_, static_cast<uint32_t>(data_.size() - 1));
  // An end of 0 means the whole text; a larger value than the length is cut back to it.
  const uint32_t limit = end ? std::min(end, len_) : len_;
  char* b = data_.data();
  uint32_t start = 0, p = 0;
  for (;;) {
    p = static_cast<uint32_t>(cursor_);
    if (p < len_ && b[p] == 11) b[p] = '\r';
    if (includeBlank || keepLeading) {
      // The terminator of the line read before: CR LF and LF CR are one terminator each.
      if (p < len_ && (line_break(b[p]) || b[p] == 0)) {
        const char c = b[p++];
        if (c && p < len_ && line_break(b[p]) && b[p] != c) ++p;
        if (p < len_ && b[p] == 11) b[p] = '\r';
      }
    } else {
      // CR, LF and zero bytes are also below the space, so this loop passes over terminators,
      // empty lines and indentation in one go.
      while (p < limit && static_cast<unsigned char>(b[p]) <= ' ' && (!keepTabs || b[p] != '\t')) {
        if (b[p] == 11) b[p] = '\r';
        ++p;
      }
    }
    start = p;
    while (p < limit && !line_break(b[p]) && b[p] != 0) {
      if (b[p] == 11) {
        b[p] = '\r';
        break;
      }
      ++p;
      if (p < limit && b[p] == 11) {
        // The byte becomes a terminator and the cursor stops on it, so the rest is read as a new
        // line.
        b[p] = '\n';
        break;
      }
    }
    cursor_ = static_cast<int>(p);
    // Another round is needed only when blank lines are unwanted and an empty one was found before
    // the limit, as can happen with keepLeading.
    if (includeBlank || p > start || p >= limit) break;
  }
  // A blank line is handed out as an empty string, but nothing follows a final terminator: after
  // "a" in "a\r\n" the start moves to 3, the length, and the result is null.
  if (p == start && (!includeBlank || start >= len_)) return nullptr;
  vstring& line = next_ring_string();
  line = vstring(std::string(b + start, p - start));
  if (!keepTabs && line.str().find('\t') != std::string::npos) line.TabToSpace();
  return &line;
}

// Counts terminators, so characters after the last one add no line. A line is filled once it holds
// something other than a blank, tab, vertical tab, form feed or zero byte.
int TextObject::CountLines(bool includeBlank, bool dropTrailingBlank) const {
  int count = 0, throughLastFilled = 0;
  bool filled = false;
  const char* b = data_.data();
  for (uint32_t i = 0; i < len_; ++i) {
    const char c = b[i];
    if (line_break(c)) {
      if (includeBlank || filled) ++count;
      if (filled) throughLastFilled = count;
      // Two different break characters in a row are one terminator; two equal ones are two, which
      // makes the second line empty.
      if (i + 1 < len_ && line_break(b[i + 1]) && b[i + 1] != c) ++i;
      filled = false;
    } else if (!(c == ' ' || c == '\t' || c == 11 || c == '\f' || c == 0)) {
      filled = true;
    }
  }
  return includeBlank && dropTrailingBlank ? throughLastFilled : count;
}

// Each entry is the cursor value from which NextLine reads that line, so after the first it points
// at the terminator before the line. "one\r\ntwo\r\n\r\nfour\r\n" gives 0, 3, 8 and 10. Building
// the index moves the cursor.
int TextObject::SetLineStarts(bool includeBlank) {
  if (!CurrentThreadContext().isInterfaceThread) return 0;
  const int count = CountLines(includeBlank, false);
  lineStartsMode_ = includeBlank ? 1 : 0;
  if (count > 0) {
    FirstLine(includeBlank);
    if (!lineStarts_) lineStarts_ = std::make_unique<std::vector<int>>();
    lineStarts_->assign(static_cast<size_t>(count), 0);
    for (int i = 1; i < count; ++i) {
      (*lineStarts_)[static_cast<size_t>(i)] = cursor_;
      NextLine(includeBlank, 0, false, false);
    }
  } else if (lineStarts_) {
    lineStarts_->clear();
  }
  return count;
}

vstring TextObject::GetLine(int index) {
  // An index built without blank lines would number the lines differently, so it is replaced by a
  // full one.
  if (!lineStarts_ || lineStartsMode_ == 0) SetLineStarts(true);
  if (!lineStarts_ || index < 0 || index >= static_cast<int>(lineStarts_->size())) {
    SetError(kErrLineOutOfRange);
    return vstring("");
  }
  cursor_ = (*lineStarts_)[static_cast<size_t>(index)];
  const vstring* line = NextLine(true, 0, true, false);
  return line ? *line : vstring("");
}

// Uses the index as it stands, whichever way it was built, and keeps the line in the scratch ring,
// whereas GetLine returns a copy.
const vstring* TextObject::GetLineAt(int index, bool keepTabs, bool includeBlank) {
  if (!lineStarts_) {
    SetError(kErrLineIndexMissing);
    return nullptr;
  }
  if (index < 0 || index >= static_cast<int>(lineStarts_->size())) {
    SetError(kErrLineOutOfRange);
    ReportError();
    return nullptr;
  }
  cursor_ = (*lineStarts_)[static_cast<size_t>(index)];
  return NextLine(includeBlank, 0, keepTabs, false);
}

int TextObject::CurrentLine() {
  if (!lineStarts_) {
    SetError(kErrLineIndexMissing);
    return 0;
  }
  if (lineStarts_->empty()) return -1;
  int below = 0;
  // Entries lie before their lines, so those below the cursor include the line just read. With
  // entries 0, 3, 8 and 10, reading "two" leaves the cursor at 8; two entries are below it and the
  // result is 1.
  for (int start : *lineStarts_)
    if (start < cursor_) ++below;
  return below - 1;
}

int TextObject::LineOfOffset(int n) const {
  if (n <= 0) return 1;
  int line = 1, counted = 0;
  for (uint32_t i = 0; i < len_ && counted < n; ++i, ++counted) {
    if (data_[i] == '\r') {
      if (i + 1 < len_ && data_[i + 1] == '\n') ++line;
      ++i;  // a CR and the byte after it count as one character
      // The loop header still runs, stepping past the LF and adding one to the count for the pair.
      continue;
    }
    if (data_[i] == '\n') ++line;
  }
  return line;
}

int TextObject::OffsetOfLine(int line) const {
  if (line <= 1) return 0;
  int seen = 1, crs = 0;
  for (uint32_t i = 0; i < len_; ++i) {
    if (data_[i] == '\r') ++crs;
    if (data_[i] == '\n' && ++seen == line) return static_cast<int>(i + 1) - crs;
  }
  return -1;
}

// ---- object model ----

nobject* TextObject::Copy() {
  // The caller owns the copy. Cursor, line index and editor lock are not carried over, and with an
  // error pending the copy has the flags but no text.
  auto* copy = new TextObject(0, 0);
  copy->fixedPitch_ = fixedPitch_;
  copy->wordWrap_ = wordWrap_;
  copy->AppendText(this);
  return copy;
}

void TextObject::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  diskBuffer buffer(file, kRecordText, kTextRecordFieldBytes);
  // Fields must be written in the order in which read_text_record takes them; this one is always 0
  // and its value is ignored on reading.
  buffer.PutShort(0, "delete after display");
  if (!file.IsBinary()) {
    // The keyed form holds the text as one readable member; its length is the text's own.
    buffer.PutShort(wordWrap_ ? 0 : 1, "disable word wrap");
    buffer.PutShort(static_cast<int16_t>(fixedPitch_), "fixed pitch");
    file.Spec().WriteText("text", std::string(Text()));
    if (ErrorCode()) return;
    entry.type = static_cast<int16_t>(kRecordText);
    entry.position = 1;
    entry.length = static_cast<uint32_t>(len_) + 1;
    return;
  }
  buffer.PutInt(static_cast<int32_t>(len_), "end of text");
  buffer.PutShort(wordWrap_ ? 0 : 1, "disable word wrap");
  buffer.PutShort(static_cast<int16_t>(fixedPitch_), "fixed pitch");
  if (ErrorCode()) return;
  EnsureZero();
  // The stored block is the text plus its zero byte, hence the length plus one.
  file.WriteEntry(&entry, kRecordText, &buffer, buffer.RecordSize(), data_.data(), int64_t{len_} + 1, int64_t{len_} + 1,
                  false);
}

namespace {

object* read_text_record(diskBuffer& buffer, workIOFile& file, bool) {
  buffer.GetShort("delete after display");
  if (!file.IsBinary()) {
    const bool wordWrap = buffer.GetShort("disable word wrap") == 0;
    const bool fixedPitch = buffer.GetShort("fixed pitch") != 0;
    std::string text;
    file.Spec().ReadText("text", text);
    if (ErrorCode()) return nullptr;
    auto* obj = new TextObject(0, 0);
    obj->LoadRecord(text, wordWrap, fixedPitch);
    return obj;
  }
  // The keyed form leaves the length out: the stored block (text and zero byte) gives it.
  int64_t length = buffer.GetInt("end of text", -1);
  bool wordWrap = true, fixedPitch = false;
  // Records of other versions end before these fields, so the defaults above, wrap on and fixed
  // pitch off, stay in force.
  if (file.Version() > kVersionWithTextFlags) {
    wordWrap = buffer.GetShort("disable word wrap") == 0;
    fixedPitch = buffer.GetShort("fixed pitch") != 0;
  }
  if (ErrorCode()) return nullptr;
  const ObjEntry& e = buffer.Entry();
  const uint64_t block = e.extraLength;
  if (length == -1) length = block ? static_cast<int64_t>(block) - 1 : 0;
  // The length comes from the file, so it must be neither negative nor longer than the block that
  // is read.
  if (length < 0 || static_cast<uint64_t>(length) > block) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  std::string text(block, '\0');
  // The record length covers fields and text block together, and the block comes last. A record of
  // 16 bytes with a block of 6 has its text 10 bytes after the entry's position.
  const uint64_t fields = static_cast<uint64_t>(e.length) - e.extraLength;
  if (block && (!file.CheckSpan(e.position + fields, block) || !file.ReadAt(e.position + fields, static_cast<int64_t>(block), text.data(), "data")))
    return nullptr;
  // Cuts off the stored zero byte, which LoadRecord adds again.
  text.resize(static_cast<size_t>(length));
  auto* obj = new TextObject(0, 0);
  obj->LoadRecord(text, wordWrap, fixedPitch);
  return obj;
}

}  // namespace

void register_text_object_kind() {
  register_object_creator(kObjText, [](const ObjectCreateRequest&) -> nobject* { return new TextObject(0, 0); });
  register_record_reader(kRecordText, read_text_record);
  // The output filters write a text object's lines.
  set_text_object_line_reader([](nobject& obj, std::vector<std::string>& lines) {
    auto* text = dynamic_cast<TextObject*>(&obj);
    // False tells the filter that the object is of another kind and that the lines were not set.
    if (!text) return false;
    lines = text->Lines();
    return true;
  });
}

// Unlike NextLine, this leaves cursor and bytes alone and keeps tabs. Only CR LF is joined into
// one break, and a final break adds no empty line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> TextObject::Lines() const {
  std::vector<std::string> lines;
  const std::string_view t = Text();
  size_t from = 0;
  while (from < t.size()) {
    size_t end = t.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = t.size();
    lines.emplace_back(t.substr(from, end - from));
    if (end + 1 < t.size() && t[end] == '\r' && t[end + 1] == '\n') ++end;
    from = end + 1;
  }
  return lines;
}
