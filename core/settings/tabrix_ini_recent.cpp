// The recent-files list and the current data folder of the settings store.
#include <algorithm>

#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

using S = IniSection;
using K = IniKey;

std::string UpperExtension(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return upper_ascii(path.substr(dot));
}

std::string WithoutQuotes(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

}  // namespace

void TTabrixIni::AddRecentFile(std::string_view path, bool checkType) {
  if (ErrorCode() != 0) return;
  const std::string entry = WithoutQuotes(path);
  if (entry.empty()) return;
  if (checkType) {
    // Database formats that claim other extensions come with the database client.
    const std::string ext = UpperExtension(entry);
    if (ext != ".WF1" && ext != ".PRG" && ext != ".TXT" && ext != ".WF") return;
  }
  // Paths keep their case: two names that differ in case are two files here.
  const std::string remembered = recent_[9];
  for (int i = 9; i > 0; --i) recent_[i] = recent_[i - 1];
  recent_[0] = entry;
  for (int i = 1; i < 10; ++i) {
    if (recent_[i] != entry) continue;
    for (int j = i; j < 9; ++j) recent_[j] = recent_[j + 1];
    recent_[9] = remembered == entry ? std::string() : remembered;
    break;
  }
  for (int i = 0; i < 10; ++i) WriteString(S::History, ini_key_at(K::F0, i), recent_[i]);
}

void TTabrixIni::LoadRecentFiles() {
  for (int i = 0; i < 10; ++i) {
    const std::string v = ReadString(S::History, ini_key_at(K::F0, i));
    if (!v.empty() && v != "none") recent_[i] = v;
  }
}

std::string TTabrixIni::FirstRecentFile() {
  recentPosition_ = 0;
  return NextRecentFile();
}

std::string TTabrixIni::NextRecentFile() {
  if (recentPosition_ >= 10) return std::string();
  const std::string& entry = recent_[recentPosition_++];
  return entry.empty() ? std::string() : "\"" + entry + "\"";
}

void TTabrixIni::SetCurrentPath(std::string_view path, bool store) {
  std::string p(path);
  while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.pop_back();
  // Only an absolute folder can be the current data folder; anything else falls back to the
  // documents folder and is not stored.
  if (p.empty() || p.front() != '/') {
    folders_.current = folders_.documents;
    return;
  }
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  folders_.current = p;
  if (store) WriteString(S::Position, K::PathV14, p);
}
