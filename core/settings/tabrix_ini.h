#pragma once
// TTabrixIni: the program's settings store. The user's global options live in "Tabrix32.ini" in
// the settings folder; every access names a section and a key by enumerator (the name tables
// come from settings_sections.tsv and settings_keys.tsv). On top of the accessors the store
// holds the options as fields, loads them with their defaults and limits, and offers the group
// loads and saves that the options pages and windows call.
//
// One application-wide instance lives for the whole process (tabrix_ini()); option dialogs may
// construct short-lived working copies.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/python_installs.h"
#include "core/settings/settings_folders.h"
#include "core/settings/settings_tables.h"
#include "platform/settings/registry_store.h"

const char* ini_section_text(IniSection section);
const char* ini_key_text(IniKey key);
// The key of a numbered run that starts at first ("F0" + 3 is "F3"); the caller keeps within it.
inline IniKey ini_key_at(IniKey first, int offset) {
  return static_cast<IniKey>(static_cast<int>(first) + offset);
}

// A font as the settings keep it; height in points.
struct FontSetting {
  int height = 9;
  int weight = 400;
  int italic = 0;
  int charSet = 1;          // default character set
  int quality = 1;
  int pitchAndFamily = 0x22;  // variable pitch, swiss family
  std::string face = "Arial";
};
inline constexpr int kPitchVariableRoman = 0x12;

// The six kinds of window that ask before closing and may be kept as one untitled window.
enum class WarnKind : int { Workfile, Matrix, List, Graph, Equation, Edit, Count };

struct WindowOptions {
  std::array<int, 6> warnOnClose{1, 1, 1, 1, 1, 1};
  std::array<int, 6> oneUntitled{1, 0, 1, 0, 1, 1};
  int wfLowerCase = 1;
  int startupPage = 1;
  int tableCopyShowDialog = 1, tableCopyPrecision = 1, tableCopyHeader = 0, tableCopyFormat = 0;
  int checkForMessages = 1;
  int preventDuplicateOpenWf = 0, preventDuplicateOpenPrg = 0;
};

struct PopupOptions {
  int commandFocus = 1;
  int autoPopup = 1;
  int popupDelayMs = 1000;  // 0..10000
};

struct SnapshotOptions {
  std::string location;
  int automatic = 1;
  int clearAutomatic = 1;
  int everyCount = 5;             // 1..1000
  std::string everyType = "Minutes";  // "Minutes" or "Hours"
  int changesOnly = 1;
  int limitSnapshots = 1;
  int limitCount = 20;            // 1..50
  int lastSave = 0;
  int autoTimeLimit = 10;         // 0..9999
  int autoTimeLimitPrompt = 1;
};

struct ProxySettings {
  std::string pac, server, user, password, sslServer;
  int sameServer = 1;  // the server serves SSL as well
};

struct PageSetup {
  int size = 0, orientation = 0;
  double width = 8.5, height = 11.0;
  double marginTop = 1.0, marginLeft = 0.5, marginRight = 0.5, marginBottom = 1.0;
};

struct GraphSaveOptions {
  int type = 6, metafileKern = 1, color = 1, dialog = 1, boundingBox = 1, units = 0, padding = 1;
};

struct UpdateOptions {
  int paneAndTabMode = 0, windowPlacement = 1, autoUpdate = 1, updateDays = 1;
  std::string lastUpdate = "1/1/2007";
  std::string lastUpdatePath;
};

// Placement of a floating window; -1 while unset.
struct PanePlacement {
  int left = -1, top = -1, width = -1, height = -1, state = 0;
};

struct CommandCaptureOptions {
  int show = 1, addToCommandWindow = 0, dockDefaultShown = 0;
};

// One "Cloud Storage Locations" line: name=(type=..,user=..,code=..,uselocalcache=..).
struct CloudLocation {
  std::string name, type, user, code;
  bool useLocalCache = true;
};

