#pragma once
// What kind of file a name stands for, the extension a name without one gets, and the safety
// steps around rewriting a file: the overwrite question and the backup copy.
#include <cstdint>

#include "core/errors/error_codes.h"
#include "core/objects/nobject.h"  // kErrAlreadyExists
#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

enum FileTypeCode : int {
  kFileUnknown = 0,
  kFileText = 1,
  kFileQuilbran = 3,
  kFileWorkfile = 4,
  kFileMac = 5,
  kFileProgram = 6,
  kFileDatabase = 8,
  kFileRats = 9,
  kFileRatsPortable = 10,
  kFileTsd = 11,
  kFileTspPortable = 12,
  kFileGiveWin = 13,
  kFileOtherDatabase = 14,
  kFileKeyedWorkfile = 15,
  kFileDataset = 16,
  kFileOdbc = 17,
  kFileRData = 18,
  kFileJson = 19,
  kFileJsonLegacy = 20,
};

// The keyword of a type code ("txt", "quilbran", ...), empty when it has none.
const char* file_type_keyword(int type);
// The file type of a format code of the database and dataset libraries.
int format_to_file_type(int format);
// The type of a name by its extension alone (compared in lower case); 0 when unknown.
int file_type_of_extension(const vstring& name);
// The options that name the kind of a file argument: TYPE (or T) a format keyword, else one of
// the letters P or A (a program), T (text), M (Macintosh workfile), D (Quilbran file) and E
// (database), tested in that order.
inline constexpr OptionSpec kFileTypeOptionSpecs[] = {
    {.name = "type", .spellings = "t", .form = OptionForm::Value},
    {.name = "p"}, {.name = "a"}, {.name = "t"}, {.name = "m"}, {.name = "d"}, {.name = "e"},
};
inline constexpr OptionTable kFileTypeOptions{kFileTypeOptionSpecs};

// The type of a file argument: by the options (filled against a table that includes
// kFileTypeOptions), else by the extension. In workfile context a text file counts as a foreign
// dataset, and so does a TYPE keyword this table does not know: the dataset reader checks it.
// *format receives the format code (-1 when none). Outside workfile context an unknown type
// value is error 1660.
int detect_file_type(const vstring& name, const CommandOptions& options, bool workfileContext, int* format);
// For a name without extension: the workfile type whose file exists, preferred form first
// (keyed when preferKeyed); the preferred one when neither exists. With an extension: 4 for
// ".wf1", 15 for ".wf2", else 0.
int resolve_workfile_extension(const vstring& name, bool preferKeyed);
// The name with ext appended when it has no extension.
vstring ensure_extension(const vstring& name, const char* ext);

bool file_exists(const vstring& path);
bool directory_exists(const vstring& path);
// data.wf1 -> data.~f1; notes and notes. -> notes.~
vstring backup_name(const vstring& path);
// Copies an existing file to its backup name (replacing an old backup through a temporary
// file); false when there is no file or the copy failed.
bool make_backup_copy(const vstring& path);
bool restore_backup_copy(const vstring& path);
// Whether an existing file may be overwritten: true in a program and when there is no file;
// otherwise the user is asked.
bool confirm_overwrite(const vstring& path);
