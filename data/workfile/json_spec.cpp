/*
 * Writes and reads the keyed workfile form: a JSON object whose "_pages" array holds the pages,
 * optionally gzipped. Writing streams through output_ into a staged file, with one entry in
 * kinds_, counters_ and arrayFlags_ for each open level; EndDocument marks the document complete
 * and Close then commits it over the target. Reading parses the whole document into memory and
 * walks it with nodes_, a stack of positions, and cursors_, the next element at each position.
 * SetName must come before either open, and both opens call Close first. Most calls do nothing
 * once the global error is set, so the first failure stops the rest.
 */
#include "data/workfile/json_spec.h"

#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>

#include <rapidjson/document.h>

#include "core/base/date_format.h"
#include "core/base/date_repr.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/workio_file.h"
#include "data/workfile/file_types.h"
#include "platform/tabrixcommon/na.h"

namespace {

JsonSaveSettings g_settings;
// Counts live JsonForceArrays guards rather than holding a flag, so an inner guard that ends
// leaves an outer one in force.
int g_forceArrays = 0;

constexpr rapidjson::SizeType kNoSize = 0;

vstring detail_for_errno(int e) {
  switch (e) {
    case ENOENT: return vstring(": No such file or directory.");
    case ENOMEM: return vstring(": Not enough memory.");
    case EACCES: return vstring(": Permission denied.");
    case EBUSY: return vstring(": Device or resource busy.");
    case ENFILE: return vstring(": Too many files open in system.");
    case EMFILE: return vstring(": Too many open files.");
    case ENOSPC: return vstring(": No space left on device.");
    case EROFS: return vstring(": Read-only file system.");
    case ENAMETOOLONG: return vstring(": Filename too long.");
    default: return vstring("");
  }
}

// Inflates a whole gzip member, bounded in size; false when the data is damaged or truncated.
bool inflate_all(const std::string& in, std::string& out) {
  z_stream zs{};
  // 31 is zlib's largest window (15) plus 16, which makes it accept a gzip header and trailer and
  // refuse a bare zlib stream.
  if (inflateInit2(&zs, 31) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  char chunk[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = sizeof chunk - zs.avail_out;
    // The limit applies to the output, since a small compressed input can expand enormously.
    // Overwriting rc ends the loop and makes the result false, even when this chunk was the one
    // that reached the end of the stream.
    if (out.size() + produced > kMaxJsonFileBytes) rc = Z_MEM_ERROR;
    else out.append(chunk, produced);
    // No progress with input left over or at its end: truncated.
    if (rc == Z_OK && produced == 0 && zs.avail_in == 0) rc = Z_BUF_ERROR;
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END;
}

constexpr const char* kDatePattern = "YYYY-MM-DD HH:MI:SS";

// Turns date text into a day number with the time as a fraction: 12:00:00 is 43200000 ms, so it
// adds 43200000 / 86400000 = 0.5 to the day. The text "NA" gives the missing value and counts as
// success.
bool date_from_text(const char* text, double& out) {
  if (std::strcmp(text, "NA") == 0) {
    out = dNA;
    return true;
  }
  // Starting both at -1 makes a part that the scan leaves unset fail the test below instead of
  // passing as day or time zero.
  int day = -1, ms = -1;
  if (!date_scan(&day, &ms, kDatePattern, text, -1, nullptr, nullptr) || day < 0 || ms < 0) return false;
  out = day + ms / 86400000.0;
  return true;
}

// A date number as its text; empty when the text would not read back to the very same value (a
// fraction of a second, a day before the calendar's start), which is then written as a number.
std::string date_text(double v) {
  // An exponent with all its bits set means a NaN or an infinity; both become the text "NA".
  if (((std::bit_cast<uint64_t>(v) >> 32) & 0x7FF00000u) == 0x7FF00000u) return "NA";
  const tabrix::cal::CalDate d = date_split_ms(v);
  if (d.day < 0 || d.ms < 0) return {};
  char buffer[100];
  if (!date_format(d.day, d.ms, kDatePattern, buffer, sizeof buffer, nullptr, nullptr, false)) return {};
  // The text is read back and compared bit by bit rather than with ==, so even a last-bit
  // difference or the sign of a zero makes the caller fall back to a plain number.
  double back = 0;
  if (!date_from_text(buffer, back) || std::bit_cast<uint64_t>(back) != std::bit_cast<uint64_t>(v)) return {};
  return buffer;
}

// Stores a JSON number or boolean in an integer type, refusing whatever would change value.
// Numbers written like 1e3 or 5.0 are accepted because they are whole; 5.5, null and strings are
// not. On false, out is left untouched.
template <typename T>
bool integral_in_range(const rapidjson::Value& v, T& out) {
  if constexpr (std::is_signed_v<T>) {
    // Integers are compared as integers here, because a double holds whole numbers exactly only up
    // to 2^53 and would corrupt large 64-bit values.
    if (v.IsInt64()) {
      const int64_t x = v.GetInt64();
      if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max()) return false;
      out = static_cast<T>(x);
      return true;
    }
  } else {
    if (v.IsUint64()) {
      const uint64_t x = v.GetUint64();
      if (x > std::numeric_limits<T>::max()) return false;
      out = static_cast<T>(x);
      return true;
    }
  }
  if (v.IsBool()) {
    out = static_cast<T>(v.GetBool() ? 1 : 0);
    return true;
  }
  if (!v.IsNumber()) return false;
  // A double (or a negative number for an unsigned field): whole and inside the type, else the
  // conversion would be undefined.
  const double d = v.GetDouble();
  // The finite test must hold before the cast below, as converting a NaN or an infinity to an
  // integer is undefined.
  if (!std::isfinite(d) || d != std::trunc(d)) return false;
  // The upper bound is the first value past the type, 2^31 for int32_t and 2^32 for uint32_t,
  // because a power of two is exact as a double while the maximum of a 64-bit type is not. Hence
  // 2147483647.0 fits an int32_t and 2147483648.0 is refused.
  if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
      d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
    return false;
  out = static_cast<T>(d);
  return true;
}

// Accepts a number, null or the text "NA" for a floating field, and date text when dates is set. A
// date field must also take plain numbers, since date_text leaves some values to be written that
// way.
bool number_value(const rapidjson::Value& v, double& out, bool dates) {
  if (dates && v.IsString()) return date_from_text(v.GetString(), out);
  if (v.IsNumber()) {
    out = v.GetDouble();
    // Any NaN literal is replaced by dNA, so the rest of the program meets one representation of a
    // missing value.
    if (std::isnan(out)) out = dNA;
    return true;
  }
  if (v.IsNull() || (v.IsString() && std::strcmp(v.GetString(), "NA") == 0)) {
    out = dNA;
    return true;
  }
  return false;
}

// Converts one JSON value into an element of the field kind; false when it does not fit.
bool convert(const rapidjson::Value& v, FieldKind kind, void* dest) {
  switch (kind) {
    case FieldKind::Double:
    case FieldKind::Date:
      return number_value(v, *static_cast<double*>(dest), kind == FieldKind::Date);
    case FieldKind::Float: {
      double d;
      if (!number_value(v, d, false)) return false;
      // Refuses a finite double too large for a float, whose conversion would be undefined; an
      // infinity passes through, and NA becomes a quiet NaN below.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
      *static_cast<float*>(dest) = std::isnan(d) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(d);
      return true;
    }
    case FieldKind::Char:
    case FieldKind::Bytes: {
      int16_t x;
      // Takes both the signed and the unsigned spelling of a byte: -1 and 255 each store 0xFF.
      if (!integral_in_range(v, x) || x < -128 || x > 255) return false;
      *static_cast<uint8_t*>(dest) = static_cast<uint8_t>(x);
      return true;
    }
    case FieldKind::Int16: return integral_in_range(v, *static_cast<int16_t*>(dest));
    case FieldKind::UInt16: return integral_in_range(v, *static_cast<uint16_t*>(dest));
    case FieldKind::Int32:
    case FieldKind::Long: return integral_in_range(v, *static_cast<int32_t*>(dest));
    case FieldKind::UInt32:
    case FieldKind::ULong: return integral_in_range(v, *static_cast<uint32_t*>(dest));
    case FieldKind::Int64: return integral_in_range(v, *static_cast<int64_t*>(dest));
    case FieldKind::UInt64: return integral_in_range(v, *static_cast<uint64_t*>(dest));
  }
  return false;
}

// Each entry of nodes_ is the address of a value inside reading_->document. The pointers are valid
// just as long as that document lives and is not modified, which is why Close drops both together.
const rapidjson::Value* as_value(const void* p) { return static_cast<const rapidjson::Value*>(p); }

}  // namespace

// The text is needed only during the parse; the document stays until Close and owns every value
// that nodes_ points to.
struct JSONFileSpecification::Reading {
  std::string text;
  rapidjson::Document document;
};

const JsonSaveSettings& json_save_settings() { return g_settings; }
void set_json_save_settings(const JsonSaveSettings& settings) { g_settings = settings; }

JsonForceArrays::JsonForceArrays() { ++g_forceArrays; }
JsonForceArrays::~JsonForceArrays() { --g_forceArrays; }
bool JsonForceArrays::Active() { return g_forceArrays > 0; }

// The factory is installed once per process; later calls have no effect, so they do not replace a
// factory set in between.
void register_json_file_specification() {
  static std::once_flag once;
  std::call_once(once, [] { set_keyed_spec_factory([] { return std::make_unique<JSONFileSpecification>(); }); });
}

JSONFileSpecification::JSONFileSpecification() = default;

JSONFileSpecification::~JSONFileSpecification() { Close(); }

// Strips one pair of enclosing quotes, so "dir/sales.wf2" typed with quotes gives the path
// dir/sales.wf2 and the short name sales. The length test keeps a lone quote character from
// counting as both ends. A null name becomes an empty path.
void JSONFileSpecification::SetName(const vstring& text) {
  std::string path = text.isNull() ? std::string() : text.str();
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  name_ = vstring(path);
  shortName_ = vstring(std::filesystem::path(path).stem().string());
}

// Keeps an error that is already set, so the first cause is the one reported.
void JSONFileSpecification::BadFile() {
  if (ErrorCode() == 0) SetErrorText(kErrBadWorkfile, "", name_);
}

// ---- closing ----

void JSONFileSpecification::Close() {
  reading_.reset();
  nodes_.clear();
  cursors_.clear();
  pagesRead_ = 0;
  // Finish has to run while file_ is still open, ahead of the commit or abandon below, so that
  // what the writer still holds reaches the staged file first.
  if (output_) output_->Finish();
  output_.reset();
  writer_ = nullptr;
  counters_.clear();
  arrayFlags_.clear();
  kinds_.clear();
  pendingName_.clear();
  if (!file_) return;
  // A document that was never ended (an abandoned or failed save) never replaces the target.
  if (ErrorCode() != 0 || !complete_) {
    const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
    // A write failure is reported only if nothing else was; an abandoned save whose stream is in
    // order sets no error.
    if (failed && ErrorCode() == 0) SetErrorText(kErrWriting, "", name_);
    staged_.abandon();
  } else if (!staged_.commit()) {
    SetErrorText(kErrWriting, "", name_);
  }
  // The stream came from staged_ and is not closed by this class, so the pointer is merely
  // forgotten once the commit or abandon is done.
  file_ = nullptr;
  complete_ = false;
}

// ---- writing ----

bool JSONFileSpecification::OpenUpdate(bool, bool, bool overwrite, std::shared_ptr<ByteStream>, int attempts) {
  return OpenWrite(overwrite, attempts);
}

// Opens a staged file beside the normal checks and leaves the target alone until Close commits. It
// refuses to start if an error is pending, including one raised by closing the previous document.
bool JSONFileSpecification::OpenWrite(bool overwrite, int attempts) {
  Close();
  if (ErrorCode() != 0) return false;
  const std::string target = name_.str();
  if (!overwrite && file_exists(name_)) {
    SetErrorText(kErrObjectExists, "", name_);
    return false;
  }
  int lastErrno = 0;
  // Tries at least once, even for attempts of 0 or less, and sleeps 50 ms between tries but not
  // after the last: 3 attempts wait at most twice.
  for (int i = 0; i < std::max(attempts, 1) && !file_; ++i) {
    if (staged_.open(target, tabrix::common::FileAccess::LikeTarget)) file_ = staged_.stream("wb");
    if (file_) break;
    // errno is saved before abandon, whose own system calls could overwrite it.
    lastErrno = errno;
    staged_.abandon();
    if (i + 1 < attempts) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!file_) {
    SetErrorText(kErrUnableToOpen, "", vstring(target + detail_for_errno(lastErrno).str()));
    return false;
  }
  if (std::ferror(file_)) {
    Close();
    SetErrorText(kErrUnableToOpen, "", name_);
    return false;
  }
  // The layout and compression settings are read here, so changing them later affects the next
  // save, not this one.
  output_ = std::make_unique<JsonFileWriter>(file_, !g_settings.compact, g_settings.gzip);
  writer_ = &output_->Writer();
  return true;
}

// Chooses keyText_ for the next member: the given name, else the pending name, else the prefix
// with the member's position in its level. Named members are counted too, so after one named
// member an unnamed one becomes "_att2". The pending name is used up in every case, even when an
// explicit name wins.
void JSONFileSpecification::NextKey(const char* name, const char* prefix) {
  if (!counters_.empty()) ++counters_.back();
  const std::string pending = std::move(pendingName_);
  pendingName_.clear();
  if (name && *name)
    keyText_ = name;
  else if (!pending.empty())
    keyText_ = pending;
  else
    keyText_ = std::string(prefix ? prefix : "_att") + std::to_string(counters_.empty() ? 0 : counters_.back());
}

// The three stacks describe the same open levels and must grow and shrink together; PopLevel is
// the counterpart.
void JSONFileSpecification::Push(Level kind, bool array) {
  counters_.push_back(0);
  arrayFlags_.push_back(array);
  kinds_.push_back(kind);
}

// Closes the innermost level. The end mark written follows the argument, not the recorded kind, so
// a caller must pass the kind of the level that is really on top. With nothing open it does
// nothing.
void JSONFileSpecification::PopLevel(bool array) {
  if (kinds_.empty()) return;
  counters_.pop_back();
  arrayFlags_.pop_back();
  kinds_.pop_back();
  if (writer_) array ? writer_->EndArray() : writer_->EndObject();
}

// Closes levels from the inside out until depth of them remain, choosing each end mark from the
// recorded kind. A negative depth counts as 0.
void JSONFileSpecification::CloseTo(int64_t depth) {
  while (static_cast<int64_t>(kinds_.size()) > std::max<int64_t>(depth, 0)) PopLevel(kinds_.back() == Level::Array);
}

// Opens two levels, the outer object and the "_pages" array, and returns 2, the depth at which
// pages are added.
int64_t JSONFileSpecification::BeginDocument() {
  if (!writer_) return 0;
  writer_->StartObject();
  Push(Level::Document, false);
  return BeginArray("_pages");
}

// Closes whatever is still open, then marks the document complete. Without this call Close
// discards the staged file.
void JSONFileSpecification::EndDocument(int64_t depth) {
  if (!writer_) return;
  CloseTo(depth);
  CloseTo(0);
  Flush();
  complete_ = true;
}

// Writes no key, because a page is an element of the "_pages" array; BeginDocument must have come
// first. The returned depth is the one to hand to EndObject.
int64_t JSONFileSpecification::BeginPage(const char* pageName) {
  if (!writer_) return 0;
  NextKey(pageName, "_page");
  writer_->StartObject();
  Push(Level::Page, false);
  return static_cast<int64_t>(kinds_.size());
}

// An unnamed object inside an array is a bare element: it gets no key and does not advance the
// counter. The returned depth includes the new level and lets EndObject find it again.
int64_t JSONFileSpecification::BeginObject(const char* name) {
  if (!writer_) return 0;
  if (!InsideArray() || (name && *name)) {
    NextKey(name, "_att");
    writer_->Key(keyText_.c_str());
  }
  writer_->StartObject();
  Push(Level::Object, false);
  return static_cast<int64_t>(kinds_.size());
}

int64_t JSONFileSpecification::BeginArray(const char* name) {
  if (!writer_) return 0;
  if (!InsideArray() || (name && *name)) {
    NextKey(name, "_array");
    writer_->Key(keyText_.c_str());
  }
  writer_->StartArray();
  Push(Level::Array, true);
  return static_cast<int64_t>(kinds_.size());
}

// With a depth from BeginObject or BeginPage, levels left open inside are closed first: at depth 3
// with 5 open, two are closed by CloseTo and the third by PopLevel. Depth 0 closes just the
// innermost level. A nonzero value also flushes.
void JSONFileSpecification::EndObject(int64_t depth, int64_t value) {
  if (!writer_) return;
  if (depth != 0) CloseTo(depth);
  PopLevel(false);
  if (value) Flush();
}

void JSONFileSpecification::EndArray(int64_t depth) {
  if (!writer_) return;
  if (depth != 0) CloseTo(depth);
  PopLevel(true);
}

void JSONFileSpecification::Flush() {
  if (ErrorCode() == 0 && writer_) writer_->Flush();
}

template <typename T>
int64_t JSONFileSpecification::WriteValues(const T* values, int64_t n, const char* name, const T* def, bool dates) {
  const bool force = JsonForceArrays::Active();
  if (!InsideArray()) {
    // A single value equal to its default is left out, and ReadField restores it if given the same
    // default. This applies to members only: dropping an element of an array would shift the ones
    // after it.
    if (n == 1 && def && !force && values[0] == *def) return 0;
    NextKey(name, "_att");
    writer_->Key(keyText_.c_str());
  }
  // One value is written bare unless arrays are forced, so 5 becomes [5] under a JsonForceArrays
  // guard; ReadField accepts both forms.
  const bool array = n > 1 || force;
  if (array) writer_->StartArray();
  for (int64_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<T, double>) {
      if (dates) {
        const std::string text = date_text(values[i]);
        // Empty text means the date would not survive the round trip, so control falls through to
        // the numeric form.
        if (!text.empty()) {
          writer_->String(text.c_str());
          continue;
        }
      }
    }
    WriteValue(values[i]);
  }
  if (array) writer_->EndArray();
  return n;
}

