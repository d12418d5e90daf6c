/*
 * Reads and writes program objects as blobs in a series database. An open call obtains a database
 * handle, borrowed from a window or opened with a saved or prompted login, and then opens the blob
 * named by the short name; reads, writes and seeks act on that blob until Close or FlushToWindows.
 * Library failures pass through MapLibraryError into the program's error state, and most
 * operations do nothing while an error is set. The cache scopes wrap a piece of work that may be
 * run twice, first to collect requests and then to use the fetched data.
 */
#include "core/objects/db_io_specification.h"

#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/workio_file.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::upper_ascii;

namespace {

constexpr int kOpenTimeoutMs = 3000;
constexpr int kProgramPercentKept = 67;
constexpr const char* kCopyrightSuffix = "_copyright";

// Raised by MapLibraryError and lowered by prune_now. The flag is shared by the process, so a
// request met by one specification may be served when another closes.
bool& prune_pending() {
  static bool pending = false;
  return pending;
}

// Rests at -1, so the first scope's increment gives 0, which marks it as the outermost. Reading
// and writing have separate counters, so a read scope inside a write scope can still cache.
int& read_cache_depth() {
  static int depth = -1;
  return depth;
}

int& write_cache_depth() {
  static int depth = -1;
  return depth;
}

// The part of a library message between its first two single quotes (the whole text without).
std::string quoted_part(const std::string& message) {
  const size_t first = message.find('\'');
  if (first == std::string::npos) return message;
  const size_t second = message.find('\'', first + 1);
  if (second == std::string::npos) return message;
  // In "file 'us.tdb' missing" the quotes stand at 5 and 12, which gives the 6 characters
  // "us.tdb".
  return message.substr(first + 1, second - first - 1);
}

int library_origin(SeekOrigin origin) {
  return origin == SeekOrigin::Current ? 1 : origin == SeekOrigin::End ? 2 : 0;
}

void prune_now(int handle) {
  // Lowered before asking, so a declined or failed prune is not tried again at the next close.
  prune_pending() = false;
  const int kept = in_program() ? kProgramPercentKept : database_client().AskPrunePercentKept();
  if (kept < 0) return;
  DatabaseLibraryCall call;
  if (!database_library().PruneDatabase(handle, kept)) {
    DatabaseLibrary& lib = database_library();
    SetErrorText(kErrDatabaseError, vstring(), vstring(lib.ErrorMessage()));
    lib.ClearError();
  }
}

// Logins are recorded under the path without its extension for native databases, and with a
// final "." for format 2.
std::string login_key(std::string path, int format) {
  if (format == 1) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // The dot must follow the last slash: "/data/us.tdb" becomes "/data/us", while
    // "/data/v1.2/bank" keeps its directory name whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  } else if (format == 2 && path.find('.') == std::string::npos) {
    path += '.';
  }
  return path;
}

}  // namespace

bool database_prune_pending() { return prune_pending(); }

DBIOSpecification::DBIOSpecification(const std::string& databaseText, int32_t blobSize) {
  DatabaseSpec spec;
  // Only a text that resolves reaches SetFromSpec, which sets resolved_; OpenRead and OpenUpdate
  // refuse to work without it.
  if (database_client().ResolveSpec(databaseText, nullptr, spec)) SetFromSpec(spec, blobSize);
}

DBIOSpecification::DBIOSpecification(const std::string& databaseText, const std::string& second, int32_t blobSize) {
  DatabaseSpec spec;
  if (database_client().ResolveSpec(databaseText, &second, spec)) SetFromSpec(spec, blobSize);
}

DBIOSpecification::~DBIOSpecification() {
  Close();
  aliasMap_.reset();
}

// Forgets the handle and blob state without closing them, so call it only while nothing is open.
void DBIOSpecification::SetFromSpec(const DatabaseSpec& spec, int32_t blobSize) {
  aliasMap_.reset();
  spec_ = spec;
  // Completes the specification's own copy, and must run before name_ is taken from the path.
  database_client().CompleteSpec(spec_);
  name_ = vstring(spec_.path);
  blobSize_ = blobSize;
  linkType_ = -1;
  databaseHandle_ = -1;
  blobOpen_ = 0;
  handleKept_ = 0;
  resolved_ = true;
}

