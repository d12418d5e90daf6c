/*
 * Saves a workbook as a keyed JSON document and builds a workbook from one. A page is written as
 * its fields, its structure and an "_objects" array that starts with an item for the page itself;
 * reading follows the same layout, creates the page first, then loads its objects and applies
 * identifiers and sample last. Common object kinds have a form of their own here, others pass
 * through the record layer on the same open document. Failures travel in the shared error state,
 * so helpers may carry on after one and callers test ErrorCode() before using what was read.
 * Entering and leaving members must balance.
 */
#include "data/workfile/json_records.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/record_types.h"
#include "core/objects/update_stamp.h"
#include "core/objects/workio_file.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "core/objects/disk_buffer.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/color_map_records.h"
#include "data/workfile/series/dependency_fields.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/borrowed_specification.h"
#include "data/workfile/identifier_structure.h"
#include "data/workfile/json_spec.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int32_t kWorkfileObjectType = 1;
constexpr int kMaxKeyedPages = 65535;
// The limit is 268435456 elements, tested against rows times columns before a matrix is allocated.
constexpr int64_t kMaxMatrixElements = int64_t{1} << 28;

// The "_type" words of the objects of a page.
constexpr const char* kTypeSeries = "series";
constexpr const char* kTypeAlpha = "alpha";
constexpr const char* kTypeSample = "sample";
constexpr const char* kTypeMatrix = "matrix";
constexpr const char* kTypeVector = "vector";
constexpr const char* kTypeRowVector = "rowvector";
constexpr const char* kTypeCoef = "coef";
constexpr const char* kTypeSym = "sym";
constexpr const char* kTypeScalar = "scalar";
constexpr const char* kTypeString = "string";

// The default goes to the writer beside the value. Callers whose field the reader insists on pass
// a default the value does not have, often INT32_MIN.
void put_int(JSONFileSpecification& spec, const char* name, int32_t value, int32_t def) {
  spec.WriteField(FieldKind::Int32, &value, 1, name, &def);
}

// The value starts as the default, so a field that is not there yields def. A failed read shows in
// ErrorCode(), not in the result.
int32_t get_int(JSONFileSpecification& spec, const char* name, int32_t def) {
  int32_t value = def;
  spec.ReadField(FieldKind::Int32, &value, 1, name, &def);
  return value;
}

// An empty result stands for both an empty and an absent text; callers treat the two alike.
std::string get_text(JSONFileSpecification& spec, const char* name) {
  std::string text;
  spec.ReadText(name, text);
  return text;
}

// An error already pending is kept, so the first cause is the one reported.
void bad_file(JSONFileSpecification& spec) {
  if (ErrorCode() == 0) SetErrorText(kErrBadWorkfile, "", spec.Path());
}

// ---- writing ----

// The data block; dates as date texts where that keeps the value exactly.
void write_doubles(JSONFileSpecification& spec, const double* values, int64_t n, bool dates) {
  JsonForceArrays force;
  if (n == 0) {
    // An empty block is still written as an empty array, because data_count refuses an object
    // without a "data" member.
    spec.EndArray(spec.BeginArray("data"));
    return;
  }
  spec.WriteField(dates ? FieldKind::Date : FieldKind::Double, values, n, "data", nullptr);
}

void write_structure(JSONFileSpecification& spec, workfile& page) {
  const WFStructure* st = page.Structure();
  const FreqSpec& g = st->Frequency();
  // Identifiers count only while the structure uses them; otherwise the time index is written as
  // -1 and no names follow, which is the one combination read_structure accepts without
  // identifiers.
  const WFIrregular* irr = st->UseIrregular() ? st->Irregular() : nullptr;
  const int ids = irr ? irr->IdCount() : 0;
  const int64_t depth = spec.BeginObject("structure");
  const struct {
    const char* name;
    int32_t value;
  } fields[] = {{"origin day", g.origin.day},     {"origin ms", g.origin.ms},   {"unit", g.unit},
                {"multiplier", g.mult},           {"offset", g.offset},         {"inner keep", g.inner_keep},
                {"inner cycle", g.inner_cycle},   {"outer keep", g.outer_keep}, {"outer cycle", g.outer_cycle},
                {"alignment", g.alignment},       {"anchored", g.anchored},     {"range", st->Range()},
                {"unstructured", st->IsUnstructured() ? 1 : 0}, {"time index", irr ? irr->TimeIndex() : -1}};
  for (const auto& f : fields) {
    // The reader demands each of these members, so the default must differ from the value:
    // INT32_MIN normally, 0 when the value is INT32_MIN itself.
    const int32_t noDefault = f.value == INT32_MIN ? 0 : INT32_MIN;
    put_int(spec, f.name, f.value, noDefault);
  }
  if (ids > 0) {
    // Names alone are stored. The series themselves are saved among the objects, and read_page
    // looks them up by name once these are loaded.
    const int64_t array = spec.BeginArray("identifiers");
    // Outermost first, as restructuring takes them.
    for (int k = ids - 1; k >= 0; --k) spec.WriteText(nullptr, irr->IdName(k).str());
    spec.EndArray(array);
  }
  spec.EndObject(depth, 0);
}

