/*
 * Works out what kind of file a name, an option or a format number refers to, and does the small
 * file chores around opening and saving. detect_file_type is the main path: an explicit type
 * option wins, then the one-letter options, then the extension. The backup functions both build
 * their name with backup_name, so a restore finds the copy that was made.
 */
#include "data/workfile/file_types.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

// Gives the last extension in lower case with its dot: "Data.WF1" gives ".wf1", and a name without
// one gives an empty string.
std::string extension_of(const std::string& name) {
  return lower_ascii(std::filesystem::path(name).extension().string());
}

}  // namespace

// A type without a keyword gives an empty string, not null, so the result can be used as text
// directly.
const char* file_type_keyword(int type) {
  switch (type) {
    case kFileText: return "txt";
    case kFileQuilbran: return "quilbran";
    case kFileMac: return "mac";
    case kFileProgram: return "prg";
    case kFileDatabase: return "tbdb";
    case kFileRats: return "rat";
    case kFileRatsPortable: return "trl";
    case kFileTsd: return "tsd";
    case kFileTspPortable: return "tsp";
    case kFileGiveWin: return "in7";
    case kFileOdbc: return "odbc";
    case kFileRData: return "rdata";
    case kFileJson: return "json";
    case kFileJsonLegacy: return "jsonlegacy";
    default: return "";
  }
}

int format_to_file_type(int format) {
  // From 200 up the number carries the file type itself: 206 gives type 6.
  if (format >= 200) return format - 200;
  switch (format) {
    case 1: return kFileDatabase;
    case 4: return kFileTsd;
    case 5: return kFileRats;
    case 6: return kFileRatsPortable;
    case 7: return kFileGiveWin;
    case 8: return kFileTspPortable;
    case 109: return kFileOdbc;
    case 113: return kFileText;
    default: break;
  }
  // Comes after the switch because 109 and 113 lie in this range but have types of their own; 120,
  // for instance, ends up here. Negative numbers pass both ranges and are unknown.
  if (format >= 100 && format <= 199) return kFileDataset;
  if (format >= 0 && format <= 99) return kFileOtherDatabase;
  return kFileUnknown;
}

int file_type_of_extension(const vstring& name) {
  const std::string ext = extension_of(name.str());
  // Extensions are compared whole, so ".wf" does not catch ".wf1". Entries must be lower case with
  // their dot, as extension_of delivers them.
  static const struct {
    const char* ext;
    int type;
  } kTable[] = {{".mac", kFileMac},         {".macw", kFileMac},        {".wf", kFileQuilbran},
                {".wf1", kFileWorkfile},    {".wf2", kFileKeyedWorkfile}, {".tdb", kFileDatabase},
                {".prg", kFileProgram},     {".txt", kFileText},        {".tsp", kFileTspPortable},
                {".rat", kFileRats},        {".trl", kFileRatsPortable}, {".tsd", kFileTsd},
                {".in7", kFileGiveWin},     {".bn7", kFileGiveWin},     {".rdata", kFileRData},
                {".json", kFileJson},       {".jsonlegacy", kFileJsonLegacy}};
  for (const auto& e : kTable)
    if (ext == e.ext) return e.type;
  return kFileUnknown;
}