// Returns the handle, or a negative number on failure. A window's handle is tried first; otherwise
// the saved login fills gaps, the format's requirements are met, and the library open is repeated
// as long as a dialog or a preferences exchange can cure its failure.
int DBIOSpecification::Open(bool write) {
  DatabaseClient& client = database_client();
  DatabaseLibrary& lib = database_library();
  if (spec_.path.empty() && spec_.alias.empty()) {
    SetError(kErrNoDatabaseSpecified);
    return -1;
  }
  DatabaseWindowHandle window;
  if (client.FindWindowHandle(spec_, window) && window.handle >= 0) {
    databaseHandle_ = window.handle;
    recordFileStats_[0] = -1;
    // Marks the handle as borrowed, which keeps Close from closing it under the window.
    handleKept_ = 1;
    linkType_ = window.linkType;
    if (window.aliasMap && window.aliasMap != aliasMap_) aliasMap_ = window.aliasMap;
    return databaseHandle_;
  }
  DatabaseLibraryCall call;
  int format = spec_.format;
  if (format == 0) format = lib.FilenameToFormat(spec_.path);
  const DatabaseLogin* login = client.FindLogin(login_key(spec_.path, format), spec_.server);
  if (login) {
    if (spec_.user.empty()) spec_.user = login->spec.user;
    // The saved password is used only with the user it was saved for; if the spec names a
    // different user, the password stays empty and may be asked for.
    if (equal_ignoring_case(spec_.user, login->spec.user) && spec_.password.empty()) spec_.password = login->spec.password;
    if (login->aliasMap && login->aliasMap != aliasMap_) aliasMap_ = login->aliasMap;
  }
  const uint32_t attributes = lib.FormatAttributes(format);
  if (attributes & kDbFormatUnavailable) {
    // The design opens nothing and answers quietly; a failed open is reported here.
    SetErrorText(kErrDatabaseError, vstring(), vstring("the database format of " + spec_.path + " is not available"));
    return -1;
  }
  if (attributes & kDbFormatCopyrighted) ShowCopyrightNotice(format);
  while (((attributes & kDbFormatNeedsPassword) && spec_.password.empty()) ||
         ((attributes & kDbFormatNeedsUser) && spec_.user.empty())) {
    // The user name is asked for only when it is missing. The loop repeats until the required
    // fields are filled, and a cancelled dialog ends it with the silent error.
    if (!client.RunLoginDialog(spec_, spec_.user.empty())) {
      SetError(kErrSilent);
      return -1;
    }
  }
  int handle = -1;
  while (!lib.OpenDatabaseEx(&handle, format, spec_.path, write, kOpenTimeoutMs, spec_.server, spec_.user,
                             spec_.password)) {
    const int code = lib.ErrorNumber();
    if (code == kDbLibLoginRefused || code == kDbLibLoginRefused2) {
      // The old error is cleared before the retry, so that a later ErrorNumber reflects the new
      // attempt.
      lib.ClearError();
      if (!client.RunLoginDialog(spec_, code == kDbLibLoginRefused)) {
        SetError(kErrSilent);
        return -1;
      }
      continue;
    }
    if (code == kDbLibNeedsPreferences) {
      lib.ClearError();
      // True means the preferences are now in place and the open is worth repeating; on false the
      // error has already been set.
      if (ExchangeFormatPreferences(format)) continue;
      return -1;
    }
    if (code == kDbLibFormatSpecific && format >= 50 && format <= 99) return MapLibraryError() ? 0 : -1;
    MapLibraryError();
    handle = -1;
    break;
  }
  if (login) {
    spec_ = login->spec;
  } else if (handle >= 0) {
    // Recorded only after a successful open, so refused credentials are not saved. The key is
    // built with the same function as the lookup above.
    client.RegisterLogin(login_key(spec_.path, format), spec_, aliasMap_);
  }
  if (handle >= 0) {
    // The library's answer for the open handle replaces the format guessed from the file name;
    // RecordTypeCode depends on it. A link type is asked for only with native format 1.
    spec_.format = lib.FormatType(handle);
    linkType_ = spec_.format == 1 ? lib.LinkType(handle) : -1;
  }
  databaseHandle_ = handle;
  return handle;
}