void write_labels(JSONFileSpecification& spec, const nobject& obj) {
  const vstring text = obj.LabelText(true);
  if (!text.isNull() && !text.str().empty()) spec.WriteText("_label", text.str());
}

// The dependency fields: a formula keeps its "formula" member as before; an external or
// switched-off source writes its text under "source" with its kinds and refresh time.
void write_dependency(JSONFileSpecification& spec, const series& s) {
  const SeriesDependencyFields f = series_dependency_fields(s);
  if (f.definition.empty()) return;
  if (!series_source_of(s)) {
    spec.WriteText("formula", f.definition);
    return;
  }
  spec.WriteText("source", f.definition);
  // The kinds are written against a default of -1 while the reader falls back to 0, so a kind of 0
  // survives either way.
  put_int(spec, "source kind", f.kind, -1);
  put_int(spec, "saved kind", f.savedKind, -1);
  if (f.refreshed) spec.WriteText("refreshed", keyed_time_text(f.refreshed));
}

// Mirrors write_dependency. A "formula" member carries no kind, so 2 is filled in here; without
// one, the text, kinds and refresh time come from the "source" group. Nothing is applied to the
// series if a read failed.
void read_dependency(JSONFileSpecification& spec, series& s) {
  SeriesDependencyFields f;
  const std::string formula = get_text(spec, "formula");
  if (!formula.empty()) {
    f.definition = formula;
    f.kind = 2;
  } else {
    f.definition = get_text(spec, "source");
    f.kind = get_int(spec, "source kind", 0);
    f.savedKind = get_int(spec, "saved kind", 0);
    f.refreshed = parse_keyed_time_text(get_text(spec, "refreshed"));
  }
  if (ErrorCode() == 0) apply_series_dependency_fields(s, f);
}

// The colour maps of a series, as the record layer writes them: a member "color map mgr".
void write_color_maps(JSONFileSpecification& spec, series& s) {
  if (!s.ColorMaps() || ErrorCode() != 0) return;
  // The file object owns a small wrapper, not the document: spec belongs to the caller, who goes
  // on writing to it after this function returns.
  workIOFile file(std::make_unique<BorrowedSpecification>(spec), workIOFile::kCreate, 1, &s, false, true);
  diskBuffer buffer(file, kRecExtended, 0);
  put_color_map_mgr(buffer, s.ColorMaps());
}

void read_color_maps(JSONFileSpecification& spec, series& s) {
  // Colour maps are optional, so a missing member is no error and leaves the series without them.
  if (ErrorCode() != 0 || !spec.HasMember("color map mgr")) return;
  workIOFile file(std::make_unique<BorrowedSpecification>(spec), workIOFile::kWriteExisting, 1, nullptr, false, true);
  diskBuffer buffer;
  ObjEntry entry;
  entry.type = kRecExtended;
  if (!buffer.Attach(entry, file)) return;
  if (std::unique_ptr<ColorMapMgr> colorMaps = get_color_map_mgr(buffer)) s.SetColorMaps(std::move(colorMaps));
}

// The fields every series kind keeps beside its data.
void write_series_extras(JSONFileSpecification& spec, series& s) {
  put_int(spec, "split index", s.SplitIndex(), 0);
  write_color_maps(spec, s);
}

void read_series_extras(JSONFileSpecification& spec, series& s) {
  // Both series kinds call this before their data is read. An absent split index becomes 0, the
  // same default the writer uses.
  s.SetSplitIndex(get_int(spec, "split index", 0));
  read_color_maps(spec, s);
}

