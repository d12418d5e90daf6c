#pragma once
// How a command describes a foreign source or target: the type number of the source (from a
// type keyword, the file's extension or the dataset library), the properties of each type, and
// DatasetSpec, the parsed option list, source name, table or range and @-keyword lists.
#include <string>
#include <vector>

#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

struct ds_format_record;

// Type numbers: 1 to 100 the series-database formats, 100 to 200 the dataset library's formats,
// 200 and above the program's own files (their kind is the number less 200), -1 unknown.
inline constexpr int kDsTypeUnknown = -1;
inline constexpr int kDsTypeSeriesDatabase = 1;  // ".tdb"
inline constexpr int kDsTypeQuilbran = 203;      // ".wf"
inline constexpr int kDsTypeWorkfile = 204;      // ".wf1"
inline constexpr int kDsTypeMacWorkfile = 205;   // ".mac", ".macw"
inline constexpr int kDsTypeProgram = 206;       // ".prg"
inline constexpr int kDsTypeKeyedWorkfile = 215; // ".wf2"
inline constexpr int kDsTypeJson = 219;
inline constexpr int kDsTypeJsonLegacy = 220;

// Format numbers of the dataset library.
inline constexpr int kDsFormatFirst = 100;
inline constexpr int kDsFormatLast = 200;
inline constexpr int kDsFormatStata = 100;
inline constexpr int kDsFormatSpss = 101;
inline constexpr int kDsFormatAccess = 105;
inline constexpr int kDsFormatDsnFile = 107;
inline constexpr int kDsFormatOdbc = 109;
inline constexpr int kDsFormatText = 113;
inline constexpr int kDsFormatBinary = 114;
inline constexpr int kDsFormatExcel = 115;
inline constexpr int kDsFormatHtml = 117;
inline constexpr int kDsFormatLotus = 118;
inline constexpr int kDsFormatVovur = 120;
inline constexpr int kDsFormatXlsx = 121;

// Flag bits of a format-table entry.
inline constexpr int kDsFlagFile = 0x1;
inline constexpr int kDsFlagTables = 0x100;
inline constexpr int kDsFlagNumericLabels = 0x200;
inline constexpr int kDsFlagTextLabels = 0x400;
inline constexpr int kDsFlagQuery = 0x800;
inline constexpr int kDsFlagRange = 0x1000;
inline constexpr int kDsFlagLabelsFirst = 0x4000;
inline constexpr int kDsFlagAttributeRows = 0x80000;
inline constexpr int kDsFlag20 = 0x100000;

// The library's format-table entry of a format number 100..200; none for other numbers.
const ds_format_record* dataset_format_entry(int type);
// The flag word of a dataset-library format; 0 for other numbers.
int dataset_format_flags(int type);

// The type of a keyword ("text", "wf1", "dos" ...), compared without case; -1 when unknown.
int file_type_from_keyword(const vstring& keyword);
// The type of a source name: a given keyword that resolves, else the extension, else the dataset
// library's guess from the name; text (113) with *recognised false when nothing matched.
int file_type_from_name(const vstring& name, const vstring& keyword, bool* recognised);
vstring file_type_description(int type);
// The default extension of a library format, empty for others.
vstring file_type_extension(int type);
bool file_type_is_importable(int type);
bool file_type_is_file(int type);
bool file_type_holds_tables(int type);
bool file_type_takes_range(int type);
bool file_type_is_query_source(int type);
// The dataset-library format whose keyword list holds the keyword (case ignored), or -1.
int tabrixio_keyword_format(const vstring& keyword);
// The first keyword of a format's keyword list, blanks trimmed.
vstring tabrixio_first_keyword(const ds_format_record* entry);

// @-keyword codes.
enum DsAtKeyword : int {
  kAtNone = -1,
  kAtKeep = 0,
  kAtDrop = 1,
  kAtKeepMap = 2,
  kAtDropMap = 3,
  kAtSelectIf = 4,
  kAtSmpl = 5,
  kAtId = 6,
  kAtDestId = 7,
  kAtAppend = 9,
  kAtRename = 10,
  kAtGenr = 11,
  kAtFreq = 12,
};
int at_keyword_code(const vstring& word);

// Whether an @ID list holds an @DATE entry ("@date" or "@date(...)"); *others receives the
// number of other identifiers.
bool id_list_has_date(const vstring& ids, int* others);
// The map object's name of a source map name: the target of the first pair of the rename list
// whose source equals the upper-cased name, else the upper-cased name.
vstring map_name_lookup(const vstring& name, const vstring& renameList);
// A condition message without its "<\"" ... "\">" wrapping and leading "syntax error ".
vstring select_message_clean(const vstring& message);

// Whether the description is read (import) or written (export). A write also takes "csv" as
// the type of comma-separated text.
enum class DatasetUse { kRead, kWrite };

