/*
 * Writes and reads workfiles through an IOSpecification, as packed binary or as keyed text fields.
 * A binary page holds a header, an entry table (a single object keeps its entry in the header) and
 * object data. A writer's constructor calls ResetHeader to reserve header and table; AddTableEntry
 * and WriteEntry add objects, WriteTable fills the reserved places and Finish closes the document.
 * Another page needs ResetHeader again after WriteTable. A reader's constructor loads the first
 * page, GetEntry hands out entries and LoadHeader moves to the next page. The methods share
 * header_, table_, pageHeaderPosition_ and the pending ErrorCode().
 */
#include "core/objects/workio_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <strings.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/frequency_fields.h"
#include "core/objects/io_helpers.h"
#include "core/objects/nobject.h"
#include "core/objects/record_types.h"
#include "core/objects/type_words.h"
#include "core/objects/update_stamp.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;

std::atomic<int> workIOFile::liveCount_{0};

namespace {

// These settings are function-local statics, built on first use, so a setter that runs during
// another unit's static initialisation still finds a live object.
KeyedSpecFactory& keyed_factory() {
  static KeyedSpecFactory f;
  return f;
}
DatabaseSpecFactory& database_factory() {
  static DatabaseSpecFactory f;
  return f;
}
vstring& context_page() {
  static vstring s;
  return s;
}
vstring& context_object() {
  static vstring s;
  return s;
}

// The fixed start of a narrow header: 32 bytes for the id, 1 + 1 + 2 + 2 for byte order, single
// flag and version, 4 + 4 for the description and 2 for the object type. The wide form adds 4
// because the description position grows to 8 bytes.
constexpr int kCommonBytes32 = 48;
constexpr int kFreqSpecBytes = 32;
// The largest header, a single object in wide form: 52 + 76 + 72 = 200. Buffers of this size take
// any result of header_binary_size.
constexpr int kMaxHeaderBytes = 200;

// The length is bounded because an id that fills all 22 bytes has no closing NUL.
std::string id_text(const char (&id)[22]) { return std::string(id, strnlen(id, sizeof id)); }

int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

bool has_extension(const vstring& path, const char* ext) {
  const std::string e = std::filesystem::path(path.str()).extension().string();
  return equal_ignoring_case(e, ext);
}

std::string lower_type_name(int code) {
  return lower_ascii(record_type_name(code));
}

// The base type of an entry as a word: the lower-case long type word, or the number.
std::string base_type_text(int code) {
  const std::string word = object_type_word(code, false).str();
  return lower_ascii(word.empty() ? std::to_string(code) : word);
}

int base_type_from_text(const std::string& text) {
  // Reverses base_type_text: a leading digit means a number, accepted from 0 to 227, and anything
  // else is looked up as a word without regard to case. Numbers out of range and unknown words
  // both give 0, and the lowest code wins if two share a word.
  if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
    const int n = std::atoi(text.c_str());
    return n >= 0 && n <= 227 ? n : 0;
  }
  for (int code = 0; code <= 227; ++code)
    if (!object_type_word(code, false).isNull() && strcasecmp(object_type_word(code, false).optr(), text.c_str()) == 0)
      return code;
  return 0;
}

}  // namespace

// The keyed members of a table entry, each omitted at its default.
void write_keyed_entry(IOSpecification& spec, const NobEntry& entry) {
  if (entry.type) spec.WriteText("_type", lower_type_name(entry.type));
  if (entry.child) spec.WriteText("_childtype", lower_type_name(static_cast<int>(entry.child)));
  spec.WriteText("_shortname", entry.ShortName());
  const uint16_t zero16 = 0;
  const uint16_t conv = conversion_code_to_file(entry.conversion);
  spec.WriteField(FieldKind::UInt16, &conv, 1, "_convertmethod", &zero16);
  if (entry.updateTime) spec.WriteText("_updatetime", keyed_time_text(from_file_seconds(entry.updateTime)));
  if (entry.baseType) spec.WriteText("_basetype", base_type_text(entry.baseType));
  const uint32_t defAttr = kDefaultDisplayAttributes;
  spec.WriteField(FieldKind::UInt32, &entry.displayAttributes, 1, "_grattr30", &defAttr);
  const uint8_t one = 1, zero8 = 0;
  spec.WriteField(FieldKind::Char, &entry.userVisible, 1, "_uservisible", &one);
  spec.WriteField(FieldKind::Char, &entry.compatView, 1, "_compatview", &zero8);
  const uint8_t* x = entry.extra;
  if (x[0] != 0 || (x[1] && x[2] && x[3])) spec.WriteField(FieldKind::Char, x, 4, "_extra", nullptr);
  if (entry.protection) spec.WriteText("_allowmodify", protection_words(entry.protection));
  spec.WriteField(FieldKind::Char, &entry.view5, 1, "_view5", &zero8);
  spec.WriteField(FieldKind::Char, &entry.view, 1, "_view", &zero8);
  if (entry.extraRef) spec.WriteText("_extendedtype", lower_type_name(static_cast<int>(entry.extraRef)));
  // The long name is left out when it equals the short one; read_keyed_entry then rebuilds it from
  // the short name, so the two functions must keep the same rule.
  if (entry.LongName() != entry.ShortName()) spec.WriteText("_longname", entry.LongName());
}