void write_series(JSONFileSpecification& spec, series& s) {
  // The alpha test comes first because an alpha series is a series too and would otherwise be
  // written as numbers.
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&s)) {
    spec.WriteText("_type", kTypeAlpha);
    // A width below 1 is raised to 1, since read_series refuses anything smaller.
    put_int(spec, "width", std::max(alpha->Width(), 1), 0);
    write_dependency(spec, s);
    write_series_extras(spec, s);
    const int64_t array = spec.BeginArray("data");
    for (int i = 0; i < alpha->Count(); ++i) spec.WriteText(nullptr, alpha->Get(i).str());
    spec.EndArray(array);
    return;
  }
  spec.WriteText("_type", kTypeSeries);
  put_int(spec, "format", s.FormatCode(), 0);
  const vstring map = s.ValueMapName();
  if (!map.isNull() && !map.str().empty()) spec.WriteText("map", map.str());
  write_dependency(spec, s);
  put_int(spec, "sort", s.SortOrder(), 0);
  write_series_extras(spec, s);
  // The choice between dates and numbers is not recorded separately; read_doubles accepts both
  // forms, so the reader need not know which was used.
  write_doubles(spec, s.Values(), s.Length(), s.HoldsDates());
}

const char* matrix_type_word(int code) {
  // A null result matters to write_object: a matrix object with a type code outside this list is
  // refused there and not handed to the record layer.
  switch (code) {
    case kObjMatrix: return kTypeMatrix;
    case kObjVector: return kTypeVector;
    case kObjRowVector: return kTypeRowVector;
    case kObjCoef: return kTypeCoef;
    case kObjSym: return kTypeSym;
    default: return nullptr;
  }
}

void refuse_object(JSONFileSpecification& spec, nobject& obj) {
  if (ErrorCode() == 0)
    SetErrorText(kErrUnableToOpen, "", vstring(spec.Path().str() + ": " + obj.GetName().str() +
                                               " can not be saved in the keyed workfile form."));
}

// Any other kind writes its own record through the record layer's keyed path (its "_type" is
// the record type's keyed name); one that adds no record is refused.
bool write_record_object(JSONFileSpecification& spec, nobject& obj) {
  workIOFile file(std::make_unique<BorrowedSpecification>(spec), workIOFile::kCreate, 1, &obj, false, true);
  // A result of 0 means no record was added. Without this test the object would be missing from
  // the file while the save reported success.
  if (obj.WriteObject(file) == 0) refuse_object(spec, obj);
  return ErrorCode() == 0;
}

// One object of the page; false (error set) for a kind that has no keyed form, so a save never
// drops an object silently.
bool write_object(JSONFileSpecification& spec, nobject& obj) {
  // The casts choose the form: series, scalar, string, sample, then matrix. Objects that match
  // none of them go to the record layer, except a matrix without a type word. Links are sent there
  // ahead of these tests.
  auto* s = dynamic_cast<series*>(&obj);
  auto* smpl = dynamic_cast<sample*>(&obj);
  auto* m = dynamic_cast<BaseMatrix*>(&obj);
  auto* scalar = dynamic_cast<Scalar*>(&obj);
  auto* text = dynamic_cast<StringObj*>(&obj);
  const char* matrixWord = m ? matrix_type_word(obj.TypeCode()) : nullptr;
  // A link keeps only its specification, in a record of its own.
  if (obj.TypeCode() == kTypeLinkObject) return write_record_object(spec, obj);
  if (!s && !smpl && !matrixWord && !scalar && !text) {
    if (m) {
      refuse_object(spec, obj);
      return false;
    }
    return write_record_object(spec, obj);
  }
  const int64_t depth = spec.BeginObject(nullptr);
  spec.WriteText("_name", obj.GetName().str());
  if (s) {
    write_series(spec, *s);
  } else if (scalar) {
    spec.WriteText("_type", kTypeScalar);
    const double value = scalar->Value();
    spec.WriteField(FieldKind::Double, &value, 1, "value", nullptr);
  } else if (text) {
    spec.WriteText("_type", kTypeString);
    spec.WriteText("value", text->Text().str());
  } else if (smpl) {
    spec.WriteText("_type", kTypeSample);
    // A null specification becomes an empty text, and read_object leaves the sample as constructed
    // for an empty text.
    spec.WriteText("value", smpl->Spec().isNull() ? std::string() : smpl->Spec().str());
  } else {
    spec.WriteText("_type", matrixWord);
    // Both sizes are written even when 0, because the reader takes a missing one as -1 and refuses
    // the matrix.
    put_int(spec, "rows", m->Rows(), INT32_MIN);
    put_int(spec, "columns", m->Cols(), INT32_MIN);
    // The count is the stored length, which for a symmetric matrix covers one triangle: 3 by 3 has
    // 6 values.
    write_doubles(spec, m->Payload(), m->Length(), false);
  }
  write_labels(spec, obj);
  spec.EndObject(depth, 0);
  return ErrorCode() == 0;
}

