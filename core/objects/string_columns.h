#pragma once
// A string list stored as one field of an object's record: a one-dimensional string column. The
// header record (type 63, 20 bytes) carries the longest length w and the text count; the data
// block is packed in the binary form (each text followed by a zero byte unless it is exactly w
// bytes long) and fixed in the keyed form (one zero-padded w-byte slot per text).
#include "core/matrix/str_vector.h"
#include "core/objects/disk_buffer.h"

inline constexpr int kRecStringColumn = 63;
// The largest text count a column read from a file may announce.
inline constexpr int kMaxStringColumnCount = 120000000;

// Writes the column; false with the error set.
bool write_string_column(const StrVector& column, workIOFile& file, ObjEntry& entry);
// Fills column (which must have an allocator) from a record buffer attached to a column record.
// A header that is not a string column, or counts the file cannot hold, is error 500.
bool read_string_column(StrVector& column, diskBuffer& buffer);
