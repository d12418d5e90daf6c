// Folder resolution of the settings store, and the commands that copy the settings to another
// folder and switch to the settings of another folder.
#include "core/settings/settings_folders.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_helpers.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/settings_folder.h"

using tabrix::common::trim_blanks_and_line_ends;

namespace fs = std::filesystem;

namespace {

using S = IniSection;
using K = IniKey;

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // The link names the running file whatever the current folder is; "." serves when it cannot be
  // read.
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// "." and relative paths are taken from the current folder; one trailing slash goes.
std::string AbsoluteFolder(std::string folder) {
  std::error_code ec;
  // For ".", the normalised path ends in a slash, which the next line removes; "/" itself is kept
  // by the size test. An empty string stays empty, so callers can still detect it.
  if (!folder.empty() && folder.front() != '/') folder = fs::absolute(folder, ec).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void CopyFileReplacing(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  // A source that cannot be opened leaves the target as it was, so optional files need no test
  // beforehand.
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  tabrix::common::replace_file_contents(to.string(), text.str(), tabrix::common::FileAccess::OwnerOnly);  // a failed copy of one file is passed over
}

void RaisePathNotFound(const std::string& path) { SetErrorText(kErrPathNotFound, "", path); }

}  // namespace

bool create_folder_path(const std::string& path) { return EnsureFolder(path); }

bool is_local_drive(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  struct statfs st {};
  // A path that cannot be examined counts as not local, just like a relative one.
  if (::statfs(path.c_str(), &st) != 0) return false;
  // The cast lets the constants with the top bit set match where f_type is a signed 32-bit type.
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x01021997:  // 9P
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
      return false;
    default:
      return true;
  }
}

std::string TTabrixIni::RegistryPath(const char* value) {
  if (std::optional<std::string> v = registry_.ReadString(kRegistryRoot, value)) return *v;
  if (std::optional<std::string> old = registry_.ReadString(kRegistryLegacyRoot, value)) {
    // Copying the legacy value forward lets later calls find it under the current root. The value
    // is returned whether or not the write succeeds.
    registry_.WriteString(kRegistryRoot, value, *old);
    return *old;
  }
  return std::string();
}

// Resolves the folders first and reads options afterwards, because ReadInt takes its file from the
// settings folder. UseFolder calls this again to go back to the defaults, so each folder resolved
// here is assigned afresh.
void TTabrixIni::InitFolders() {
  SettingsFolders& f = folders_;
  f.program = overrides_.program.empty() ? ProgramFolder() : overrides_.program;
  const std::string home = HomeFolder();
  f.documents = IsFolder(home + "/Documents") ? home + "/Documents" : home;

  f.settings = DefaultSettingsFolder();
  if (!EnsureFolder(f.settings)) f.settings.clear();
  f.dbSettings = RegistryPath("DBIniPath");
  if (!IsFolder(f.dbSettings)) f.dbSettings.clear();
  f.help = RegistryPath("HelpPath");
  if (!IsFolder(f.help)) f.help = f.program + "/Help Files";
  f.docs = f.program + "/Docs";
  f.work = RegistryPath("TempPath");
  if (!IsFolder(f.work)) {
    const char* tmp = std::getenv("TMPDIR");
    f.work = tmp && IsFolder(tmp) ? AbsoluteFolder(tmp) : std::string("/tmp");
  }
  // The order matters: an unusable settings folder falls back to the program folder first, and the
  // database folder then takes over that final value.
  if (f.settings.empty()) f.settings = f.program;
  if (f.work.empty()) f.work = f.program;
  if (f.dbSettings.empty()) f.dbSettings = f.settings;

  // A work folder named in WORKDIR.ini wins (paths keep their case here).
  std::string workdir = trim_blanks_and_line_ends(ReadFirstLine(f.settings + "/WORKDIR.ini"));
  while (workdir.size() > 1 && workdir.back() == '/') workdir.pop_back();
  // A blank file or a lone "/" is too short to count and leaves the work folder chosen above.
  if (workdir.size() > 1) f.work = workdir;

  // A missing key reads as 1, so new settings count as a first run; storing 0 ends that for later
  // calls.
  firstRun_ = ReadInt(S::Options, K::Tabrix14FirstRun, 1) == 1;
  if (firstRun_) WriteInt(S::Options, K::Tabrix14FirstRun, 0);

  f.aliasFile = f.dbSettings + "/obalias.ini";
  options.poolThreads = ReadInt(S::Options, K::PoolThreads, 0);
  options.singleInstance = ReadInt(S::Options, K::SingleInstance, 0);
  options.runProgramOnStartup = ReadInt(S::Options, K::RunProgramOnStartup, 1);
  options.showLabSplash =
      ProfileReadInt(f.program + "/AvailableFeatures.ini", "FEATURES", "ShowLabSplash", 1);
  options.permissiveMathErrors = ReadInt(S::Options, K::PermissiveMathErrors, 0);
  options.disableGenrThreading = ReadInt(S::Options, K::DisableGenrThreading, 0);
  options.preferWindowsFontEncodingInPdf = ReadInt(S::Options, K::PreferWindowsFontEncodingInPDF, 0);
}

