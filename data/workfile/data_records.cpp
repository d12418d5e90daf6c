/*
 * Turns the data-holding objects of a page into binary records and back. On saving,
 * write_page_object picks a writer by the object's class, adds an attribute record for a series,
 * and then enters the result in the file's table. On loading, a registered reader is chosen by
 * record type and builds its object on the page that is the file's load target. A series needs a
 * second step, read_series_attributes, called with its table index. Failures travel through the
 * global error state, which is why ErrorCode() is tested after groups of buffer calls.
 */
#include "data/workfile/data_records.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "core/base/compact_encoding.h"
#include "core/base/display_format_record.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/matdim_on_disk.h"
#include "core/objects/object_transfer.h"
#include "data/workfile/matrix/matrix_records.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/color_map_records.h"
#include "data/workfile/series/dependency_fields.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/group_record.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/value_map_record.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/freq_grid.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Consulted by write_numeric_series alone. Alpha series choose their form by size and the readers
// go by record type, so this setting has no effect on loading.
SeriesStorage g_storage;

// Null when there is no load target or it is not a workfile; the readers that build on a page test
// for this before going on.
workfile* target_page(workIOFile& file) { return dynamic_cast<workfile*>(file.LoadTarget()); }

// Only records the error, with the file's path as its text. The caller still has to return its own
// failure value.
void bad_file(workIOFile& file) { SetErrorText(kErrBadWorkfile, "", file.Spec().Path()); }

// An object whose record is written by a function: lets a record writer place a record of a
// class it does not own as a child of another record.
class RecordWriterObject final : public object {
public:
  // The function is kept until Write runs, so whatever it captures by reference must live that
  // long.
  explicit RecordWriterObject(std::function<void(workIOFile&, ObjEntry&)> write) : write_(std::move(write)) {}
  void Write(workIOFile& file, ObjEntry& entry) override { write_(file, entry); }

private:
  std::function<void(workIOFile&, ObjEntry&)> write_;
};

// The data block of an attached record (the bytes after its fields), bounded by the file.
bool read_data_block(diskBuffer& buffer, workIOFile& file, std::vector<uint8_t>& out) {
  // The entry's length counts fields and data together, extraLength the data alone. With length
  // 140 and extraLength 100, the fields take 40 bytes and the data starts at position + 40.
  const ObjEntry& e = buffer.Entry();
  const uint64_t fields = static_cast<uint64_t>(e.length) - e.extraLength;
  // The span is checked before the resize, so a damaged length is refused instead of becoming a
  // huge allocation.
  if (!file.CheckSpan(e.position + fields, e.extraLength)) return false;
  out.resize(e.extraLength);
  // An empty block is a success and needs no read.
  return e.extraLength == 0 || file.ReadAt(e.position + fields, e.extraLength, out.data(), nullptr);
}

// Size of the first calendar block in a binary sample record. read_sample skips by it instead of
// decoding, so it must agree with what PutFreqV4 writes.
constexpr int kFreqV4Bytes = 18;
// File versions from which series records hold their colour maps and split index.
constexpr int32_t kVersionSeriesColorMaps = 801032;
// The split index came one version after the colour maps, so each has its own test in
// read_series_attributes.
constexpr int32_t kVersionSeriesSplitIndex = 801033;
constexpr int kFreqSpecBytes = 32;

// ---- numeric series ----

MatrixDimensions series_dimensions(int n, uint16_t info) {
  // A series is stored as a matrix of one column, so size equals rows, and read_series_dimensions
  // refuses a record where they differ. The info word is 0 for numeric series and the text width
  // for alpha series.
  MatrixDimensions d;
  d.rows = static_cast<uint32_t>(n);
  d.columns = 1;
  d.size = static_cast<uint32_t>(n);
  d.info = info;
  return d;
}

