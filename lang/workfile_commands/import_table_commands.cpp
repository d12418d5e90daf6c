/*
 * Reads a block of a file through the dataset reader and turns the series read into one object of
 * a workfile page. The command checks the options, settles file and destination, and refuses a
 * name clash before it reads the file. The reader yields a list of series together with the
 * temporary workfile that holds them, and the command word decides which converter builds the
 * result from the two. A named result is handed to the destination page; an unnamed one is only
 * shown, as a table. Tables come from a maker installed through a function pointer, so the table
 * paths depend on that registration.
 */
#include "lang/workfile_commands/import_table_commands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_library.h"
#include "data/datasets/dataset_options.h"
#include "data/datasets/dataset_reading.h"
#include "data/datasets/import_object_options.h"
#include "data/matrix/group_matrix_conversions.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

bool is_web_address(const std::string& path) {
  const std::string lower = upper_ascii(path);
  return lower.rfind("HTTP://", 0) == 0 || lower.rfind("HTTPS://", 0) == 0 || lower.rfind("FTP://", 0) == 0;
}

// Null until set_imported_series_table installs a maker. table_of tests it on each call, so the
// commands can be registered before the maker is.
ImportedSeriesTable series_table_maker = nullptr;

// The table of the series read; null with the error set when this build makes no tables.
std::unique_ptr<nobject> table_of(const series_list& list, const workfile& page) {
  if (series_table_maker) return series_table_maker(list, page);
  SetErrorText(kErrNamedMessage, vstring("Tables are not available in this version of Tabrix"), vstring());
  return nullptr;
}

// Builds the matrix from a 1 by 1 start that copy_matrix_series is given to fill; null when that
// copy fails. The labels are the series names in list order, each followed by a blank, so label c
// belongs to column c.
std::unique_ptr<nobject> matrix_of(series_list& list) {
  auto matrix = std::make_unique<Matrix>(1, 1);
  MatrixSeriesCopy how;  // NA observations stay, as rows of NA
  if (!copy_matrix_series(*matrix, list, how)) return nullptr;
  std::string labels;
  for (int c = 0; c < list.Count(); ++c) labels += list.GetMember(c)->GetName().str() + " ";
  matrix->SetColumnLabels(labels.c_str());
  return matrix;
}

// Stacks the columns in one string vector: observation r of series c lands at c * rows + r. With 3
// observations, the last text of the second series goes to 1 * 3 + 2 = 5. The length is at least
// 1, so an empty list still gives a vector.
std::unique_ptr<nobject> svector_of(const series_list& list, const workfile& page) {
  const int rows = page.ObsCount();
  auto texts = std::make_unique<vecAlpha>(std::max(list.Count() * rows, 1), 1);
  for (int c = 0; c < list.Count(); ++c)
    for (int r = 0; r < rows; ++r) texts->SetString(c * rows + r, list.GetMember(c)->DisplayText(r));
  return texts;
}

// TYPE names one of the kinds of file these commands read, MODE asks to overwrite; another
// value is refused with the command's own message.
bool check_type_and_mode(const CommandOptions& options) {
  // Has is tested beside the value, so leaving the option out is accepted while an empty or
  // unknown value given for it is refused.
  const std::string type = upper_ascii(options.Value("type"));
  if (options.Has("type") && type != "TEXT" && type != "HTML" && type != "EXCEL" && type != "EXCELXML") {
    SetErrorText(kErrInvalidType, vstring(), vstring(type));
    return false;
  }
  const std::string mode = upper_ascii(options.Value("mode"));
  if (options.Has("mode") && mode != "O" && mode != "OVERWRITE") {
    SetErrorText(kErrFileMissing, vstring("Specified mode '" + mode + "'"), vstring());
    return false;
  }
  return true;
}

// Settles the path and the options into a dataset specification; false with the error set.
bool dataset_spec_of(const CommandParts& parts, DatasetSpec& spec) {
  // The words serve only to find the path; the whole text goes to Parse, which needs the range and
  // the @-keywords as well.
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrNoFileName);
    return false;
  }
  std::string path = words.front();
  std::string text = parts.rest;
  // A local path must name a regular file. The error_code overload keeps a failing lookup from
  // throwing, so it ends as a path error like a missing file.
  if (!is_web_address(path)) {
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(absolute, ec)) {
      SetErrorText(kErrPathNotFound, vstring(), vstring(": " + path));
      return false;
    }
  }
  if (!spec.Parse(vstring(text), parts.options, false, DatasetUse::kRead)) return false;
  // A specification can parse and still name a source outside the dataset formats; that is refused
  // here, before a reader is built on it.
  if (spec.type < kDsFormatFirst || spec.type > kDsFormatLast) {
    SetError(kErrUnsupportedImport);
    return false;
  }
  return true;
}

