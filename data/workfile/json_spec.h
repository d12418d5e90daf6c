#pragma once
// JSONFileSpecification: the keyed I/O specification of ".wf2" workfiles (and saves to ".json").
// The typed field calls of the record layer become JSON members, arrays and values on the way
// out, and are looked up by name in the parsed document on the way in.
//
// Writing goes straight from the caller's arrays to a streaming writer (plain or gzip, indented
// or compact) into a temporary file beside the target, which replaces the target only when the
// whole document was written without error and ended (EndDocument) before Close. Reading trusts nothing: the file and its inflated
// text are bounded in size, the parse is iterative (no recursion on nesting), and every number
// converted to a narrower type is checked; a damaged file is error 51, never a crash.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/io_specification.h"
#include "data/workfile/json_writer.h"
#include "libs/common/files/staged_file.h"

// Process-wide save settings of keyed workfiles: gzip compression and compact (unindented) text.
struct JsonSaveSettings {
  bool gzip = false;
  bool compact = false;
};
const JsonSaveSettings& json_save_settings();
void set_json_save_settings(const JsonSaveSettings& settings);

// While one exists, single values are written as arrays of one and never omitted at their
// default (the data block of an object).
class JsonForceArrays {
public:
  JsonForceArrays();
  ~JsonForceArrays();
  JsonForceArrays(const JsonForceArrays&) = delete;
  JsonForceArrays& operator=(const JsonForceArrays&) = delete;
  static bool Active();
};

// The largest keyed workfile read, on disk and after inflating.
inline constexpr uint64_t kMaxJsonFileBytes = uint64_t{1} << 31;

// Installs the factory of core/objects' keyed specification (idempotent).
void register_json_file_specification();

class JSONFileSpecification final : public IOSpecification {
public:
  JSONFileSpecification();
  ~JSONFileSpecification() override;

  void Close() override;
  // Opens the target for writing (through a temporary file); the stream is ignored.
  bool OpenUpdate(bool create, bool binary, bool overwrite, std::shared_ptr<ByteStream> stream, int attempts) override;
  bool OpenWrite(bool overwrite, int attempts);
  // Reads and parses the whole file; error 51 when it is not a keyed workfile document.
  bool OpenRead(bool binary) override;
  void SetName(const vstring& text) override;

  int64_t ReadField(FieldKind kind, void* destination, int64_t count, const char* name, const void* def) override;
  int64_t WriteField(FieldKind kind, const void* source, int64_t count, const char* name, const void* def) override;
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override;
  int64_t WriteRaw(const void* source, int64_t n, int flags) override { return 0; }
  bool ReadText(const char* name, std::string& out) override;
  void WriteText(const char* name, const std::string& text) override;

  bool IsBinary() const override { return false; }
  int64_t BeginDocument() override;
  void EndDocument(int64_t depth) override;
  int64_t BeginPage(const char* pageName) override;
  int64_t BeginObject(const char* name) override;
  // value: flush the writer after closing.
  void EndObject(int64_t depth, int64_t value) override;
  int64_t BeginArray(const char* name) override;
  void EndArray(int64_t depth) override;
  void SetElementKey(const char* name) override { pendingName_ = name ? name : ""; }
  void Flush();

  // Reading: the root's "_pages" array is walked with EnterMember/EnterNextItem.
  bool NextObject() override;
  bool EnterMember(const char* name, bool flag) override;
  bool LeaveMember() override;
  bool EnterNextItem() override;
  bool HasMember(const char* name) override;
  void MemberNames(std::vector<std::string>& out) override;
  int64_t ElementCount() override;
  double ReadProgress() override;
  // The depth of entered members (0 at the root).
  size_t Depth() const { return nodes_.size(); }

  bool GzipInput() const { return gzipInput_; }

private:
  enum class Level : uint8_t { Document, Page, Object, Array };
  void NextKey(const char* name, const char* prefix);
  bool InsideArray() const { return !arrayFlags_.empty() && arrayFlags_.back(); }
  void Push(Level kind, bool array);
  void PopLevel(bool array);
  void CloseTo(int64_t depth);
  void BadFile();
  template <typename T>
  int64_t WriteValues(const T* values, int64_t n, const char* name, const T* def, bool dates);
  void WriteValue(double v) { writer_->Double(v); }
  void WriteValue(float v) { writer_->Double(static_cast<double>(v)); }
  void WriteValue(uint64_t v) { writer_->Uint64(v); }
  void WriteValue(int64_t v) { writer_->Int64(v); }
  void WriteValue(uint32_t v) { writer_->Uint(v); }
  void WriteValue(int32_t v) { writer_->Int(v); }
  void WriteValue(uint16_t v) { writer_->Uint(v); }
  void WriteValue(int16_t v) { writer_->Int(v); }
  void WriteValue(uint8_t v) { writer_->Uint(v); }

  struct Reading;
  tabrix::common::StagedFile staged_;  // the file a save writes, replacing the target when complete
  std::FILE* file_ = nullptr;          // the stream of staged_
  bool complete_ = false;  // EndDocument has closed the root
  std::unique_ptr<JsonFileWriter> output_;
  ICommonWriter* writer_ = nullptr;
  std::string pendingName_;
  std::string keyText_;
  std::vector<int32_t> counters_;
  std::vector<bool> arrayFlags_;
  std::vector<Level> kinds_;
  bool gzipInput_ = false;
  uint64_t fileSize_ = 0;
  std::unique_ptr<Reading> reading_;
  std::vector<const void*> nodes_;   // entered values (rapidjson values)
  std::vector<size_t> cursors_;      // the next item of each entered value that is an array
  size_t pagesRead_ = 0;
};