void read_keyed_entry(IOSpecification& spec, NobEntry& entry) {
  std::string text;
  if (spec.ReadText("_name", text)) entry.SetName(text.substr(0, 300).c_str());
  if (spec.ReadText("_shortname", text) && !text.empty()) {
    // At most 24 characters are copied into the cleared field, so the name stays NUL-terminated
    // and no rest of an earlier name survives behind it.
    std::memset(entry.shortName, 0, sizeof entry.shortName);
    std::memcpy(entry.shortName, text.data(), std::min<size_t>(text.size(), 24));
  }
  if (spec.ReadText("_type", text)) entry.type = static_cast<int16_t>(record_type_code(text.c_str()));
  if (spec.ReadText("_childtype", text)) entry.child = static_cast<uint64_t>(record_type_code(text.c_str()));
  const uint16_t zero16 = 0;
  uint16_t conv = 0;
  spec.ReadField(FieldKind::UInt16, &conv, 1, "_convertmethod", &zero16);
  entry.conversion = conversion_code_from_file(conv);
  if (spec.ReadText("_updatetime", text)) entry.updateTime = to_file_seconds(parse_keyed_time_text(text));
  if (spec.ReadText("_basetype", text)) entry.baseType = static_cast<int16_t>(base_type_from_text(text));
  const uint32_t defAttr = kDefaultDisplayAttributes;
  spec.ReadField(FieldKind::UInt32, &entry.displayAttributes, 1, "_grattr30", &defAttr);
  const uint8_t one = 1, zero8 = 0;
  spec.ReadField(FieldKind::Char, &entry.userVisible, 1, "_uservisible", &one);
  spec.ReadField(FieldKind::Char, &entry.compatView, 1, "_compatview", &zero8);
  spec.ReadField(FieldKind::Char, entry.extra, 4, "_extra", &zero8);
  if (spec.ReadText("_allowmodify", text)) entry.protection = protection_from_words(text);
  spec.ReadField(FieldKind::Char, &entry.view5, 1, "_view5", &zero8);
  spec.ReadField(FieldKind::Char, &entry.view, 1, "_view", &zero8);
  if (spec.ReadText("_extendedtype", text)) entry.extraRef = static_cast<uint64_t>(record_type_code(text.c_str()));
  // Must follow the reading of the short name, because an absent, empty or overlong long name
  // falls back to it. An overlong name is not cut: it has to be shorter than the field, which
  // leaves room for the NUL.
  std::memset(entry.longName, 0, sizeof entry.longName);
  if (spec.ReadText("_longname", text) && !text.empty() && text.size() < sizeof entry.longName)
    std::memcpy(entry.longName, text.data(), text.size());
  else
    std::memcpy(entry.longName, entry.shortName, strnlen(entry.shortName, sizeof entry.shortName));
  entry.descriptionRef = 0;
}

void set_keyed_spec_factory(KeyedSpecFactory factory) { keyed_factory() = std::move(factory); }
void set_database_spec_factory(DatabaseSpecFactory factory) { database_factory() = std::move(factory); }
void set_error_context_page(const vstring& name) { context_page() = name; }
void set_error_context_object(const vstring& name) { context_object() = name; }
const vstring& error_context_page() { return context_page(); }
const vstring& error_context_object() { return context_object(); }

// ---- header layout ----

int header_binary_size(bool singleObject, bool wide) {
  // The sizes must match encode_header and decode_header byte for byte. A narrow page has a middle
  // of 1 + 21 + 18 + 24 = 64 bytes and totals 48 + 64 + 68 = 180; its wide form is 52 + 72 + 72 =
  // 196. A single object takes 180 or 200. A field added to the layout has to be counted here as
  // well, or the decoder's length check no longer covers its reads.
  const int common = kCommonBytes32 + (wide ? 4 : 0);
  const int middle = singleObject ? (wide ? 76 : 64) : (wide ? 72 : 64);
  const int tail = wide ? 72 : 68;
  return common + middle + tail;
}

bool header_needs_wide(const WorkfileHeader& h, HeaderForm form) {
  // The forced forms ignore the positions. Otherwise one position of 4 GiB or more widens the
  // whole header, and only the entry that will be written, the single one or the table's, is
  // looked at.
  if (form == HeaderForm::Force64) return true;
  if (form == HeaderForm::Force32) return false;
  // The table position is counted too: a later page of a large file places its table past 4 GiB.
  return h.descriptionPosition >= k4GiB || h.nextPage >= k4GiB || (h.singleObject && h.single.extraRef >= k4GiB) ||
         (!h.singleObject && (h.tableHeader.position >= k4GiB || h.tableHeader.child >= k4GiB)) ||
         (h.singleObject && (h.single.position >= k4GiB || h.single.child >= k4GiB));
}

int encode_header(const WorkfileHeader& h, HeaderForm form, uint8_t* out) {
  const bool wide = header_needs_wide(h, form);
  // The nested entry header is forced to the width of the outer header. Left to choose for itself
  // it could come out at the other width, and the fields after it would no longer be where
  // decode_header expects them.
  const HeaderForm entryForm = wide ? HeaderForm::Force64 : HeaderForm::Force32;
  const int size = header_binary_size(h.singleObject != 0, wide);
  // The layout has gaps that are skipped by moving p alone; clearing the buffer first makes them
  // zero instead of leftover stack bytes.
  std::memset(out, 0, static_cast<size_t>(size));
  uint8_t* p = out;
  std::memcpy(p, h.id, sizeof h.id);
  // The id has 22 bytes but its slot has 32, so 10 zero bytes follow it.
  p += 32;
  put_packed<uint8_t>(p, h.byteOrder);
  put_packed<uint8_t>(p, h.singleObject);
  // Bit 15 of the major version marks the wide layout, so major 8 is stored as 0x8008. The bit
  // sits before the first field of variable width, which lets the decoder know the layout in time.
  put_packed<uint16_t>(p, static_cast<uint16_t>(h.versionMajor | (wide ? 0x8000u : 0u)));
  put_packed<uint16_t>(p, h.versionMinor);
  if (wide)
    put_packed<uint64_t>(p, h.descriptionPosition);
  else
    put_packed<uint32_t>(p, static_cast<uint32_t>(h.descriptionPosition));
  put_packed<uint32_t>(p, h.descriptionLength);
  put_packed<int16_t>(p, h.objectType);
  if (!h.singleObject) {
    put_packed<uint8_t>(p, h.activePage);
    p += 21;
    p += encode_entry_header(h.tableHeader, entryForm, p);
    p += 24;
  } else {
    p += encode_entry_header(h.single, entryForm, p);
    std::memcpy(p, h.single.shortName, 30);
    p += 30;
    put_packed<uint16_t>(p, conversion_code_to_file(h.single.conversion));
    put_packed<uint32_t>(p, h.single.displayAttributes);
    p += 1;
    std::memcpy(p, h.single.extra, 4);
    p += 4;
    put_packed<uint8_t>(p, h.single.protection);
    if (wide)
      put_packed<uint64_t>(p, h.single.extraRef);
    else
      put_packed<uint32_t>(p, static_cast<uint32_t>(h.single.extraRef));
  }
  p += 1;
  put_packed<uint8_t>(p, h.euroDate);
  put_packed<int32_t>(p, h.pageRecordIndex);
  put_packed<uint32_t>(p, h.lastUpdate);
  put_packed<int16_t>(p, h.freqV4.freqV4);
  put_packed<int16_t>(p, h.freqV4.cycle);
  put_packed<int16_t>(p, h.freqV4.colons);
  for (int32_t b : h.freqV4.base) put_packed<int32_t>(p, b);
  put_packed<int32_t>(p, h.range);
  if (wide)
    put_packed<uint64_t>(p, h.nextPage);
  else
    put_packed<uint32_t>(p, static_cast<uint32_t>(h.nextPage));
  put_packed<double>(p, h.freqSpec.anchor);
  put_packed<int16_t>(p, h.freqSpec.unit);
  put_packed<int16_t>(p, h.freqSpec.multiplier);
  for (int32_t w : h.freqSpec.words) put_packed<int32_t>(p, w);
  return size;
}

