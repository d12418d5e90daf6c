#pragma once
// workIOFile: one open workfile file, read or written. It owns the page header, the object
// table of the current page and the I/O specification through which every byte passes.
//
// Reading trusts nothing in the file: every count, length and position read is checked against
// the file's size before use, and a file that does not hold up is error 51 (or a short read,
// error 2101), never a crash.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/objects/io_specification.h"
#include "core/objects/obj_entry.h"

class object;
class ObjectHolder;

inline constexpr int32_t kWriterVersion = 801090;
inline constexpr const char* kMagicWorkfile = "New Quilbran Workfile";
inline constexpr const char* kMagicSingle = "Tabrix File";
inline constexpr const char* kMagicCompressed = "Tabrix File V01";
inline constexpr const char* kSizePassName = "xxxx_Size_xxxx";

// The calendar sub-record (18 bytes) and the frequency specification (32 bytes) of a page header;
// the page writer fills them.
struct FreqV4Record {
  int16_t freqV4 = 0;
  int16_t cycle = 0;
  int16_t colons = 0;
  int32_t base[3] = {};
};
struct FreqSpecRecord {
  double anchor = 0;
  int16_t unit = 0;
  int16_t multiplier = 0;
  int32_t words[5] = {};
};

struct WorkfileHeader {
  char id[22] = {};
  uint8_t byteOrder = 0;
  uint8_t singleObject = 0;
  uint16_t versionMajor = 0;
  uint16_t versionMinor = 0;
  uint64_t descriptionPosition = 0;
  uint32_t descriptionLength = 0;
  int16_t objectType = 0;
  // page form
  uint8_t activePage = 0;
  ObjEntry tableHeader;
  // single-object form: the object's own entry
  NobEntry single;
  // both
  uint8_t euroDate = 0;
  int32_t pageRecordIndex = 0;
  uint32_t lastUpdate = 0;
  FreqV4Record freqV4;
  int32_t range = 0;
  uint64_t nextPage = 0;
  FreqSpecRecord freqSpec;

  // major x 100000 + minor; a damaged major word cannot overflow it.
  int32_t Version() const {
    const int64_t v = int64_t{versionMajor} * 100000 + versionMinor;
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
  }
};

// Binary sizes of the header in its two forms.
int header_binary_size(bool singleObject, bool wide);
// The form a header is written in: wide when forced or when a position needs 64 bits.
bool header_needs_wide(const WorkfileHeader& h, HeaderForm form);
// Encodes into out (at least 200 bytes); returns the size.
int encode_header(const WorkfileHeader& h, HeaderForm form, uint8_t* out);
// Decodes a binary header from avail bytes: 0 on success, else the error code to raise. With
// withFreqSpec clear the trailing frequency specification is not read.
int32_t decode_header(const uint8_t* in, size_t avail, WorkfileHeader& h, bool withFreqSpec);

class IElementWrite {
public:
  virtual void WriteElement(IOSpecification& spec) = 0;

protected:
  ~IElementWrite() = default;
};

class workIOFile {
public:
  enum Mode { kRead = 0, kWriteExisting = 1, kCreate = 2 };

  // Path form: chooses the I/O target from the object name and the path's extension.
  workIOFile(const vstring& path, int mode, int32_t capacity, const char* objectName, uint8_t byteOrder,
             object* owner, bool singleObjectRequest, const char* pageName, bool lastPage, int32_t count);
  // Stream form: object copies through memory.
  workIOFile(std::shared_ptr<ByteStream> stream, int mode, int32_t capacity, uint8_t byteOrder, object* owner,
             const char* name, int32_t checkIntervalMs);
  // Over a given specification (opened here as the mode says).
  workIOFile(std::unique_ptr<IOSpecification> spec, int mode, int32_t capacity, object* owner, bool singleObject,
             bool lastPage);
  virtual ~workIOFile();
  workIOFile(const workIOFile&) = delete;
  workIOFile& operator=(const workIOFile&) = delete;

  virtual int ByteOrder() const { return header_.byteOrder; }
  virtual int32_t Version() const { return header_.Version(); }
  bool Swapped() const { return header_.byteOrder != 0; }

  bool ResetHeader(int32_t capacity, const char* pageName, bool lastPage, int32_t count);
  bool LoadHeader();
  bool ReadHeader();
  bool WriteHeader(HeaderForm form);
  bool WriteTable();
  bool Finish();
  bool IntervalElapsed();

  // Object table.
  NobEntry GetEntry(int32_t index);
  int32_t AddTableEntry(const NobEntry& entry);
  uint64_t AppendEntryHeader(const ObjEntry& entry, bool keyed);
  NobTable* Table() { return table_.get(); }

