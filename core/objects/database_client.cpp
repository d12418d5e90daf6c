/*
 * Implements the default client's path parsing, its in-memory logins and preferences, and the
 * process-wide choice of client. Callers reach the client through database_client(), which looks
 * up the installed pointer on each call and falls back to a static console client. Logins and
 * preferences are plain vectors searched from the front, and registering or writing an existing
 * key overwrites its entry.
 */
#include "core/objects/database_client.h"

#include <algorithm>
#include <ctime>

#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::lower_ascii;

namespace {

DatabaseClient*& installed() {
  static DatabaseClient* client = nullptr;
  return client;
}

constexpr int kInformationDialog = 40125;

}  // namespace

bool DatabaseClient::ResolveSpec(const std::string& text, const std::string*, DatabaseSpec& out) {
  if (text.empty()) return false;
  out = DatabaseSpec();
  out.path = text;
  const size_t slash = text.find_last_of('/');
  // For "/data/us.macro.tdb" the base is "us.macro.tdb" and the alias "us.macro", since only the
  // last dot cuts.
  std::string base = slash == std::string::npos ? text : text.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  out.alias = dot == std::string::npos ? base : base.substr(0, dot);
  return true;
}

const DatabaseLogin* DatabaseClient::FindLogin(const std::string& path, const std::string& server) const {
  const std::string key = lower_ascii(path) + "|" + lower_ascii(server);
  for (const DatabaseLogin& login : logins_)
    if (login.key == key) return &login;
  // The pointer returned above refers into logins_, so it holds only until RegisterLogin appends
  // an entry.
  return nullptr;
}

void DatabaseClient::RegisterLogin(const std::string& key, const DatabaseSpec& spec,
                                   const std::shared_ptr<DatabaseAliasMap>& aliasMap) {
  // The caller passes the bare path; the server is appended here exactly as FindLogin does, or the
  // lookup would miss.
  const std::string full = lower_ascii(key) + "|" + lower_ascii(spec.server);
  for (DatabaseLogin& login : logins_)
    if (login.key == full) {
      login.spec = spec;
      login.aliasMap = aliasMap;
      return;
    }
  logins_.push_back({full, spec, aliasMap});
}

std::string DatabaseClient::ReadPreference(const std::string& key) const {
  for (const auto& [k, v] : preferences_)
    if (k == key) return v;
  return "none";
}

void DatabaseClient::WritePreference(const std::string& key, const std::string& value) {
  for (auto& [k, v] : preferences_)
    if (k == key) {
      v = value;
      return;
    }
  preferences_.emplace_back(key, value);
}

void DatabaseClient::ShowInformation(const std::string& text) {
  message_box(kInformationDialog, text, 1, 0, -1, 0, nullptr);
}

std::string DatabaseClient::TodayText() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%m/%d/%y", &local);
  return buffer;
}

DatabaseClient& database_client() {
  static DatabaseClient console;
  DatabaseClient* client = installed();
  return client ? *client : console;
}

void set_database_client(DatabaseClient* client) { installed() = client; }