int32_t decode_header(const uint8_t* in, size_t avail, WorkfileHeader& h, bool withFreqSpec) {
  // Starts from a fresh header, so fields that are not read keep their defaults. The result is 0
  // or an error code; no error is set here, which lets ReadHeader try a second decoding before it
  // reports anything.
  h = WorkfileHeader{};
  if (avail < sizeof h.id) return kErrBadWorkfile;
  std::memcpy(h.id, in, sizeof h.id);
  const std::string id = id_text(h.id);
  // An unknown id that shares the first 10 characters with the single-object id is reported as an
  // incompatible file, and any other as a bad one.
  if (id != kMagicWorkfile && id != kMagicSingle && id != kMagicCompressed)
    return id.compare(0, 10, std::string(kMagicSingle).substr(0, 10)) == 0 && id.size() >= 10 ? kErrIncompatibleFile
                                                                                               : kErrBadWorkfile;
  if (avail < kCommonBytes32) return kErrBadWorkfile;
  const uint8_t* p = in + 32;
  // The byte order is a single byte and can be read before the order is known; a nonzero value
  // makes every later multi-byte field be swapped.
  h.byteOrder = get_packed<uint8_t>(p, false);
  const bool swap = h.byteOrder != 0;
  h.singleObject = get_packed<uint8_t>(p, false);
  const uint16_t major = get_packed<uint16_t>(p, swap);
  const bool wide = (major & 0x8000u) != 0;
  h.versionMajor = major & 0x7FFFu;
  h.versionMinor = get_packed<uint16_t>(p, swap);
  // Up to version 800014 the single-object byte is ignored. This has to be settled before the size
  // is computed, because the flag selects the layout of the middle part; the next line reduces any
  // other nonzero value to 1.
  if (h.Version() <= 800014) h.singleObject = 0;
  if (h.singleObject) h.singleObject = 1;
  // The one length check for all the reads below. Without the frequency specification 32 bytes
  // fewer are needed: a narrow header then takes 180 - 32 = 148 bytes.
  const size_t needed =
      static_cast<size_t>(header_binary_size(h.singleObject != 0, wide) - (withFreqSpec ? 0 : kFreqSpecBytes));
  if (avail < needed) return kErrBadWorkfile;
  h.descriptionPosition = wide ? get_packed<uint64_t>(p, swap) : get_packed<uint32_t>(p, swap);
  h.descriptionLength = get_packed<uint32_t>(p, swap);
  h.objectType = get_packed<int16_t>(p, swap);
  const int entryBytes = wide ? kEntryHeader64Bytes : kEntryHeader32Bytes;
  if (!h.singleObject) {
    h.activePage = get_packed<uint8_t>(p, false);
    p += 21;
    if (decode_entry_header(p, static_cast<size_t>(entryBytes), swap, h.tableHeader) == 0) return kErrBadWorkfile;
    p += entryBytes;
    p += 24;
  } else {
    if (decode_entry_header(p, static_cast<size_t>(entryBytes), swap, h.single) == 0) return kErrBadWorkfile;
    p += entryBytes;
    std::memcpy(h.single.shortName, p, 30);
    // The 30 stored bytes may be full, so the last one is given up for the terminator.
    h.single.shortName[29] = '\0';
    p += 30;
    h.single.conversion = conversion_code_from_file(get_packed<uint16_t>(p, swap));
    h.single.displayAttributes = get_packed<uint32_t>(p, swap);
    p += 1;
    std::memcpy(h.single.extra, p, 4);
    p += 4;
    h.single.protection = get_packed<uint8_t>(p, false);
    h.single.extraRef = wide ? get_packed<uint64_t>(p, swap) : get_packed<uint32_t>(p, swap);
  }
  p += 1;
  h.euroDate = get_packed<uint8_t>(p, false);
  h.pageRecordIndex = get_packed<int32_t>(p, swap);
  // The time is read raw and put in order by swap_time_fields alone; passing swap to get_packed as
  // well would swap it twice.
  uint32_t time = get_packed<uint32_t>(p, false);
  swap_time_fields(swap, &time, 1);
  h.lastUpdate = time;
  h.freqV4.freqV4 = get_packed<int16_t>(p, swap);
  h.freqV4.cycle = get_packed<int16_t>(p, swap);
  h.freqV4.colons = get_packed<int16_t>(p, swap);
  for (int32_t& b : h.freqV4.base) b = get_packed<int32_t>(p, swap);
  h.range = get_packed<int32_t>(p, swap);
  h.nextPage = wide ? get_packed<uint64_t>(p, swap) : get_packed<uint32_t>(p, swap);
  if (withFreqSpec) {
    h.freqSpec.anchor = get_packed<double>(p, swap);
    h.freqSpec.unit = get_packed<int16_t>(p, swap);
    h.freqSpec.multiplier = get_packed<int16_t>(p, swap);
    for (int32_t& w : h.freqSpec.words) w = get_packed<int32_t>(p, swap);
  }
  return 0;
}

// ---- construction ----