// The early returns leave the array and the page object open. That is acceptable because they come
// with an error set, which makes save_keyed_workbook stop and drop the output.
bool write_page(JSONFileSpecification& spec, workfile& page, int activePage, int64_t stampSeconds,
                const std::string& fileName) {
  const int64_t depth = spec.BeginPage(page.Name().str().c_str());
  put_int(spec, "version", kWriterVersion, INT32_MIN);
  // Value and default are the same here, and read_page falls back to the same constant, so a file
  // without this member is accepted.
  put_int(spec, "object type", kWorkfileObjectType, kWorkfileObjectType);
  put_int(spec, "active page", activePage, 0);
  if (stampSeconds) spec.WriteText("last update", keyed_time_text(stampSeconds));
  put_int(spec, "range", page.ObsCount(), INT32_MIN);
  spec.WriteText("page name", page.Name().str());
  write_structure(spec, page);
  const int64_t objects = spec.BeginArray("_objects");
  // This item must stay first in the array: read_page takes the sample text from it and refuses
  // the page unless its "_oo" is 1.
  const int64_t own = spec.BeginObject(nullptr);
  spec.WriteText("_type", "page");
  spec.WriteText("file name", fileName);
  const vstring smpl = page.CurrentSample()->Spec();
  spec.WriteText("smpl", smpl.isNull() ? std::string() : smpl.str());
  put_int(spec, "_oo", 1, 0);
  spec.EndObject(own, 0);
  // Groups come after every other object: reading a group looks its members up on the page.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& o : page.Objects()) {
      // Null entries and the object named kConstSeriesName are skipped. The comparison with pass
      // lets non-lists through in pass 0 and lists in pass 1.
      if (!o || o->GetName() == kConstSeriesName || o->IsSeriesList() != (pass == 1)) continue;
      if (!write_object(spec, *o)) return false;
      // The user can interrupt between objects. An error that CheckBreak has set itself is kept.
      if (CheckBreak()) {
        if (ErrorCode() == 0) SetError(kErrUserBreak);
        return false;
      }
    }
  spec.EndArray(objects);
  spec.EndObject(depth, 1);
  return ErrorCode() == 0;
}

// ---- reading ----

// The number of elements stored under "data", -1 (error set) without one. Checked before an
// object is allocated, so a file claiming a large size must hold the values too.
int64_t data_count(JSONFileSpecification& spec) {
  if (!spec.EnterMember("data", true)) {
    bad_file(spec);
    return -1;
  }
  const int64_t stored = spec.ElementCount();
  // The cursor returns to the enclosing object, so the caller can go on reading the neighbours of
  // "data".
  spec.LeaveMember();
  return stored;
}

// True requires that no error is pending at all, also one from before the call. A page of 40
// observations with 39 stored values is refused here.
bool has_data_count(JSONFileSpecification& spec, int64_t n) {
  const int64_t stored = data_count(spec);
  if (stored >= 0 && stored != n) bad_file(spec);
  return ErrorCode() == 0;
}

bool read_doubles(JSONFileSpecification& spec, double* out, int64_t n) {
  // Numbers and date texts alike.
  if (n > 0) spec.ReadField(FieldKind::Date, out, n, "data", nullptr);
  return ErrorCode() == 0;
}

