#include "lang/workfile_commands/workfile_commands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "data/datasets/export_foreign.h"
#include "data/datasets/foreign_import.h"
#include "data/workfile/series/dependency_page.h"
#include "data/workfile/file_types.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "data/workfile/workfile_io.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "lang/expr/series_generation.h"
#include "lang/object_commands/command_objects.h"
#include "lang/workfile_commands/import_commands.h"
#include "lang/workfile_commands/range_commands.h"
#include "lang/workfile_commands/workfile_command_options.h"
#include "lang/workfile_commands/workfile_command_support.h"
#include "lang/workfile_commands/workfile_commands_structure.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::upper_ascii;

namespace {

OpenedPageFollower opened_page_follower = nullptr;

void wfcreate(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  if (parts.options.Has("?")) {
    SetError(kErrBatchIncomplete);
    return;
  }
  WorkfileCreateRequest request;
  if (!parse_workfile_request(vstring(parts.rest), false, vstring(parts.options.Value("wf")),
                              vstring(parts.options.Value("page")), current_workfile(), request))
    return;
  create_workfile(request);
}

// WORKFILE name ...: selects the open workfile of that name, else creates one.
void workfile_select_or_create(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (current_workbook() && !words.empty()) {
    if (select_open_workfile(vstring(words.front()))) return;
    ClearError();
  }
  wfcreate(handler, parts);
}

// The path a workfile argument names: ".wf1" or ".wf2" added when it has no extension (the
// one whose file exists, else ".wf1"); the case is kept.
vstring workfile_path_of(const std::string& word) {
  const vstring name(word);
  if (!std::filesystem::path(word).extension().empty()) return name;
  return ensure_extension(name, resolve_workfile_extension(name, false) == kFileKeyedWorkfile ? ".wf2" : ".wf1");
}

// The file an open command names, by its TYPE or extension: true for a workfile file, which the
// caller reads. A foreign file is imported instead (into a new page of into, else a new
// workfile) and a kind no open reads is error 51; both answer false, as does a refused TYPE.
bool names_workfile_file(const CommandParts& parts, const vstring& path, workbook* into) {
  const int kind = detect_file_type(path, parts.options, true, nullptr);
  if (ErrorCode()) return false;
  if (kind == kFileWorkfile || kind == kFileKeyedWorkfile) return true;
  if (kind == kFileUnknown || kind == kFileText || kind == kFileDataset)
    open_foreign_workfile(parts, path.str(), into);
  else
    SetErrorText(kErrBadWorkfile, path, vstring());
  return false;
}

void wfopen_file(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    // Typed without a file, the open dialog asks for one.
    std::string chosen;
    if (!handler.Context().Host().AskForFile({false, "Open", "Workfile|*.wf1;*.wf2"}, kErrNoFileName, chosen)) return;
    words.push_back(chosen);
  }
  const vstring path = workfile_path_of(words.front());
  if (!names_workfile_file(parts, path, nullptr)) return;
  if (!open_workbook_room()) return;
  workfile* previous = current_workfile();
  std::unique_ptr<workbook> book = open_workbook(path);
  if (!book) {
    if (page_is_alive(previous)) set_current_workfile(previous);
    return;
  }
  // A partly loaded workfile stays open with its error pending: what did load is usable.
  ErrorState partial;
  SaveError(partial);
  ClearError();
  workbook* opened = add_open_workbook(std::move(book), workfile_name_of_path(path));
  if (!opened) return;
  // Formulas, stored samples and groups find what they read now that every page is there.
  for (int i = 0; i < opened->PageCount(); ++i) {
    bind_page_records(*opened->PageAt(i));
    if (opened_page_follower) opened_page_follower(*opened->PageAt(i));
  }
  if (words.size() > 1 && words[1][0] != '@') {
    workfile* page = opened->FindPage(vstring(words[1]));
    if (!page) {
      SetErrorText(kErrPageNotFound, vstring(words[1]), vstring());
      return;
    }
    opened->SetCurrentPage(page);
  }
  if (partial.code.load() != 0) RestoreError(partial);
}

// With "PreventDuplicateOpenWF" on, opening a workfile that is open already (by name, else by
// path) selects the open copy instead of reading the file again.
bool selected_open_copy(const CommandParts& parts) {
  if (ErrorCode() || tabrix_ini().windows.preventDuplicateOpenWf == 0) return false;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) return false;
  if (select_open_workfile(vstring(words.front()))) return true;
  ClearError();
  return false;
}

void wfopen(ExecutionHandler& handler, const CommandParts& parts) {
  if (selected_open_copy(parts)) return;
  wfopen_file(handler, parts);
}