workIOFile::workIOFile(const vstring& path, int mode, int32_t capacity, const char* objectName, uint8_t byteOrder,
                       object* owner, bool singleObjectRequest, const char* pageName, bool lastPage, int32_t count)
    : owner_(owner), create_(mode > 1), lastPage_(lastPage) {
  // Counted before the first early return: a constructor that returns with an error still leaves a
  // complete object, whose destructor lowers the count again.
  ++liveCount_;
  const auto started = std::chrono::steady_clock::now();
  // The target picks the specification. An object name means a database, or the size pass, which
  // gets a DummySpec and is not measured. A path ending in .wf2 is keyed in every mode, while
  // .json is keyed only when writing; read with mode kRead it goes to the plain or buffered file
  // reader.
  if (objectName && *objectName) {
    objectName_ = objectName;
    singleObject_ = singleObjectRequest;
    if (std::strcmp(objectName, kSizePassName) == 0) {
      spec_ = std::make_unique<DummySpec>();
    } else {
      // An object of more than 2147483647 bytes sets an error here, so the factory is not called
      // and spec_ stays null. The fallback below then keeps this error instead of replacing it
      // with the general one.
      const int64_t size = owner ? measure_object_size(*owner) : 0;
      if (size > 2147483647LL) SetError(kErrTooLargeForDatabase);
      if (ErrorCode() == 0 && database_factory()) spec_ = database_factory()(path, objectName_, size);
    }
  } else if (has_extension(path, ".wf2") || (mode != kRead && has_extension(path, ".json"))) {
    if (keyed_factory()) spec_ = keyed_factory()();
  } else if (buffered_file_reads()) {
    spec_ = std::make_unique<BufferedFileSpecification>();
  } else {
    spec_ = std::make_unique<FileSpecification>();
  }
  if (!spec_) {
    // A target whose kind is not available here: the file cannot be opened.
    spec_ = std::make_unique<DummySpec>();
    // The DummySpec above keeps spec_ non-null, since the other methods use it without a test. The
    // error is set only when none is pending, so a more precise earlier cause survives.
    if (ErrorCode() == 0) SetErrorText(kErrUnableToOpen, "", path);
    return;
  }
  spec_->SetName(path);
  if (ErrorCode() != 0) return;
  if (mode != kRead) {
    spec_->SetOwner(owner);
    if (!dynamic_cast<DummySpec*>(spec_.get())) spec_->OpenUpdate(create_, true, true, nullptr, 1);
    if (ErrorCode() != 0) return;
    documentHandle_ = spec_->BeginDocument();
    ResetHeader(capacity, pageName, lastPage, count);
    // These two come after ResetHeader because it replaces header_ and zeroes the byte order. The
    // header bytes it has already written are only a reservation; WriteTable writes the final
    // values over them.
    header_.byteOrder = byteOrder;
    header_.singleObject = singleObject_ ? 1 : 0;
  } else {
    OpenForRead();
    loadMs_ = elapsed_ms(started);
  }
}

workIOFile::workIOFile(std::shared_ptr<ByteStream> stream, int mode, int32_t capacity, uint8_t byteOrder,
                       object* owner, const char* name, int32_t checkIntervalMs)
    : owner_(owner), create_(mode > 1), lastPage_(true), checkIntervalMs_(checkIntervalMs) {
  ++liveCount_;
  const auto started = std::chrono::steady_clock::now();
  if (name) objectName_ = name;
  spec_ = std::make_unique<StreamSpecification>();
  if (mode != kRead) {
    spec_->SetOwner(owner);
    spec_->OpenUpdate(create_, true, true, std::move(stream), 1);
    if (ErrorCode() != 0) return;
    ResetHeader(capacity, nullptr, true, 0);
    header_.byteOrder = byteOrder;
  } else {
    spec_->AttachStream(std::move(stream));
    // The size must be known before LoadHeader, since ReadHeader and CheckSpan measure every
    // position against fileSize_.
    fileSize_ = spec_->Length();
    LoadHeader();
    loadMs_ = elapsed_ms(started);
  }
}

workIOFile::workIOFile(std::unique_ptr<IOSpecification> spec, int mode, int32_t capacity, object* owner,
                       bool singleObject, bool lastPage)
    : spec_(std::move(spec)), owner_(owner), singleObject_(singleObject), create_(mode > 1), lastPage_(lastPage) {
  // The specification arrives ready for use: unlike the other constructors, this one calls neither
  // OpenUpdate nor OpenRead, so the caller has to pass a non-null one that is already open.
  ++liveCount_;
  if (mode != kRead) {
    spec_->SetOwner(owner);
    documentHandle_ = spec_->BeginDocument();
    ResetHeader(capacity, nullptr, lastPage, 0);
    header_.singleObject = singleObject_ ? 1 : 0;
  } else {
    fileSize_ = spec_->Size();
    spec_->SeekRead(0, SeekOrigin::Start);
    LoadHeader();
  }
}

void workIOFile::OpenForRead() {
  if (!spec_->OpenRead(true)) return;
  // Keyed files have no byte positions, so their size is left at 0 and CheckSpan does not test
  // them.
  fileSize_ = spec_->IsBinary() ? spec_->Size() : 0;
  if (ErrorCode() != 0) return;
  LoadHeader();
}

workIOFile::~workIOFile() {
  // Neither WriteTable nor Finish is called here, so a writer has to call both before the object
  // goes; entries still held in table_ are otherwise dropped.
  table_.reset();
  spec_.reset();
  --liveCount_;
}

// ---- pages ----