bool read_structure(JSONFileSpecification& spec, workfile& page, std::vector<vstring>& idNames, bool& dated) {
  if (!spec.EnterMember("structure", true)) {
    bad_file(spec);
    return false;
  }
  const char* names[] = {"origin day", "origin ms", "unit",       "multiplier", "offset",
                         "inner keep", "inner cycle", "outer keep", "outer cycle", "alignment",
                         "anchored",   "range",     "unstructured", "time index"};
  // The values are addressed by their place in names: 11 is the range, 12 the unstructured flag,
  // 13 the time index. A change to the list must keep these positions and the count of 14 in step.
  int32_t v[14];
  for (int i = 0; i < 14; ++i) {
    // A missing member does not end the loop; the error stays pending and the test after the last
    // LeaveMember rejects the structure.
    if (!spec.HasMember(names[i])) bad_file(spec);
    v[i] = get_int(spec, names[i], 0);
  }
  idNames.clear();
  if (ErrorCode() == 0 && spec.HasMember("identifiers") && spec.EnterMember("identifiers", true)) {
    const int64_t n = spec.ElementCount();
    // WFIrregular holds at most kMaxIdSeries identifiers. The pending error also keeps the loop
    // below from starting.
    if (n > kMaxIdSeries) bad_file(spec);
    for (int64_t k = 0; k < n && ErrorCode() == 0 && spec.EnterNextItem(); ++k) {
      std::string name;
      spec.ReadText(nullptr, name);
      idNames.push_back(vstring(name));
      spec.LeaveMember();
    }
    spec.LeaveMember();
  }
  spec.LeaveMember();
  if (ErrorCode() != 0) return false;
  const int ids = static_cast<int>(idNames.size());
  // Values are checked before they reach the page. With two identifiers the time index may be -1,
  // 0 or 1, without identifiers just -1; the milliseconds run from -1 to 86399999, and the
  // anchored value must fit the uint8_t it is cast to.
  if (v[11] < 0 || v[11] > kMaxPageObservations || v[13] < -1 || v[13] >= std::max(ids, 0) ||
      (ids == 0 && v[13] != -1) || v[1] < -1 || v[1] >= 86400000 || v[10] < 0 || v[10] > 255) {
    bad_file(spec);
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
  dated = v[13] >= 0;
  if (!page.Initialize(g, v[11])) return false;
  // The flag is set on the structure that Initialize has prepared, so it has to follow that call.
  if (v[12]) page.Structure()->SetUnstructuredFlag(true);
  return true;
}

std::unique_ptr<nobject> read_series(JSONFileSpecification& spec, workfile& page, bool alpha) {
  const int n = page.ObsCount();
  if (alpha) {
    const int32_t width = get_int(spec, "width", 0);
    if (ErrorCode() != 0) return nullptr;
    // There is no return here because has_data_count gives false while an error is pending, so a
    // bad width does not get as far as the constructor.
    if (width < 1 || width > kMaxAlphaWidth) bad_file(spec);
    if (!has_data_count(spec, n)) return nullptr;
    auto s = std::make_unique<seriesAlpha>(page, width);
    read_dependency(spec, *s);
    read_series_extras(spec, *s);
    if (ErrorCode() != 0 || !spec.EnterMember("data", true)) return nullptr;
    for (int i = 0; i < n && ErrorCode() == 0 && spec.EnterNextItem(); ++i) {
      std::string text;
      spec.ReadText(nullptr, text);
      spec.LeaveMember();
      // The width is compared with the length in bytes, not characters. A longer text rejects the
      // file and is not cut.
      if (static_cast<int64_t>(text.size()) > width) bad_file(spec);
      else s->Set(i, vstring(text), false);
    }
    spec.LeaveMember();
    return ErrorCode() == 0 ? std::move(s) : nullptr;
  }
  if (!has_data_count(spec, n)) return nullptr;
  auto s = std::make_unique<series>(page);
  const int32_t format = get_int(spec, "format", 0);
  const int32_t sort = get_int(spec, "sort", 0);
  if (ErrorCode() != 0) return nullptr;
  // The range tests come before the cast: a format of 65536 would otherwise turn into 0 unnoticed.
  if (format < 0 || format > 0xFFFF || sort < 0 || sort > 255) {
    bad_file(spec);
    return nullptr;
  }
  s->SetFormatCode(static_cast<uint16_t>(format));
  s->SetSortOrder(sort);
  const std::string map = get_text(spec, "map");
  if (!map.empty()) s->SetValueMapName(vstring(map));
  read_dependency(spec, *s);
  read_series_extras(spec, *s);
  // The values go straight into the storage of the series; the count was compared with n at the
  // start, so exactly n of them are there to be read.
  if (!read_doubles(spec, s->MutableValues(), n)) return nullptr;
  return s;
}

std::unique_ptr<nobject> read_matrix(JSONFileSpecification& spec, const std::string& type) {
  // The default of -1 makes a missing size fail the range test below.
  const int32_t rows = get_int(spec, "rows", -1);
  const int32_t cols = get_int(spec, "columns", -1);
  if (ErrorCode() != 0) return nullptr;
  // The product is formed in 64 bits, so 65536 by 65536 is seen as too large and does not wrap to
  // 0.
  if (rows < 0 || cols < 0 || int64_t{rows} * cols > kMaxMatrixElements) {
    bad_file(spec);
    return nullptr;
  }
  // A symmetric matrix stores one triangle: 4 rows need 4 * 5 / 2 = 10 values, a full 4 by 4
  // matrix 16.
  const int64_t length = type == kTypeSym ? int64_t{rows} * (rows + 1) / 2 : int64_t{rows} * cols;
  if (!has_data_count(spec, length)) return nullptr;
  std::unique_ptr<BaseMatrix> m;
  // Matrix takes the columns first. A type whose shape does not fit, such as a vector with two
  // columns, matches no branch and leaves m null for the test below.
  if (type == kTypeMatrix) m = std::make_unique<Matrix>(cols, rows);
  else if (type == kTypeVector && cols == 1) m = std::make_unique<Vector>(rows, true);
  else if (type == kTypeRowVector && rows == 1) m = std::make_unique<Vector>(cols, false);
  else if (type == kTypeCoef && cols == 1) m = std::make_unique<coefficient>(rows);
  else if (type == kTypeSym && rows == cols) m = std::make_unique<TriangularMatrix>(rows);
  if (!m || ErrorCode() != 0 || m->Rows() != rows || m->Cols() != cols || m->Length() != length) {
    bad_file(spec);
    return nullptr;
  }
  if (!read_doubles(spec, m->Payload(), m->Length())) return nullptr;
  return m;
}

bool matrix_type_known(const std::string& type) {
  for (const char* word : {kTypeMatrix, kTypeVector, kTypeRowVector, kTypeCoef, kTypeSym})
    if (type == word) return true;
  return false;
}

// An object stored through the record layer: its registered record reader builds it.
std::unique_ptr<nobject> read_record_object(JSONFileSpecification& spec, workfile& page) {
  workIOFile file(std::make_unique<BorrowedSpecification>(spec), workIOFile::kWriteExisting, 1, nullptr, false, true);
  // The target page must be set before ReadObject, which builds the object.
  file.SetLoadTarget(&page);
  std::unique_ptr<object> obj(file.ReadObject(0, false));
  if (ErrorCode() != 0) return nullptr;
  auto* nob = dynamic_cast<nobject*>(obj.get());
  // An object of another kind is freed by obj on return. The null result carries no error;
  // read_object turns it into a bad file.
  if (!nob) return nullptr;
  // Ownership is given up after the cast has succeeded, so exactly one pointer holds the object at
  // the end.
  obj.release();
  return std::unique_ptr<nobject>(nob);
}

// Places a loaded object on the page: built-in series and matrices of the page take its values.
bool place_object(JSONFileSpecification& spec, workfile& page, std::unique_ptr<nobject> nob) {
  nobject* existing = page.FindObject(nob->GetName(), 0, false);
  if (!existing) return page.AddObject(std::move(nob));
  auto* existingSeries = dynamic_cast<series*>(existing);
  auto* loadedSeries = dynamic_cast<series*>(nob.get());
  if (existingSeries && loadedSeries && !loadedSeries->IsAlpha() && !existingSeries->IsAlpha()) {
    // The object already on the page stays in place and takes over values, format code and label;
    // the loaded one is freed on return.
    existingSeries->CopyValuesFrom(*loadedSeries);
    existingSeries->SetFormatCode(loadedSeries->FormatCode());
    existingSeries->CopyLabelFrom(*loadedSeries, false);
    return true;
  }
  auto* existingMatrix = dynamic_cast<BaseMatrix*>(existing);
  auto* loadedMatrix = dynamic_cast<BaseMatrix*>(nob.get());
  // A matrix is taken over if the page knows the existing one as built in, the type codes agree
  // and it can be resized to the loaded shape. Otherwise the name clash makes the file bad.
  if (existingMatrix && loadedMatrix && page.BuiltinIndex(*existing) >= 0 && existing->TypeCode() == nob->TypeCode() &&
      existingMatrix->Resize(loadedMatrix->Cols(), loadedMatrix->Rows(), 0, false)) {
    std::copy(loadedMatrix->begin(), loadedMatrix->end(), existingMatrix->begin());
    return true;
  }
  bad_file(spec);  // two objects of one name
  return false;
}

bool read_object(JSONFileSpecification& spec, workfile& page) {
  const std::string name = get_text(spec, "_name");
  const std::string type = get_text(spec, "_type");
  if (ErrorCode() != 0) return false;
  if (name.empty()) {
    bad_file(spec);
    return false;
  }
  std::unique_ptr<nobject> obj;
  if (type == kTypeSeries || type == kTypeAlpha) {
    obj = read_series(spec, page, type == kTypeAlpha);
  } else if (type == kTypeSample) {
    auto s = std::make_unique<sample>(&page);
    const std::string text = get_text(spec, "value");
    // A text that no longer applies leaves the whole page; the object stays loadable.
    if (ErrorCode() == 0 && !text.empty() && !s->Set(vstring(text), 0, false)) ClearError();
    obj = std::move(s);
  } else if (type == kTypeScalar) {
    double value = dNA;
    spec.ReadField(FieldKind::Double, &value, 1, "value", nullptr);
    if (ErrorCode() != 0) return false;
    auto scalar = std::make_unique<Scalar>(value);
    scalar->SetMember(true);
    obj = std::move(scalar);
  } else if (type == kTypeString) {
    const std::string text = get_text(spec, "value");
    obj = std::make_unique<StringObj>(vstring(text));
  } else if (matrix_type_known(type)) {
    obj = read_matrix(spec, type);
  } else if (record_type_code(type.c_str()) != 0) {
    obj = read_record_object(spec, page);
  }
  if (ErrorCode() != 0) return false;
  // An unknown type word ends here, with obj still null and no error set, so the file is refused
  // and the object is not skipped.
  if (!obj) {
    bad_file(spec);
    return false;
  }
  const std::string label = get_text(spec, "_label");
  if (ErrorCode() != 0) return false;
  // Labelling and naming the loaded object must not stamp it with the time of reading.
  const UpdateStamp loaded = obj->Stamp();
  if (!label.empty()) obj->ParseLabelText(vstring(label));
  obj->SetName(vstring(name), false);
  if (loaded.set) obj->SetUpdateStamp(loaded);
  if (ErrorCode() != 0) {
    // bad_file keeps a pending error, so the one from labelling or naming must be cleared first
    // for the file itself to be reported.
    ClearError();
    bad_file(spec);
    return false;
  }
  // Were it still listed, the name lookup in place_object could find this very object and take it
  // for a second one.
  page.RemoveFromList(*obj, ObjectHolder::List::Main);  // naming may have listed it already
  return place_object(spec, page, std::move(obj));
}

std::unique_ptr<workfile> read_page(JSONFileSpecification& spec, workbook& book, int& active) {
  const int32_t version = get_int(spec, "version", 0);
  const int32_t type = get_int(spec, "object type", kWorkfileObjectType);
  active = get_int(spec, "active page", 0);
  const int32_t range = get_int(spec, "range", -1);
  const std::string pageName = get_text(spec, "page name");
  if (ErrorCode() != 0) return nullptr;
  if (version <= 0 || type != kWorkfileObjectType || range < 0 || range > kMaxPageObservations) {
    bad_file(spec);
    return nullptr;
  }
  auto page = std::make_unique<workfile>(&book);
  std::vector<vstring> idNames;
  bool dated = false;
  if (!read_structure(spec, *page, idNames, dated)) return nullptr;
  // The range is stored both in the page and in its structure, and the two must agree, since
  // series are read with ObsCount() values.
  if (page->ObsCount() != range) {
    bad_file(spec);
    return nullptr;
  }
  page->SetName(pageName.empty() ? vstring("Untitled") : vstring(pageName));
  if (!spec.EnterMember("_objects", true) || !spec.EnterNextItem()) {
    bad_file(spec);
    return nullptr;
  }
  if (get_int(spec, "_oo", 0) != 1) bad_file(spec);
  const std::string smpl = get_text(spec, "smpl");
  spec.LeaveMember();
  if (ErrorCode() != 0) return nullptr;
  // The page is made the current workfile while its objects load and its identifiers and sample
  // are applied; the scope ends when the function returns.
  CurrentWorkfileScope scope(page.get());
  while (ErrorCode() == 0 && spec.EnterNextItem()) {
    const size_t depth = spec.Depth();
    read_object(spec, *page);
    // An object reader that leaves the cursor at another depth would make the next LeaveMember
    // close the wrong level, so this counts as a bad file.
    if (spec.Depth() != depth) bad_file(spec);
    spec.LeaveMember();
  }
  spec.LeaveMember();
  if (ErrorCode() != 0) return nullptr;
  // Identifiers can be resolved only now, with the objects on the page. A name that is missing or
  // belongs to something other than a series rejects the file.
  if (!idNames.empty()) {
    std::vector<IdSeriesRef> refs;
    for (const vstring& name : idNames) {
      auto* ids = dynamic_cast<series*>(page->FindObject(name, 0, false));
      if (!ids) {
        bad_file(spec);
        return nullptr;
      }
      refs.push_back(IdSeriesRef{ids, name});
    }
    // The frequency is copied because StructureByIds is about to rebuild the structure it comes
    // from.
    const FreqSpec freq = page->Frequency();
    if (!page->StructureByIds(refs, dated, dated ? &freq : nullptr)) return nullptr;
  }
  // The sample is applied after the identifiers, so it is read against the final structure. A text
  // that does not apply is dropped and its error cleared, so the page still loads.
  if (!smpl.empty() && !page->CurrentSample()->Set(vstring(smpl), 0, false)) ClearError();
  page->ClearModified();
  return page;
}

}  // namespace