// Tries the compact, single and double forms in that order. All three share the same dimension
// fields; the record type given to WriteEntry tells read_numeric_series how to decode the data.
void write_numeric_series(series& s, workIOFile& file, ObjEntry& entry) {
  const int n = s.Length();
  const double* values = s.Values();
  diskBuffer buffer(file, kRecSeriesDouble, kMatdimBytes);
  matdimOnDisk(series_dimensions(n, 0)).Put(buffer);
  if ((ErrorCode() != 0)) return;
  // Compact storage is tried whatever the precision setting says. A negative length from the
  // encoder means no compact form, and the values fall through to the plain ones.
  if (g_storage.compact) {
    std::vector<uint8_t> block(static_cast<size_t>(numeric_block_room(n)));
    const int length = encode_numeric_block(block.data(), values, n);
    if (length >= 0) {
      file.WriteEntry(&entry, kRecSeriesCompact, &buffer, buffer.RecordSize(), block.data(), length, length, false);
      return;
    }
  }
  // Series that hold dates stay in double even when single is asked for, since a float keeps only
  // about seven significant digits.
  if (g_storage.precision == 10 && !s.HoldsDates()) {
    std::vector<float> floats(static_cast<size_t>(n));
    bool outOfRange = false;
    for (int i = 0; i < n; ++i) {
      // A missing value gets its fixed bit pattern and skips the range test below, so it cannot
      // raise the range error.
      if (IsNA(values[i])) {
        floats[i] = std::bit_cast<float>(kStoredNAFloatBits);
        continue;
      }
      floats[i] = static_cast<float>(values[i]);
      // All exponent bits set means infinity or NaN. A value of 1e39, above the float maximum of
      // about 3.4e38, is caught here.
      if ((std::bit_cast<uint32_t>(floats[i]) & 0x7F800000u) == 0x7F800000u) outOfRange = true;
    }
    file.WriteEntry(&entry, kRecSeriesSingle, &buffer, buffer.RecordSize(), floats.data(), int64_t{n} * 4, n, false,
                    FieldKind::Float);
    // Raised after the loop and the write, so it comes once per series, and only when no earlier
    // error stands, so the first failure is the one reported.
    if (outOfRange && !(ErrorCode() != 0)) SetError(kErrSinglePrecisionRange);
    return;
  }
  // Works on a copy because missing values are replaced by their stored form, and the series in
  // memory must keep its own.
  std::vector<double> stored(values, values + n);
  for (double& v : stored)
    if (IsNA(v)) v = kStoredNA;
  file.WriteEntry(&entry, kRecSeriesDouble, &buffer, buffer.RecordSize(), stored.data(), int64_t{n} * 8, n,
                  s.HoldsDates(), FieldKind::Double);
}

// Reads the dimension block and checks that it describes a series of the page's length.
bool read_series_dimensions(diskBuffer& buffer, workIOFile& file, const workfile& page, uint16_t* info) {
  // The page must already have its range, because the row count is compared with ObsCount. This
  // also bounds the buffers that the readers size from the page.
  matdimOnDisk block(buffer);
  if ((ErrorCode() != 0)) return false;
  if (block.rows != static_cast<uint32_t>(page.ObsCount()) || block.columns != 1 || block.size != block.rows) {
    bad_file(file);
    return false;
  }
  if (info) *info = block.info;
  return true;
}

// Decodes everything into a local vector and creates the series only at the end, so a bad record
// returns null without leaving a half-filled series on the page.
object* read_numeric_series(diskBuffer& buffer, workIOFile& file, bool) {
  workfile* page = target_page(file);
  if (!page) {
    bad_file(file);
    return nullptr;
  }
  if (!read_series_dimensions(buffer, file, *page, nullptr)) return nullptr;
  std::vector<uint8_t> data;
  if (!read_data_block(buffer, file, data)) return nullptr;
  const int n = page->ObsCount();
  std::vector<double> values(static_cast<size_t>(n));
  const int type = buffer.Entry().type;
  if (type == kRecSeriesCompact) {
    if (!decode_numeric_block(data.data(), static_cast<int64_t>(data.size()), values.data(), n)) {
      bad_file(file);
      return nullptr;
    }
  } else if (type == kRecSeriesSingle) {
    // The block must hold exactly four bytes per observation: 100 observations need 400 bytes, and
    // a shorter or longer block is refused.
    if (data.size() != static_cast<size_t>(n) * 4) {
      bad_file(file);
      return nullptr;
    }
    for (int i = 0; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &data[static_cast<size_t>(i) * 4], 4);
      // Swapped before the comparison, because the missing-value pattern is in the machine's own
      // byte order.
      if (file.Swapped()) bits = __builtin_bswap32(bits);
      // Infinity and NaN come back as missing too, so a value that overflowed when saved in single
      // precision loads as NA. The rest go through float_to_decimal7, not a plain widening, which
      // would turn a stored 0.1 into 0.100000001490116.
      values[i] = bits == kStoredNAFloatBits || (bits & 0x7F800000u) == 0x7F800000u
                      ? dNA
                      : float_to_decimal7(std::bit_cast<float>(bits));
    }
  } else {
    if (data.size() != static_cast<size_t>(n) * 8) {
      bad_file(file);
      return nullptr;
    }
    for (int i = 0; i < n; ++i) {
      uint64_t bits;
      std::memcpy(&bits, &data[static_cast<size_t>(i) * 8], 8);
      if (file.Swapped()) bits = __builtin_bswap64(bits);
      const double v = std::bit_cast<double>(bits);
      values[i] = v == kStoredNA ? dNA : v;
    }
  }
  auto* s = new series(*page);
  std::copy(values.begin(), values.end(), s->MutableValues());
  return s;
}

