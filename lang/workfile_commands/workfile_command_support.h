#pragma once
// What the workfile and page commands share: the program bindings that go with a page, the
// error codes they raise and the comparison of file paths. The workfile precondition,
// require_open_workbook, is the object commands' (lang/object_commands/command_objects.h).
#include <string>

#include "core/errors/error_codes.h"
#include "core/objects/object_transfer.h"  // kErrPartialLoad
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

// Running programs drop their references to the objects of a page that is about to go (a
// closed workfile or a deleted page); call it before the page is deleted.
void release_program_bindings(const workfile& page);
void release_program_bindings(const workbook& book);

// Whether two paths name the same file (also when neither exists yet).
bool same_file_path(const vstring& a, const vstring& b);

