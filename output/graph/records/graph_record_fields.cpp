/*
 * Writes and reads the parts that graph records share: fonts, child records and the sample with
 * its inclusion mask. The font and child helpers serve two layouts: in the keyed one a member is
 * found by name and an absent part is left out, while in the positional one an absent part still
 * takes its space, so that later fields stay in place. Writers and readers must therefore keep the
 * same field order. The readers consult the shared error state and answer with null or false when
 * a part is absent or cannot be read.
 */
#include "output/graph/records/graph_record_fields.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_transfer.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/layers/layer_sample.h"

namespace graph_records {

void PutFont(diskBuffer& out, const GrFont* font, const char* name) {
  if (!font) {
    // Zero bytes hold the place of an absent font; GetFont recognises them by their height of 0.
    if (!out.Keyed()) {
      const char zeros[kFontBytes] = {};
      out.PutBytes(zeros, kFontBytes);
    }
    return;
  }
  // Starts from the default description, so a field that GetLogFont does not set still has a
  // defined value.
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
  // A longer face name is cut so that the last byte of the field is left for the terminator.
  std::strncpy(r.faceName, d.faceName.c_str(), sizeof r.faceName - 1);
  // The named member lasts as long as this object, so it must exist before the fields are written.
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
  // A height of 0 marks an absent font, which is what the zero bytes written for a null font read
  // back as.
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

// An empty function stands for an absent child. Otherwise the function writes the child's own
// record and fills the entry, which is then stored in the parent.
void PutChild(diskBuffer& out, const char* name, const std::function<void(workIOFile&, ObjEntry&)>& write) {
  if (ErrorCode()) return;
  ObjEntry entry;
  if (!write) {
    if (!out.Keyed()) out.PutEntry(entry, false);
    return;
  }
  IOSpecWriteObjectHelper member(out, name);
  // Runs before PutEntry, because the entry describes the child only after the child has been
  // written.
  write(*out.File(), entry);
  out.PutEntry(entry, true);
}

// Hands the reader a buffer attached to the child's record, together with the record type. The
// buffer ends with this call, so the reader must not keep it. True means that the reader ran.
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
  // The entry is read even when it turns out to be empty, which moves the parent on to its next
  // field.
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
  // An undated sample leaves the text empty, and reading it back then relies on the number of
  // observations alone.
  if (!s.IsUndated()) s.Origin().ToText(freq, sizeof freq, &len, false, true);
  // An empty sample has no first or last date; asking for one would use observation 0 or -1.
  const DatePair first = s.Obs() > 0 ? s.ObsDate(0, false) : DatePair();
  const DatePair last = s.Obs() > 0 ? s.ObsDate(s.Obs() - 1, false) : DatePair();
  // The inclusion mask follows as one '1' or '0' per observation, only when some are left out.
  const std::vector<std::uint8_t> mask = InclusionMask(s);
  std::string flags(mask.size(), '1');
  for (size_t t = 0; t < mask.size(); ++t)
    if (!mask[t]) flags[t] = '0';
  // The size must match what is put below: 64 characters, six integers and the mask. With 100
  // observations that is 88 bytes without a mask and 188 with one.
  diskBuffer out(file, kRecGraphSample, 64 + 6 * 4 + static_cast<int64_t>(flags.size()));
  out.PutChars(freq, 64, "freq", "");
  out.PutInt(s.Obs(), "obs");
  out.PutInt(first.day, "first day");
  out.PutInt(first.ms, "first ms");
  out.PutInt(last.day, "last day");
  out.PutInt(last.ms, "last ms");
  // Written as 0 when nothing is left out, so a reader can tell that no mask follows.
  out.PutInt(static_cast<int32_t>(flags.size()), "mask obs");
  if (!flags.empty()) out.PutChars(flags.data(), static_cast<int64_t>(flags.size()), "mask", "");
  file.WriteEntry(&entry, kRecGraphSample, &out, out.RecordSize(), nullptr, 0, 0, false);
}

namespace {

// The mask of a sample record: absent in records written before masks were kept.
std::vector<std::uint8_t> read_mask(diskBuffer& in, int obs) {
  // A positional record that ends here has no mask; the empty result stands for every observation
  // being included.
  if (!in.Keyed() && in.Cursor() >= in.RecordSize()) return {};
  const int n = in.GetInt("mask obs");
  // A mask must cover the range exactly; anything else is a damaged record and is ignored.
  if (ErrorCode() || n != obs || n <= 0 || (!in.Keyed() && in.RecordSize() - in.Cursor() < n)) return {};
  std::string flags(static_cast<size_t>(n), '1');
  in.GetChars(flags.data(), n, "mask", "");
  if (ErrorCode()) return {};
  std::vector<std::uint8_t> mask(static_cast<size_t>(n), 1);
  // Only the character '0' excludes an observation; anything else counts as included.
  for (int t = 0; t < n; ++t) mask[static_cast<size_t>(t)] = flags[static_cast<size_t>(t)] == '0' ? 0 : 1;
  return mask;
}

}  // namespace

std::unique_ptr<vsample> ReadSampleRecord(diskBuffer& in) {
  char freq[64];
  in.GetChars(freq, 64, "freq", "");
  // Ends the text even if all 64 characters were filled, since strlen is applied to it below.
  freq[63] = 0;
  const int obs = std::max(0, in.GetInt("obs"));
  // One field at a time: the fields follow each other in the record.
  const int firstDay = in.GetInt("first day");
  const int firstMs = in.GetInt("first ms");
  const int lastDay = in.GetInt("last day");
  const int lastMs = in.GetInt("last ms");
  const DatePair first(firstDay, firstMs), last(lastDay, lastMs);
  // One check covers all the reads above, before the dates and the count are used.
  if (ErrorCode()) return nullptr;
  const std::vector<std::uint8_t> mask = read_mask(in, obs);
  if (ErrorCode()) return nullptr;
  if (freq[0]) {
    FreqSpec spec;
    int end = 0;
    if (spec.Parse(freq, static_cast<int>(std::strlen(freq)), &end, nullptr, 0, true, 0)) {
      const vsample range(spec, first, last);
      // The dated range is accepted only if it yields the stored number of observations, because
      // the mask and the series data are laid out by that number.
      if (range.Obs() == obs) return MakeLayerSample(range, mask);
    }
  }
  // Used for undated samples, and also when the frequency text does not parse or gives another
  // count: the dates are given up but the number of observations and the mask are kept.
  return MakeLayerSample(vsample(obs), mask);
}

}  // namespace graph_records
