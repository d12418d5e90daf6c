/*
 * Closes open workfiles for WINCLOSE, taking the words of the argument from left to right. A class
 * word closes every open workbook or does nothing, while another word is first resolved to a
 * workbook by name. Both ways end in close_workbook.
 */
#include "lang/workfile_commands/window_close_command.h"

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/workfile_commands/workfile_command_options.h"
#include "lang/workfile_commands/workfile_command_support.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// The bindings go first because releasing them walks the book's pages, which must still exist.
void close_workbook(workbook* book) {
  release_program_bindings(*book);
  close_open_workbook(book);
}

// The open workfile a word's window would be: none when the word, without an extension, names
// an object of the current page, or no open workfile has the name.
workbook* workbook_window_of(const std::string& word) {
  const size_t dot = word.rfind('.');
  const std::string name = word.substr(0, dot);
  // The dot stays in the extension: book.wf1 gives the name book and .WF1, and a word without a
  // dot is all name.
  const std::string extension = dot == std::string::npos ? std::string() : upper_ascii(word.substr(dot));
  if (extension.empty())
    if (workfile* page = current_workfile(); page && page->FindObject(vstring(name), 0, false)) return nullptr;
  // Two characters are compared, so .wf1 and .wf2 both pass while .prg closes nothing.
  if (!extension.empty() && extension.rfind(".W", 0) != 0) return nullptr;
  return find_open_workbook(vstring(name));
}

}  // namespace

void winclose_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  for (const std::string& word : split_command_words(parts.rest)) {
    const std::string upper = upper_ascii(word);
    if (upper == "@ALL" || upper == "@WF") {
      for (workbook* book : open_workbook_list()) close_workbook(book);
    } else if (upper != "@OBJECTS" && upper != "@OBJ" && upper != "@PRG" && upper != "@DB" && !word.empty()) {
      if (workbook* book = workbook_window_of(word)) close_workbook(book);
    }
    // An error ends the command here; workfiles closed for earlier words stay closed.
    if (ErrorCode()) return;
  }
}

void register_window_close_command() { register_command("WINCLOSE", winclose_command, kNoOptions); }
