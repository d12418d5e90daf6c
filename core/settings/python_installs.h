#pragma once
// The Python and R installations the program connects to. A Python installation is an
// interpreter program "pythonX.Y" (an ELF file, after links are followed) in a program folder;
// its installation folder is the prefix above that folder ("/usr" for "/usr/bin/python3.11").
#include <string>
#include <vector>

struct PythonInstall {
  std::string company = "PythonCore";
  std::string tag;          // "3.11", or "3.11-32"
  std::string bitness;      // "32" or "64": the interpreter's (a parsed tag's part after "-")
  std::string versionText;  // the tag before "-"
  int versionNumber = 0;    // major * 1,000,000 + minor * 1,000 + micro (capped at 9, 999, 999)
  std::string installFolder;
  std::string displayName;  // "Python 3.11"
  std::string libraryName;  // the shared library's file name, when it was found
  std::string executable;   // full path of the interpreter, links followed
};

// Fills bitness, versionText and versionNumber from the tag.
void parse_python_tag(const std::string& tag, PythonInstall& out);
// The interpreters "pythonX.Y" in the folders, in folder order, each installation once.
std::vector<PythonInstall> list_python_installs(const std::vector<std::string>& programFolders);
// The folders of the PATH environment variable.
std::vector<std::string> search_path_folders();
// The installation folder of the interpreter that "python3" on the folders runs when it is one
// of the list; else the first listed; else empty.
std::string find_python(const std::vector<PythonInstall>& installs,
                       const std::vector<std::string>& programFolders);
// The R home folder: the first of the candidates that is a folder; empty when none is.
std::string find_r(const std::vector<std::string>& candidates);
// Where R is usually installed.
std::vector<std::string> default_r_homes();