// The page the result goes to: the wf= workfile and page= page when given, else the current one.
workfile* destination_page(const DatasetSpec& spec) {
  if (!spec.workfile.isNull()) {
    std::string name = spec.workfile.str();
    // The quotes are cut off because the open workfiles are looked up by bare name: "\"my file\""
    // becomes my file.
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    // Selecting comes first because current_workbook() below must return the named workfile. The
    // error of a failed selection is replaced by one that quotes the name given.
    if (!select_open_workfile(vstring(name))) {
      ClearError();
      SetErrorText(kErrFileMissing, vstring("Specified workfile '" + name + "'"), vstring());
      return nullptr;
    }
  }
  workbook* book = current_workbook();
  if (!book) return nullptr;
  if (spec.page.isNull()) return book->CurrentPage();
  workfile* page = book->FindPage(spec.page);
  if (!page) SetErrorText(kErrFileMissing, vstring("Specified page '" + spec.page.str() + "'"), vstring());
  return page;
}

}  // namespace

// Runs the three commands; they differ only in the converter chosen by parts.word. Steps that can
// refuse the command come before the read, and the destination changes only in the last step.
void import_table_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode() || require_open_workbook() || !check_type_and_mode(parts.options)) return;
  const std::string name = upper_ascii(parts.options.Value("name"));
  const std::string display = parts.options.Value("display");
  const bool overwrite = parts.options.Has("mode");
  DsetEntryLock lock(1);
  DatasetSpec spec;
  if (!dataset_spec_of(parts, spec)) return;
  workfile* destination = destination_page(spec);
  if (!destination) return;
  // An empty name and UNTITLED both mean that the result is shown and not kept.
  const bool named = !name.empty() && name != "UNTITLED";
  if (named && !overwrite && destination->FindObject(vstring(name), 0, false)) {
    SetErrorText(kErrAlreadyExists, vstring(name), vstring("in the workfile."));
    return;
  }
  // With overwrite, an existing object must also be one that FindReplaceable lets go; asking now
  // avoids reading a file whose result could not be placed.
  if (named && overwrite && destination->FindObject(vstring(name), 0, false) &&
      !destination->FindReplaceable(vstring(name), 0, true))
    return;

  DsHandle handle = nullptr;
  // The list of the series read goes before the workfile that holds them.
  std::unique_ptr<workbook> read;
  std::unique_ptr<series_list> list;
  {
    // The block bounds both the scope and the reader: the destination is held as current page
    // during the read, and the reader is gone before the result is built.
    const CurrentWorkfileScope keep(destination);
    Dataset_r reader(&handle, spec);
    if (ErrorCode() || reader.ChooseTable(false, false) != kChooseNext) return;
    // A read that stopped with the truncated-text error is still used: the error is cleared and
    // the shortened texts are kept. After another failure the command ends with its error
    // standing.
    if (!reader.ReadData(false, &list, &read)) {
      if (ErrorCode() != kErrAlphaTruncated) return;
      ClearError();
    }
  }
  if (!list || !read || !read->CurrentPage()) return;
  workfile& source = *read->CurrentPage();
  std::unique_ptr<nobject> result;
  if (parts.word == "IMPORTMAT") result = matrix_of(*list);
  else if (parts.word == "IMPORTSVEC") result = svector_of(*list, source);
  else result = table_of(*list, source);
  if (!result || ErrorCode()) return;
  if (!display.empty()) result->SetDisplayName(vstring(display));
  if (!named) {
    // Nothing keeps an untitled result: its window shows the table.
    if (std::unique_ptr<nobject> view = table_of(*list, source))
      handler.Context().Host().Present(*view, ObjectView{});
    return;
  }
  // Ownership passes to the page only when the placing succeeds; otherwise the unique_ptr keeps
  // the object and frees it on return.
  if (object_cmd::place_replacing(*destination, *result, name)) result.release();
}

void set_imported_series_table(ImportedSeriesTable maker) { series_table_maker = maker; }

void register_import_table_commands() {
  for (const char* word : {"IMPORTMAT", "IMPORTSVEC", "IMPORTTBL"}) register_command(word, import_table_command, kImportObjectOptions);
}