// The option words a dataset description reads (DatasetSpec::Parse). Every one of them is read
// here: the dataset library reads no option word itself, so the list is closed and a word
// outside it is refused. The type keywords are the library's, so a TYPE value is checked by
// Parse. Commands that read their own MODE words (IMPORT, IMPORTMAT) declare MODE before this
// table; a write takes these.
inline constexpr OptionSpec kDatasetOptionSpecs[] = {
    {.name = "type", .spellings = "t", .form = OptionForm::Value},
    {.name = "tr", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "tr"},
    {.name = "mode", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "create update update_hold update_release"},
    {.name = "s", .spellings = "server", .form = OptionForm::Value},
    {.name = "u", .spellings = "username", .form = OptionForm::Value},
    {.name = "p", .spellings = "password", .form = OptionForm::Value},
    {.name = "timeout", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "wf", .form = OptionForm::Value},
    {.name = "page", .form = OptionForm::Value},
    {.name = "maptype", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "n c b"},
    {.name = "indexes", .form = OptionForm::Value},
    {.name = "cellfmt", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "tabrix tb preserve clear"},
    {.name = "strlen", .form = OptionForm::Value, .value = OptionValueKind::Number},
    // Four-byte float columns of a read kept raw and widened exactly; a write has none to keep.
    {.name = "float32", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "raw"},
    {.name = "mapval"},
    {.name = "nomapval"},
    {.name = "noid"},
    {.name = "update"},
    {.name = "attr"},
    {.name = "attrc"},
    {.name = "legacy"},
    {.name = "nonames"},
};
inline constexpr OptionTable kDatasetOptions{kDatasetOptionSpecs};

struct DatasetSpec {
  int type = kDsTypeUnknown;
  vstring source;
  vstring table;  // "<data table>": to be chosen
  vstring server;
  vstring userName;
  vstring password;
  int firstTimeout = 10;
  int secondTimeout = 30;
  int nameLength = 300;
  int reservedFlag = 1;
  int overwrite = 1;  // 0 after MODE=CREATE
  int update = 0;
  int hold = 0;
  int release = 0;
  vstring keepList;  // each entry upper-cased in double quotes and a blank; "*" when none
  vstring dropList;
  vstring keepMapList;
  vstring dropMapList;
  vstring condition;  // @SELECTIF
  vstring sample;     // @SMPL; "@all" when none
  int sampleGiven = 0;
  int mapReading = 0;  // 0 maps of the selected series, 1 none, 2 all, 3 as flagged
  int mapType = 0;     // 0 numeric, 1 character, 2 both
  int mapValues = 1;
  int id = 1;  // 0 after NOID
  int updateSwitch = 0;
  vstring workfile;  // WF= in double quotes
  vstring page;
  int keywordsGiven = 0;
  vstring idList;
  vstring destIdList;
  int idGiven = 0;
  vstring frequency;
  vstring appendList;
  int appendGiven = 0;
  vstring renameList;
  vstring genrList;
  int floatHandling = 1;  // 0: four-byte floats read raw and widened exactly
  int attributes = 0;     // 0 none, 1 ATTR, 2 ATTRC
  int noNames = 0;
  vstring indexes;
  int legacy = 0;
  int cellFormats = 0;  // 0 TABRIX, 1 PRESERVE, 2 CLEAR
  int stringLength = 256;

  void Reset(bool legacyDefault);
  // Reads the options (filled against a table that includes kDatasetOptions) and the command
  // text (source, table or range, @-keywords). typeOverride, when known, is the type the caller
  // settles over any TYPE option (an import without a source reads ODBC). False with the error
  // pending: 14 for a bad @-keyword or a second @SELECTIF, 1401 for a TYPE value that names no
  // type.
  bool Parse(const vstring& commandText, const CommandOptions& options, bool legacyDefault,
             DatasetUse use = DatasetUse::kRead, int typeOverride = kDsTypeUnknown);
  // Error 46 for an empty source of a file type; the type from the name when still unknown.
  void CheckName();

  bool IsFile() const { return file_type_is_file(type); }
  bool HoldsTables() const { return file_type_holds_tables(type); }
  bool TakesRange() const { return file_type_takes_range(type); }
  bool IsQuerySource() const { return file_type_is_query_source(type); }
  bool FormatFlag20() const { return (dataset_format_flags(type) & kDsFlag20) != 0; }
  // The first keyword of a library format ("text", "excelxml"), empty for the program's types.
  vstring TypeKeyword() const;
  // The @ID names (withIds) and the @KEEP entries, duplicates removed, blank-separated; each
  // "source->target" entry reduced to its source.
  vstring SourceNames(bool withIds) const;
  // The target of the first @KEEP entry "source->target" whose source is name (case ignored).
  vstring RenameTarget(const vstring& name) const;
};