// Saving over the file a workfile was only partly read from drops what could not be read: a
// program is refused (456), a typed command asks first (No is the default).
bool partial_save_allowed(ExecutionHandler& handler, workbook& book, const vstring& path) {
  if (!book.IsPartialLoad() || book.Path().isNull() || !same_file_path(book.Path(), path)) return true;
  if (handler.InProgram() || ExecutionHandler::ProgramRunning()) {
    SetErrorText(kErrPartialLoad, vstring(), path);
    return false;
  }
  const std::string question = "This workfile was only partly loaded: saving it over " + path.str() +
                               " removes the objects that could not be loaded from that file.\n\nSave anyway?";
  if (message_box(kMsgNoYes, question, 0, 0, -1, 0, nullptr) != kAnswerYes) {
    SetError(kErrSilent);
    return false;
  }
  return true;
}

void wfsave(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  workbook& book = *current_workbook();
  const std::vector<std::string> words = split_command_words(parts.rest);
  std::string target = words.empty() ? book.Path().str() : words.front();
  // Only the save dialog can name an untitled workfile.
  if (target.empty() &&
      !handler.Context().Host().AskForFile({true, "Save As", "Workfile|*.wf1;*.wf2"}, kErrBatchIncomplete, target))
    return;
  // The type picks the writer; the other options go to it.
  SaveTarget kind = SaveTarget::kWorkfile;
  if (!save_target_of(vstring(target), parts.options, kind)) return;
  // A dataset-library format (by the type word or the extension): the page's series are exported.
  if (!words.empty() && kind == SaveTarget::kForeignDataset) {
    export_foreign_dataset(vstring(parts.rest), parts.options, nullptr);
    return;
  }
  const bool keyed = kind == SaveTarget::kKeyedWorkfile;
  if (std::filesystem::path(target).extension().empty()) target += keyed ? ".wf2" : ".wf1";
  else if (keyed && upper_ascii(std::filesystem::path(target).extension().string()) == ".WF1") {
    SetErrorText(kErrUnrecognizedFormat, vstring(target), vstring("- the JSON form is saved as .wf2"));
    return;
  }
  const vstring path(target);
  if (!partial_save_allowed(handler, book, path)) return;
  const bool partial = book.IsPartialLoad();
  book.SetPartialLoad(false);  // the user agreed above
  if (!save_workbook(book, path, parts.options, true)) {
    book.SetPartialLoad(partial);
    return;
  }
  set_open_workbook_name(&book, workfile_name_of_path(book.Path()));
}

void wfclose(ExecutionHandler&, const CommandParts& parts) {
  const bool noerr = parts.options.Has("noerr");
  if (ErrorCode()) return;
  if (!current_workbook()) {
    if (!noerr) require_open_workbook();
    return;
  }
  const std::vector<std::string> words = split_command_words(parts.rest);
  const std::string name = words.empty() ? std::string() : words.front();
  workbook* book = find_open_workbook(vstring(name));
  if (!book) {
    if (!name.empty() && !noerr) SetErrorText(kErrNotFound, vstring("Workfile " + name), vstring());
    return;
  }
  release_program_bindings(*book);
  close_open_workbook(book);
}

void wfselect(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrPageNameMissing);
    return;
  }
  select_open_workfile(vstring(words.front()));
}

// WFUSE name[::page] [page]: the open workfile of that name, else the workfile file, with the
// page made current.
void wfuse(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrPageNameMissing);
    return;
  }
  std::string file = words.front(), pageName;
  const size_t colons = file.find("::");
  if (colons != std::string::npos) {
    pageName = file.substr(colons + 2);
    file = file.substr(0, colons);
  } else if (words.size() > 1 && words[1][0] != '@') {
    pageName = words[1];
  }
  workbook* book = find_open_workbook(vstring(file));
  if (!book) {
    const std::filesystem::path path(file);
    const std::string extension = upper_ascii(path.extension().string());
    if (extension.empty() && path.has_parent_path()) {
      SetErrorText(kErrNoExtension, vstring(file), vstring());
      return;
    }
    if (!extension.empty() && extension != ".WF1" && extension != ".WF2") {
      SetErrorText(kErrBadWorkfile, vstring(file), vstring());
      return;
    }
    CommandParts open = parts;
    open.rest = "\"" + file + "\"";
    open.options = CommandOptions();  // a workfile file: nothing to read
    wfopen_file(handler, open);
    if (ErrorCode()) return;
    book = current_workbook();
    if (!book) return;
  }
  set_current_workbook(book);
  if (pageName.empty()) return;
  workfile* page = book->FindPage(vstring(pageName));
  if (!page) {
    SetErrorText(kErrPageNotFound, vstring(pageName), vstring());
    return;
  }
  book->SetCurrentPage(page);
}

