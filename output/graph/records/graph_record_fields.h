#pragma once
// Field operations shared by the graph records: fonts, nested child records and the layer
// sample, each in the binary (positional) and keyed (named) forms.
#include <functional>
#include <memory>

#include "core/objects/disk_buffer.h"
#include "core/objects/record_helpers.h"
#include "output/graph/attributes/gr_font.h"

class vsample;

namespace graph_records {

inline constexpr int kFontBytes = 50;
inline constexpr int kReferenceBytes = 26;

// The GrFont's full description in the compact form; 50 zero bytes (binary) or nothing (keyed)
// for none.
void PutFont(diskBuffer& out, const GrFont* font, const char* name);
// None when absent or of height 0.
std::unique_ptr<GrFont> GetFont(diskBuffer& in, const char* name);
// Writes a nested record (write fills the entry) and its reference; write null: an empty reference.
void PutChild(diskBuffer& out, const char* name, const std::function<void(workIOFile&, ObjEntry&)>& write);
// Reads the reference of a named nested record and hands a buffer attached to it to read;
// false when the record is absent or empty.
bool GetChild(diskBuffer& in, const char* name, const std::function<void(diskBuffer&, int type)>& read);
// The record (type 85 layout of this module: frequency text, first and last dates, observations).
void WriteSampleRecord(const vsample& s, workIOFile& file, ObjEntry& entry);
std::unique_ptr<vsample> ReadSampleRecord(diskBuffer& in);
inline constexpr int kRecGraphSample = 85;

}  // namespace graph_records