int detect_file_type(const vstring& name, const CommandOptions& options, bool workfileContext, int* format) {
  // Stays -1 except for the word "raw", which sets 113 so that the caller can tell it from other
  // datasets.
  if (format) *format = -1;
  // Plain text is opened as a dataset when a workfile is wanted, and as a text file otherwise.
  const int textType = workfileContext ? kFileDataset : kFileText;
  if (const std::string value = lower_ascii(options.Value("type")); !value.empty()) {
    static const struct {
      const char* word;
      int format;
    } kFormats[] = {{"prg", 206}, {"wf1", 204}, {"wf2", 215}, {"dos", 203}, {"quilbran", 203},
                    {"mac", 205}, {"tbdb", 1},  {"json", 219}, {"jsonlegacy", 220}};
    for (const auto& f : kFormats)
      if (value == f.word) return format_to_file_type(f.format);
    if (value == "trl") return kFileRatsPortable;
    if (value == "rdata") return kFileRData;
    if (value == "txt") return textType;
    if (value == "raw") {
      if (format) *format = 113;
      return kFileDataset;
    }
    // The dataset library's keywords are its reader's to check (and to refuse).
    if (workfileContext) return kFileDataset;
    SetErrorText(kErrUnrecognizedFormat, "", vstring(value));
    return kFileUnknown;
  }
  // Looked at only without a type value, and in this order, so "p" wins when "t" is given too.
  if (options.Has("p") || options.Has("a")) return kFileProgram;
  if (options.Has("t")) return textType;
  if (options.Has("m")) return kFileMac;
  if (options.Has("d")) return kFileQuilbran;
  if (options.Has("e")) return kFileDatabase;
  if (name.isNull() || name.str().empty()) return kFileUnknown;
  return file_type_of_extension(name);
}

vstring ensure_extension(const vstring& name, const char* ext) {
  // Any extension counts, so "sales.v2" is returned unchanged. The ext argument must bring its own
  // dot.
  if (std::filesystem::path(name.str()).has_extension()) return name;
  return vstring(name.str() + ext);
}

// A written extension decides by itself, without a look at the disk. Otherwise the preferred form
// is tried first, then the other; if neither file exists the preferred one is returned, which
// suits a file about to be created.
int resolve_workfile_extension(const vstring& name, bool preferKeyed) {
  const std::string text = name.str();
  if (std::filesystem::path(text).has_extension()) {
    const std::string ext = extension_of(text);
    return ext == ".wf1" ? kFileWorkfile : ext == ".wf2" ? kFileKeyedWorkfile : kFileUnknown;
  }
  const int order[2] = {preferKeyed ? kFileKeyedWorkfile : kFileWorkfile,
                        preferKeyed ? kFileWorkfile : kFileKeyedWorkfile};
  for (int type : order)
    if (file_exists(vstring(text + (type == kFileWorkfile ? ".wf1" : ".wf2")))) return type;
  return order[0];
}

bool file_exists(const vstring& path) {
  // Taking an error code keeps the test from throwing: a path that cannot be examined counts as no
  // file.
  std::error_code ec;
  return !path.isNull() && std::filesystem::is_regular_file(path.str(), ec);
}

bool directory_exists(const vstring& path) {
  std::error_code ec;
  return !path.isNull() && std::filesystem::is_directory(path.str(), ec);
}

vstring backup_name(const vstring& path) {
  std::string text = path.str();
  const size_t slash = text.find_last_of('/');
  const size_t dot = text.find_last_of('.');
  // A dot before the last slash belongs to a directory, so "/a.b/data" becomes "/a.b/data.~".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return vstring(text + ".~");
  if (dot + 1 == text.size()) return vstring(text + "~");
  // Replaces the first character of the extension: "data.wf1" becomes "data.~f1".
  text[dot + 1] = '~';
  return vstring(text);
}

bool make_backup_copy(const vstring& path) {
  if (!file_exists(path)) return false;
  // The destination comes first and the source second; restore_backup_copy passes the same pair
  // the other way round.
  return tabrix::common::replace_file_with_copy(backup_name(path).str(), path.str(), tabrix::common::FileAccess::LikeTarget);
}

bool restore_backup_copy(const vstring& path) {
  const vstring backup = backup_name(path);
  if (!file_exists(backup)) return false;
  return tabrix::common::replace_file_with_copy(path.str(), backup.str(), tabrix::common::FileAccess::LikeTarget);
}

bool confirm_overwrite(const vstring& path) {
  // An error already standing counts as a refusal, and no question is put.
  if (ErrorCode()) return false;
  ObjectEnvironment& env = object_environment();
  // Where no question may be asked, an existing file is overwritten without one.
  if (!env.MayAsk() || !file_exists(path)) return true;
  // The path is shown as it is: names keep their case here.
  return env.AskYesNo(vstring("File '" + path.str() + "' already exists.\r\n\r\nOverwrite?")) == 6;
}