// Picks the element type from the kind; def, if given, must point to one element of that same
// type. Returns the count written, or 0 when nothing was, which covers an omitted default as well
// as an error.
int64_t JSONFileSpecification::WriteField(FieldKind kind, const void* source, int64_t count, const char* name,
                                          const void* def) {
  if (ErrorCode() != 0 || !writer_ || count < 1 || !source) return 0;
  switch (kind) {
    case FieldKind::Double:
    case FieldKind::Date:
      return WriteValues(static_cast<const double*>(source), count, name, static_cast<const double*>(def),
                         kind == FieldKind::Date);
    case FieldKind::Float:
      return WriteValues(static_cast<const float*>(source), count, name, static_cast<const float*>(def), false);
    case FieldKind::UInt64:
      return WriteValues(static_cast<const uint64_t*>(source), count, name, static_cast<const uint64_t*>(def), false);
    case FieldKind::Int64:
      return WriteValues(static_cast<const int64_t*>(source), count, name, static_cast<const int64_t*>(def), false);
    case FieldKind::UInt32:
    case FieldKind::ULong:
      return WriteValues(static_cast<const uint32_t*>(source), count, name, static_cast<const uint32_t*>(def), false);
    case FieldKind::Int32:
    case FieldKind::Long:
      return WriteValues(static_cast<const int32_t*>(source), count, name, static_cast<const int32_t*>(def), false);
    case FieldKind::UInt16:
      return WriteValues(static_cast<const uint16_t*>(source), count, name, static_cast<const uint16_t*>(def), false);
    case FieldKind::Int16:
      return WriteValues(static_cast<const int16_t*>(source), count, name, static_cast<const int16_t*>(def), false);
    case FieldKind::Char:
    case FieldKind::Bytes:
      return WriteValues(static_cast<const uint8_t*>(source), count, name, static_cast<const uint8_t*>(def), false);
  }
  return 0;
}

