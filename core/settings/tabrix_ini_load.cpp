// The load sequence of the settings store and its group loads and saves.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core/base/date_settings.h"
#include "core/settings/scramble.h"
#include "core/settings/tabrix_ini.h"
#include "libs/common/text/text_helpers.h"
#include "platform/settings/profile_file.h"
#include "platform/tabrixcommon/common_services.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces_and_tabs;

namespace {

using S = IniSection;
using K = IniKey;

// The readers in this code take the text "none" to mean that nothing is stored, so path and name
// fields turn it into an empty string. The match is exact: "None" stays as it is.
std::string NoneToEmpty(std::string s) { return s == "none" ? std::string() : s; }

// A stored number text, or nothing when the text is no number.
bool ParseNumber(const std::string& text, double& out) {
  // Trimming comes first because a blank left after the digits would count as stray text below;
  // "8.5 " is thus accepted.
  const std::string t = trim_spaces_and_tabs(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Two refusals: strtod converted nothing, so end is still at the start, or text follows the
  // number, as in "8.5in". Since out is written only after this test, a caller keeps its old value
  // on failure.
  if (end == t.c_str() || *end != '\0') return false;
  out = v;
  return true;
}

// The field keeps what it held when the key is missing or its text is no number, so the caller
// must put the default there first, as Load does with a fresh PageSetup.
void read_double(const TTabrixIni& ini, IniKey key, double& field) {
  const std::string text = ini.ReadString(S::Options, key);
  double v = 0;
  if (text != "none" && ParseNumber(text, v)) field = v;
}

// Entry i is the fallback for the key i steps after CustomColor0, so the order and the count of 16
// must match the loop in LoadCustomColors.
constexpr std::array<int, 16> kDefaultCustomColors{
    0x5A5AFF, 0xA0A0FF, 0x0080D2, 0x64C800, 0x78DC82, 0x96EBBE, 0xCECECE, 0xFFFFFF,
    0xA05AF0, 0x60BEFF, 0xC2F2FC, 0xFF6464, 0xFFAB00, 0xFFBE94, 0xDEDEDE, 0xE8E8E8};

}  // namespace

// Fills the option structs key by key and hands many groups to their own Load methods; a missing
// key takes the default given beside it. Loading can also write: R and Python homes found by the
// search, a program ID already set on a first run, and the first snapshot choice go back to the
// store. The date order is passed on to the date settings and the common library as well.
void TTabrixIni::Load() {
  GeneralOptions& o = options;
  // Dates: the newer key wins; the date routines and the common library get the order.
  o.dateFormat = ReadInt(S::Options, K::DateFormat2, -1);
  // Here -1 means that DateFormat2 is not stored; the older DateFormat then decides, and 0 is the
  // last resort.
  if (o.dateFormat == -1) o.dateFormat = ReadInt(S::Options, K::DateFormat, 0);
  SetCommonDateHint(DateHintFromOrder(o.dateFormat));
  o.freqInDateFormat = ReadInt(S::Options, K::FreqInDateFormat, 1);
  // The date routines get an order held within 0 to 2, while the option itself and the hint above
  // use the number as stored: a stored 7 gives 2 here and stays 7 in o.dateFormat.
  CurrentDateSettings().dateOrder = std::clamp(o.dateFormat, 0, 2);
  CurrentDateSettings().frequencyDelimiter = o.freqInDateFormat;
  o.frequencyConversion = ReadInt(S::Options, K::FrequencyConversion, 257);
  // At least one of the bits 8 to 12 must be set, and 0x100 is the one added when none is. A
  // stored 1 becomes 0x101, which equals the default 257, while 0x201 passes unchanged.
  if ((o.frequencyConversion & 0x1F00) == 0) o.frequencyConversion |= 0x100;

  o.intelOpCode = ReadInt(S::Options, K::IntelOpCode, 1);
  o.poolThreads = ReadInt(S::Options, K::PoolThreads, 0);
  o.buttonBar = ReadInt(S::Options, K::ButtonBar, 1);
  o.autoLabel = ReadInt(S::Options, K::AutoLabel, 1);
  o.autoSeriesReportErrors = ReadInt(S::Options, K::AutoSerReportErr, 1);
  o.externalInterfaceCase = ReadInt(S::Options, K::ExternalInterfaceCase, 0);
  SetDarkMode(ReadInt(S::Options, K::DarkMode, 0) != 0);
  o.dialogLowerCase = ReadInt(S::Options, K::DialogLowerCase, 0);
  o.sheetLowerCase = ReadInt(S::Options, K::SheetLowerCase, 0);

  if (std::string v = ReadString(S::Options, K::MATLABProgID); v != "none") o.matlabProgId = trim_spaces_and_tabs(v);
  // On a first run a program ID that is already in the options wins and is written out; in other
  // cases a stored one replaces it.
  if (firstRun_ && !o.rConnProgId.empty()) {
    WriteString(S::Options, K::RConnProgID, o.rConnProgId);
  } else if (std::string v = ReadString(S::Options, K::RConnProgID); v != "none") {
    o.rConnProgId = trim_spaces_and_tabs(v);
  }
  // R and Python homes: a stored folder, else the installation found, which is then stored.
  if (std::string v = ReadString(S::Options, K::RHomePathQuendal); v != "none") o.rHome = trim_spaces_and_tabs(v);
  // The search runs only when no usable folder is stored; an entry of blanks counts as none
  // because it was trimmed. A folder that is found is written, so the next load takes it from the
  // store. When nothing is found nothing is written, and the next load searches again.
  if (o.rHome.empty()) {
    o.rHome = FindR();
    if (!o.rHome.empty()) WriteString(S::Options, K::RHomePathQuendal, o.rHome);
  }
  o.rPreferTs = ReadInt(S::Options, K::RPreferTS, 1) != 0;
  if (std::string v = ReadString(S::Options, K::PythonHomePathQuendal); v != "none")
    o.pythonHome = trim_spaces_and_tabs(v);
  // The same rule as for R: the stored folder goes first, and a search result is kept for the next
  // load.
  if (o.pythonHome.empty()) {
    o.pythonHome = FindPython();
    if (!o.pythonHome.empty()) WriteString(S::Options, K::PythonHomePathQuendal, o.pythonHome);
  }

  LoadProxy();

  o.verbosePrograms = ReadInt(S::Options, K::VerbosePrograms, 1);
  o.v4ProgramCompat = ReadInt(S::Options, K::V4ProgramCompat, 0);
  o.maxErrorsBeforeHalt = ReadInt(S::Options, K::MaxErrorBfHalt, 1);
  o.backupWf = ReadInt(S::Options, K::BackupWF, 1);
  o.backupWf2 = ReadInt(S::Options, K::BackupWF2, 1);
  o.defaultWfFormat = ReadInt(S::Options, K::DefaultWFFormat, 1);
  o.backupDb = ReadInt(S::Options, K::BackupDB, 1);
  o.backupPrg = ReadInt(S::Options, K::BackupPRG, 1);
  o.graphFreezePrompt = ReadInt(S::Options, K::GrFreezePrompt, 1);

  // Current data folder: a terminal program works in the folder it was started from, so that
  // relative file names mean the same to every command; the stored folder (or the documents
  // folder) serves when that cannot be read.
  std::string path = ReadString(S::Position, K::PathV14);
  if (path == "none") path = folders_.documents;
  char started[4096];
  // getcwd fails when, for example, the folder was removed or its path does not fit the 4096
  // bytes; path then keeps the value chosen above.
  if (::getcwd(started, sizeof started)) path = started;
  // With false the folder is set for this run but PathV14 stays as it was; with true, starting in
  // another folder would overwrite the stored one.
  SetCurrentPath(path, false);

  LoadRecentFiles();

  o.maxIterations = ReadInt(S::Options, K::MaxIterations, 500);
  double convergence = 0;
  // A missing key reads as "none", which is no number, so 0.0001 applies. A number is held between
  // 1e-24 and 0.2: a stored 0.5 gives 0.2, and 0 gives 1e-24.
  o.convergence = ParseNumber(ReadString(S::Options, K::Convergence), convergence)
                      ? std::clamp(convergence, 1e-24, 0.2)
                      : 0.0001;
  o.estimationOptions = ReadInt(S::Options, K::EstimationOptions, 0);
  o.alphaTruncate = ReadInt(S::Options, K::AlphaTruncate, 80);

  LoadFonts();

  o.seriesTable = ReadInt(S::Options, K::SeriesTable, 0);
  o.groupTable = ReadInt(S::Options, K::GroupTable, 1);
  o.denseTable = ReadInt(S::Options, K::DenseTable, 0);
  o.spreadsheetSortOrder = ReadInt(S::Options, K::SpreadsheetSortOrder, 0);
  o.legacyMembersView = ReadInt(S::Options, K::TabrixLegacyMembersView, 0);
  o.dbStorageOptions = ReadInt(S::Options, K::DBStorageOptions, 238);
  o.wfStorageOptions = ReadInt(S::Options, K::WFStorageOptions, 8);
  o.wf2StorageOptions = ReadInt(S::Options, K::WF2StorageOptions, 11);

  // The default of these four is the field's present value, so a missing key leaves the format as
  // it was before the load.
  o.tableNumberFormat = ReadInt(S::Options, K::TableNumbFormat, o.tableNumberFormat);
  o.tableLogNumberFormat = ReadInt(S::Options, K::TableLogNumFormat, o.tableLogNumberFormat);
  o.tablePchNumberFormat = ReadInt(S::Options, K::TablePchNumFormat, o.tablePchNumberFormat);
  o.tableJustification = ReadInt(S::Options, K::TableJustification, o.tableJustification);

  // Starting from a fresh struct keeps a second Load from carrying over sizes whose keys are no
  // longer stored. The reads below also take their defaults from it.
  page = PageSetup{};
  page.size = ReadInt(S::Options, K::PageSize, page.size);
  page.orientation = ReadInt(S::Options, K::PageOrientation, page.orientation);
  read_double(*this, K::PageWidth, page.width);
  read_double(*this, K::PageHeight, page.height);
  read_double(*this, K::PageMarginTop, page.marginTop);
  read_double(*this, K::PageMarginLeft, page.marginLeft);
  read_double(*this, K::PageMarginRight, page.marginRight);
  read_double(*this, K::PageMarginBottom, page.marginBottom);

  LoadGraphSaveOptions();
  LoadWindowOptions();
  LoadPopupOptions();
  LoadSnapshotOptions();
  LoadUpdateOptions();

  ProgramEditorOptions& p = programEditor;
  p.coloring = ReadInt(S::Options, K::ProgramColoring, 1);
  p.wordWrap = ReadInt(S::Options, K::ProgramWordWrap, 1);
  p.statusLineLogMode = ReadInt(S::Options, K::ProgramProgStatusLineLogMode, 1);
  p.autoIndent = ReadInt(S::Options, K::ProgramAutoIndent, 0);
  p.tabSize = ReadInt(S::Options, K::ProgramTabSize, 5);
  p.clearLog = ReadInt(S::Options, K::ProgramClearLog, 1);
  o.dbBatchWritesEnabled = ReadInt(S::Options, K::DbBatchWritesEnabled, 0);

  LoadCustomColors();
  ExportOptions& e = exportOptions;
  e.texGraphFileType = ReadInt(S::Options, K::TeXGraphFileType, 6);
  e.texTableFileType = ReadInt(S::Options, K::TeXTableFileType, 8);
  e.texClipboard = ReadInt(S::Options, K::TeXClipboard, 1);
  e.texIncludeSpec = ReadInt(S::Options, K::TeXIncludeSpec, 1);
  e.texGraphFilePath = NoneToEmpty(ReadString(S::Options, K::TeXGraphFilePath));
  e.texTableImagePath = NoneToEmpty(ReadString(S::Options, K::TeXTableImagePath));
  e.mdGraphFileType = ReadInt(S::Options, K::MDGraphFileType, 6);
  e.mdTableFileType = ReadInt(S::Options, K::MDTableFileType, 9);
  e.mdGraphFilePath = NoneToEmpty(ReadString(S::Options, K::MDGraphFilePath));
  e.mdTableImagePath = NoneToEmpty(ReadString(S::Options, K::MDTableImagePath));

  LoadCloudLocations();

  o.useSmartRefresh = ReadInt(S::Options, K::UseSmartRefresh, 1);
  o.useLocalWfSave = ReadInt(S::Options, K::UseLocalWFSave, 0);
  o.graphZoom = ReadInt(S::Options, K::GraphZoom, 1);
  o.commandExplorerLocalHelp = ReadInt(S::Options, K::CommandExplorerLocalHelp, 0);
  o.permissiveMathErrors = ReadInt(S::Options, K::PermissiveMathErrors, 0);
  o.disableGenrThreading = ReadInt(S::Options, K::DisableGenrThreading, 0);
  o.preferWindowsFontEncodingInPdf = ReadInt(S::Options, K::PreferWindowsFontEncodingInPDF, 0);
  LoadLiveStats();
  LoadCommandCapturePlacement();
  LoadWatchPlacement();
}

// A server or a PAC entry in the settings store decides the source. With either one present the
// older file is not read; with neither, that file must name one of the two, or the proxy stays
// empty apart from sameServer.
void TTabrixIni::LoadProxy() {
  proxy = ProxySettings{};
  proxy.server = NoneToEmpty(ReadString(S::Options, K::ProxyServer));
  proxy.pac = NoneToEmpty(ReadString(S::Options, K::ProxyPAC));
  proxy.sameServer = ReadInt(S::Options, K::ProxyUseSame, 1);
  if (!proxy.pac.empty() || !proxy.server.empty()) {
    // These are read only once a server or PAC entry is known, so a user or password stored on its
    // own has no effect.
    proxy.user = NoneToEmpty(ReadString(S::Options, K::ProxyUser));
    proxy.password = ReadScrambled(S::Options, K::ProxyPwd);
    proxy.sslServer = NoneToEmpty(ReadString(S::Options, K::ProxySSLServer));
    return;
  }
  // The older home of the proxy keys, beside the program.
  const std::string old = folders_.program + "/internet.ini";
  proxy.pac = ProfileReadString(old, "Network", "Proxy PAC", "");
  proxy.server = ProfileReadString(old, "Network", "Proxy Server", "");
  if (proxy.pac.empty() && proxy.server.empty()) return;
  proxy.user = ProfileReadString(old, "Network", "Proxy User", "");
  const std::string stored = ProfileReadString(old, "Network", "Proxy Pwd", "");
  if (!stored.empty()) {
    // A scrambled text of more than 99 characters gives an empty password and is not unscrambled.
    // The clear key is not tried in that case, as it counts only when the scrambled one is empty.
    proxy.password = stored.size() > 99 ? std::string() : unscramble_setting(stored);
  } else {
    proxy.password = ProfileReadString(old, "Network", "Proxy Pwd Clear", "");
  }
  proxy.sslServer = ProfileReadString(old, "Network", "Proxy SSL Server", "");
  proxy.sameServer = ProfileReadInt(old, "Network", "Proxy Use Same", 1);
}

// The caller must fill the font with its defaults first, because a group without a stored height
// changes nothing.
void TTabrixIni::LoadFontGroup(IniSection section, IniKey height, FontSetting& font) const {
  // The four keys of a group follow each other: height, weight, italic, face.
  const int h = ReadInt(section, height, 0);
  // The offsets 1 to 3 rest on the order of the keys in IniKey; a key inserted within a group
  // would shift the ones after it.
  const int weight = ReadInt(section, ini_key_at(height, 1), 400);
  const int italic = ReadInt(section, ini_key_at(height, 2), 0);
  const std::string face = NoneToEmpty(ReadString(section, ini_key_at(height, 3)));
  // Height 0 stands for no stored font, so a weight or face stored without a height is dropped as
  // well.
  if (h == 0) return;
  font.height = h;
  font.weight = weight;
  font.italic = italic;
  // A longer name is cut to its first 31 bytes, and an empty one leaves the default face in place.
  if (!face.empty()) font.face = face.substr(0, 31);
}

// The defaults are set before the stored groups are laid over them. The printer font differs from
// the screen fonts in height and family; a stored group can replace its height, weight, italic and
// face, but pitchAndFamily stays as set here.
void TTabrixIni::LoadFonts() {
  const FontSetting screen;
  editorFont = workfileFont = tableFont = screen;
  printerFont = screen;
  printerFont.height = 10;
  printerFont.pitchAndFamily = kPitchVariableRoman;
  LoadFontGroup(S::Options, K::EFH6, editorFont);
  LoadFontGroup(S::Options, K::WFH7, workfileFont);
  LoadFontGroup(S::Options, K::TFH6, tableFont);
  LoadFontGroup(S::Printers, K::PFH, printerFont);
}

// This copies editorFont as it stands, so LoadFonts has to run first for a stored editor font to
// be seen. As in LoadFontGroup, a height of 0 leaves the copied font whole, whatever the other
// keys hold.
void TTabrixIni::LoadMessageBoxFont() {
  // Without a stored font the message boxes use the editor font (there is no system message
  // font to ask here).
  messageBoxFont = editorFont;
  const std::string face = NoneToEmpty(ReadString(S::Options, K::MBHFont));
  const int h = ReadInt(S::Options, K::MBH, 0);
  if (h == 0) return;
  messageBoxFont.height = h;
  messageBoxFont.weight = ReadInt(S::Options, K::MBW, 400);
  messageBoxFont.italic = ReadInt(S::Options, K::MBI, 0);
  if (!face.empty()) messageBoxFont.face = face.substr(0, 31);
}

void TTabrixIni::LoadPopupOptions() {
  popups.commandFocus = ReadInt(S::Options, K::CommandFocus6, 1);
  popups.autoPopup = ReadInt(S::Options, K::AutoPopup, 1);
  // The delay is held within 0 to 10000 milliseconds: a stored -5 gives 0 and 60000 gives 10000.
  popups.popupDelayMs = std::clamp(ReadInt(S::Options, K::PopupDelay, 1000), 0, 10000);
}

void TTabrixIni::SavePopupOptions() {
  WriteInt(S::Options, K::CommandFocus6, popups.commandFocus);
  WriteInt(S::Options, K::AutoPopup, popups.autoPopup);
  WriteInt(S::Options, K::PopupDelay, popups.popupDelayMs);
}

void TTabrixIni::LoadSnapshotOptions() {
  SnapshotOptions& s = snapshots;
  s.location = NoneToEmpty(ReadString(S::Options, K::SnapshotLocation));
  // The default -111 tells a missing key from a stored 0, which is a choice to keep snapshots off.
  s.automatic = ReadInt(S::Options, K::SnapshotAutomatic, -111);
  if (s.automatic == -111) {
    // First start with snapshots: they are switched on, and the choice is written at once.
    s.automatic = 1;
    // The reads further down set lastSave again with a default of 0, so it is the stored 1 that
    // makes it come out as 1. The writes must therefore stay ahead of those reads; the two time
    // limit keys go the same way, out of the struct and back in.
    s.lastSave = 1;
    WriteInt(S::Options, K::SnapshotAutomatic, 1);
    WriteInt(S::Options, K::SnapshotLastSave, 1);
    WriteInt(S::Options, K::SnapshotAutoTimeLimit, s.autoTimeLimit);
    WriteInt(S::Options, K::SnapshotAutoTimeLimitPrompt, s.autoTimeLimitPrompt);
  }
  // The lower bound of 1 keeps the interval from being zero or negative; a stored 0 gives 1.
  s.everyCount = std::clamp(ReadInt(S::Options, K::SnapshotEveryCount, 5), 1, 1000);
  const std::string type = trim_spaces_and_tabs(ReadStringOr(S::Options, K::SnapshotEveryType, "Minutes"));
  // The comparison ignores case and the result is one of two fixed spellings: "hours" gives
  // "Hours", and any other text, such as "days", gives "Minutes".
  s.everyType = equal_ignoring_case(type, "Hours") ? "Hours" : "Minutes";
  s.changesOnly = ReadInt(S::Options, K::SnapshotChangesOnly, 1);
  s.clearAutomatic = ReadInt(S::Options, K::SnapshotClearAutomatic, 1);
  s.limitSnapshots = ReadInt(S::Options, K::SnapshotLimitSnapshots, 1);
  s.limitCount = std::clamp(ReadInt(S::Options, K::SnapshotLimitCount, 20), 1, 50);
  s.autoTimeLimit = std::clamp(ReadInt(S::Options, K::SnapshotAutoTimeLimit, 10), 0, 9999);
  s.autoTimeLimitPrompt = ReadInt(S::Options, K::SnapshotAutoTimeLimitPrompt, 1);
  s.lastSave = ReadInt(S::Options, K::SnapshotLastSave, 0);
}

// The fields are written as they stand, and the ranges are applied only on loading: a limitCount
// of 80 is stored as 80 and comes back as 50.
void TTabrixIni::SaveSnapshotOptions() {
  const SnapshotOptions& s = snapshots;
  WriteString(S::Options, K::SnapshotLocation, s.location);
  WriteInt(S::Options, K::SnapshotAutomatic, s.automatic);
  WriteInt(S::Options, K::SnapshotClearAutomatic, s.clearAutomatic);
  WriteInt(S::Options, K::SnapshotEveryCount, s.everyCount);
  WriteString(S::Options, K::SnapshotEveryType, s.everyType);
  WriteInt(S::Options, K::SnapshotChangesOnly, s.changesOnly);
  WriteInt(S::Options, K::SnapshotLimitSnapshots, s.limitSnapshots);
  WriteInt(S::Options, K::SnapshotLimitCount, s.limitCount);
  WriteInt(S::Options, K::SnapshotLastSave, s.lastSave);
  WriteInt(S::Options, K::SnapshotAutoTimeLimit, s.autoTimeLimit);
  WriteInt(S::Options, K::SnapshotAutoTimeLimitPrompt, s.autoTimeLimitPrompt);
}

void TTabrixIni::LoadWindowOptions() {
  WindowOptions& w = windows;
  w.warnOnClose[0] = 1;  // workfile windows always ask
  // The loop starts at 1 because slot 0 is fixed above; the value SaveWindowOptions stores for
  // slot 0 is not read back.
  for (int i = 1; i < 6; ++i) w.warnOnClose[i] = ReadInt(S::Options, ini_key_at(K::WarnWorkFile, i), 1);
  // The defaults follow the order of the keys from OneUnWorkfile on, so slots 1 and 3 are off
  // unless stored otherwise.
  constexpr int kOneUntitledDefaults[6] = {1, 0, 1, 0, 1, 1};
  for (int i = 0; i < 6; ++i)
    w.oneUntitled[i] = ReadInt(S::Options, ini_key_at(K::OneUnWorkfile, i), kOneUntitledDefaults[i]);
  w.wfLowerCase = ReadInt(S::Options, K::WFLowerCase, 1);
  w.startupPage = ReadInt(S::Options, K::StartupPage, 1);
  w.tableCopyShowDialog = ReadInt(S::Options, K::TableCopyShowDlg, 1);
  w.tableCopyPrecision = ReadInt(S::Options, K::TableCopyPrecision, 1);
  w.tableCopyHeader = ReadInt(S::Options, K::TableCopyHeader, 0);
  w.tableCopyFormat = ReadInt(S::Options, K::TableCopyFormat, 0);
  w.checkForMessages = ReadInt(S::Options, K::CheckForTabrixMsgV14, 1);
  w.preventDuplicateOpenWf = ReadInt(S::Options, K::PreventDuplicateOpenWF, 0);
  w.preventDuplicateOpenPrg = ReadInt(S::Options, K::PreventDuplicateOpenPrg, 0);
}

void TTabrixIni::SaveWindowOptions() {
  for (int i = 0; i < 6; ++i) {
    WriteInt(S::Options, ini_key_at(K::WarnWorkFile, i), windows.warnOnClose[i]);
    WriteInt(S::Options, ini_key_at(K::OneUnWorkfile, i), windows.oneUntitled[i]);
  }
  WriteInt(S::Options, K::WFLowerCase, windows.wfLowerCase);
  WriteInt(S::Options, K::PreventDuplicateOpenWF, windows.preventDuplicateOpenWf);
  WriteInt(S::Options, K::PreventDuplicateOpenPrg, windows.preventDuplicateOpenPrg);
}

// The keys are reached by their distance from CustomColor0, so the 16 of them must stay together
// and in order in IniKey. SaveCustomColors counts the same way.
void TTabrixIni::LoadCustomColors() {
  for (int i = 0; i < 16; ++i)
    customColors[i] = ReadInt(S::Options, ini_key_at(K::CustomColor0, i), kDefaultCustomColors[i]);
}

void TTabrixIni::SaveCustomColors() {
  for (int i = 0; i < 16; ++i) WriteInt(S::Options, ini_key_at(K::CustomColor0, i), customColors[i]);
}

void TTabrixIni::LoadLiveStats() {
  static const char* const kDefaults[6] = {"MEAN", "STD DEV", "SUM", "OBS", "", ""};
  for (int i = 0; i < 6; ++i) {
    const std::string s = ReadString(S::Options, ini_key_at(K::SeriesLiveStat0, i));
    const std::string g = ReadString(S::Options, ini_key_at(K::GroupLiveStat0, i));
    // Only "none" brings in the default. A slot stored as empty text stays empty, so a statistic
    // that was cleared does not return on the next load.
    seriesLiveStats[i] = s == "none" ? kDefaults[i] : s;
    groupLiveStats[i] = g == "none" ? kDefaults[i] : g;
  }
}

void TTabrixIni::LoadGraphSaveOptions() {
  GraphSaveOptions& g = graphSave;
  g.type = ReadInt(S::Options, K::GraphSaveType, 6);
  g.metafileKern = ReadInt(S::Options, K::MetafileKern, 1);
  g.color = ReadInt(S::Options, K::GraphSaveColor, 1);
  g.dialog = ReadInt(S::Options, K::GraphSaveDlg, 1);
  g.boundingBox = ReadInt(S::Options, K::GraphSaveBBox, 1);
  g.units = ReadInt(S::Options, K::GraphSaveUnits, 0);
  g.padding = ReadInt(S::Options, K::GraphPadding, 1);
}

void TTabrixIni::LoadUpdateOptions() {
  UpdateOptions& u = update;
  u.paneAndTabMode = ReadInt(S::Options, K::PaneAndTabMode, 0);
  u.windowPlacement = ReadInt(S::Options, K::WindowPlacement, 1);
  u.autoUpdate = ReadInt(S::Options, K::AutoUpdate, 1);
  // There is no online update on this platform: the check interval stays 0.
  u.updateDays = 0;
  const std::string last = ReadString(S::Options, K::LastUpdateV14Quendal);
  // An empty entry and a missing one both give this early date, so lastUpdate always holds some
  // text.
  u.lastUpdate = (last.empty() || last == "none") ? "1/1/2007" : last;
  u.lastUpdatePath = NoneToEmpty(ReadString(S::Options, K::LastUpdatePathV14Quendal));
}

namespace {
// Both panes use the same five keys and differ only in the section, which is why it is passed in.
// A position or size of -1 means that none was stored.
void load_placement(const TTabrixIni& ini, IniSection section, PanePlacement& p) {
  p.left = ini.ReadInt(section, K::CC_X, -1);
  p.top = ini.ReadInt(section, K::CC_Y, -1);
  p.width = ini.ReadInt(section, K::CC_W, -1);
  p.height = ini.ReadInt(section, K::CC_H, -1);
  p.state = ini.ReadInt(section, K::CC_State, 0);
}
}  // namespace

void TTabrixIni::LoadCommandCapturePlacement() {
  load_placement(*this, S::CommandCaptureSection, commandCapturePlacement);
  commandCapture.show = ReadInt(S::Options, K::ShowCommandCapture, 1);
  commandCapture.addToCommandWindow = ReadInt(S::Options, K::AddCmdCaptureToCmdWnd, 0);
  commandCapture.dockDefaultShown = ReadInt(S::Options, K::DockDefaultShownQuendal, 0);
}

void TTabrixIni::LoadWatchPlacement() { load_placement(*this, S::WatchSection, watchPlacement); }

// The section must be removed before the writes; removing it afterwards would take the new
// position with it.
void TTabrixIni::SavePreviewPosition(int x, int y, bool clearSection) {
  if (clearSection) RemoveSection(S::PreviewSection);
  WriteInt(S::PreviewSection, K::X_6, x);
  WriteInt(S::PreviewSection, K::Y_6, y);
}

// Works out a frame that fits the given screen, from the stored rectangle or from the screen size
// when none is stored. The maximized flag is returned beside a normal rectangle, which is filled
// in either way.
FramePlacement TTabrixIni::LoadFramePlacement(const ScreenArea& screen, bool mdi) const {
  FramePlacement f;
  f.maximized = ReadInt(S::Position, K::Max, 0) != 0;
  const int w = ReadInt(S::Position, K::W_6, 620);
  const int h = mdi ? ReadInt(S::Position, K::H_6, 460) : ReadInt(S::Position, K::H_NONMDI, 230);
  // The default 6000 lies above the limit of 3000 tested below, so a missing X_6 leads to the
  // default placement. A missing Y_6 takes the value of x: with X_6 at 100, y is 100 too.
  const int x = ReadInt(S::Position, K::X_6, 6000);
  const int y = ReadInt(S::Position, K::Y_6, x);
  if (x <= 3000) {
    f.x = x;
    f.y = y;
    // The minimum of 120 by 90 keeps a tiny or negative stored size from giving a frame that can
    // hardly be used.
    f.width = std::max(w, 120);
    f.height = std::max(h, 90);
  } else {
    const bool high = screen.pixelsPerInchY > 200;
    f.x = 10;
    f.y = 5;
    // On a 1920 by 1080 screen of normal density, 1910 is cut to 800 and 1075 to 640. On a dense
    // 3840 by 2160 screen the limits are three times as large and give 2400 by 1920.
    f.width = std::clamp(screen.width - 10, high ? 1860 : 620, high ? 2400 : 800);
    f.height = std::clamp(screen.height - 5, high ? 1380 : 460, high ? 1920 : 640);
  }
  // Keep the frame inside the screen.
  f.width = std::min(f.width, screen.width);
  // The lower limits above can exceed a small screen: with a height of 400 the clamp gives 460,
  // and this brings it back to 400.
  f.height = std::min(f.height, screen.height);
  // The sizes must be cut down before this step, as std::clamp needs an upper bound no smaller
  // than the lower one. With left 0, screen width 1920 and frame width 800, a stored x of 1500
  // moves to 1120.
  f.x = std::clamp(f.x, screen.left, screen.left + screen.width - f.width);
  f.y = std::clamp(f.y, screen.top, screen.top + screen.height - f.height);
  return f;
}

// The rectangle of a maximized or minimized frame is not written, so the last normal one survives
// and can be restored. The Max flag is written in each case.
void TTabrixIni::SaveFramePlacement(const FramePlacement& frame, bool minimized, bool mdi) {
  if (!frame.maximized && !minimized) {
    WriteInt(S::Position, K::X_6, frame.x);
    WriteInt(S::Position, K::Y_6, frame.y);
    WriteInt(S::Position, K::W_6, frame.width);
    WriteInt(S::Position, mdi ? K::H_6 : K::H_NONMDI, frame.height);
  }
  WriteInt(S::Position, K::Max, frame.maximized ? 1 : 0);
}

// Reads a line such as "Team = Drive(type=x, user=ann, code=abc)": the name is the text before the
// first equals sign, and the settings are the comma-separated pairs within the parentheses. It
// returns false without touching out when the equals sign, the parentheses or the text between
// them is missing.
bool parse_cloud_location_line(std::string_view line, CloudLocation& out) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  CloudLocation loc;
  loc.name = line.substr(0, eq);
  while (!loc.name.empty() && (loc.name.back() == ' ' || loc.name.back() == '\t')) loc.name.pop_back();
  const size_t open = line.find('(');
  if (open == std::string_view::npos || line.empty() || line.back() != ')') return false;
  // The last character is known to be ")" and so lies after the "(", which keeps this length from
  // going below zero.
  const std::string_view value = line.substr(open + 1, line.size() - open - 2);
  if (value.empty()) return false;
  std::string raw;
  size_t start = 0;
  // At most five items are read. After the last one start is one past the size, which ends the
  // loop; a trailing comma leaves start equal to the size and yields one empty item, which is
  // skipped.
  for (int item = 0; item < 5 && start <= value.size(); ++item) {
    size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    const std::string part = trim_spaces_and_tabs(std::string(value.substr(start, comma - start)));
    start = comma + 1;
    const size_t e = part.find('=');
    if (e == std::string::npos) continue;
    std::string key = trim_spaces_and_tabs(part.substr(0, e));
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    // The item is split at its first equals sign only, so "code=abc==" keeps "abc==" as its value.
    const std::string v = trim_spaces_and_tabs(part.substr(e + 1));
    if (key == "type") loc.type = v;
    else if (key == "user") loc.user = v;
    else if (key == "code") loc.code = v;
    else if (key == "rawcode") raw = v;
    else if (key == "uselocalcache") loc.useLocalCache = v != "0";
  }
  // rawcode wins over code wherever the two stand in the line, which is why it is held aside until
  // the loop has ended.
  if (!raw.empty()) loc.code = raw;
  out = std::move(loc);
  return true;
}

void TTabrixIni::LoadCloudLocations() {
  // Clearing first keeps a second load from listing the locations twice. Lines that do not parse
  // are left out, and the rest keep their order.
  cloudLocations.clear();
  for (const std::string& line : ReadSection(S::CloudStorageLocations)) {
    CloudLocation loc;
    if (parse_cloud_location_line(line, loc)) cloudLocations.push_back(std::move(loc));
  }
}
