#pragma once
// The options of the log commands. LOGMSG, STATUSLINE and LOGMODE take none (kNoOptions).
#include <string_view>

#include "core/options/option_table.h"

// LOGCLEAR(name=log, filename=file): the log to clear and a file to delete.
inline constexpr OptionSpec kLogClearOptionSpecs[] = {
    {.name = "name", .form = OptionForm::Value},
    {.name = "filename", .form = OptionForm::Value},
};
inline constexpr OptionTable kLogClearOptions{kLogClearOptionSpecs};

// LOGSAVE(name=log, type=text|rtf|textobj|textobject, append): the type is checked by the
// command, which names an empty or unknown one in errors of its own.
inline constexpr OptionSpec kLogSaveOptionSpecs[] = {
    {.name = "name", .form = OptionForm::Value},
    {.name = "type", .form = OptionForm::Value},
    {.name = "append"},
};
inline constexpr OptionTable kLogSaveOptions{kLogSaveOptionSpecs};

// LOGCLOSE accepts any option and reads none, as the design says of it and of LOGEVAL.
inline bool log_close_option_word(std::string_view) { return true; }
inline constexpr OptionTable kLogCloseOptions{.accepts = log_close_option_word};