bool workIOFile::ResetHeader(int32_t capacity, const char* pageName, bool lastPage, int32_t count) {
  // Starts a page, the first or a later one: it drops the old table, resets the header and, in a
  // binary file, reserves space at pageHeaderPosition_. For a later page WriteTable must have run
  // before, because it moves that position to the end of the file.
  if (ErrorCode() != 0) return false;
  table_.reset();
  header_ = WorkfileHeader{};
  lastPage_ = lastPage;
  // Only a flag that another page follows; in a binary file WriteTable replaces the 1 with the
  // real position.
  header_.nextPage = lastPage ? 0 : 1;
  header_.pageRecordIndex = count;
  header_.singleObject = singleObject_ ? 1 : 0;
  pageHandle_ = spec_->BeginPage(pageName);
  // The wide form is written to reserve the most room the header can need. The final header may
  // come out narrower, which leaves a few unused bytes behind it; the table is found by its stored
  // position, not by the header's length.
  if (spec_->IsBinary() && !WriteHeader(HeaderForm::Force64)) return false;
  const char* magic = compressed_ ? kMagicCompressed : singleObject_ ? kMagicSingle : kMagicWorkfile;
  std::memset(header_.id, 0, sizeof header_.id);
  std::memcpy(header_.id, magic, std::strlen(magic));
  header_.byteOrder = 0;
  // The version is split at 100000: 801042, for instance, would give major 8 and minor 1042.
  header_.versionMajor = kWriterVersion / 100000;
  header_.versionMinor = kWriterVersion % 100000;
  // Entries are numbered from 1; a negative capacity is taken as 0 and gives an empty table.
  table_ = std::make_unique<NobTable>(1, std::max<int32_t>(capacity, 0));
  if (ErrorCode() != 0) return false;
  if (!singleObject_) {
    // The table goes directly behind the reserved header. Its full size is written now because
    // WriteEntry and AppendEntryHeader append at the end of the file: without the reservation,
    // object data would lie where WriteTableBody later puts the entries.
    const int64_t position = spec_->IsBinary() ? spec_->Size() : 0;
    if (ErrorCode() != 0) return false;
    if (spec_->IsBinary()) {
      spec_->SeekWrite(position, SeekOrigin::Start);
      // The empty table plus room for the 64-bit form of its record header.
      std::vector<uint8_t> zeros(static_cast<size_t>(table_->ByteSize()), 0);
      uint8_t* p = zeros.data();
      put_packed<int32_t>(p, table_->First());
      put_packed<int32_t>(p, table_->Last());
      put_packed<uint16_t>(p, kTableEntryBytes);
      spec_->WriteBytes(zeros.data(), static_cast<int64_t>(zeros.size()));
    }
    header_.tableHeader.type = kRecNobTable;
    header_.tableHeader.position = static_cast<uint64_t>(position);
    header_.tableHeader.length = static_cast<uint32_t>(table_->ByteSize());
    header_.tableHeader.extraLength = 0;
  }
  return ErrorCode() == 0;
}

bool workIOFile::WriteHeader(HeaderForm form) {
  if (ErrorCode() != 0) return false;
  if (!spec_->IsBinary()) {
    WriteKeyedHeader();
    return ErrorCode() == 0;
  }
  uint8_t bytes[kMaxHeaderBytes];
  const int size = encode_header(header_, form, bytes);
  // The position is 0 for the first page and the end of the page before for later ones.
  // encode_header returns the exact length for the chosen form, so only that many bytes of the
  // buffer are written.
  if (!spec_->SeekWrite(static_cast<int64_t>(pageHeaderPosition_), SeekOrigin::Start)) return false;
  spec_->WriteBytes(bytes, size);
  return ErrorCode() == 0;
}

bool workIOFile::WriteTableBody() {
  if (!table_) return true;
  // A single object has no table in the file. Its first entry is copied into header_.single and
  // reaches the file with the header, so this must run before WriteHeader.
  if (singleObject_) {
    NobEntry* first = table_->At(table_->First());
    if (!first) return true;
    NobEntry& s = header_.single;
    static_cast<ObjEntry&>(s) = static_cast<const ObjEntry&>(*first);
    std::memcpy(s.shortName, first->shortName, sizeof s.shortName);
    s.displayAttributes = first->displayAttributes;
    s.conversion = first->conversion;
    s.protection = first->protection;
    s.extraRef = first->extraRef;
    std::memcpy(s.extra, first->extra, 4);
    return true;
  }
  const int64_t n = table_->Count();
  // These bytes go over the room reserved by ResetHeader. Object data follows right behind it, so
  // the table must not outgrow the capacity given there.
  std::vector<uint8_t> bytes(static_cast<size_t>(kTableHeadBytes + kEntryHeader32Bytes + n * kTableEntryBytes));
  uint8_t* p = bytes.data();
  put_packed<int32_t>(p, table_->First());
  put_packed<int32_t>(p, table_->Last());
  put_packed<uint16_t>(p, kTableEntryBytes);
  put_packed<uint16_t>(p, 0);
  p += encode_entry_header(table_->Header(), HeaderForm::Force32, p);
  // The base parts of all entries come first and their extensions follow as a second block, as
  // ReadTable expects. With n entries, extension i starts n * kTableEntryBaseBytes + i *
  // (kTableEntryBytes - kTableEntryBaseBytes) bytes after the first base part.
  for (int64_t i = 0; i < n; ++i, p += kTableEntryBaseBytes)
    encode_entry_base(*table_->At(table_->First() + static_cast<int32_t>(i)), p);
  for (int64_t i = 0; i < n; ++i, p += kTableEntryBytes - kTableEntryBaseBytes)
    encode_entry_extension(*table_->At(table_->First() + static_cast<int32_t>(i)), p);
  if (!spec_->SeekWrite(static_cast<int64_t>(header_.tableHeader.position), SeekOrigin::Start)) return false;
  spec_->WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
  return ErrorCode() == 0;
}

bool workIOFile::WriteTable() {
  if (ErrorCode() != 0) return false;
  // The owner supplies what the header says about the whole object. Both special group types are
  // stored as the plain group type, and the update time is taken from the owner only if none has
  // been set.
  if (owner_) {
    header_.descriptionPosition = descriptionPosition_;
    header_.descriptionLength = static_cast<uint32_t>(descriptionLength_);
    const int code = owner_->TypeCode();
    header_.objectType = static_cast<int16_t>((code == kObjGroupWithData || code == kObjGroupFilter) ? kObjGroup : code);
    if (header_.lastUpdate == 0)
      if (const auto* nob = dynamic_cast<const nobject*>(owner_))
        header_.lastUpdate = to_file_seconds(nob->UpdateSeconds());
  }
  // The order matters: the table body may fill header_.single, the file size then gives the next
  // page's position, and only after that is the header complete. If the page ends at byte 5000,
  // nextPage becomes 5000 and pageHeaderPosition_ moves there, where the next ResetHeader writes.
  // Keyed files use 1 as a mere flag.
  if (spec_->IsBinary() && !WriteTableBody()) return false;
  const int64_t end = spec_->IsBinary() ? spec_->Size() : 0;
  if (ErrorCode() != 0) return false;
  header_.nextPage = lastPage_ ? 0 : (spec_->IsBinary() ? static_cast<uint64_t>(end) : 1);
  if (!WriteHeader(HeaderForm::Choose)) return false;
  pageHeaderPosition_ = static_cast<uint64_t>(end);
  if (lastPage_) spec_->NotifyWritten(owner_);
  return ErrorCode() == 0;
}