void DBIOSpecification::ShowCopyrightNotice(int format) {
  DatabaseClient& client = database_client();
  DatabaseLibrary& lib = database_library();
  // A short name "tdb" gives the key "tdb_copyright". The stored date takes the place of "none",
  // so the notice appears once per format for as long as the preference is kept.
  const std::string key = lib.FormatShortName(format) + kCopyrightSuffix;
  if (client.ReadPreference(key) != "none") return;
  client.ShowInformation("The " + lib.FormatDescription(format) +
                         " contains copyrighted data. Permission to use these data should be obtained from their "
                         "rightful owners.");
  client.WritePreference(key, client.TodayText());
}

bool DBIOSpecification::ExchangeFormatPreferences(int format) {
  DatabaseClient& client = database_client();
  DatabaseLibrary& lib = database_library();
  // Repeats only after a refused login that the user has answered with new credentials; success,
  // cancelling and other failures leave the loop.
  while (true) {
    std::string text;
    if (lib.ConfigureFormatPreferences(format, spec_.server, spec_.user, spec_.password, text)) {
      if (!text.empty()) client.WritePreference(lib.FormatShortName(format), text);
      return true;
    }
    const int code = lib.ErrorNumber();
    // Number and message are both fetched before ClearError, which would wipe them.
    const std::string message = lib.ErrorMessage();
    lib.ClearError();
    if (code == kDbLibLoginRefused || code == kDbLibLoginRefused2) {
      if (!client.RunLoginDialog(spec_, code == kDbLibLoginRefused)) {
        SetError(kErrSilent);
        return false;
      }
      continue;
    }
    if (code == kDbLibCancelled) {
      SetError(kErrSilent);
      return false;
    }
    SetErrorText(kErrDatabaseError, vstring(), vstring(message));
    ReportError();
    return false;
  }
}

// Turns the pending library error into a program error and clears it in the library. Returns 0
// when a program error was set, and 1 when there was nothing to report: no library error, or a
// mere prune request. lastLibraryError_ keeps the number afterwards.
int DBIOSpecification::MapLibraryError() {
  DatabaseLibrary& lib = database_library();
  lastLibraryError_ = lib.ErrorNumber();
  if (lastLibraryError_ == 0) return 1;
  const std::string message = lib.ErrorMessage();
  lib.ClearError();
  const std::string quoted = quoted_part(message);
  switch (lastLibraryError_) {
    case kDbLibNotFound:
      SetErrorText(kErrDatabaseNotFound, vstring(), vstring(message.rfind("file '", 0) == 0 ? " The DB " + message : message));
      break;
    case kDbLibExists: SetErrorText(kErrAlreadyExists, vstring(upper_ascii(quoted)), vstring()); break;
    case kDbLibIllegalName: SetErrorText(kErrIllegalNameDatabase, vstring(quoted), vstring()); break;
    // With alias "us" and a message quoting 'gdp', the error names "US::GDP".
    case kDbLibObjectNotFound: SetErrorText(kErrNotFound, vstring(upper_ascii(spec_.alias + "::" + quoted)), vstring()); break;
    case kDbLibObjectExists: SetErrorText(kErrObjectExists, vstring(), vstring("in " + spec_.path)); break;
    case kDbLibUpToDate: SetErrorText(kErrObjectAlreadyUp, vstring(), vstring(upper_ascii(quoted))); break;
    // A request and not a failure: no program error is set, and the pruning waits until Close has
    // a handle to work on.
    case kDbLibPruneRequested: prune_pending() = true; return 1;
    case kDbLibAddedToRefresh: SetErrorText(kErrObjectAddedRefresh, vstring(), vstring(upper_ascii(quoted))); break;
    default: SetErrorText(kErrDatabaseError, vstring(), vstring(message)); break;
  }
  return 0;
}

void DBIOSpecification::ReadRecordFileStats(int32_t stats[3]) {
  DatabaseLibraryCall call;
  if (database_library().RecordFileStats(databaseHandle_, stats)) return;
  MapLibraryError();
  if (ErrorCode() != 0) {
    // Missing statistics must not fail the operation around them, so -1 in the first slot marks
    // them absent and the error is dropped.
    stats[0] = -1;
    ClearError();
  }
}

