/*
 * Finds Python interpreters on disk and chooses the installation folders for Python and R. The
 * PATH variable is split into folders, each folder is scanned for versioned interpreter names, and
 * each hit is resolved through its links, tested for an ELF header and turned into one record. The
 * default Python is then found by comparing the resolved target of "python3" with the executables
 * in those records, so the list has to be built before the choice is made. No results are kept
 * between calls.
 */
#include "core/settings/python_installs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The regular-file test is needed as well as access(), because the execute permission of a folder
// only means that it may be searched.
bool IsExecutableFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// "32" or "64" from the class byte of an ELF file; empty for anything else.
std::string ElfBitness(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char header[5] = {};
  // The literal is split because a hexadecimal escape swallows each hex digit that follows, and
  // the E would become part of it. A file shorter than five bytes fails the read and gives the
  // empty result.
  if (!in.read(header, 5) || std::string(header, 4) != "\x7f" "ELF") return {};
  return header[4] == 1 ? "32" : header[4] == 2 ? "64" : "";
}

// Returns a bare file name, not a path; 3 and 11 look for "libpython3.11.so" first. Suffixes are
// tried inside the folder loop, so an earlier folder wins even with a later suffix.
std::string FindLibrary(const fs::path& prefix, int major, int minor) {
  const std::string base = "libpython" + std::to_string(major) + "." + std::to_string(minor);
  std::vector<fs::path> folders{prefix / "lib"};
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(prefix / "lib", ec))
    if (e.is_directory(ec) && e.path().filename().string().find("-linux-") != std::string::npos)
      folders.push_back(e.path());
  for (const fs::path& folder : folders)
    for (const char* suffix : {".so", ".so.1.0", ".so.1"})
      if (fs::exists(folder / (base + suffix), ec)) return base + suffix;
  return {};
}

}  // namespace

void parse_python_tag(const std::string& tag, PythonInstall& out) {
  out.tag = tag;
  const size_t dash = tag.find('-');
  out.versionText = tag.substr(0, dash);
  // Without a dash, bitness keeps whatever the caller had in it.
  if (dash != std::string::npos) out.bitness = tag.substr(dash + 1);
  int parts[3] = {0, 0, 0};
  size_t pos = 0;
  // Missing parts stay 0. "3.11" gives 3, 11, 0 and so 3011000, which sorts above 3009000 for
  // "3.9"; the clamping stops one part from spilling into the next.
  for (int i = 0; i < 3 && pos <= out.versionText.size(); ++i) {
    const size_t dot = out.versionText.find('.', pos);
    parts[i] = std::atoi(out.versionText.substr(pos, dot - pos).c_str());
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  out.versionNumber = std::clamp(parts[0], 0, 9) * 1000000 + std::clamp(parts[1], 0, 999) * 1000 +
                      std::clamp(parts[2], 0, 999);
}

std::vector<PythonInstall> list_python_installs(const std::vector<std::string>& programFolders) {
  static const std::regex kName(R"(python(\d+)\.(\d+))");
  std::vector<PythonInstall> out;
  std::vector<fs::path> seen;
  for (const std::string& folder : programFolders) {
    std::error_code ec;
    std::vector<fs::path> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
      if (e.path().filename().string().rfind("python", 0) == 0) names.push_back(e.path());
    // Directory order is unspecified, so sorting makes the result repeatable. The order is
    // textual: "python3.11" comes before "python3.9".
    std::sort(names.begin(), names.end());
    for (const fs::path& p : names) {
      std::smatch m;
      const std::string file = p.filename().string();
      // The whole name has to match, which drops "python3" and "python3.11-config".
      if (!std::regex_match(file, m, kName) || !IsExecutableFile(p)) continue;
      const fs::path real = fs::canonical(p, ec);
      if (ec || std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
      // Only a real interpreter counts: wrapper scripts (version-manager shims) do not tell
      // where an installation lives.
      const std::string bitness = ElfBitness(real);
      if (bitness.empty()) continue;
      seen.push_back(real);
      PythonInstall install;
      parse_python_tag(m[1].str() + "." + m[2].str(), install);
      install.executable = real.string();
      install.installFolder = real.parent_path().parent_path().string();
      install.displayName = "Python " + install.versionText;
      // Set after the parsing, since the tag built here has no dash and brings no bitness.
      install.bitness = bitness;
      install.libraryName = FindLibrary(install.installFolder, std::stoi(m[1].str()), std::stoi(m[2].str()));
      out.push_back(std::move(install));
    }
  }
  return out;
}

std::vector<std::string> search_path_folders() {
  std::vector<std::string> out;
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/local/bin:/usr/bin";
  size_t start = 0;
  while (start <= p.size()) {
    const size_t colon = p.find(':', start);
    const std::string folder = p.substr(start, colon - start);
    // Empty entries and repeats are dropped: "/bin::/usr/bin:/bin" gives "/bin" and "/usr/bin".
    if (!folder.empty() && std::find(out.begin(), out.end(), folder) == out.end()) out.push_back(folder);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

std::string find_python(const std::vector<PythonInstall>& installs,
                       const std::vector<std::string>& programFolders) {
  for (const std::string& folder : programFolders) {
    const fs::path python3 = fs::path(folder) / "python3";
    if (!IsExecutableFile(python3)) continue;
    std::error_code ec;
    const fs::path real = fs::canonical(python3, ec);
    for (const PythonInstall& i : installs)
      if (!ec && fs::path(i.executable) == real) return i.installFolder;
    // Only the first executable "python3" counts, as a shell would run that one; if it is not in
    // the list, later folders are not tried.
    break;
  }
  return installs.empty() ? std::string() : installs.front().installFolder;
}

std::string find_r(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates)
    if (!c.empty() && IsFolder(c)) return c;
  return {};
}

std::vector<std::string> default_r_homes() {
  return {"/usr/lib/R", "/usr/local/lib/R", "/usr/lib64/R", "/opt/R/lib/R"};
}
