#pragma once
// Moving whole objects between memory and a workfile file: the factory that builds an object
// from a record header by its record type, and the pieces around an object's record (child
// records, the extra record, labels and the description record).
#include <functional>

#include "core/objects/disk_buffer.h"
#include "core/objects/nobject.h"

// Builds an object from a record buffer attached to its record; null (with the error set) on
// failure. The classes of higher layers register their readers at start-up.
using RecordReader = std::function<object*(diskBuffer& buffer, workIOFile& file, bool embedded)>;
void register_record_reader(int recordType, RecordReader reader);
// A record type that is read for its side effect and yields no object and no error.
void register_record_consumer(int recordType, std::function<void(diskBuffer&, workIOFile&)> consumer);

// The font record of the graph classes (a LOGFONT narrowed to 16-bit integers; 50 bytes binary).
struct FontRecord {
  int16_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  uint8_t italic = 0, underline = 0, strikeout = 0, charset = 0, outPrecision = 0, clipPrecision = 0, quality = 0,
          pitchAndFamily = 0;
  char faceName[32] = {};
};
inline constexpr int kFontRecordBytes = 50;
void write_font_fields(const FontRecord& font, diskBuffer& buffer);
void read_font_fields(FontRecord& font, diskBuffer& buffer);

// The entry's name, header bytes and labels onto the object read from it.
void read_object_labels(const NobEntry& entry, workIOFile& file, nobject& obj);
// The entry's update time onto the object: its file time, and its update time unless the object
// is stamped earlier. The last step of reading an object.
void apply_entry_times(const NobEntry& entry, nobject& obj);
void read_child_objects(object* obj, workIOFile& file, uint64_t reference, bool keyedStart);
void fill_table_entry(NobEntry& entry, workIOFile& file, nobject& obj);
uint64_t write_description_record(NobEntry& entry, workIOFile& file, const vstring* text);
// The label text stored for an entry; false when there is none.
bool read_object_description(const NobEntry& entry, workIOFile& file, vstring& text);