void JSONFileSpecification::WriteText(const char* name, const std::string& text) {
  if (ErrorCode() != 0 || !writer_) return;
  // Unlike WriteValues, text that is already an element of an array is not wrapped again when
  // arrays are forced.
  const bool array = !InsideArray() && JsonForceArrays::Active();
  if (!InsideArray()) {
    NextKey(name, "_att");
    writer_->Key(keyText_.c_str());
  }
  // Texts end at their first zero byte, as fixed-width fields do.
  const std::string cut(text.c_str());
  if (array) writer_->StartArray();
  writer_->String(cut.c_str());
  if (array) writer_->EndArray();
}

// ---- reading ----

bool JSONFileSpecification::OpenRead(bool) {
  Close();
  if (ErrorCode() != 0) return false;
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(name_.str(), ec);
  if (ec) {
    SetErrorText(kErrNotOnDisk, "", name_);
    return false;
  }
  // Checked before the buffer is allocated. For gzip input this bounds the compressed size, and
  // inflate_all bounds the result separately.
  if (size > kMaxJsonFileBytes) {
    SetErrorText(kErrFileTooLarge, "", name_);
    return false;
  }
  std::FILE* in = std::fopen(name_.str().c_str(), "rb");
  if (!in) {
    SetErrorText(kErrUnableToOpen, "", vstring(name_.str() + detail_for_errno(errno).str()));
    return false;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  const size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), in) : 0;
  const bool readFailed = got != bytes.size() || std::ferror(in);
  std::fclose(in);
  if (readFailed) {
    SetErrorText(kErrInputRead, "", name_);
    return false;
  }
  fileSize_ = size;
  reading_ = std::make_unique<Reading>();
  // The form is recognised by the two gzip magic bytes, not by the file name or the save settings.
  gzipInput_ = bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x1F && static_cast<uint8_t>(bytes[1]) == 0x8B;
  if (gzipInput_) {
    if (!inflate_all(bytes, reading_->text)) {
      reading_.reset();
      BadFile();
      return false;
    }
  } else {
    reading_->text = std::move(bytes);
  }
  // Iterative: nesting costs heap, not stack. Numbers keep full precision; NaN literals accepted.
  constexpr unsigned kFlags =
      rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag;
  rapidjson::Document& doc = reading_->document;
  doc.Parse<kFlags>(reading_->text.data(), reading_->text.size());
  // Later code relies on this check: ReadProgress looks up "_pages" and takes its size without
  // testing again.
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("_pages") || !doc["_pages"].IsArray()) {
    reading_.reset();
    BadFile();
    return false;
  }
  // The parse was not in place, so the document has its own copies of the strings and the source
  // text can be released.
  reading_->text.clear();
  reading_->text.shrink_to_fit();
  // The root is the bottom entry of nodes_, and LeaveMember refuses to remove it.
  nodes_.push_back(&doc);
  cursors_.push_back(0);
  return true;
}

