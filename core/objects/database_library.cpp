/*
 * Chooses the database library in force and counts the calls running inside it. Until one is
 * installed, a static fallback refuses opens and blob work, yet reports success for cache
 * requests, so cache scopes can run without raising an error. Its failures go through one error
 * number that stays set until ClearError. DatabaseLibraryCall raises the counter for its lifetime,
 * so nested calls add up and the library counts as idle only when all have ended.
 */
#include "core/objects/database_library.h"

#include <atomic>

namespace {

// No database library in this build: every open fails, everything else has nothing to act on.
class UnavailableDatabaseLibrary final : public DatabaseLibrary {
public:
  bool OpenDatabaseEx(int* handle, int, const std::string&, bool, int, const std::string&, const std::string&,
                      const std::string&) override {
    *handle = -1;
    // Callers read the reason through ErrorNumber after the false result, so it must be set before
    // returning.
    error_ = kDbLibNotAvailable;
    return false;
  }
  bool CloseDatabase(int) override { return Fail(); }
  int FilenameToFormat(const std::string&) override { return 1; }
  uint32_t FormatAttributes(int) override { return 0; }
  std::string FormatShortName(int) override { return "tdb"; }
  std::string FormatDescription(int) override { return "Tabrix database"; }
  int FormatType(int) override { return 1; }
  int LinkType(int) override { return -1; }
  bool RecordFileStats(int, int32_t stats[3]) override {
    stats[0] = -1;
    return Fail();
  }
  bool PruneDatabase(int, int) override { return Fail(); }
  bool ConfigureFormatPreferences(int, const std::string&, const std::string&, const std::string&,
                                  std::string&) override {
    return Fail();
  }
  bool OpenBlob(int, const std::string&, int, int32_t*) override { return Fail(); }
  bool CloseBlob(int) override { return Fail(); }
  bool SeekBlob(int, int64_t, int, int64_t*) override { return Fail(); }
  // Fail() always returns false, so the result is always -1; the call is there to record the error
  // number.
  int64_t ReadBlob(int, void*, int64_t) override { return Fail() ? 0 : -1; }
  int64_t WriteBlob(int, const void*, int64_t) override { return Fail() ? 0 : -1; }
  std::string LastRecordWritten(int) override { return std::string(); }
  bool PinDatabase(int, int) override { return true; }
  bool RefreshMemcache(int, int, const std::string&, int, int, int* count) override {
    // The cache calls accept a null count; when one is given, zero tells the caller that nothing
    // was fetched or flushed.
    if (count) *count = 0;
    return true;
  }
  bool SetMemcacheMode(uint32_t, uint32_t) override { return true; }
  bool FlushMemcache(int, int, int, int, int, int* count) override {
    if (count) *count = 0;
    return true;
  }
  int ErrorNumber() override { return error_; }
  std::string ErrorMessage() override {
    return error_ ? "The series database library is not available in this build of Tabrix" : std::string();
  }
  void ClearError() override { error_ = 0; }

private:
  bool Fail() {
    error_ = kDbLibNotAvailable;
    return false;
  }
  int error_ = 0;
};

DatabaseLibrary*& installed() {
  static DatabaseLibrary* library = nullptr;
  return library;
}

// Atomic because the count belongs to the whole process, and scopes on several threads may change
// it at once.
std::atomic<int>& depth() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

DatabaseLibrary& database_library() {
  static UnavailableDatabaseLibrary unavailable;
  DatabaseLibrary* library = installed();
  return library ? *library : unavailable;
}

void set_database_library(DatabaseLibrary* library) { installed() = library; }

int database_library_depth() { return depth().load(); }
DatabaseLibraryCall::DatabaseLibraryCall() { depth().fetch_add(1); }
DatabaseLibraryCall::~DatabaseLibraryCall() { depth().fetch_sub(1); }