// WFORDER names...: the pages listed come first, in that order.
void wforder(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> names = split_command_words(parts.rest);
  if (names.empty()) {
    SetError(kErrPageNameMissing);
    return;
  }
  workbook& book = *current_workbook();
  for (size_t i = 0; i < names.size(); ++i)
    if (!book.MovePage(vstring(names[i]), static_cast<int>(i))) return;
}

// PAGELOAD file: the pages of a workfile file become pages of the current workfile; a foreign
// file (by its TYPE or extension) is imported into a new page of it.
void pageload(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrNoFileName);
    return;
  }
  workbook& target = *current_workbook();
  const vstring path = workfile_path_of(words.front());
  if (!names_workfile_file(parts, path, &target)) return;
  workfile* previous = current_workfile();
  std::unique_ptr<workbook> source = open_workbook(path);
  if (!source) {
    if (page_is_alive(previous)) set_current_workfile(previous);
    return;
  }
  ErrorState partial;
  SaveError(partial);
  ClearError();
  workfile* last = nullptr;
  while (source->PageCount() > 0) {
    std::unique_ptr<workfile> page = source->DetachPageAt(0);
    last = page.get();
    target.AddPage(std::move(page));
  }
  if (last) target.SetCurrentPage(last);
  set_current_workbook(&target);
  if (partial.code.load() != 0) RestoreError(partial);
}

// PAGESAVE file: the current page alone saved as a workfile of one page. The page travels to
// a workbook of its own for the save and comes back to its place.
void pagesave(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrNoFileName);
    return;
  }
  std::string target = words.front();
  SaveTarget kind = SaveTarget::kWorkfile;
  if (!save_target_of(vstring(target), parts.options, kind)) return;
  // A dataset-library format: the current page's series are exported.
  if (kind == SaveTarget::kForeignDataset) {
    export_foreign_dataset(vstring(parts.rest), parts.options, nullptr);
    return;
  }
  if (std::filesystem::path(target).extension().empty())
    target += kind == SaveTarget::kKeyedWorkfile ? ".wf2" : ".wf1";
  workbook& book = *current_workbook();
  const int position = book.CurrentPagePosition();
  std::unique_ptr<workfile> page = book.DetachPageAt(position);
  workfile* raw = page.get();
  const vstring name = raw->Name();
  workbook single;
  single.AddPage(std::move(page));
  save_workbook(single, vstring(target), parts.options, true);
  // Back where it was, under its own name, whatever the save did.
  ErrorState saved;
  SaveError(saved);
  ClearError();
  book.AddPage(single.DetachPageAt(0));
  book.RenamePage(raw->Name(), name);
  book.MovePage(name, position);
  set_current_workbook(&book);
  book.SetCurrentPage(raw);
  RestoreError(saved);
}

}  // namespace

void set_opened_page_follower(OpenedPageFollower follower) { opened_page_follower = follower; }

void register_workfile_file_commands() {
  register_command("WFCREATE", wfcreate, kWorkfileCreateOptions);
  register_command("CREATE", wfcreate, kWorkfileCreateOptions);
  register_command("WORKFILE", workfile_select_or_create, kWorkfileCreateOptions);
  register_command("WF", workfile_select_or_create, kWorkfileCreateOptions);
  register_command("WFOPEN", wfopen, kWorkfileOpenCommandOptions);
  register_command("WFLOAD", wfopen, kWorkfileOpenCommandOptions);
  register_command("LOAD", wfopen, kWorkfileOpenCommandOptions);
  register_command("OPEN", wfopen, kOpenCommandOptions);
  register_command("WFSAVE", wfsave, kSaveCommandOptions);
  register_command("SAVE", wfsave, kSaveCommandOptions);
  register_command("WFCLOSE", wfclose, kWorkfileCloseOptions);
  register_command("CLOSE", wfclose, kWorkfileCloseOptions);
  register_command("WFSELECT", wfselect, kNoOptions);
  register_command("WFUSE", wfuse, kNoOptions);
  register_command("WFORDER", wforder, kNoOptions);
  register_command("PAGELOAD", pageload, kWorkfileOpenCommandOptions);
  register_command("PAGESAVE", pagesave, kSaveCommandOptions);
  register_range_commands();
  register_dependency_updating();
  register_page_structure_commands();
}
