#include "output/graph/records/graph_record_fields.h"

#include <algorithm>
#include <cstring>

#include "core/base/error_state.h"
#include "core/objects/object_transfer.h"
#include "data/sample/calendar_base.h"

namespace graph_records {

void PutFont(diskBuffer& out, const GrFont* font, const char* name) {
  if (!font) {
    if (!out.Keyed()) {
      const char zeros[kFontBytes] = {};
      out.PutBytes(zeros, kFontBytes);
    }
    return;
  }
  GraphFontDescription d = DefaultGraphLogFont();
  font->GetLogFont(d);
  FontRecord r;
  r.height = static_cast<int16_t>(d.height);
  r.width = static_cast<int16_t>(d.width);
  r.escapement = static_cast<int16_t>(d.escapement);
  r.orientation = static_cast<int16_t>(d.orientation);
  r.weight = static_cast<int16_t>(d.weight);
  r.italic = d.italic;
  r.underline = d.underline;
  r.strikeout = d.strikeOut;
  r.charset = static_cast<uint8_t>(d.charSet);
  r.outPrecision = static_cast<uint8_t>(d.outPrecision);
  r.clipPrecision = static_cast<uint8_t>(d.clipPrecision);
  r.quality = static_cast<uint8_t>(d.quality);
  r.pitchAndFamily = static_cast<uint8_t>(d.pitchAndFamily);
  std::strncpy(r.faceName, d.faceName.c_str(), sizeof r.faceName - 1);
  IOSpecWriteObjectHelper member(out, name);
  write_font_fields(r, out);
}

std::unique_ptr<GrFont> GetFont(diskBuffer& in, const char* name) {
  if (ErrorCode()) return nullptr;
  FontRecord r;
  if (in.Keyed()) {
    if (!in.File()->Spec().HasMember(name)) return nullptr;
    IOSpecReadObjectHelper member(in, name, true);
    read_font_fields(r, in);
  } else {
    read_font_fields(r, in);
  }
  if (r.height == 0) return nullptr;
  GraphFontDescription d;
  d.height = r.height;
  d.width = r.width;
  d.escapement = r.escapement;
  d.orientation = r.orientation;
  d.weight = r.weight;
  d.italic = r.italic;
  d.underline = r.underline;
  d.strikeOut = r.strikeout;
  d.charSet = r.charset;
  d.outPrecision = r.outPrecision;
  d.clipPrecision = r.clipPrecision;
  d.quality = r.quality;
  d.pitchAndFamily = r.pitchAndFamily;
  d.faceName = r.faceName;
  auto font = std::make_unique<GrFont>();
  font->SetFromLogFont(d);
  return font;
}

void PutChild(diskBuffer& out, const char* name, const std::function<void(workIOFile&, ObjEntry&)>& write) {
  if (ErrorCode()) return;
  ObjEntry entry;
  if (!write) {
    if (!out.Keyed()) out.PutEntry(entry, false);
    return;
  }
  IOSpecWriteObjectHelper member(out, name);
  write(*out.File(), entry);
  out.PutEntry(entry, true);
}

bool GetChild(diskBuffer& in, const char* name, const std::function<void(diskBuffer&, int)>& read) {
  if (ErrorCode()) return false;
  if (in.Keyed()) {
    if (!in.File()->Spec().HasMember(name)) return false;
    IOSpecReadObjectHelper member(in, name, true);
    const ObjEntry e = in.NextEntry();
    if (e.type == 0) return false;
    diskBuffer child;
    if (!child.Attach(e, *in.File())) return false;
    read(child, e.type);
    return true;
  }
  const ObjEntry e = in.NextEntry();
  if (ErrorCode() || e.type == 0 || e.length == 0) return false;
  diskBuffer child;
  if (!child.Attach(e, *in.File())) return false;
  read(child, e.type);
  return true;
}

void WriteSampleRecord(const vsample& s, workIOFile& file, ObjEntry& entry) {
  char freq[64] = {};
  int len = 0;
  if (!s.IsUndated()) s.Origin().ToText(freq, sizeof freq, &len, false, true);
  const DatePair first = s.Obs() > 0 ? s.ObsDate(0, false) : DatePair();
  const DatePair last = s.Obs() > 0 ? s.ObsDate(s.Obs() - 1, false) : DatePair();
  diskBuffer out(file, kRecGraphSample, 64 + 5 * 4);
  out.PutChars(freq, 64, "freq", "");
  out.PutInt(s.Obs(), "obs");
  out.PutInt(first.day, "first day");
  out.PutInt(first.ms, "first ms");
  out.PutInt(last.day, "last day");
  out.PutInt(last.ms, "last ms");
  file.WriteEntry(&entry, kRecGraphSample, &out, out.RecordSize(), nullptr, 0, 0, false);
}

std::unique_ptr<vsample> ReadSampleRecord(diskBuffer& in) {
  char freq[64];
  in.GetChars(freq, 64, "freq", "");
  freq[63] = 0;
  const int obs = std::max(0, in.GetInt("obs"));
  // One field at a time: the fields follow each other in the record.
  const int firstDay = in.GetInt("first day");
  const int firstMs = in.GetInt("first ms");
  const int lastDay = in.GetInt("last day");
  const int lastMs = in.GetInt("last ms");
  const DatePair first(firstDay, firstMs), last(lastDay, lastMs);
  if (ErrorCode()) return nullptr;
  if (freq[0]) {
    FreqSpec spec;
    int end = 0;
    if (spec.Parse(freq, static_cast<int>(std::strlen(freq)), &end, nullptr, 0, true, 0)) {
      auto s = std::make_unique<vsample>(spec, first, last);
      if (s->Obs() == obs) return s;
    }
  }
  return std::make_unique<vsample>(obs);
}

}  // namespace graph_records