// The blob is closed before its database. A failure there sets an error, which skips pruning and
// statistics, but a handle of our own is still closed.
void DBIOSpecification::Close() {
  DatabaseLibrary& lib = database_library();
  if (blobOpen_) {
    DatabaseLibraryCall call;
    if (!lib.CloseBlob(databaseHandle_)) MapLibraryError();
  }
  if (databaseHandle_ >= 0 && !handleKept_) {
    if (ErrorCode() == 0) {
      // Pruning comes before the statistics, so the recorded figures describe the database after
      // it.
      if (prune_pending()) prune_now(databaseHandle_);
      ReadRecordFileStats(recordFileStats_);
    }
    DatabaseLibraryCall call;
    lib.CloseDatabase(databaseHandle_);
    // A failure to close is dropped here; left pending, it would be taken for the failure of a
    // later call.
    lib.ClearError();
    databaseHandle_ = -1;
  }
  blobOpen_ = 0;
  // A handle of our own is already -1 here, so this serves borrowed handles, which stay open after
  // Close.
  if (prune_pending() && databaseHandle_ >= 0) prune_now(databaseHandle_);
}

bool DBIOSpecification::OpenBlob(int mode) {
  std::string name = shortName_.str();
  std::string mapped;
  // A name without an entry in the alias map is used unchanged.
  if (AliasToName(name, mapped)) name = mapped;
  DatabaseLibraryCall call;
  if (!database_library().OpenBlob(databaseHandle_, name, mode, &blobSize_)) {
    Close();
    MapLibraryError();
    return false;
  }
  blobOpen_ = 1;
  return true;
}

bool DBIOSpecification::OpenUpdate(bool, bool, bool overwrite, std::shared_ptr<ByteStream>, int) {
  if (ErrorCode() != 0 || !resolved_) {
    // An earlier error is kept; the missing database is reported only when nothing else has gone
    // wrong.
    if (!resolved_ && ErrorCode() == 0) SetError(kErrNoDatabaseSpecified);
    return false;
  }
  if (Open(true) < 0) return false;
  return OpenBlob(overwrite ? 2 : 1);
}

bool DBIOSpecification::OpenRead(bool) {
  if (ErrorCode() != 0 || !resolved_) {
    if (!resolved_ && ErrorCode() == 0) SetError(kErrNoDatabaseSpecified);
    return false;
  }
  if (Open(false) < 0) return false;
  return OpenBlob(0);
}

void DBIOSpecification::SetName(const vstring& text) {
  // Cloud paths have no other local form here.
  shortName_ = vstring(spec_.keepCase ? text.str() : upper_ascii(text.str()));
  // Called for its side effect: with a null owner it leaves the name alone and rebuilds queryText_
  // from it.
  SetOwner(nullptr);
}

bool DBIOSpecification::Seek(int64_t offset, SeekOrigin origin) {
  if (ErrorCode() != 0 || !blobOpen_) return false;
  DatabaseLibraryCall call;
  int64_t position = 0;
  if (database_library().SeekBlob(databaseHandle_, offset, library_origin(origin), &position)) return true;
  MapLibraryError();
  return false;
}

bool DBIOSpecification::SeekWrite(int64_t offset, SeekOrigin origin) { return Seek(offset, origin); }
bool DBIOSpecification::SeekRead(int64_t offset, SeekOrigin origin) { return Seek(offset, origin); }

// Finds the size by seeking to the end, so the blob's position moves; seek back before reading or
// writing on.
int64_t DBIOSpecification::Size() {
  if (ErrorCode() != 0 || !blobOpen_) return 0;
  DatabaseLibraryCall call;
  int64_t position = 0;
  if (database_library().SeekBlob(databaseHandle_, 0, 2, &position)) return position;
  MapLibraryError();
  return 0;
}

// Seeking by 0 from the current position reports it without moving.
int64_t DBIOSpecification::Tell() {
  if (ErrorCode() != 0 || !blobOpen_) return 0;
  DatabaseLibraryCall call;
  int64_t position = 0;
  if (database_library().SeekBlob(databaseHandle_, 0, 1, &position)) return position;
  MapLibraryError();
  return 0;
}