// Moves into a member of the current object. A missing member returns false without setting an
// error and leaves the position unchanged; each success needs a matching LeaveMember.
bool JSONFileSpecification::EnterMember(const char* name, bool) {
  if (ErrorCode() != 0 || nodes_.empty() || !name || !*name) return false;
  const rapidjson::Value& top = *as_value(nodes_.back());
  if (!top.IsObject()) return false;
  const auto it = top.FindMember(name);
  if (it == top.MemberEnd()) return false;
  nodes_.push_back(&it->value);
  cursors_.push_back(0);
  return true;
}

bool JSONFileSpecification::LeaveMember() {
  if (nodes_.size() <= 1) return false;
  nodes_.pop_back();
  cursors_.pop_back();
  return true;
}

// Moves into the next element of the current array. The array's own cursor advances before the
// element is entered, so after LeaveMember the next call continues with the following element.
bool JSONFileSpecification::EnterNextItem() {
  if (ErrorCode() != 0 || nodes_.empty()) return false;
  const rapidjson::Value& top = *as_value(nodes_.back());
  if (!top.IsArray() || cursors_.back() >= top.Size()) return false;
  const rapidjson::Value& item = top[static_cast<rapidjson::SizeType>(cursors_.back()++)];
  // Two entries mean the root and an array directly below it, normally "_pages", so this counts
  // pages as they are entered.
  if (nodes_.size() == 2) ++pagesRead_;
  nodes_.push_back(&item);
  cursors_.push_back(0);
  return true;
}

