/*
 * Drops the references programs hold into pages about to go, and compares file paths. The release
 * for a workbook repeats the one for a page over each of its pages, and that one visits each
 * handler from the current one outwards.
 */
#include "lang/workfile_commands/workfile_command_support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"

void release_program_bindings(const workfile& page) {
  // Inside subroutines the bindings go through the program page: those are dropped too, and
  // are made again on next use.
  for (ExecutionHandler* h = ExecutionHandler::Current(); h; h = h->Outer()) {
    h->Symbols().ClearBindingsInto(&page);
    h->Symbols().ClearBindingsInto(&h->Context().Page());
  }
}

void release_program_bindings(const workbook& book) {
  for (int i = 0; i < book.PageCount(); ++i) release_program_bindings(*book.PageAt(i));
}

bool same_file_path(const vstring& a, const vstring& b) {
  std::error_code ec;
  // With ec, a missing file gives false instead of an exception, and the normalised absolute paths
  // then decide: data/../a.wf1 equals a.wf1.
  if (std::filesystem::equivalent(a.str(), b.str(), ec)) return true;
  return std::filesystem::absolute(a.str(), ec).lexically_normal() ==
         std::filesystem::absolute(b.str(), ec).lexically_normal();
}
