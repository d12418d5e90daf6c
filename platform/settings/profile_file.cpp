/*
 * Reads and edits INI files by path through a cache of parsed files. A call takes g_mutex, then
 * Load checks the file with stat and parses it again if its stamp has changed. Edits change the
 * cached IniFile and hand it to Store, which replaces the file and refreshes the stamp, or drops
 * the entry when that fails. The string and integer helpers build on these locked calls.
 */
#include "platform/settings/profile_file.h"

#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "libs/common/files/staged_file.h"

namespace {

// A parsed file with the stat values it was read under; while exists is false the entry matches no
// file.
struct CachedFile {
  IniFile ini;
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
};

// Guards the cache and the references Load returns. std::mutex is not recursive, so a function
// holding it must not call another Profile function that locks.
std::mutex g_mutex;
std::map<std::string, CachedFile>& Cache() {
  static std::map<std::string, CachedFile> cache;
  return cache;
}

bool SameStat(const CachedFile& c, const struct stat& st) {
  return c.exists && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
         c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void Remember(CachedFile& c, const struct stat& st) {
  c.exists = true;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.size = st.st_size;
  c.mtime = st.st_mtim;
}

// The file's current contents; caller holds g_mutex.
CachedFile& Load(const std::string& path) {
  CachedFile& c = Cache()[path];
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // A missing file, or a folder at the path, clears old contents, so an edit then starts from an
    // empty file.
    c = CachedFile{};
    return c;
  }
  if (SameStat(c, st)) return c;
  // The stat came before this read, so a file replaced in between is cached under the older stamp
  // and the next call sees a mismatch.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  c.ini = IniFile::Parse(text.str());
  Remember(c, st);
  return c;
}

// Writes c out and brings its stamp up to date. Both erase calls destroy c, so callers must not
// touch it afterwards.
bool Store(const std::string& path, CachedFile& c) {
  if (!tabrix::common::replace_file_contents(path, c.ini.Serialize(), tabrix::common::FileAccess::OwnerOnly)) {
    Cache().erase(path);  // the edit did not reach the file: forget it
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) Remember(c, st);
  else Cache().erase(path);
  return true;
}

}  // namespace

int ProfileIntFromText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // The cap of 2147483648 keeps v * 10 within long long however many digits follow, yet lets
    // "-2147483648" reach INT_MIN. "99999999999" stops at the cap and is lowered to 2147483647
    // below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

std::optional<std::string> ProfileReadOptional(const std::string& path, std::string_view section,
                                               std::string_view key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Load(path).ini.Get(section, key);
}

std::string ProfileReadString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view def) {
  std::optional<std::string> v = ProfileReadOptional(path, section, key);
  return v ? *v : std::string(def);
}

int ProfileReadInt(const std::string& path, std::string_view section, std::string_view key,
                   int def) {
  std::optional<std::string> v = ProfileReadOptional(path, section, key);
  return v ? ProfileIntFromText(*v) : def;
}

std::vector<IniFile::Entry> ProfileReadSection(const std::string& path, std::string_view section) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Load(path).ini.SectionEntries(section);
}

std::vector<std::string> ProfileSectionNames(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Load(path).ini.SectionNames();
}

bool ProfileWriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Loading first picks up edits made outside the process, so they survive when the whole file is
  // rewritten.
  CachedFile& c = Load(path);
  c.ini.Set(section, key, value);
  return Store(path, c);
}

bool ProfileWriteInt(const std::string& path, std::string_view section, std::string_view key,
                     int value) {
  return ProfileWriteString(path, section, key, std::to_string(value));
}

bool ProfileRemoveKey(const std::string& path, std::string_view section, std::string_view key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  CachedFile& c = Load(path);
  // Nothing was removed, so the call succeeds without rewriting or creating the file.
  if (!c.ini.RemoveKey(section, key)) return true;
  return Store(path, c);
}

bool ProfileRemoveSection(const std::string& path, std::string_view section) {
  std::lock_guard<std::mutex> lock(g_mutex);
  CachedFile& c = Load(path);
  if (!c.ini.RemoveSection(section)) return true;
  return Store(path, c);
}