bool workIOFile::Finish() {
  // Both calls are made even with an error pending, so a failed write still closes its target; the
  // result tells whether the whole run succeeded.
  spec_->EndDocument(documentHandle_);
  spec_->Close();
  return ErrorCode() == 0;
}

bool workIOFile::IntervalElapsed() {
  // The first call only starts the clock and returns false. Later calls return true once more than
  // the interval has passed, and go on doing so because the start is not moved. An interval of 0
  // or less turns the check off.
  if (checkIntervalMs_ <= 0) return false;
  if (!intervalStarted_) {
    intervalStarted_ = true;
    intervalStart_ = std::chrono::steady_clock::now();
    return false;
  }
  return elapsed_ms(intervalStart_) > checkIntervalMs_;
}

// ---- reading ----

bool workIOFile::CheckSpan(uint64_t position, uint64_t length) {
  if (ErrorCode() != 0) return false;
  if (!spec_->IsBinary()) return true;
  // A file being created keeps growing, so its size is asked anew each time; a file opened for
  // reading uses the size taken at opening.
  const uint64_t size = static_cast<uint64_t>(create_ ? spec_->Size() : fileSize_);
  // Written as a subtraction because position + length could wrap around for values read from a
  // file. With size 100, position 90 and length 20, 20 > 10 fails; the first test keeps the
  // subtraction from going below zero.
  if (position > size || length > size - position) {
    SetErrorText(kErrBadWorkfile, "", spec_->Path());
    return false;
  }
  return true;
}

bool workIOFile::ReadAt(uint64_t position, int64_t n, void* destination, const char* label) {
  if (n < 0 || !CheckSpan(position, static_cast<uint64_t>(n))) return false;
  if (!spec_->SeekRead(static_cast<int64_t>(position), SeekOrigin::Start)) return false;
  // A read of no bytes still checks the span and moves the read position, then succeeds without
  // touching destination.
  if (n == 0) return true;
  spec_->ReadBytes(destination, n, label);
  return ErrorCode() == 0;
}

bool workIOFile::ReadEntryHeaderAt(uint64_t position, ObjEntry& entry, int* bytesUsed) {
  entry.Clear();
  uint8_t bytes[kEntryHeader64Bytes];
  // Only the short form is read at first, since a short header at the very end of the file has no
  // more bytes behind it. Bit 15 of the type, tested after swapping, announces the long form.
  if (!ReadAt(position, kEntryHeader32Bytes, bytes, nullptr)) return false;
  uint16_t rawType;
  std::memcpy(&rawType, bytes, 2);
  if (Swapped()) swap_bytes(2, &rawType, 1);
  if (rawType & 0x8000u) {
    if (!CheckSpan(position, kEntryHeader64Bytes)) return false;
    // Continues where ReadAt stopped, without a new seek; no other read may come between the two.
    spec_->ReadBytes(bytes + kEntryHeader32Bytes, kEntryHeader64Bytes - kEntryHeader32Bytes);
    if (ErrorCode() != 0) return false;
  }
  const int used = decode_entry_header(bytes, sizeof bytes, Swapped(), entry);
  if (bytesUsed) *bytesUsed = used;
  return used > 0;
}

bool workIOFile::LoadHeader() {
  // ReadHeader loads a table only when there is none, so the old one must go first. Each further
  // call reads the next binary page, because ReadHeader leaves pageHeaderPosition_ there; after
  // the last page that position is 0 again, so callers have to stop at the last page.
  table_.reset();
  return ReadHeader();
}

bool workIOFile::ReadHeader() {
  if (ErrorCode() != 0) return false;
  if (!spec_->IsBinary()) return ReadKeyedHeader();
  const uint64_t size = static_cast<uint64_t>(fileSize_);
  if (pageHeaderPosition_ >= size) {
    SetErrorText(kErrBadWorkfile, "", spec_->Path());
    spec_->Close();
    return false;
  }
  uint8_t bytes[kMaxHeaderBytes] = {};
  // Near the end of the file fewer than 200 bytes may be left; the decoder gets the true count and
  // rejects a header that does not fit.
  const int64_t avail = static_cast<int64_t>(std::min<uint64_t>(size - pageHeaderPosition_, kMaxHeaderBytes));
  if (!ReadAt(pageHeaderPosition_, avail, bytes, nullptr)) return false;
  int32_t failure = decode_header(bytes, static_cast<size_t>(avail), header_, true);
  // Headers of files older than the frequency specification end before it: read them without it.
  if (failure == kErrBadWorkfile && decode_header(bytes, static_cast<size_t>(avail), header_, false) == 0 &&
      header_.Version() < 800600)
    failure = 0;
  if (failure) {
    SetErrorText(failure, "", spec_->Path());
    spec_->Close();
    return false;
  }
  singleObject_ = header_.singleObject != 0;
  // Up to version 800449 the next-page field is not used, so it is cleared before the test below
  // could reject its content.
  if (Version() <= 800449) header_.nextPage = 0;
  // A later page always starts after this one; anything else would loop or leave the file.
  if (header_.nextPage != 0 && (header_.nextPage <= pageHeaderPosition_ || header_.nextPage >= size)) {
    SetErrorText(kErrBadWorkfile, "", spec_->Path());
    return false;
  }
  pageHeaderPosition_ = header_.nextPage;
  lastPage_ = header_.nextPage == 0;
  if (!singleObject_ && !table_) {
    if (!ReadTable(header_.tableHeader.position)) return false;
  }
  return ErrorCode() == 0;
}

