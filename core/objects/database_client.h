#pragma once
// What the database I/O specification needs of the database client: the registry record of a
// database, turning a database text into one, the open database windows (whose handles stay
// theirs), saved logins, the login and prune dialogs, the "Database Preferences" settings and
// the information box. The program installs the real client; the default serves a console
// session without database windows, with logins kept for the session only and no dialogs (a
// login that would need one is cancelled, error 999).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/database_library.h"

struct DatabaseSpec {
  std::string alias;
  std::string path;      // database name or path
  std::string server;
  std::string user;
  std::string password;  // kept as text and passed only to the library; never logged or stored
  int32_t format = 0;    // 0: from the file name; 1: native database
  int32_t value1 = 0;
  int32_t keepCase = 0;  // object names are not upper-cased when set
  std::string extra;
  int32_t value2 = 0;
};

// A database window's open handle, which a database I/O specification borrows and never closes.
struct DatabaseWindowHandle {
  int handle = -1;
  int linkType = -1;
  std::shared_ptr<DatabaseAliasMap> aliasMap;
};

struct DatabaseLogin {
  std::string key;  // the path (lower case) the login was recorded under, with the server
  DatabaseSpec spec;
  std::shared_ptr<DatabaseAliasMap> aliasMap;
};

class DatabaseClient {
public:
  virtual ~DatabaseClient() = default;

  // A database text (alias, registry entry or file name with options) as a spec; false when it
  // names nothing. The default takes the text as a path and its file name without extension as
  // the alias.
  virtual bool ResolveSpec(const std::string& text, const std::string* second, DatabaseSpec& out);
  virtual void CompleteSpec(DatabaseSpec& spec) {}
  // The open handle of a database window showing that database, when it keeps one.
  virtual bool FindWindowHandle(const DatabaseSpec& spec, DatabaseWindowHandle& out) { return false; }
  // Tells the windows that show the database that an object was written under a name, and
  // refreshes their record statistics.
  virtual void NotifyWindowsWritten(const DatabaseSpec& spec, const std::string& objectName) {}

  virtual const DatabaseLogin* FindLogin(const std::string& path, const std::string& server) const;
  virtual void RegisterLogin(const std::string& key, const DatabaseSpec& spec,
                             const std::shared_ptr<DatabaseAliasMap>& aliasMap);
  // Asks for the missing user name and password; false when cancelled.
  virtual bool RunLoginDialog(DatabaseSpec& spec, bool askUser) { return false; }
  // The share of the link cache to keep (0, 50, 75), or -1 for "Don't clear now".
  virtual int AskPrunePercentKept() { return -1; }

  // Keys of the "Database Preferences" settings section; an absent key reads as "none".
  virtual std::string ReadPreference(const std::string& key) const;
  virtual void WritePreference(const std::string& key, const std::string& value);
  virtual void ShowInformation(const std::string& text);
  // Today's date in the settings' date order.
  virtual std::string TodayText() const;
  // The alias-map file of the settings.
  virtual std::string AliasMapFileName() const { return "tbalias.ini"; }

protected:
  std::vector<DatabaseLogin> logins_;
  std::vector<std::pair<std::string, std::string>> preferences_;
};

DatabaseClient& database_client();
void set_database_client(DatabaseClient* client);
