/*
 * Reads and writes a string object as one text record. Both record constructors go through
 * ReadText, which stores the result through text_, and Write sends the same text back in binary or
 * keyed form.
 */
#include "core/objects/vstring_tb.h"

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"

vstring_tb::vstring_tb(diskBuffer& buffer) : text_(&own_) { ReadText(buffer); }

command_tb::command_tb(diskBuffer& buffer) {
  // ReadText stores through text_, so text_ must already point at command_; otherwise the text
  // would land in own_ and Command() would not see it.
  text_ = &command_;
  ReadText(buffer);
}

void vstring_tb::ReadText(diskBuffer& buffer) {
  const int64_t size = buffer.RecordSize();
  if (size <= 0 || ErrorCode() != 0) {
    *text_ = "";
    return;
  }
  std::string chars(static_cast<size_t>(size), '\0');
  if (!buffer.GetBytes(chars.data(), size)) return;
  // The record size counts the closing NUL: a size of 4 yields 3 characters.
  chars.resize(static_cast<size_t>(size - 1));
  // A stray NUL inside the record ends the text, as for the writer's terminator.
  chars.resize(std::char_traits<char>::length(chars.c_str()));
  *text_ = vstring(chars);
}

void vstring_tb::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode() != 0) return;
  entry.Clear();
  if (!file.IsBinary()) {
    file.Spec().WriteText(nullptr, text_->str());
    entry.type = static_cast<int16_t>(RecordType());
    entry.position = 1;
    entry.length = static_cast<uint32_t>(text_->len());
    return;
  }
  const int64_t size = static_cast<int64_t>(text_->len()) + 1;
  diskBuffer buffer(file, RecordType(), size);
  buffer.PutBytes(text_->optr(), size);
  file.WriteEntry(&entry, RecordType(), &buffer, size, nullptr, 0, 0, false);
}
