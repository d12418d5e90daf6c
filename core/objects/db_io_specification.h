#pragma once
// DBIOSpecification: the I/O specification whose bytes live in a blob (a named binary object) of
// a series database. It opens the database through the database library (logins, handles kept
// by database windows, the one-time copyright notice of licensed formats, format preferences),
// reads and writes one object's record as a blob, and turns the library's errors into the
// program's own.
#include <cstdint>
#include <memory>
#include <string>

#include "core/objects/database_client.h"
#include "core/objects/io_specification.h"

class DBIOSpecification : public IOSpecification {
public:
  // From a database text (alias, registry entry or path with options) and the size of the object
  // to be written (-1 when unknown).
  DBIOSpecification(const std::string& databaseText, int32_t blobSize);
  DBIOSpecification(const std::string& databaseText, const std::string& second, int32_t blobSize);
  ~DBIOSpecification() override;

  void SetFromSpec(const DatabaseSpec& spec, int32_t blobSize);

  void Close() override;
  bool OpenUpdate(bool create, bool binary, bool overwrite, std::shared_ptr<ByteStream> stream, int attempts) override;
  bool OpenRead(bool binary) override;
  void SetName(const vstring& text) override;
  bool SeekWrite(int64_t offset, SeekOrigin origin) override;
  bool SeekRead(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override;
  int64_t Tell() override;
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override;
  int64_t WriteRaw(const void* source, int64_t n, int flags) override;
  void SetOwner(object* owner) override;
  void NotifyWritten(object* owner) override;
  int RecordTypeCode(int code) override;

  // Opens the database: the handle, or a negative value with the error pending.
  int Open(bool write);
  // 1 when the library reports no error; else 0 with the mapped program error raised.
  int MapLibraryError();
  bool AliasToName(const std::string& alias, std::string& name) const;
  bool NameToAlias(const std::string& name, std::string& alias) const;
  bool SameDatabase(const DBIOSpecification& other) const;

  const DatabaseSpec& Spec() const { return spec_; }
  const std::string& QueryText() const { return queryText_; }
  int Handle() const { return databaseHandle_; }
  bool HandleKept() const { return handleKept_ != 0; }
  int LastLibraryError() const { return lastLibraryError_; }
  const int32_t* RecordFileStats() const { return recordFileStats_; }
  int LinkType() const { return linkType_; }

private:
  bool OpenBlob(int mode);
  bool Seek(int64_t offset, SeekOrigin origin);
  void ReadRecordFileStats(int32_t stats[3]);
  void FlushToWindows();
  bool ExchangeFormatPreferences(int format);
  void ShowCopyrightNotice(int format);

  int32_t databaseHandle_ = -1;
  int32_t blobOpen_ = 0;
  int32_t blobSize_ = -1;
  int32_t lastLibraryError_ = 0;
  int32_t handleKept_ = 0;
  int32_t recordFileStats_[3] = {-1, 0, 0};
  std::shared_ptr<DatabaseAliasMap> aliasMap_;
  DatabaseSpec spec_;
  std::string queryText_;
  int32_t linkType_ = -1;
  bool resolved_ = false;
};

// Whether a prune of the link cache is pending (the library asked for one).
bool database_prune_pending();

// Process-wide scopes that batch the database reads (or writes) of one command: only the
// outermost scope caches. Used as the condition of a loop around the command's work:
//   for (DatabaseReadCache cache(true); cache.Step();) { ...work... }
class DatabaseCacheScope {
public:
  DatabaseCacheScope(const DatabaseCacheScope&) = delete;
  DatabaseCacheScope& operator=(const DatabaseCacheScope&) = delete;
  // True while the work must run (again).
  bool Step();
  void Finish();

protected:
  DatabaseCacheScope(bool enabled, int& depth);
  ~DatabaseCacheScope();
  // The library calls of the kind: start collecting; after the first run, fetch or write what
  // was collected (true when the work must run once more); undo the cache.
  virtual void Begin() = 0;
  virtual bool AfterFirstRun() = 0;
  virtual void Undo() = 0;

private:
  int& depth_;
  bool enabled_ = false;  // enabled and outermost: this scope caches
  int state_ = -1;
  int calls_ = 0;
};

class DatabaseReadCache final : public DatabaseCacheScope {
public:
  explicit DatabaseReadCache(bool enabled);
  ~DatabaseReadCache() { Finish(); }

private:
  void Begin() override;
  bool AfterFirstRun() override;
  void Undo() override;
};

class DatabaseWriteCache final : public DatabaseCacheScope {
public:
  explicit DatabaseWriteCache(bool enabled);
  ~DatabaseWriteCache() { Finish(); }

private:
  void Begin() override;
  bool AfterFirstRun() override;
  void Undo() override;
};

// Makes the file layer read and write database objects through this specification.
void register_database_io_specification();
