/*
 * Runs DBIOSpecification and the two cache scopes against an in-memory database library and a
 * scripted client, so that opening, blob transfer, error mapping, logins and pruning are checked
 * without real databases or dialogs. The fixture installs both fakes through global setters before
 * a test and removes them afterwards. A specification then opens a path through the library, moves
 * bytes through the one blob the fake holds open, and turns library errors into program errors.
 * Tests steer this with planted failures, attributes and answers, and read the outcome from the
 * counters and logs of the fakes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/db_io_specification.h"

namespace {

// A database library over in-memory databases of named blobs; each call can be made to fail.
class FakeLibrary : public DatabaseLibrary {
public:
  // The outer key is the path given at open and the inner key the blob name. The contents outlive
  // open and close, so one specification can read what an earlier one wrote.
  std::map<std::string, std::map<std::string, std::vector<uint8_t>>> databases;
  std::map<std::string, int> failNextOpen;  // path -> library error for the next open
  int failNextBlobOpen = 0;
  std::string failMessage;
  uint32_t attributes = 0;
  // pruneKept starts at -2 so that a prune that never ran cannot be mistaken for the 50 percent
  // the client answers.
  int opens = 0, closes = 0, pruneKept = -2, pins = 0, fetches = 0;
  int cachedObjects = 0;
  std::vector<std::string> memcacheCalls;

  // The login is recorded before a planted failure is looked up, so a refused attempt leaves it
  // too. The failure is erased as it is used, which lets a retry on the same path succeed. A
  // handle is an index into handles, starts at 0 and is not reused after a close.
  bool OpenDatabaseEx(int* handle, int, const std::string& path, bool, int, const std::string&,
                      const std::string& user, const std::string& password) override {
    lastUser = user;
    lastPassword = password;
    auto it = failNextOpen.find(path);
    if (it != failNextOpen.end()) {
      error = it->second;
      message = failMessage;
      failNextOpen.erase(it);
      return false;
    }
    ++opens;
    handles.push_back(path);
    *handle = static_cast<int>(handles.size()) - 1;
    return true;
  }
  bool CloseDatabase(int) override {
    ++closes;
    return true;
  }
  int FilenameToFormat(const std::string&) override { return 1; }
  uint32_t FormatAttributes(int) override { return attributes; }
  std::string FormatShortName(int) override { return "fake"; }
  std::string FormatDescription(int) override { return "Fake database"; }
  int FormatType(int) override { return 1; }
  int LinkType(int) override { return 7; }
  bool RecordFileStats(int, int32_t stats[3]) override {
    stats[0] = 11, stats[1] = 22, stats[2] = 33;
    return true;
  }
  bool PruneDatabase(int, int percentKept) override {
    pruneKept = percentKept;
    return true;
  }
  bool ConfigureFormatPreferences(int, const std::string&, const std::string&, const std::string&,
                                  std::string&) override {
    return true;
  }
  // Mode 0 needs an existing blob, mode 1 needs a free name, and other modes create the blob or
  // empty it. A planted failure comes before these checks and applies once, whatever the name.
  bool OpenBlob(int handle, const std::string& name, int mode, int32_t* size) override {
    if (failNextBlobOpen) {
      error = failNextBlobOpen;
      message = failMessage;
      failNextBlobOpen = 0;
      return false;
    }
    auto& db = databases[handles[handle]];
    if (mode == 0 && !db.count(name)) {
      error = kDbLibObjectNotFound;
      message = "object '" + name + "' not found";
      return false;
    }
    if (mode == 1 && db.count(name)) {
      error = kDbLibObjectExists;
      message = "exists";
      return false;
    }
    if (mode != 0) db[name].clear();
    // Values of a std::map stay in place when other entries are added, so the pointer can be kept
    // until CloseBlob. Blob, name and position are shared by the handles, so only one blob can be
    // open at a time.
    blob = &db[name];
    blobName = name;
    position = 0;
    *size = static_cast<int32_t>(blob->size());
    return true;
  }
  bool CloseBlob(int) override {
    blob = nullptr;
    return true;
  }
  bool SeekBlob(int, int64_t offset, int origin, int64_t* where) override {
    // Origin 2 counts from the end, 1 from the current position and other values from the start.
    // In a blob of 4 bytes, offset -1 with origin 2 gives 3.
    position = origin == 2 ? static_cast<int64_t>(blob->size()) + offset : origin == 1 ? position + offset : offset;
    *where = position;
    return true;
  }
  int64_t ReadBlob(int, void* destination, int64_t n) override {
    // A request is cut to what is left: asking for 2 bytes at position 4 of a 4-byte blob returns
    // 0. This short count is what the caller has to turn into an error.
    const int64_t available = std::min<int64_t>(n, static_cast<int64_t>(blob->size()) - position);
    std::copy_n(blob->begin() + position, available, static_cast<uint8_t*>(destination));
    position += available;
    return available;
  }
  // Bytes go to the end whatever the position, which fits front-to-back writing into a blob that
  // the writing open has just emptied.
  int64_t WriteBlob(int, const void* source, int64_t n) override {
    const auto* bytes = static_cast<const uint8_t*>(source);
    blob->insert(blob->end(), bytes, bytes + n);
    position += n;
    return n;
  }
  std::string LastRecordWritten(int) override { return blobName; }
  bool PinDatabase(int, int pin) override {
    // Only pins are counted here; the call log below keeps both directions and their order.
    pins += pin ? 1 : 0;
    memcacheCalls.push_back(pin ? "pin" : "unpin");
    return true;
  }
  bool RefreshMemcache(int, int operation, const std::string&, int, int, int* count) override {
    memcacheCalls.push_back("refresh " + std::to_string(operation));
    // Operation 0 counts as the fetch and is the only one that sets the count; for the others the
    // caller's value stays as it was.
    if (operation == 0) {
      ++fetches;
      *count = cachedObjects;
    }
    return true;
  }
  bool SetMemcacheMode(uint32_t, uint32_t) override { return true; }
  bool FlushMemcache(int, int, int, int, int, int* count) override {
    memcacheCalls.push_back("flush");
    *count = 0;
    return true;
  }
  int ErrorNumber() override { return error; }
  std::string ErrorMessage() override { return message; }
  void ClearError() override {
    error = 0;
    message.clear();
  }
  // Plants a pending error without a failing call, so that error mapping can be tested by itself.
  // It stays until ClearError.
  void Raise(int code, const std::string& text) {
    error = code;
    message = text;
  }

  std::string lastUser, lastPassword;

private:
  std::vector<std::string> handles;
  std::vector<uint8_t>* blob = nullptr;
  std::string blobName;
  int64_t position = 0;
  int error = 0;
  std::string message;
};

class RecordingClient : public DatabaseClient {
public:
  std::vector<std::string> notices;
  DatabaseWindowHandle window;
  bool hasWindow = false;
  int logins = 0;
  bool acceptLogin = true;
  std::vector<std::string> written;

  bool FindWindowHandle(const DatabaseSpec& spec, DatabaseWindowHandle& out) override {
    if (!hasWindow) return false;
    out = window;
    return true;
  }
  // The call is counted before the answer is given, so a cancelled dialog shows in logins as well.
  // An accepted one fills the caller's spec in place.
  bool RunLoginDialog(DatabaseSpec& spec, bool) override {
    ++logins;
    if (!acceptLogin) return false;
    spec.user = "ann";
    spec.password = "secret";
    return true;
  }
  int AskPrunePercentKept() override { return 50; }
  void ShowInformation(const std::string& text) override { notices.push_back(text); }
  std::string TodayText() const override { return "12/19/26"; }
  void NotifyWindowsWritten(const DatabaseSpec&, const std::string& name) override { written.push_back(name); }
};

class DbIoSpecification : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_database_library(&lib);
    set_database_client(&client);
  }
  // The fakes are members of the fixture and die with it, so the global pointers must be reset
  // here or the next user would reach destroyed objects.
  void TearDown() override {
    ClearError();
    set_database_library(nullptr);
    set_database_client(nullptr);
  }
  // Stores an object by the full writing sequence. NotifyWritten comes before Close and is what
  // puts the name into client.written.
  std::vector<uint8_t> WriteObject(const std::string& db, const std::string& name, std::vector<uint8_t> bytes) {
    DBIOSpecification spec(db, static_cast<int32_t>(bytes.size()));
    spec.SetName(vstring(name));
    // ASSERT macros return without a value and so cannot be used in a function that returns one; a
    // failed open is reported and the steps go on.
    EXPECT_TRUE(spec.OpenUpdate(true, true, true, nullptr, 0));
    spec.WriteRaw(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
    spec.NotifyWritten(nullptr);
    spec.Close();
    return bytes;
  }
  FakeLibrary lib;
  RecordingClient client;
};

TEST_F(DbIoSpecification, BlobRoundTripAndShortRead) {
  WriteObject("/data/macro.tdb", "gdp", {1, 2, 3, 4});
  EXPECT_EQ(client.written, std::vector<std::string>{"GDP"});  // names are upper-cased
  DBIOSpecification spec("/data/macro.tdb", -1);
  spec.SetName(vstring("gdp"));
  EXPECT_EQ(spec.QueryText(), "name=\"GDP\"");
  ASSERT_TRUE(spec.OpenRead(true));
  EXPECT_EQ(spec.Size(), 4);
  ASSERT_TRUE(spec.SeekRead(0, SeekOrigin::Start));
  uint8_t out[6] = {};
  EXPECT_EQ(spec.ReadRaw(out, 4, nullptr, 0), 4);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(ErrorCode(), 0);
  // The 4 bytes are used up, so 2 more come back short and raise the error, where the exact read
  // before left none.
  spec.ReadRaw(out, 2, nullptr, 0);
  EXPECT_EQ(ErrorCode(), kErrReadPastEnd);
  ClearError();
  spec.Close();
  EXPECT_EQ(spec.Handle(), -1);
  // The statistics can still be asked for after Close; 22 is the second of the three numbers the
  // fake supplies.
  EXPECT_EQ(spec.RecordFileStats()[1], 22);
}

TEST_F(DbIoSpecification, LibraryErrorsBecomeProgramErrors) {
  struct Case {
    int library;
    std::string message;
    int program;
    std::string text;  // the message as the user sees it
  } cases[] = {
      {kDbLibNotFound, "file 'x.tdb' missing", 801, "Database not found:  The DB file 'x.tdb' missing"},
      {kDbLibExists, "object 'gdp' exists", 8, "GDP already exists"},
      {kDbLibIllegalName, "name 'a b' is illegal", 829, "a b is an illegal name for this database or workfile"},
      {kDbLibObjectNotFound, "object 'gdp' not found", 182, "MACRO::GDP was not found"},
      {kDbLibUpToDate, "object 'gdp' current", 1664, "Object is already up to date: GDP"},
      {kDbLibAddedToRefresh, "object 'gdp' queued", 1665, "Object added to refresh list: GDP"},
      {42, "disk full", 477, "Database Error: disk full"},
  };
  // The specification is given no object name, so GDP in the expected texts comes from the quoted
  // part of the library's message, upper-cased. The illegal name keeps its case. Code 42 ends as
  // the general error 477 with the library's text appended.
  for (const Case& c : cases) {
    ClearError();
    DBIOSpecification spec("/data/macro.tdb", -1);
    lib.Raise(c.library, c.message);
    EXPECT_EQ(spec.MapLibraryError(), 0) << c.library;
    EXPECT_EQ(ErrorCode(), c.program) << c.library;
    // rfind with start 0 finds the text only at the very beginning, so this is a prefix test and
    // anything after the expected part is ignored.
    EXPECT_EQ(ErrorMessage().str().rfind(c.text, 0), 0u) << c.library << ": " << ErrorMessage().str();
    EXPECT_EQ(lib.ErrorNumber(), 0);  // the library's error is cleared
  }
}

// A prune request is a notice and not a failure: mapping it returns 1 instead of 0 and leaves the
// error state clear. The work waits in a pending flag until Close, which asks the client for the
// percentage and resets the flag.
TEST_F(DbIoSpecification, PruneRequestRaisesNothingAndPrunesAtClose) {
  DBIOSpecification spec("/data/macro.tdb", -1);
  ASSERT_GE(spec.Open(false), 0);
  lib.Raise(kDbLibPruneRequested, "cache full");
  EXPECT_EQ(spec.MapLibraryError(), 1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(database_prune_pending());
  spec.Close();
  EXPECT_EQ(lib.pruneKept, 50);  // the interactive choice
  EXPECT_FALSE(database_prune_pending());
}

// The window's link type 3 differs from the library's 7, so reading 3 proves the value came with
// the borrowed handle. With no open of its own, Close must leave the library alone.
TEST_F(DbIoSpecification, WindowHandleIsBorrowedNeverClosed) {
  client.hasWindow = true;
  client.window.handle = 5;
  client.window.linkType = 3;
  DBIOSpecification spec("/data/macro.tdb", -1);
  EXPECT_EQ(spec.Open(false), 5);
  EXPECT_TRUE(spec.HandleKept());
  EXPECT_EQ(spec.LinkType(), 3);
  spec.Close();
  EXPECT_EQ(lib.opens, 0);
  EXPECT_EQ(lib.closes, 0);
}

TEST_F(DbIoSpecification, CopyrightNoticeShownOncePerFormat) {
  lib.attributes = kDbFormatCopyrighted;
  // A new specification is made on each pass, so the memory of the notice has to live outside it.
  // It is kept as a preference whose key starts with the format's short name.
  for (int i = 0; i < 2; ++i) {
    DBIOSpecification spec("/data/licensed.tdb", -1);
    ASSERT_GE(spec.Open(false), 0);
    spec.Close();
  }
  ASSERT_EQ(client.notices.size(), 1u);
  EXPECT_EQ(client.notices[0],
            "The Fake database contains copyrighted data. Permission to use these data should be obtained from their "
            "rightful owners.");
  EXPECT_EQ(client.ReadPreference("fake_copyright"), "12/19/26");
}

// Logins are counted across the whole test. The format attribute asks for one before the first
// open, a refusal by the library asks for one and then retries, and a cancelled dialog ends the
// open with a silent error.
TEST_F(DbIoSpecification, LoginsAreAskedForRetriedAndRemembered) {
  lib.attributes = kDbFormatNeedsPassword;
  DBIOSpecification first("/data/secure.tdb", -1);
  ASSERT_GE(first.Open(false), 0);
  EXPECT_EQ(client.logins, 1);
  EXPECT_EQ(lib.lastPassword, "secret");
  first.Close();
  // The saved login serves the next open without a dialog.
  DBIOSpecification second("/data/secure.tdb", -1);
  ASSERT_GE(second.Open(false), 0);
  EXPECT_EQ(client.logins, 1);
  second.Close();

  // With the attribute cleared, the next dialog can only come from the planted refusal. The other
  // path also keeps the login saved above out of play.
  lib.attributes = 0;
  lib.failNextOpen["/data/other.tdb"] = kDbLibLoginRefused;
  DBIOSpecification refused("/data/other.tdb", -1);
  ASSERT_GE(refused.Open(false), 0);
  EXPECT_EQ(client.logins, 2);
  refused.Close();

  client.acceptLogin = false;
  lib.failNextOpen["/data/third.tdb"] = kDbLibLoginRefused2;
  DBIOSpecification cancelled("/data/third.tdb", -1);
  EXPECT_LT(cancelled.Open(false), 0);
  EXPECT_EQ(ErrorCode(), kErrSilent);
}

TEST_F(DbIoSpecification, OpenWithoutDatabaseAndWithoutLibrary) {
  DBIOSpecification none("", -1);
  DatabaseSpec empty;
  none.SetFromSpec(empty, -1);
  EXPECT_LT(none.Open(false), 0);
  EXPECT_EQ(ErrorCode(), kErrNoDatabaseSpecified);
  ClearError();
  // The earlier error is cleared first so that the code and text checked below belong to the
  // absent library alone.
  set_database_library(nullptr);  // this build's default: no database library
  DBIOSpecification spec("/data/macro.tdb", -1);
  spec.SetName(vstring("gdp"));
  EXPECT_FALSE(spec.OpenRead(true));
  EXPECT_EQ(ErrorCode(), kErrDatabaseError);
  EXPECT_NE(ErrorMessage().str().find("not available"), std::string::npos);
}

// If the inner scope cached as well, its body would run 2 x 2 = 4 times; as a nested scope it runs
// once per outer pass, giving 2. The pin and fetch counts of 1 show that the inner scope adds no
// library calls of those kinds.
TEST_F(DbIoSpecification, OnlyTheOutermostReadCacheScopeCaches) {
  lib.cachedObjects = 3;
  int outerRuns = 0, innerRuns = 0;
  for (DatabaseReadCache outer(true); outer.Step();) {
    ++outerRuns;
    for (DatabaseReadCache inner(true); inner.Step();) ++innerRuns;
  }
  EXPECT_EQ(outerRuns, 2);  // collect, then run again from the cache
  EXPECT_EQ(innerRuns, 2);  // once per outer run
  EXPECT_EQ(lib.pins, 1);
  EXPECT_EQ(lib.fetches, 1);
  EXPECT_EQ(lib.memcacheCalls.back(), "unpin");

  // The read scope has filled the log, so it is emptied to compare the write scope's calls
  // exactly, order included. A write scope runs its body once, since there is nothing to collect
  // first.
  lib.memcacheCalls.clear();
  int writes = 0;
  for (DatabaseWriteCache cache(true); cache.Step();) ++writes;
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(lib.memcacheCalls, (std::vector<std::string>{"pin", "refresh 16", "flush", "refresh 112", "unpin"}));
}

}  // namespace