struct ExportOptions {
  int texGraphFileType = 6, texTableFileType = 8, texClipboard = 1, texIncludeSpec = 1;
  std::string texGraphFilePath, texTableImagePath;
  int mdGraphFileType = 6, mdTableFileType = 9;
  std::string mdGraphFilePath, mdTableImagePath;
};

struct ProgramEditorOptions {
  int coloring = 1, wordWrap = 1, statusLineLogMode = 1, autoIndent = 0, tabSize = 5, clearLog = 1;
};

// The options of the load sequence that are single values.
struct GeneralOptions {
  int dateFormat = 0;
  int freqInDateFormat = 1;
  int frequencyConversion = 0x101;
  int intelOpCode = 1, poolThreads = 0, buttonBar = 1, autoLabel = 1, autoSeriesReportErrors = 1;
  int externalInterfaceCase = 0;
  std::string matlabProgId, rConnProgId, rHome, pythonHome;
  int rPreferTs = 1;
  int verbosePrograms = 1, v4ProgramCompat = 0, maxErrorsBeforeHalt = 1;
  int backupWf = 1, backupWf2 = 1, defaultWfFormat = 1, backupDb = 1, backupPrg = 1;
  int graphFreezePrompt = 1;
  int maxIterations = 500;
  double convergence = 1e-4;  // 1e-24..0.2
  int estimationOptions = 0, alphaTruncate = 80;
  int seriesTable = 0, groupTable = 1, denseTable = 0, spreadsheetSortOrder = 0;
  int legacyMembersView = 0;
  int dbStorageOptions = 238, wfStorageOptions = 8, wf2StorageOptions = 11;
  // Table formats: the program-wide defaults of the tables are the fields' values before a load.
  int tableNumberFormat = 0, tableLogNumberFormat = 0, tablePchNumberFormat = 0;
  int tableJustification = 0;  // high code * 16 + low code
  int dbBatchWritesEnabled = 0;
  int useSmartRefresh = 1, useLocalWfSave = 0, graphZoom = 1, commandExplorerLocalHelp = 0;
  int permissiveMathErrors = 0, disableGenrThreading = 0, preferWindowsFontEncodingInPdf = 0;
  int singleInstance = 0, runProgramOnStartup = 1, showLabSplash = 1;
  int dialogLowerCase = 0, sheetLowerCase = 0;
};

// The screen that the main frame's placement is fitted to.
struct ScreenArea {
  int left = 0, top = 0, width = 1024, height = 768;
  int pixelsPerInchY = 96;
};
struct FramePlacement {
  bool maximized = false;
  int x = 10, y = 5, width = 620, height = 460;
};

class TTabrixIni {
public:
  // Sets the in-memory defaults and resolves the folders (see settings_folders.h).
  explicit TTabrixIni(const FolderOverrides& overrides = {});

  // The settings file of the current settings folder.
  std::string FilePath() const;

  // ---- accessors ----
  // A missing key reads as "none" (or def).
  std::string ReadString(IniSection section, IniKey key) const;
  std::string ReadStringOr(IniSection section, IniKey key, const char* def) const;
  std::string ReadStringByName(IniSection section, std::string_view key) const;
  int ReadInt(IniSection section, IniKey key, int def) const;
  // The section's lines as "key=value", in file order.
  std::vector<std::string> ReadSection(IniSection section) const;
  // Writes return false when the file cannot be written (the old file stays).
  bool WriteString(IniSection section, IniKey key, std::string_view text);
  bool WriteStringByName(IniSection section, std::string_view key, std::string_view text);
  bool WriteInt(IniSection section, IniKey key, int value);
  bool RemoveSection(IniSection section);
  // Empty when the key is missing or the stored text has 100 or more characters.
  std::string ReadScrambled(IniSection section, IniKey key) const;
  bool WriteScrambled(IniSection section, IniKey key, std::string_view text);