// The caller must first have entered the array of objects. Called with a page itself on top, it
// would leave that page and move on to the next one. When it returns false at the end, the
// position is the array, which the caller still has to leave.
bool JSONFileSpecification::NextObject() {
  // Leaves the object entered last (if any) and enters the next one that is not a page record.
  if (!nodes_.empty() && as_value(nodes_.back())->IsObject() && nodes_.size() >= 2 &&
      as_value(nodes_[nodes_.size() - 2])->IsArray())
    LeaveMember();
  while (EnterNextItem()) {
    const rapidjson::Value& item = *as_value(nodes_.back());
    if (!item.IsObject()) {
      LeaveMember();
      BadFile();
      return false;
    }
    const auto oo = item.FindMember("_oo");
    // A missing, non-numeric or zero "_oo" marks an ordinary object, which stays entered; any
    // other number marks the page's own record, which is skipped.
    if (oo == item.MemberEnd() || !oo->value.IsNumber() || oo->value.GetDouble() == 0) return true;
    LeaveMember();
  }
  return false;
}

bool JSONFileSpecification::HasMember(const char* name) {
  if (nodes_.empty() || !name) return false;
  const rapidjson::Value& top = *as_value(nodes_.back());
  return top.IsObject() && top.HasMember(name);
}

void JSONFileSpecification::MemberNames(std::vector<std::string>& out) {
  out.clear();
  if (nodes_.empty()) return;
  const rapidjson::Value& top = *as_value(nodes_.back());
  if (!top.IsObject()) return;
  for (auto it = top.MemberBegin(); it != top.MemberEnd(); ++it)
    out.emplace_back(it->name.GetString(), it->name.GetStringLength());
}

