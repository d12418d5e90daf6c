#pragma once
// The folders the settings object resolves: where settings, database settings, help, documents
// and work files live (all without a trailing slash).
#include <string>

struct SettingsFolders {
  std::string program;     // folder of the running program file
  std::string settings;    // "Tabrix32.ini", graph and theme files
  std::string dbSettings;  // "tbDB.ini" and "obalias.ini"; the settings folder unless registered
  std::string help;
  std::string docs;
  std::string work;        // temporary and work files
  std::string documents;   // the user's documents folder (home when there is none)
  std::string current;     // current data folder ("Path v14")
  std::string aliasFile;   // database settings folder + "/obalias.ini"
};

// What a caller may fix instead of the process's own view (tests, a relocated installation).
struct FolderOverrides {
  std::string program;  // empty: the folder of /proc/self/exe
};

// Creates each missing level of path; true when the folder exists at the end.
bool create_folder_path(const std::string& path);
// True when path lies on a file system of this machine (not a network or remote one).
bool is_local_drive(const std::string& path);