  // ---- group operations ----
  void Load();
  void LoadPopupOptions();
  void SavePopupOptions();
  void LoadSnapshotOptions();
  void SaveSnapshotOptions();
  void LoadWindowOptions();
  void SaveWindowOptions();
  void LoadCustomColors();
  void SaveCustomColors();
  void LoadLiveStats();
  void LoadGraphSaveOptions();
  void LoadUpdateOptions();
  void LoadMessageBoxFont();
  void LoadCommandCapturePlacement();
  void LoadWatchPlacement();
  void LoadCloudLocations();
  void LoadFonts();
  void LoadProxy();
  void SavePreviewPosition(int x, int y, bool clearSection);
  // The main frame's placement from "Position", fitted to the screen.
  FramePlacement LoadFramePlacement(const ScreenArea& screen, bool mdi = true) const;
  void SaveFramePlacement(const FramePlacement& frame, bool minimized, bool mdi = true);

  // ---- recent files ----
  // Adds a path to the top of the recent-files list and writes the list; with checkType only
  // program, text and workfile files are taken.
  void AddRecentFile(std::string_view path, bool checkType);
  void LoadRecentFiles();
  // The entries one by one in double quotes; empty after the tenth.
  std::string FirstRecentFile();
  std::string NextRecentFile();
  const std::array<std::string, 10>& RecentFiles() const { return recent_; }

  // ---- current data folder ----
  void SetCurrentPath(std::string_view path, bool store);
  const std::string& CurrentPath() const { return folders_.current; }

  void SetDarkMode(bool on) { darkMode_ = on; }
  bool DarkMode() const { return darkMode_; }
  int DarkTextColor() const { return darkMode_ ? 0xD4D4D4 : 0; }

  // ---- folders ----
  const SettingsFolders& Folders() const { return folders_; }
  void InitFolders();
  // "OPTSAVE": copies the settings files to folder (empty: the default settings folder, after
  // confirm agrees when it is given and no program runs). Error 40 when the folder cannot be made.
  bool ChangeFolder(std::string_view folder,
                    const std::function<bool(const std::string&)>& confirm = nullptr);
  // "OPTSET": switches to the settings of folder ("<NAME>": the folder in environment variable
  // NAME; empty: back to the default folders) and loads them. Error 40 when the folder or its
  // settings file is missing; nothing changes then.
  bool UseFolder(std::string_view folder);
  const std::string& HelpFolder() const { return folders_.help; }
  // The R home folder (the registered "InstallPath" of R, else a usual place); may be empty.
  std::string FindR() const;
  // Rebuilds the list of Python installations from the program search path.
  void ListPythonInstalls();
  // The installation folder of the Python the search path runs (rebuilds the list); may be empty.
  std::string FindPython();
  bool FirstRun() const { return firstRun_; }

  // ---- fields ----
  GeneralOptions options;
  WindowOptions windows;
  PopupOptions popups;
  SnapshotOptions snapshots;
  ProxySettings proxy;
  PageSetup page;
  GraphSaveOptions graphSave;
  UpdateOptions update;
  ProgramEditorOptions programEditor;
  ExportOptions exportOptions;
  FontSetting editorFont, workfileFont, tableFont, messageBoxFont, printerFont;
  std::array<int, 16> customColors{};
  std::array<std::string, 6> seriesLiveStats, groupLiveStats;
  PanePlacement commandCapturePlacement, watchPlacement;
  CommandCaptureOptions commandCapture;
  std::vector<CloudLocation> cloudLocations;
  std::vector<PythonInstall> pythonInstalls;

private:
  // The registry rule: the value under the current root, else the legacy root's (copied over).
  std::string RegistryPath(const char* value);
  void LoadFontGroup(IniSection section, IniKey height, FontSetting& font) const;

  FolderOverrides overrides_;
  RegistryStore registry_;
  SettingsFolders folders_;
  std::array<std::string, 10> recent_;
  int recentPosition_ = 0;
  bool firstRun_ = false;
  bool darkMode_ = false;
};

// The application-wide store (constructed on first use).
TTabrixIni& tabrix_ini();

// Parses one "Cloud Storage Locations" line; false for a line without a parenthesised value.
bool parse_cloud_location_line(std::string_view line, CloudLocation& out);