// A request for 100 bytes that yields 60 returns 60 with kErrReadPastEnd set, and later reads
// return 0 until that error is cleared. A negative count from the library is mapped to an error
// and returned as 0.
int64_t DBIOSpecification::ReadRaw(void* destination, int64_t n, const char*, int) {
  if (ErrorCode() != 0 || !blobOpen_ || n <= 0) return 0;
  DatabaseLibraryCall call;
  const int64_t got = database_library().ReadBlob(databaseHandle_, destination, n);
  if (got < 0) {
    MapLibraryError();
    return 0;
  }
  // A short read is corruption, never a silent end.
  if (got < n) SetError(kErrReadPastEnd);
  return got;
}

int64_t DBIOSpecification::WriteRaw(const void* source, int64_t n, int) {
  if (ErrorCode() != 0 || !blobOpen_ || n <= 0) return 0;
  DatabaseLibraryCall call;
  const int64_t put = database_library().WriteBlob(databaseHandle_, source, n);
  if (put != n) {
    if (!MapLibraryError() || put >= 0) {
      // A short write may come without a library error, and then kErrWriting stands for it; an
      // error already mapped is more precise and is kept.
      if (ErrorCode() == 0) SetError(kErrWriting);
    }
    return put < 0 ? 0 : put;
  }
  return n;
}

// An owner lends its name only while none is set, so a name given through SetName wins. The query
// text is rebuilt either way: GDP gives name="GDP".
void DBIOSpecification::SetOwner(object* owner) {
  if (shortName_.len() == 0 && owner) {
    if (auto* named = dynamic_cast<nobject*>(owner)) shortName_ = named->GetName();
  }
  queryText_ = "name=\"" + shortName_.str() + "\"";
}

void DBIOSpecification::NotifyWritten(object*) { FlushToWindows(); }

// Closes the blob before asking which record was written last, and reports that name to the
// windows in place of the short name when the library has one. If an error is set, the windows are
// not told.
void DBIOSpecification::FlushToWindows() {
  std::string objectName = shortName_.str();
  DatabaseLibrary& lib = database_library();
  if (databaseHandle_ >= 0) {
    DatabaseLibraryCall call;
    if (blobOpen_ && !lib.CloseBlob(databaseHandle_)) MapLibraryError();
    if (ErrorCode() == 0) {
      const std::string last = lib.LastRecordWritten(databaseHandle_);
      if (!last.empty()) objectName = spec_.keepCase ? last : upper_ascii(last);
    }
    // Cleared even after a failed close, so that Close does not close the same blob again.
    blobOpen_ = 0;
    if (ErrorCode() != 0) return;
  }
  database_client().NotifyWindowsWritten(spec_, objectName);
}

// Format 3 sets the high bit of the code: 0x05 becomes 0x85.
int DBIOSpecification::RecordTypeCode(int code) { return spec_.format == 3 ? (code | 0x80) : code; }

bool DBIOSpecification::AliasToName(const std::string& alias, std::string& name) const {
  return aliasMap_ && aliasMap_->LookupByLhs(alias, name);
}

bool DBIOSpecification::NameToAlias(const std::string& name, std::string& alias) const {
  return aliasMap_ && aliasMap_->LookupByRhs(name, alias);
}

bool DBIOSpecification::SameDatabase(const DBIOSpecification& other) const {
  return equal_ignoring_case(spec_.path, other.spec_.path) && equal_ignoring_case(spec_.server, other.spec_.server);
}

// ---- memory-cache scopes ----

DatabaseCacheScope::DatabaseCacheScope(bool enabled, int& depth) : depth_(depth) {
  // The depth rises even for a disabled scope, so an enabled scope nested in a disabled one does
  // not cache either.
  const bool outermost = ++depth_ == 0;
  enabled_ = enabled && outermost;
}

// Lowers the depth for disabled scopes too, matching the constructor. The derived part is already
// gone here, so its Undo can no longer be reached; Finish has to run earlier.
DatabaseCacheScope::~DatabaseCacheScope() { --depth_; }

