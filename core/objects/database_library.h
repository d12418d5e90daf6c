#pragma once
// What the object store needs of the series-database library: opening databases, blobs (the
// named binary objects that hold object records), formats, statistics, alias maps and the memory
// cache, named after the library's exports. The program installs the library's forwarders at
// start-up; until a database library is part of the build, the default answers every open with
// the library's "not available" failure, which the caller turns into error 477.
#include <cstdint>
#include <memory>
#include <string>

// An alias map of a database: object names in the program (left side) against names in the
// database (right side). Shared by the I/O specification, the login and the database window.
class DatabaseAliasMap {
public:
  virtual ~DatabaseAliasMap() = default;
  virtual bool LookupByLhs(const std::string& lhs, std::string& rhs) = 0;
  virtual bool LookupByRhs(const std::string& rhs, std::string& lhs) = 0;
  virtual bool Insert(const std::string& lhs, const std::string& rhs) = 0;
  virtual bool Save(const std::string& path) = 0;
};

// Format attribute bits.
inline constexpr uint32_t kDbFormatNeedsPassword = 0x1;
inline constexpr uint32_t kDbFormatNeedsUser = 0x2;
inline constexpr uint32_t kDbFormatCopyrighted = 0x100000;
inline constexpr uint32_t kDbFormatUnavailable = 0x200000;

// Library error numbers the program treats specially.
inline constexpr int kDbLibLoginRefused = 202;
inline constexpr int kDbLibLoginRefused2 = 304;
inline constexpr int kDbLibNotFound = 104;
inline constexpr int kDbLibExists = 106;
inline constexpr int kDbLibIllegalName = 500;
inline constexpr int kDbLibObjectNotFound = 501;
inline constexpr int kDbLibObjectExists = 502;
inline constexpr int kDbLibUpToDate = 512;
inline constexpr int kDbLibCancelled = 902;
inline constexpr int kDbLibPruneRequested = 1400;
inline constexpr int kDbLibAddedToRefresh = 1528;
inline constexpr int kDbLibFormatSpecific = 1603;
inline constexpr int kDbLibNeedsPreferences = 1612;
inline constexpr int kDbLibNotAvailable = 9001;

class DatabaseLibrary {
public:
  virtual ~DatabaseLibrary() = default;

  // Every call answers false (or a negative count) when it fails and leaves the library's error
  // number and message for ErrorNumber and ErrorMessage.
  virtual bool OpenDatabaseEx(int* handle, int format, const std::string& path, bool write, int timeoutMs,
                              const std::string& server, const std::string& user, const std::string& password) = 0;
  virtual bool CloseDatabase(int handle) = 0;
  virtual int FilenameToFormat(const std::string& path) = 0;
  virtual uint32_t FormatAttributes(int format) = 0;
  virtual std::string FormatShortName(int format) = 0;
  virtual std::string FormatDescription(int format) = 0;
  virtual int FormatType(int handle) = 0;
  virtual int LinkType(int handle) = 0;
  virtual bool RecordFileStats(int handle, int32_t stats[3]) = 0;
  virtual bool PruneDatabase(int handle, int percentKept) = 0;
  virtual bool ConfigureFormatPreferences(int format, const std::string& server, const std::string& user,
                                          const std::string& password, std::string& text) = 0;

  // Blobs: mode 0 read-only, 1 read-write (new), 2 read-write (replace); size in and out.
  virtual bool OpenBlob(int handle, const std::string& name, int mode, int32_t* size) = 0;
  virtual bool CloseBlob(int handle) = 0;
  virtual bool SeekBlob(int handle, int64_t offset, int origin, int64_t* position) = 0;
  virtual int64_t ReadBlob(int handle, void* destination, int64_t n) = 0;
  virtual int64_t WriteBlob(int handle, const void* source, int64_t n) = 0;
  virtual std::string LastRecordWritten(int handle) = 0;

  // The memory cache (handle -1: every open database).
  virtual bool PinDatabase(int handle, int pin) = 0;
  virtual bool RefreshMemcache(int handle, int operation, const std::string& text, int a, int b, int* count) = 0;
  virtual bool SetMemcacheMode(uint32_t mask, uint32_t mode) = 0;
  virtual bool FlushMemcache(int handle, int operation, int a, int b, int c, int* count) = 0;

  virtual int ErrorNumber() = 0;
  virtual std::string ErrorMessage() = 0;
  virtual void ClearError() = 0;
};

// The library in force, and installing one (null: back to the default without databases).
DatabaseLibrary& database_library();
void set_database_library(DatabaseLibrary* library);

// The process-wide count of calls inside the database library (busy while positive).
int database_library_depth();
class DatabaseLibraryCall {
public:
  DatabaseLibraryCall();
  ~DatabaseLibraryCall();
  DatabaseLibraryCall(const DatabaseLibraryCall&) = delete;
  DatabaseLibraryCall& operator=(const DatabaseLibraryCall&) = delete;
};