bool workIOFile::ReadTable(uint64_t position) {
  if (!spec_->IsBinary()) {
    // A keyed file has no table to load; GetEntry takes its entries one by one from the
    // specification.
    table_ = std::make_unique<NobTable>(0, -1);
    return true;
  }
  uint8_t head[kTableHeadBytes];
  if (!ReadAt(position, kTableHeadBytes, head, nullptr)) return false;
  const uint8_t* p = head;
  const int32_t first = get_packed<int32_t>(p, Swapped());
  const int32_t last = get_packed<int32_t>(p, Swapped());
  const uint16_t entryLength = get_packed<uint16_t>(p, Swapped());
  // Computed in 64 bits, because last - first + 1 can exceed the 32-bit range for extreme stored
  // values. First 1 and last 0 give 0, a valid empty table.
  const int64_t count = static_cast<int64_t>(last) - first + 1;
  // Every count read from the file is bounded by the bytes the file actually holds.
  const uint64_t after = position + kTableHeadBytes;
  const uint64_t room = static_cast<uint64_t>(fileSize_) > after ? static_cast<uint64_t>(fileSize_) - after : 0;
  if (entryLength < kTableEntryBaseBytes || count < 0 || first < 0 ||
      static_cast<uint64_t>(count) * entryLength + kEntryHeader32Bytes > room) {
    SetErrorText(kErrBadWorkfile, "", spec_->Path());
    return false;
  }
  auto table = std::make_unique<NobTable>(first, last);
  if (ErrorCode() != 0) return false;
  ObjEntry tableHeader;
  int headerBytes = 0;
  // The table's own entry header may have the short or the long form, so the start of the entries
  // follows from the number of bytes it used.
  if (!ReadEntryHeaderAt(after, tableHeader, &headerBytes)) return false;
  table->Header() = tableHeader;
  const uint64_t entries = after + static_cast<uint64_t>(headerBytes);
  std::vector<uint8_t> base(static_cast<size_t>(count * kTableEntryBaseBytes));
  if (!ReadAt(entries, static_cast<int64_t>(base.size()), base.data(), nullptr)) return false;
  for (int64_t i = 0; i < count; ++i)
    decode_entry_base(base.data() + i * kTableEntryBaseBytes, Swapped(), *table->At(first + static_cast<int32_t>(i)));
  // The entry length comes from the file, so tables with a shorter or longer extension can be
  // read; the decoder is told how many bytes each one has. Up to version 800461, or without an
  // extension, the long name is copied from the short one.
  const int64_t extLength = entryLength - kTableEntryBaseBytes;
  if (Version() > 800461 && extLength > 0) {
    std::vector<uint8_t> ext(static_cast<size_t>(count * extLength));
    if (!ReadAt(entries + base.size(), static_cast<int64_t>(ext.size()), ext.data(), nullptr)) return false;
    for (int64_t i = 0; i < count; ++i)
      decode_entry_extension(ext.data() + i * extLength, static_cast<size_t>(extLength), Swapped(), Version(),
                             *table->At(first + static_cast<int32_t>(i)));
  } else {
    for (int64_t i = 0; i < count; ++i) {
      NobEntry& e = *table->At(first + static_cast<int32_t>(i));
      std::memset(e.longName, 0, sizeof e.longName);
      std::memcpy(e.longName, e.shortName, strnlen(e.shortName, sizeof e.shortName));
    }
  }
  // Stored only when every part has been read, so a failure leaves table_ empty instead of half
  // filled.
  table_ = std::move(table);
  return true;
}

NobEntry workIOFile::GetEntry(int32_t index) {
  NobEntry entry;
  if (ErrorCode() != 0) return entry;
  // A single object's entry is put together from the header, and index is ignored. Base type and
  // update time come from the header's general fields, because the single-object layout has no
  // place of its own for them.
  if (singleObject_) {
    const NobEntry& s = header_.single;
    static_cast<ObjEntry&>(entry) = static_cast<const ObjEntry&>(s);
    std::memcpy(entry.shortName, s.shortName, sizeof entry.shortName);
    std::memcpy(entry.longName, s.shortName, strnlen(s.shortName, sizeof s.shortName));
    entry.displayAttributes = s.displayAttributes;
    entry.conversion = s.conversion;
    std::memcpy(entry.extra, s.extra, 4);
    entry.baseType = header_.objectType;
    entry.updateTime = header_.lastUpdate;
    entry.userVisible = 1;
    entry.view = 0;
    if (Version() > 800461) {
      entry.protection = s.protection;
      entry.extraRef = s.extraRef;
    }
    return entry;
  }
  if (spec_->IsBinary()) {
    NobEntry* e = table_ ? table_->At(index) : nullptr;
    if (!e) {
      SetError(kErrTableIndex);
      return entry;
    }
    entry = *e;
    if (Version() > 899999) entry.view = 0;
    return entry;
  }
  // Each call moves on to the next keyed object, whatever index says, so entries have to be taken
  // in file order. When none is left, the default entry is returned.
  if (spec_->NextObject()) read_keyed_entry(*spec_, entry);
  return entry;
}

int32_t workIOFile::AddTableEntry(const NobEntry& entry) {
  if (ErrorCode() != 0 || !table_) return 0;
  // WriteTable writes no table body for keyed files, so the entry's fields must go out now, while
  // its object is the current one. The workfile's own entry is not written this way.
  if (!spec_->IsBinary() && entry.type != kRecWorkfile) write_keyed_entry(*spec_, entry);
  return table_->Add(entry);
}

uint64_t workIOFile::AppendEntryHeader(const ObjEntry& entry, bool keyed) {
  if (ErrorCode() != 0) return 0;
  if (!spec_->IsBinary()) {
    if (keyed) {
      std::string name = record_type_name(entry.type);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (entry.type) spec_->WriteText("_type", name);
      if (entry.child) spec_->WriteText("_childtype", record_type_name(static_cast<int>(entry.child)));
    }
    // With no byte position to return, the keyed form gives the type code, which is nonzero for a
    // typed entry; 0 otherwise stands for failure.
    return static_cast<uint64_t>(entry.type);
  }
  const int64_t position = spec_->Size();
  if (ErrorCode() != 0 || !spec_->SeekWrite(position, SeekOrigin::Start)) return 0;
  uint8_t bytes[kEntryHeader64Bytes];
  const int size = encode_entry_header(entry, HeaderForm::Choose, bytes);
  spec_->WriteBytes(bytes, size);
  return ErrorCode() == 0 ? static_cast<uint64_t>(position) : 0;
}

