#pragma once
// Saving a workbook to a binary workfile file (".wf1") and opening one. A save writes into a
// temporary file beside the target that replaces it only once every page is written: a failed,
// interrupted or broken-off save leaves the old file as it was. An open trusts nothing the file
// says; a damaged file is error 51 (or its kin from the file layer), never a crash.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

// The clock that stamps saved headers (seconds since 1970); tests install a fixed one.
void set_workfile_clock(std::function<int64_t()> clock);

// Whether a save keeps the previous file as its backup copy (data.wf1 -> data.~f1); off by default.
void set_workfile_backups(bool on);

// The words a workfile save reads: for ".wf1" the precision "1" (single) or "2" (double) and
// "c" (compressed); for ".wf2" "gzip" or "nogzip" and "nojf" (compact) or "jf" (indented), over
// the JSON save settings; "mode=create" keeps an existing file. Of two words that disagree the
// one later in this list wins, as the design orders them (not as they were written).
inline constexpr OptionSpec kWorkfileSaveOptionSpecs[] = {
    {.name = "1"},    {.name = "2"},      {.name = "c"},  {.name = "nojf"}, {.name = "jf"},
    {.name = "gzip"}, {.name = "nogzip"},
    {.name = "mode", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "create"},
};
inline constexpr OptionTable kWorkfileSaveOptions{kWorkfileSaveOptionSpecs};

// Saves every page of the workbook to path: ".wf2" and ".json" paths in the keyed (JSON) form
// (".wf2" plain or gzip, indented or compact as the JSON save settings say; ".json" always plain
// and indented), all others as ".wf1"; options are filled against a table that includes
// kWorkfileSaveOptions (none: the settings). A path without extension gets ".wf1"; paths keep
// their case. With confirm an existing file is overwritten only when the user agrees (No:
// silent error 999); in a program it is overwritten, except with "mode=create" (error 8). A
// partly loaded workbook is saved over its own file only after the user agrees (in a program:
// refused with error 456).
bool save_workbook(workbook& book, const vstring& path, const CommandOptions& options = {}, bool confirm = false);

// Reads a workfile file (".wf2" in the keyed form, either compression) into a new workbook; none with the error set. Objects that fail to load
// leave a workbook with its partial-load mark and error 456 pending.
std::unique_ptr<workbook> open_workbook(const vstring& path);