  // Records.
  int64_t WriteEntry(ObjEntry* entry, int type, IElementWrite* header, int64_t headerLength, const void* data,
                     int64_t dataLength, int64_t count, bool flag, FieldKind dataKind = FieldKind::Bytes);
  // Reads n bytes at position after checking they lie inside the file (error 51 otherwise).
  bool ReadAt(uint64_t position, int64_t n, void* destination, const char* label);
  // Reads the binary record header stored at position.
  bool ReadEntryHeaderAt(uint64_t position, ObjEntry& entry, int* bytesUsed = nullptr);
  // Error 51 unless [position, position + length) lies inside the file being read.
  bool CheckSpan(uint64_t position, uint64_t length);
  int64_t FileSize() const { return fileSize_; }

  // Builds the object of a record header's type from its record (the object transfer).
  object* TransferObject(const ObjEntry& entry, object* parent, bool embedded);
  // Reads one object of the page by table index; null (with the error set) when it fails.
  object* ReadObject(int32_t index, bool embedded);

  // The page objects are read into (set by the page reader); loaded objects take their names there.
  void SetLoadTarget(ObjectHolder* page) { loadTarget_ = page; }
  ObjectHolder* LoadTarget() const { return loadTarget_; }

  IOSpecification& Spec() { return *spec_; }
  bool IsBinary() const { return spec_->IsBinary(); }
  WorkfileHeader& Header() { return header_; }
  bool IsCreate() const { return create_; }
  bool IsSingleObject() const { return singleObject_; }
  object* Owner() const { return owner_; }
  uint64_t PageHeaderPosition() const { return pageHeaderPosition_; }
  void SetPageHeaderPosition(uint64_t p) { pageHeaderPosition_ = p; }
  bool IsLastPage() const { return lastPage_; }
  void SetDescription(uint64_t position, int64_t lengthMinusOne) {
    descriptionPosition_ = position;
    descriptionLength_ = lengthMinusOne;
  }
  uint64_t DescriptionPosition() const { return descriptionPosition_; }
  int64_t DescriptionLength() const { return descriptionLength_; }
  int64_t LoadMilliseconds() const { return loadMs_; }
  // The compressed-save setting: magic "Tabrix File V01".
  void SetCompressed(bool on) { compressed_ = on; }

  static int LiveCount() { return liveCount_.load(); }

private:
  void OpenForWrite(const char* pageName, int32_t capacity, bool lastPage, int32_t count);
  void OpenForRead();
  bool ReadTable(uint64_t position);
  bool ReadKeyedHeader();
  void WriteKeyedHeader();
  bool WriteTableBody();

  std::unique_ptr<IOSpecification> spec_;
  WorkfileHeader header_;
  std::unique_ptr<NobTable> table_;
  vstring objectName_;
  object* owner_ = nullptr;
  ObjectHolder* loadTarget_ = nullptr;
  bool singleObject_ = false;
  bool create_ = false;
  bool lastPage_ = true;
  bool compressed_ = false;
  uint64_t pageHeaderPosition_ = 0;
  uint64_t descriptionPosition_ = 0;
  int64_t descriptionLength_ = -1;
  int64_t documentHandle_ = 0;
  int64_t pageHandle_ = 0;
  int64_t loadMs_ = 0;
  int64_t fileSize_ = 0;
  int32_t checkIntervalMs_ = 0;
  std::chrono::steady_clock::time_point intervalStart_{};
  bool intervalStarted_ = false;
  static std::atomic<int> liveCount_;
};

// The keyed members of a table entry (inside the object's element of the page's object list).
void write_keyed_entry(IOSpecification& spec, const NobEntry& entry);
void read_keyed_entry(IOSpecification& spec, NobEntry& entry);

// Factories of the specifications that higher layers own: the keyed (JSON) form and the database
// blob. Without one, such a target fails with error 46.
using KeyedSpecFactory = std::function<std::unique_ptr<IOSpecification>()>;
using DatabaseSpecFactory =
    std::function<std::unique_ptr<IOSpecification>(const vstring& databaseText, const vstring& objectName, int64_t size)>;
void set_keyed_spec_factory(KeyedSpecFactory factory);
void set_database_spec_factory(DatabaseSpecFactory factory);

// The page and object names that error texts of the record layer name (process-wide).
void set_error_context_page(const vstring& name);
void set_error_context_object(const vstring& name);
const vstring& error_context_page();
const vstring& error_context_object();

// The bytes an object takes in a single-object file (the size-only pass); -1 when it fails.
int64_t measure_object_size(object& obj);