// Meant as a loop condition around the work. The first call prepares the cache and lets the work
// run; the second lets it run again if AfterFirstRun asks for that; otherwise the cache is undone
// and the loop ends, after two runs at most.
bool DatabaseCacheScope::Step() {
  ++calls_;
  if (!enabled_) {
    // A disabled or nested scope runs the work once.
    if (state_ == -1) {
      state_ = 0;
      return true;
    }
    return false;
  }
  // Covers just the cache calls made in this step; it is released before the caller's work runs.
  DatabaseLibraryCall call;
  if (calls_ == 1) {
    state_ = 0;
    Begin();
    return true;
  }
  if (calls_ == 2 && AfterFirstRun() && ErrorCode() == 0) {
    state_ = 1;
    return true;
  }
  Finish();
  return false;
}

void DatabaseCacheScope::Finish() {
  // Only the scope that caches undoes the cache: a nested scope leaves the outer one's state.
  if (!enabled_ || state_ == -1) return;
  // Set before Undo, so a second Finish finds nothing to do.
  state_ = -1;
  DatabaseLibraryCall call;
  Undo();
}

namespace {
// A library failure 902 (the user cancelled) ends the command silently.
void check_cancelled(bool ok) {
  DatabaseLibrary& lib = database_library();
  // Other failures stay pending in the library and set no program error here.
  if (!ok && lib.ErrorNumber() == kDbLibCancelled) {
    lib.ClearError();
    SetError(kErrSilent);
  }
}
}  // namespace

DatabaseReadCache::DatabaseReadCache(bool enabled) : DatabaseCacheScope(enabled, read_cache_depth()) {}

// Pins all open databases first; Undo unpins them last, so the refreshes and mode changes in
// between happen while they are pinned.
void DatabaseReadCache::Begin() {
  DatabaseLibrary& lib = database_library();
  lib.PinDatabase(-1, 1);
  lib.RefreshMemcache(-1, 2, std::string(), 0, -1, nullptr);
  lib.SetMemcacheMode(0xff00ff, 0x10004);
}

bool DatabaseReadCache::AfterFirstRun() {
  DatabaseLibrary& lib = database_library();
  int count = 0;
  check_cancelled(lib.RefreshMemcache(-1, 0, std::string(), 2, -1, &count));
  // Without a positive count a second run would gain nothing, so the first run's result stands. An
  // error, including a cancelled fetch, also prevents the second run.
  if (count <= 0 || ErrorCode() != 0) return false;
  lib.SetMemcacheMode(0xff00ff, 0x20002);
  return true;
}

void DatabaseReadCache::Undo() {
  DatabaseLibrary& lib = database_library();
  lib.RefreshMemcache(-1, 6, std::string(), 0, -1, nullptr);
  lib.SetMemcacheMode(0xff00ff, 0x10001);
  lib.PinDatabase(-1, 0);
}

DatabaseWriteCache::DatabaseWriteCache(bool enabled) : DatabaseCacheScope(enabled, write_cache_depth()) {}

void DatabaseWriteCache::Begin() {
  DatabaseLibrary& lib = database_library();
  lib.PinDatabase(-1, 1);
  lib.RefreshMemcache(-1, 16, std::string(), 0, -1, nullptr);
  lib.SetMemcacheMode(0xff00, 0x200);
}

// The work is never repeated for writing: the single run is followed by this flush, and false
// makes Step finish the scope. Only cancelling is turned into an error.
bool DatabaseWriteCache::AfterFirstRun() {
  int count = 0;
  check_cancelled(database_library().FlushMemcache(-1, 16, 3, 64, -1, &count));
  return false;
}

void DatabaseWriteCache::Undo() {
  DatabaseLibrary& lib = database_library();
  lib.RefreshMemcache(-1, 112, std::string(), 0, -1, nullptr);
  lib.SetMemcacheMode(0xff00, 0x100);
  lib.PinDatabase(-1, 0);
}

void register_database_io_specification() {
  set_database_spec_factory([](const vstring& databaseText, const vstring& objectName, int64_t size) {
    auto spec = std::make_unique<DBIOSpecification>(databaseText.str(), static_cast<int32_t>(size));
    // The name is set after construction because SetName consults keepCase, which comes from the
    // resolved spec.
    spec->SetName(objectName);
    return std::unique_ptr<IOSpecification>(std::move(spec));
  });
}