// Only copies files: folders_ is left alone, so the program goes on using its present folder until
// UseFolder is called. Declining the question returns false without setting an error.
bool TTabrixIni::ChangeFolder(std::string_view folder,
                              const std::function<bool(const std::string&)>& confirm) {
  std::string target = trim_blanks_and_line_ends(std::string(folder));
  if (target.empty()) {
    target = DefaultSettingsFolder();
    if (target != folders_.settings && confirm && !in_program() &&
        !confirm("Are you sure you want to overwrite your default global options settings?"))
      return false;
  }
  target = AbsoluteFolder(target);
  if (!IsFolder(target) && !create_folder_path(target)) {
    RaisePathNotFound(target);
    return false;
  }
  std::error_code ec;
  // The same folder may be reached by another spelling or through a link; stopping here avoids
  // copying files onto themselves.
  if (fs::equivalent(target, folders_.settings, ec)) return true;
  const fs::path from(folders_.settings), to(target);
  CopyFileReplacing(from / "Tabrix32.ini", to / "Tabrix32.ini");
  CopyFileReplacing(from / "Graph70.ini", to / "Graph70.ini");
  for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file(ec) && (ext == ".in6" || ext == ".ddt"))
      CopyFileReplacing(e.path(), to / e.path().filename());
  }
  // The alias file goes along only when it lives among the settings; a separately registered
  // database folder is not part of the copy.
  if (folders_.dbSettings == folders_.settings)
    CopyFileReplacing(from / "obalias.ini", to / "obalias.ini");
  return true;
}

bool TTabrixIni::UseFolder(std::string_view folder) {
  std::string f;
  for (char c : folder)
    if (c != '"') f += c;
  f = trim_blanks_and_line_ends(f);
  if (f.empty()) {
    InitFolders();
    Load();
    return true;
  }
  // The size test demands at least one character between the brackets. An unset variable leaves f
  // empty, which ends in the path error below and not in the default folders, because the test for
  // an empty name has already passed.
  if (f.size() > 2 && f.front() == '<' && f.back() == '>') {
    const char* value = std::getenv(f.substr(1, f.size() - 2).c_str());
    f = value ? trim_blanks_and_line_ends(value) : std::string();
  }
  f = AbsoluteFolder(f);
  if (!IsFolder(f)) {
    RaisePathNotFound(f);
    return false;
  }
  const std::string file = f + "/Tabrix32.ini";
  if (!IsFile(file)) {
    RaisePathNotFound(file);
    return false;
  }
  // This comparison has to come before the settings folder is replaced. Afterwards the two would
  // differ, and a database folder that shared the old settings folder would be left behind.
  if (folders_.dbSettings == folders_.settings) folders_.dbSettings = f;
  folders_.settings = f;
  // Load comes after the switch because FilePath is built from the settings folder.
  Load();
  folders_.aliasFile = folders_.dbSettings + "/obalias.ini";
  return true;
}

std::string TTabrixIni::FindR() const {
  std::vector<std::string> candidates;
  // The registered path goes first but is only a candidate: find_r passes over it when it is not a
  // folder, and the usual places follow.
  if (std::optional<std::string> v =
          registry_.ReadString("HKEY_LOCAL_MACHINE\\SOFTWARE\\R-core\\R", "InstallPath"))
    candidates.push_back(*v);
  for (const std::string& home : default_r_homes()) candidates.push_back(home);
  return find_r(candidates);
}

void TTabrixIni::ListPythonInstalls() { pythonInstalls = list_python_installs(search_path_folders()); }

std::string TTabrixIni::FindPython() {
  // The list is rebuilt first because find_python answers from it; callers also see the refreshed
  // pythonInstalls.
  ListPythonInstalls();
  return find_python(pythonInstalls, search_path_folders());
}
