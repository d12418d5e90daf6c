#pragma once
// The constant table of foreign formats, identification of a format from a name and the
// default file extension.
#include <cstdint>
#include <string>

#include "libs/tabrixio/framework/format_record.h"

namespace tabrix::io {

enum format_flag : int32_t {
  kFormatFileName = 0x1,
  kFormatReadOnly = 0x10000,
  kFormatAnyExtension = 0x20000,
  kFormatNoExtensionMatch = 0x40000,
};

int32_t format_count();
const ds_format_record* format_by_index(int32_t index);
const ds_format_record* format_by_code(int32_t code);
// The description of the code's record, or "???".
std::string format_description(int32_t code);

// Blanks trimmed, then double quotes stripped from both ends.
std::string clean_dataset_name(const std::string& name);
bool is_data_source_name(const std::string& name);
// Whether the name identifies a format; `code` receives it, 113 (text) when none.
bool identify_format(const std::string& name, int32_t* code);
// Appends "." and the extension when the name has no extension of at most 8 characters.
std::string with_default_extension(const std::string& name, const std::string& extension);

}  // namespace tabrix::io
