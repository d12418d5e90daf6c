#pragma once
// Decides the record format of a text-family table: one given (format), one converted from a
// Fortran, C or column-range description, a default for the layout, or one built from the
// columns being written; then compiles it and derives the record's lines and length.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/text/file_options.h"
#include "libs/tabrixio/text/record_program.h"

namespace tabrix::io {

// Turns fformat, cformat (and rformat on binary files) into the format option; fills
// `layout.format`. Raises 1925 for conflicting options and invalid statements.
void convert_record_format(option_map& map, text_layout& layout, bool reading);

// The format a table without one is read with (streamed, undivided and binary layouts, or a
// recfields count); empty when the layout has none. Raises 1925 where one is required.
std::string default_read_format(const text_layout& layout, bool recfields_given);

// The format the columns are written with; adjusts binary column types to what is written.
std::string build_write_format(std::vector<ds_variable>& columns, const text_layout& layout);

// Compiles `format` (and the types option) into `program`; raises 1925 when there is none and
// 1921 when it does not compile. Updates recfields, reclines and reclen of the layout.
void compile_table_format(format_program& program, text_layout& layout, const std::string& format, bool reading);

}  // namespace tabrix::io