int64_t workIOFile::WriteEntry(ObjEntry* entry, int type, IElementWrite* header, int64_t headerLength,
                               const void* data, int64_t dataLength, int64_t count, bool flag, FieldKind dataKind) {
  if (ErrorCode() != 0 || !entry) return 0;
  entry->type = static_cast<int16_t>(type);
  // The lengths are filled in before anything is written, even for an empty record, whose position
  // is left as it was. A header of 40 bytes with 800 bytes of data gives extraLength 800 and
  // length 840, and 840 is returned. A return of 0 means failure or nothing to write.
  entry->extraLength = static_cast<uint32_t>(dataLength);
  entry->length = static_cast<uint32_t>(headerLength + dataLength);
  if (headerLength + dataLength == 0) return 0;
  if (spec_->IsBinary()) {
    const int64_t position = spec_->Size();
    if (ErrorCode() != 0 || !spec_->SeekWrite(position, SeekOrigin::Start)) return 0;
    entry->position = static_cast<uint64_t>(position);
  } else {
    // Keyed files have no offsets; 1 only marks that the entry has content.
    entry->position = 1;
  }
  if (header && headerLength != 0) {
    header->WriteElement(*spec_);
    if (ErrorCode() != 0) return 0;
  }
  if (data && dataLength > 0) {
    // Binary output goes by dataLength in bytes, keyed output by count and dataKind, so callers
    // must pass both descriptions of the same data.
    if (spec_->IsBinary())
      spec_->WriteRaw(data, dataLength, flag ? 1 : 0);
    else
      spec_->WriteField(dataKind, data, count, "data", nullptr);
    if (ErrorCode() != 0) return 0;
  }
  return headerLength + dataLength;
}

// ---- keyed header ----

void workIOFile::WriteKeyedHeader() {
  const std::string id = id_text(header_.id);
  // The ordinary workfile id is left out, and ReadKeyedHeader assumes it when the member is
  // missing.
  if (id != kMagicWorkfile) spec_->WriteText("id", id);
  const uint8_t zero8 = 0;
  spec_->WriteField(FieldKind::Char, &header_.byteOrder, 1, "endian", &zero8);
  const int32_t version = header_.Version();
  spec_->WriteField(FieldKind::Int32, &version, 1, "version", nullptr);
  const int16_t workfileType = kObjWorkfile;
  spec_->WriteField(FieldKind::Int16, &header_.objectType, 1, "object type", &workfileType);
  spec_->WriteField(FieldKind::Char, &header_.activePage, 1, "active page", &zero8);
  spec_->WriteField(FieldKind::Char, &header_.euroDate, 1, "eurodate", &zero8);
  if (header_.lastUpdate) spec_->WriteText("last update", keyed_time_text(from_file_seconds(header_.lastUpdate)));
  const int32_t zero32 = 0;
  spec_->WriteField(FieldKind::Int32, &header_.range, 1, "range", &zero32);
  if (header_.freqSpec.unit != 0) write_keyed_freq_spec(*spec_, header_.freqSpec, "frequency");
}

bool workIOFile::ReadKeyedHeader() {
  std::string id;
  if (!spec_->ReadText("id", id) || id.empty()) id = kMagicWorkfile;
  std::memset(header_.id, 0, sizeof header_.id);
  // The id may fill the field completely without a NUL; id_text allows for that.
  std::memcpy(header_.id, id.data(), std::min(id.size(), sizeof header_.id));
  if (id != kMagicWorkfile && id != kMagicSingle && id != kMagicCompressed) {
    SetErrorText(id.compare(0, 10, "Tabrix Fil") == 0 ? kErrIncompatibleFile : kErrBadWorkfile, "", spec_->Path());
    spec_->Close();
    return false;
  }
  const uint8_t zero8 = 0;
  spec_->ReadField(FieldKind::Char, &header_.byteOrder, 1, "endian", &zero8);
  // The version assumed when the file names none; any of the version members read below replaces
  // it.
  header_.versionMajor = 8;
  header_.versionMinor = 1042;
  const int32_t zero32 = 0;
  int32_t version = 0;
  if (spec_->HasMember("version")) spec_->ReadField(FieldKind::Int32, &version, 1, "version", &zero32);
  if (version > 0) {
    header_.versionMinor = static_cast<uint16_t>(version % 10000);
    header_.versionMajor = static_cast<uint16_t>((version / 10000) * 10000 / 100000);
  }
  // The separate members take precedence over the combined one. A major version alone resets the
  // minor to 0, so the minor has to be read after it.
  if (spec_->HasMember("version major")) {
    int32_t major = 0;
    spec_->ReadField(FieldKind::Int32, &major, 1, "version major", &zero32);
    header_.versionMajor = static_cast<uint16_t>(major);
    header_.versionMinor = 0;
  }
  if (spec_->HasMember("version minor")) {
    int32_t minor = 0;
    spec_->ReadField(FieldKind::Int32, &minor, 1, "version minor", &zero32);
    header_.versionMinor = static_cast<uint16_t>(minor);
  }
  const int16_t workfileType = kObjWorkfile;
  spec_->ReadField(FieldKind::Int16, &header_.objectType, 1, "object type", &workfileType);
  spec_->ReadField(FieldKind::Char, &header_.activePage, 1, "active page", &zero8);
  spec_->ReadField(FieldKind::Char, &header_.euroDate, 1, "eurodate", &zero8);
  std::string updated;
  if (spec_->ReadText("last update", updated)) header_.lastUpdate = to_file_seconds(parse_keyed_time_text(updated));
  spec_->ReadField(FieldKind::Int32, &header_.range, 1, "range", &zero32);
  header_.freqSpec = read_keyed_freq_spec(*spec_, "frequency");
  // Not a position but the same flag that WriteTable uses for keyed files. The empty table below
  // takes the place of a loaded one, since entries come from GetEntry.
  header_.nextPage = 1;
  header_.singleObject = 0;
  singleObject_ = false;
  table_ = std::make_unique<NobTable>(0, -1);
  return ErrorCode() == 0;
}