// Elements of an array, members of an object, 1 for a single value, and 0 when nothing is open.
int64_t JSONFileSpecification::ElementCount() {
  if (nodes_.empty()) return 0;
  const rapidjson::Value& top = *as_value(nodes_.back());
  if (top.IsArray()) return top.Size();
  if (top.IsObject()) return top.MemberCount();
  return 1;
}

// Counts pages entered, not finished: in the second of four pages it gives 0.5. Without a document
// or without pages it reports 1.
double JSONFileSpecification::ReadProgress() {
  if (!reading_) return 1.0;
  const rapidjson::Value& pages = reading_->document["_pages"];
  return pages.Size() == kNoSize ? 1.0 : static_cast<double>(pagesRead_) / pages.Size();
}

// Fills all count elements of destination and returns how many came from the file: with count 4,
// [7, 8] gives 7, 8 and two defaults, and returns 2. Surplus elements in the file are ignored. A
// missing member also returns 0, so only the error state tells it from damage. After a failed
// conversion the destination may be partly written.
int64_t JSONFileSpecification::ReadField(FieldKind kind, void* destination, int64_t count, const char* name,
                                         const void* def) {
  if (ErrorCode() != 0 || count < 1 || !destination || nodes_.empty()) return 0;
  const int width = field_width(kind);
  auto* out = static_cast<uint8_t*>(destination);
  auto fill_default = [&](int64_t from) {
    for (int64_t i = from; i < count; ++i) {
      if (def)
        std::memcpy(out + i * width, def, static_cast<size_t>(width));
      else
        std::memset(out + i * width, 0, static_cast<size_t>(width));
    }
  };
  // Without a name the current value itself is read, whole if it is an array; cursors_ plays no
  // part.
  const rapidjson::Value* value = as_value(nodes_.back());
  if (name && *name) {
    if (!value->IsObject()) {
      BadFile();
      return 0;
    }
    const auto it = value->FindMember(name);
    if (it == value->MemberEnd()) {
      fill_default(0);
      return 0;
    }
    value = &it->value;
  }
  if (!value->IsArray()) {
    if (!convert(*value, kind, out)) {
      BadFile();
      return 0;
    }
    fill_default(1);
    return 1;
  }
  const int64_t n = std::min<int64_t>(count, value->Size());
  for (int64_t i = 0; i < n; ++i)
    if (!convert((*value)[static_cast<rapidjson::SizeType>(i)], kind, out + i * width)) {
      BadFile();
      return 0;
    }
  fill_default(n);
  return n;
}

int64_t JSONFileSpecification::ReadRaw(void*, int64_t, const char*, int) {
  // A keyed file has no byte positions: a reader asking for raw bytes has met the wrong form.
  BadFile();
  return 0;
}

// A missing member returns false with no error, while a value that is not text marks the file as
// damaged.
bool JSONFileSpecification::ReadText(const char* name, std::string& out) {
  out.clear();
  if (ErrorCode() != 0 || nodes_.empty()) return false;
  const rapidjson::Value* value = as_value(nodes_.back());
  if (name && *name) {
    if (!value->IsObject()) return false;
    const auto it = value->FindMember(name);
    if (it == value->MemberEnd()) return false;
    value = &it->value;
  }
  // Undoes the one-element array that WriteText produces when arrays are forced.
  if (value->IsArray() && value->Size() == 1) value = &(*value)[0];
  if (!value->IsString()) {
    BadFile();
    return false;
  }
  out.assign(value->GetString(), value->GetStringLength());
  return true;
}