// ---- alpha series ----

void write_alpha_series(seriesAlpha& s, workIOFile& file, ObjEntry& entry) {
  // Lays the texts out as a table of n cells of equal width, then stores either that table or its
  // compact encoding.
  const int n = s.Count();
  // At least 1 even for a series of empty texts, because read_alpha_series refuses a width of 0.
  const int width = std::max(s.Width(), 1);
  std::vector<char> texts(static_cast<size_t>(n) * width, '\0');
  for (int i = 0; i < n; ++i) {
    const std::string text = s.Get(i).str();
    // Longer texts are cut at the width and shorter ones keep the zero padding. With width 4, "ab"
    // is followed by two zero bytes, while "abcd" fills its cell and has no terminator.
    std::memcpy(&texts[static_cast<size_t>(i) * width], text.data(), std::min<size_t>(text.size(), width));
  }
  diskBuffer buffer(file, kRecAlpha, kMatdimBytes);
  matdimOnDisk(series_dimensions(n, static_cast<uint16_t>(width))).Put(buffer);
  if ((ErrorCode() != 0)) return;
  std::vector<uint8_t> block(static_cast<size_t>(alpha_block_room(n, width)));
  const int length = encode_alpha_block(block.data(), texts.data(), width, n);
  // The compact form is used only when it is strictly smaller than the plain table; a negative
  // length means the encoder gave none.
  if (length >= 0 && length < static_cast<int64_t>(texts.size())) {
    file.WriteEntry(&entry, kRecAlphaCompact, &buffer, buffer.RecordSize(), block.data(), length, length, false);
    return;
  }
  file.WriteEntry(&entry, kRecAlpha, &buffer, buffer.RecordSize(), texts.data(), static_cast<int64_t>(texts.size()),
                  static_cast<int64_t>(texts.size()), false);
}

object* read_alpha_series(diskBuffer& buffer, workIOFile& file, bool) {
  workfile* page = target_page(file);
  if (!page) {
    bad_file(file);
    return nullptr;
  }
  uint16_t width = 0;
  if (!read_series_dimensions(buffer, file, *page, &width)) return nullptr;
  // Checked before the width sizes the text table, so a damaged record cannot ask for cells beyond
  // kMaxAlphaWidth.
  if (width == 0 || width > kMaxAlphaWidth) {
    bad_file(file);
    return nullptr;
  }
  std::vector<uint8_t> data;
  if (!read_data_block(buffer, file, data)) return nullptr;
  const int n = page->ObsCount();
  std::vector<char> texts(static_cast<size_t>(n) * width, '\0');
  if (buffer.Entry().type == kRecAlphaCompact) {
    if (!decode_alpha_block(data.data(), static_cast<int64_t>(data.size()), texts.data(), width, n)) {
      bad_file(file);
      return nullptr;
    }
  } else {
    if (data.size() != texts.size()) {
      bad_file(file);
      return nullptr;
    }
    std::memcpy(texts.data(), data.data(), data.size());
  }
  auto* s = new seriesAlpha(*page, width);
  for (int i = 0; i < n; ++i) {
    const char* p = &texts[static_cast<size_t>(i) * width];
    // strnlen stops at the first zero or at the cell's end, which a text filling its whole cell
    // needs.
    s->Set(i, vstring(std::string(p, strnlen(p, width))), false);
  }
  return s;
}