bool save_keyed_workbook(workbook& book, const vstring& path, int64_t stampSeconds) {
  if (ErrorCode() != 0) return false;
  JSONFileSpecification spec;
  spec.SetName(path);
  if (!spec.OpenWrite(true, 3)) return false;
  // The file name is stored without its folder: /tmp/a.wf2 is written as a.wf2.
  const std::string fileName = std::filesystem::path(path.str()).filename().string();
  const int64_t document = spec.BeginDocument();
  // The result of write_page is not used; its failures are in ErrorCode(), which ends the loop and
  // decides the return value. The current page position is passed to the first page, the others
  // get 0.
  for (int i = 0; i < book.PageCount() && ErrorCode() == 0; ++i)
    write_page(spec, *book.PageAt(i), i == 0 ? book.CurrentPagePosition() : 0, stampSeconds, fileName);
  spec.EndDocument(document);
  // With an error pending the temporary file is dropped and the old target stays.
  spec.Close();
  return ErrorCode() == 0;
}

std::unique_ptr<workbook> open_keyed_workbook(const vstring& path) {
  if (ErrorCode() != 0) return nullptr;
  JSONFileSpecification spec;
  spec.SetName(path);
  if (!spec.OpenRead(true)) return nullptr;
  auto book = std::make_unique<workbook>();
  book->SetPath(path);
  // The current workfile is remembered here and put back before the error tests below, so a failed
  // load restores it as well.
  workfile* previous = current_workfile();
  int active = 0;
  if (!spec.EnterMember("_pages", true) || spec.ElementCount() > kMaxKeyedPages) bad_file(spec);
  for (int i = 0; ErrorCode() == 0 && spec.EnterNextItem(); ++i) {
    int pageActive = 0;
    std::unique_ptr<workfile> page = read_page(spec, *book, pageActive);
    // The page's member is left even when reading failed; the null test after it then ends the
    // loop.
    spec.LeaveMember();
    if (!page) break;
    // The active page of the workbook is taken from the first page alone, where
    // save_keyed_workbook puts it.
    if (i == 0) active = pageActive;
    book->AddPage(std::move(page));
  }
  set_current_workfile(previous);
  if (ErrorCode() == 0 && book->PageCount() == 0) bad_file(spec);
  if (ErrorCode() != 0) return nullptr;
  // A position outside the loaded pages is ignored and does not make the file bad.
  if (active >= 0 && active < book->PageCount()) book->SetCurrentPage(book->PageAt(active));
  // This comes last because adding pages and choosing the current one are changes too, and a
  // workbook just loaded should not count as modified.
  book->SetModified(false);
  return book;
}
