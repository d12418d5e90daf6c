#pragma once
// What the workfile, page, sample and series commands share: the workfile precondition, the
// error codes they raise and small text helpers.
#include <string>

#include "core/errors/error_codes.h"
#include "core/objects/object_transfer.h"  // kErrPartialLoad
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

// Nonzero, with error 20 (no workfile) or 868 (no data pages) set, when no open workfile is
// current; also nonzero while an error is pending.
int require_open_workbook();

// Running programs drop their references to the objects of a page that is about to go (a
// closed workfile or a deleted page); call it before the page is deleted.
void release_program_bindings(const workfile& page);
void release_program_bindings(const workbook& book);

// Whether two paths name the same file (also when neither exists yet).
bool same_file_path(const vstring& a, const vstring& b);