// ---- attribute record of series ----

uint64_t write_series_attributes(series& s, workIOFile& file) {
  // Writes the fields in the order read_series_attributes takes them, so a change here needs the
  // same change there, with a version test for older files. The result goes into the table entry's
  // extraRef, where 0 means no attribute record.
  diskBuffer buffer(file, kRecAttributes, kDisplayFormatBytes + 5 * kEntryHeader64Bytes + 16);
  DisplayFormat display;
  display_format_init(&display, 0);
  // Only the format code is filled in; the other display fields keep their initial values, and the
  // reader takes back nothing but this code.
  display.level_code = s.FormatCode();
  uint8_t format[kDisplayFormatBytes];
  display_format_encode(display, format);
  buffer.PutBytes(format, kDisplayFormatBytes);
  ObjEntry h;
  const vstring map = s.ValueMapName();
  // A series without a value map passes a null pointer here. The reader leaves the map name alone
  // when the text is null or empty.
  buffer.PutString(h, map.isNull() ? nullptr : &map, false, "map");
  const SeriesDependencyFields dependency = series_dependency_fields(s);
  const vstring definition(dependency.definition);
  buffer.PutString(h, dependency.definition.empty() ? nullptr : &definition, false, "dependency spec");
  buffer.PutChar(static_cast<uint8_t>(s.SortOrder()), "sort");
  const uint8_t storedKind = static_cast<uint8_t>(dependency.kind);
  buffer.PutChar(storedKind, "series type");
  // Written empty, as is the second dependency spec below. The reader fetches both and drops them,
  // so they hold their places in the record.
  buffer.PutString(h, nullptr, false, "db id stamp");
  buffer.PutTime(dependency.refreshed, "db id time");
  buffer.PutString(h, nullptr, false, "dependency spec 2");
  // Repeats the kind written as "series type"; the reader uses that first copy and discards this
  // one.
  buffer.PutChar(storedKind, "series type 1");
  buffer.PutChar(static_cast<uint8_t>(dependency.savedKind), "series type 2");
  put_color_map_mgr(buffer, s.ColorMaps());
  buffer.PutLong(s.SplitIndex(), "split index");
  ObjEntry entry;
  file.WriteEntry(&entry, kRecAttributes, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
  // The entry header is appended after the record itself, and its place in the file is what the
  // series' table entry keeps.
  return (ErrorCode() != 0) ? 0 : file.AppendEntryHeader(entry, false);
}

// ---- samples ----

object* read_sample(diskBuffer& buffer, workIOFile& file, bool) {
  workfile* page = target_page(file);
  if (!page) {
    bad_file(file);
    return nullptr;
  }
  const vstring text = buffer.GetText("value");
  const int32_t range = buffer.GetInt("range");
  if ((ErrorCode() != 0)) return nullptr;
  // A sample saved for another number of observations does not fit this page and is treated as a
  // damaged record.
  if (range != page->ObsCount()) {
    bad_file(file);
    return nullptr;
  }
  // The calendar blocks are passed over, as the sample takes its page from the load target. Files
  // from version 800600 carry both blocks, 18 + 32 = 50 bytes; older ones only the first 18.
  if (file.IsBinary()) buffer.SkipBytes(kFreqV4Bytes + (file.Version() >= 800600 ? kFreqSpecBytes : 0));
  if ((ErrorCode() != 0)) return nullptr;
  auto* s = new sample(page);
  // A text that no longer applies leaves the whole page; the object stays loadable.
  if (!text.isNull() && !text.str().empty() && !s->Set(text, 0, false)) ClearError();
  return s;
}

// ---- scalars and strings: one value each ----

object* read_scalar(diskBuffer& buffer, workIOFile&, bool) {
  // Scalars and strings do not depend on a page's range, so the load target is not consulted.
  const double v = buffer.GetDouble("value");
  if (ErrorCode() != 0) return nullptr;
  auto* s = new Scalar(v == kStoredNA ? dNA : v);
  s->SetMember(true);
  return s;
}

object* read_string_object(diskBuffer& buffer, workIOFile&, bool) {
  const vstring text = buffer.GetText("value");
  if (ErrorCode() != 0) return nullptr;
  return new StringObj(text);
}

void write_scalar_record(const Scalar& s, workIOFile& file, ObjEntry& entry) {
  diskBuffer buffer(file, kRecScalar, 8);
  // The value is a field of the record, so there is no data block, and missing is mapped to its
  // stored form as in a double series.
  buffer.PutDouble(IsNA(s.Value()) ? kStoredNA : s.Value(), "value");
  file.WriteEntry(&entry, kRecScalar, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
}

void write_string_record(const StringObj& s, workIOFile& file, ObjEntry& entry) {
  diskBuffer buffer(file, kRecStringObject, kEntryHeader64Bytes);
  ObjEntry h;
  const vstring text = s.Text();
  buffer.PutString(h, &text, false, "value");
  file.WriteEntry(&entry, kRecStringObject, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
}

// Runs once, through register_data_record_readers. Types that share a reader are told apart there
// by the entry's type. Attribute and structure records are not registered here because
// read_series_attributes and read_structure_record take them directly.
void register_readers_once() {
  register_record_reader(kRecScalar, &read_scalar);
  register_record_reader(kRecStringObject, &read_string_object);
  register_matrix_record_readers();
  register_group_record_readers();
  register_value_map_record_reader();
  register_record_reader(kRecSeriesSingle, &read_numeric_series);
  register_record_reader(kRecSeriesDouble, &read_numeric_series);
  register_record_reader(kRecSeriesCompact, &read_numeric_series);
  register_record_reader(kRecAlpha, &read_alpha_series);
  register_record_reader(kRecAlphaCompact, &read_alpha_series);
  register_record_reader(kRecSample, &read_sample);
  register_record_reader(kRecAlphaVector, &read_alpha_vector_record);
  register_link_record_reader();
}

}  // namespace

const SeriesStorage& series_storage() { return g_storage; }
void set_series_storage(const SeriesStorage& storage) { g_storage = storage; }

// Translates the grid's frequency code to the numbering of the sub-record: code 13 becomes 2, and
// a code without a case becomes 6.
FreqV4Record freqv4_from_grid(const FreqSpec& grid) {
  FreqV4Record r;
  const int code = tabrix::cal::grid_get_code(grid, nullptr);
  switch (code) {
    case 10: r.freqV4 = 0; break;
    case 12: r.freqV4 = 1; break;
    case 13: r.freqV4 = 2; break;
    case 17: r.freqV4 = 3; break;
    case 18: r.freqV4 = 4; break;
    case 19: r.freqV4 = 5; break;
    case 11: r.freqV4 = 7; break;
    case 150: r.freqV4 = 50; break;
    default: r.freqV4 = 6; break;
  }
  // Kept at 1 or more, even when freq_cycle_length gives 0 or less for the code.
  r.cycle = static_cast<int16_t>(std::max(freq_cycle_length(code), 1));
  r.colons = static_cast<int16_t>(freq_class(code));
  r.base[0] = 1;
  return r;
}

FreqSpecRecord freqspec_from_grid(const FreqSpec& grid) {
  FreqSpecRecord r;
  // The day number with the time as a fraction of a day: day 100 at 43200000 ms gives 100.5.
  r.anchor = grid.origin.day + grid.origin.ms / 86400000.0;
  r.unit = static_cast<int16_t>(grid.unit);
  r.multiplier = static_cast<int16_t>(grid.mult);
  r.words[0] = grid.offset;
  r.words[1] = grid.inner_keep;
  r.words[2] = grid.inner_cycle;
  r.words[3] = grid.outer_keep;
  r.words[4] = grid.outer_cycle;
  return r;
}

// The order of steps matters: the data record first, then a series' attribute record, and the
// table entry last, when both positions are known. A failure on the way leaves the object without
// a table entry and returns 0.
int32_t write_page_object(nobject& obj, workIOFile& file) {
  auto* s = dynamic_cast<series*>(&obj);
  auto* smpl = dynamic_cast<sample*>(&obj);
  auto* scalar = dynamic_cast<Scalar*>(&obj);
  auto* text = dynamic_cast<StringObj*>(&obj);
  // Classes without a writer here look after their whole record and table entry themselves.
  if (!s && !smpl && !scalar && !text) return obj.WriteObject(file);
  // A link keeps only its specification, in a record of its own.
  if (obj.TypeCode() == kTypeLinkObject) return obj.WriteObject(file);
  if (ErrorCode() != 0) return 0;
  set_error_context_object(obj.GetDisplayName());
  // The casts below must test for alpha before the plain series, because an alpha series is also a
  // series and would otherwise be written as numbers.
  NobEntry entry;
  if (scalar)
    write_scalar_record(*scalar, file, entry);
  else if (text)
    write_string_record(*text, file, entry);
  else if (smpl)
    write_sample_record(*smpl, file, entry);
  else if (auto* alpha = dynamic_cast<seriesAlpha*>(s))
    write_alpha_series(*alpha, file, entry);
  else
    write_numeric_series(*s, file, entry);
  // A length of 0 means that no record was written, so there is nothing for a table entry to point
  // at.
  if (ErrorCode() != 0 || entry.length == 0) return 0;
  if (s) entry.extraRef = write_series_attributes(*s, file);
  if (ErrorCode() == 0) fill_table_entry(entry, file, obj);
  return ErrorCode() != 0 ? 0 : file.AddTableEntry(entry);
}

// Format code, value map and sort order are applied as they are read. The dependency, colour maps
// and split index wait until the whole record has been read without error.
void read_series_attributes(series& s, workIOFile& file, int32_t index) {
  if ((ErrorCode() != 0) || file.Version() <= 800466) return;
  const NobEntry entry = file.GetEntry(index);
  // No attribute record is not an error: the series keeps the settings it was created with. The
  // same holds for a record of another type below.
  if ((ErrorCode() != 0) || entry.extraRef == 0) return;
  ObjEntry header;
  if (!file.ReadEntryHeaderAt(entry.extraRef, header)) return;
  if (header.type != kRecAttributes) return;
  diskBuffer buffer;
  if (!buffer.Attach(header, file)) return;
  uint8_t format[kDisplayFormatBytes];
  if (!buffer.GetBytes(format, kDisplayFormatBytes)) return;
  s.SetFormatCode(display_format_decode(format).level_code);
  const vstring map = buffer.GetText("map");
  if (!map.isNull() && !map.str().empty()) s.SetValueMapName(map);
  // A formula comes back as its text alone; it is computed again only when its inputs change.
  SeriesDependencyFields dependency;
  dependency.definition = buffer.GetText("dependency spec").str();
  // Older records end before these fields. The reads whose results are dropped are needed to move
  // past their fields to the next one.
  if (file.Version() >= 800478) {
    s.SetSortOrder(buffer.GetChar("sort"));
    dependency.kind = buffer.GetChar("series type");
    buffer.GetText("db id stamp");
    dependency.refreshed = buffer.GetTime("db id time");
    buffer.GetText("dependency spec 2");
    buffer.GetChar("series type 1");
    dependency.savedKind = buffer.GetChar("series type 2");
  }
  std::unique_ptr<ColorMapMgr> colorMaps;
  if (file.Version() >= kVersionSeriesColorMaps) colorMaps = get_color_map_mgr(buffer);
  // A file of version 801032 has colour maps but no split index, so the series keeps its own; from
  // 801033 both are read.
  const int32_t split = file.Version() >= kVersionSeriesSplitIndex ? buffer.GetLong("split index") : s.SplitIndex();
  if ((ErrorCode() != 0)) return;
  apply_series_dependency_fields(s, dependency);
  if (colorMaps) s.SetColorMaps(std::move(colorMaps));
  s.SetSplitIndex(split);
}

// The page must have a structure. Without irregular identifiers in use, the record holds a count
// of 0, a time index of -1 and no names.
void write_structure_record(workfile& page, workIOFile& file, ObjEntry& entry) {
  const WFStructure* st = page.Structure();
  const FreqSpec& g = st->Frequency();
  const WFIrregular* irr = st->UseIrregular() ? st->Irregular() : nullptr;
  const int ids = irr ? irr->IdCount() : 0;
  diskBuffer buffer(file, kRecPageStructure, 14 * 4 + (ids + 1) * kEntryHeader64Bytes);
  // Read back by position as v[0] to v[11], with the range last. The unstructured flag, the
  // identifier count and the time index follow as v[12], v[13] and v[14], so the order must match
  // read_structure_record.
  for (int32_t v : {g.origin.day, g.origin.ms, g.unit, g.mult, g.offset, g.inner_keep, g.inner_cycle, g.outer_keep,
                    g.outer_cycle, g.alignment, static_cast<int32_t>(g.anchored), st->Range()})
    buffer.PutInt(v);
  buffer.PutInt(st->IsUnstructured() ? 1 : 0);
  buffer.PutInt(ids);
  buffer.PutInt(irr ? irr->TimeIndex() : -1);
  // Identifiers outermost first, as restructuring takes them.
  for (int k = ids - 1; k >= 0; --k) {
    ObjEntry h;
    const vstring name = irr->IdName(k);
    buffer.PutString(h, &name, false, nullptr);
  }
  file.WriteEntry(&entry, kRecPageStructure, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
}

bool read_structure_record(diskBuffer& buffer, workfile& page, std::vector<vstring>& idNames, bool& dated) {
  int32_t v[15];
  for (int32_t& x : v) x = buffer.GetInt();
  if ((ErrorCode() != 0)) return false;
  workIOFile& file = *buffer.File();
  const int ids = v[13];
  // Everything used as a count or limit is checked before the page is touched. The time index must
  // lie between -1 and ids - 1, so with no identifiers only -1 passes.
  if (v[11] < 0 || v[11] > kMaxPageObservations || ids < 0 || ids > kMaxIdSeries || v[14] < -1 || v[14] >= ids ||
      v[1] < -1 || v[1] >= 86400000) {
    bad_file(file);
    return false;
  }
  FreqSpec g;
  g.origin = DatePair(v[0], v[1]);
  g.unit = v[2];
  g.mult = v[3];
  g.offset = v[4];
  g.inner_keep = v[5];
  g.inner_cycle = v[6];
  g.outer_keep = v[7];
  g.outer_cycle = v[8];
  g.alignment = v[9];
  g.anchored = static_cast<uint8_t>(v[10]);
  idNames.clear();
  // Names are read before Initialize, so a record that breaks off among them leaves the page as it
  // was.
  for (int k = 0; k < ids; ++k) idNames.push_back(buffer.GetText(nullptr));
  dated = v[14] >= 0;
  if ((ErrorCode() != 0)) return false;
  if (!page.Initialize(g, v[11])) return false;
  // Set after Initialize, on the structure the page has from then on.
  if (v[12]) page.Structure()->SetUnstructuredFlag(true);
  return true;
}

void write_sample_record(sample& s, workIOFile& file, ObjEntry& entry) {
  workfile* page = s.Page();
  // A sample without a page is written with a default grid and its own observation count.
  const FreqSpec grid = page ? page->Frequency() : FreqSpec();
  diskBuffer buffer(file, kRecSample, kEntryHeader64Bytes + 4 + kFreqV4Bytes + kFreqSpecBytes);
  ObjEntry h;
  const vstring text = s.Spec();
  buffer.PutString(h, &text, false, "value");
  buffer.PutInt(page ? page->ObsCount() : s.Obs(), "range");
  // The binary form carries both calendar blocks, unnamed; the keyed form has only the second,
  // under the name "frequency".
  if (file.IsBinary()) buffer.PutFreqV4(freqv4_from_grid(grid), nullptr);
  buffer.PutFreqSpec(freqspec_from_grid(grid), file.IsBinary() ? nullptr : "frequency");
  file.WriteEntry(&entry, kRecSample, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
}

void register_data_record_readers() {
  // Repeated calls, also from several threads, register the readers a single time.
  static std::once_flag once;
  std::call_once(once, register_readers_once);
}

object* make_record_writer(std::function<void(workIOFile&, ObjEntry&)> write) {
  // The new object is handed over as a raw pointer, so the caller decides who deletes it.
  return new RecordWriterObject(std::move(write));
}
