#pragma once
// The body of the import command (and of the workfile open of a foreign file): reads the
// source (a foreign dataset or a workfile file) into a source page of its own, then hands that
// page to the workfile-import engine, which puts the data into the destination: a new
// workfile, a new page of an existing workfile, or an existing page.
#include <string>

#include "core/options/command_options.h"
#include "data/datasets/dataset_options.h"
#include "data/workfile/file_types.h"
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

// Mode bits of the import options as the engine takes them (see workfile_import.h).
struct ImportOptions {
  int modeFlags = 0;
  bool dropEmpty = false;
  bool link = false;
  bool propagateNAs = false;
  bool noTruncationError = false;
  int contraction = 17;  // the engine's contraction code; 17 when no c= was given
  int expansion = 0;     // the engine's expansion code; 0 when none
  bool conversionGiven = false;
  std::string conversionText;  // the c= value as given
};

// The options the import body reads itself; every other word of an import is a dataset
// description's (kDatasetOptions). The modes come before the description's MODE words, which an
// import does not take. Several mode= words add their modes up.
inline constexpr OptionSpec kImportOptionSpecs[] = {
    {.name = "mode", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "o overwrite u update m merge ms md r rename p protect uo updateoverwrite"},
    {.name = "nacat"},
    {.name = "resize"},
    {.name = "dropempty"},
    {.name = "link"},
    {.name = "propnas"},
    {.name = "notruncerr"},
    // Frequency-conversion method words, checked by the reader (806).
    {.name = "c", .form = OptionForm::Value},
    // A source without a name is an ODBC data source unless this names its type.
    {.name = "tbfiletype", .form = OptionForm::Value},
};
inline constexpr const OptionTable* kImportIncludes[] = {&kDatasetOptions};
inline constexpr OptionTable kImportOptions{kImportOptionSpecs, kImportIncludes};

// The words of the open commands that a console run has nothing for: PROMPT (the file dialog),
// NOHISTORY (the recent-file list) and NOCACHE (the download cache of web addresses). They are
// accepted and not acted on.
inline constexpr OptionSpec kOpenUnusedSpecs[] = {{.name = "prompt"}, {.name = "nohistory"}, {.name = "nocache"}};
inline constexpr OptionTable kOpenUnusedOptions{kOpenUnusedSpecs};

// IMPORT: ASPAGE (into a new page of the current workfile, read by the command) and the import's.
inline constexpr OptionSpec kImportCommandSpecs[] = {{.name = "aspage"}};
inline constexpr const OptionTable* kImportCommandIncludes[] = {&kImportOptions, &kOpenUnusedOptions};
inline constexpr OptionTable kImportCommandOptions{kImportCommandSpecs, kImportCommandIncludes};

// WFOPEN, WFLOAD and LOAD: the kind of the file, and for a file that is no workfile the words of
// its import.
inline constexpr const OptionTable* kWorkfileOpenIncludes[] = {&kFileTypeOptions, &kImportOptions,
                                                               &kOpenUnusedOptions};
inline constexpr OptionTable kWorkfileOpenCommandOptions{{}, kWorkfileOpenIncludes};

// OPEN: WFOPEN's words and HISTORY, which sends a file that is no workfile to the import; this
// build's open does that for every such file, so the word has nothing more to do.
inline constexpr OptionSpec kOpenCommandSpecs[] = {{.name = "history"}};
inline constexpr const OptionTable* kOpenCommandIncludes[] = {&kWorkfileOpenCommandOptions};
inline constexpr OptionTable kOpenCommandOptions{kOpenCommandSpecs, kOpenCommandIncludes};

// Reads the options that the import body itself interprets, from options filled against a table
// that includes kImportOptions. False, with the error pending, for a c= text that names no
// method.
bool read_import_options(const CommandOptions& options, ImportOptions& out);

// Imports source into the destination page of book (either may be null: a new workfile or a
// new page is made); options are filled against a table that includes kImportOptions. Returns
// the destination page, or none when the import stopped before its source was read; callers test
// the pending error. parsedSource receives the source name as the description gave it.
workfile* import_foreign_data(const vstring& source, const CommandOptions& options, workbook* book, workfile* page,
                              vstring* parsedSource);
