/*
 * Runs one READ or WRITE from the command text to the finished transfer. The text is split into
 * file name and series list, the file's kind and defaults are settled, then the target validates
 * the options and prepares itself before run_transfer moves the data. ForeignFileOptions carries
 * the state through all these steps, and each may change it, so their order matters. Failures are
 * left in the global error state, which is tested between steps.
 */
#include "data/readwrite/read_write_foreign.h"

#include <cctype>
#include <filesystem>
#include <memory>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/io_specification.h"
#include "data/readwrite/ascii_file.h"
#include "data/readwrite/foreign_file.h"
#include "data/readwrite/series_list_target.h"
#include "data/workfile/file_types.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// The first word (a double-quoted word keeps its blanks, the quotes go) and what follows it.
void split_file_word(const std::string& text, std::string& file, std::string& rest) {
  const std::string t = trim_spaces_and_tabs(text);
  size_t end;
  if (!t.empty() && t[0] == '"') {
    end = t.find('"', 1);
    if (end == std::string::npos) end = t.size();
    file = t.substr(1, end - 1);
    // Moves past the closing quote. Without one, end becomes size + 1 and the test below yields an
    // empty rest, so everything after the opening quote is the file name. With "my data.csv" x y
    // the name is my data.csv and the rest is x y.
    ++end;
  } else {
    end = t.find_first_of(" \t");
    if (end == std::string::npos) end = t.size();
    file = t.substr(0, end);
  }
  rest = end < t.size() ? trim_spaces_and_tabs(t.substr(end)) : std::string();
}

bool is_csv_name(const std::string& path, const CommandOptions& words) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".CSV" || tabrix::common::equal_ignoring_case(words.Value("type"), "csv");
}

// Finds the file and decides its kind and the defaults the kind brings; false without a file.
bool resolve_foreign_file(ForeignTarget& target, ForeignFileOptions& o) {
  if (ErrorCode()) return false;
  // This kind serves to complete the file name; the completed name then decides the kind that
  // counts.
  o.kind = foreign_kind_from_options(o.words, o.byObs);
  if (o.fileName.empty()) {
    SetError(kErrFileDescriptionIncomplete);
    return false;
  }
  o.fileName = ensure_foreign_extension(o.fileName, o.kind);
  if (!o.write) {
    if (!file_exists(vstring(o.fileName))) {
      SetErrorText(kErrNotOnDisk, vstring(o.fileName), vstring());
      return false;
    }
  } else if (!confirm_overwrite(vstring(o.fileName))) {
    return false;
  }
  o.kind = foreign_kind_from_name(o.fileName);
  if (o.kind != kForeignText) {
    o.spreadsheet = true;
    if (o.write) o.writeDates = true;
    o.nameLines = 1;
  } else {
    o.spreadsheet = false;
    if (o.write) {
      // Comma-separated values for a .csv file, tabs otherwise.
      if (is_csv_name(o.fileName, o.words)) o.text.comma = true;
      else o.text.tab = true;
      o.nameLines = 1;
    } else {
      scan_delimiters(o.fileName, o);
    }
  }
  // Comes after the kind's defaults so that the command's words win over them; the target's own
  // defaults then see the result of both.
  o.ApplyKeywords();
  if (ErrorCode()) return false;
  target.Defaults(o);
  return true;
}

void run_transfer(ForeignTarget& target, ForeignFileOptions& o, ForeignRunResult& result) {
  std::unique_ptr<ForeignFile> file = create_foreign_file(target, o);
  if (!file) return;
  std::unique_ptr<FileByteSource> source;
  if (!o.write) {
    // A workbook gets no byte source from here. For the other kinds the file works on a plain
    // pointer, so source has to live until ReadAll returns.
    if (o.kind != kForeignWorkbook) {
      source = std::make_unique<FileByteSource>(o.fileName);
      if (!source->Ok()) {
        SetErrorText(kErrUnableToOpen, vstring(o.fileName), vstring());
        return;
      }
      file->AttachInput(source.get());
    }
    file->ReadAll();
    for (const std::string& line : file->Report()) result.report.push_back(line);
    // Has to run before DropEmpty, which deletes the new series by the names under which NameNew
    // put them on the page.
    if (!ErrorCode()) target.NameNew();
    // A read into a count of series that found no data leaves no new series behind.
    bool count = !o.seriesList.empty();
    // Stays true only for digits and blanks: "3" is a count, "X 3" is not.
    for (char c : o.seriesList) count = count && (std::isdigit(static_cast<unsigned char>(c)) || c == ' ');
    if (!ErrorCode() && !file->StoredAnything() && count) target.DropEmpty();
    // Notices are passed on even after an error, so the report still tells what was cut or skipped
    // before it.
    if (auto* list = dynamic_cast<SeriesListTarget*>(&target))
      for (const std::string& line : list->Notices()) result.report.push_back(line);
    return;
  }
  file->WriteAll();
  if (ErrorCode()) return;
  std::string why;
  if (!tabrix::common::replace_file_contents(o.fileName, file->Output(), tabrix::common::FileAccess::LikeTarget, &why))
    SetErrorText(kErrWriting, vstring(o.fileName), vstring(why.empty() ? std::string() : "- " + why));
}

}  // namespace

// A text file being read is resolved twice: the first pass finds the file and its delimiters,
// which guess_name_lines needs, and the second starts from fresh options with that guess in place.
// Other transfers are resolved once.
void read_write_foreign(ForeignTarget& target, ForeignFileOptions& o, bool write, const std::string& text,
                        const CommandOptions& words, ForeignRunResult& result) {
  if (ErrorCode()) return;
  o.Reset();
  o.write = write;
  split_file_word(text, o.fileName, o.seriesList);
  o.words = words;
  o.targetType = target.TypeCode();
  o.text.scan = true;
  if (!resolve_foreign_file(target, o)) return;
  if (o.kind == kForeignText && !o.write) {
    // The guess goes first; the second resolve puts the user's option words over it.
    const int guessed = guess_name_lines(o.fileName, o);
    const std::string preview = o.text.preview;
    const std::string name = o.fileName, series = o.seriesList;
    o.Reset();
    o.write = false;
    o.fileName = name;
    o.seriesList = series;
    o.words = words;
    o.targetType = target.TypeCode();
    o.text.scan = true;
    o.nameLines = guessed;
    if (!resolve_foreign_file(target, o)) return;
    o.text.scan = false;
    o.text.preview = preview;
  }
  // Set before the checks below, so the caller has the path even when one of them fails.
  result.path = o.fileName;
  std::string failure;
  if (!target.Validate(o, failure)) {
    // A target can also fail by setting an error itself, as when its sample cannot be built; that
    // error is kept and failure is then empty.
    if (!ErrorCode()) SetErrorText(kErrBatchIncomplete, vstring(), vstring("- " + failure));
    return;
  }
  show_status_message(vstring(std::string("Setting up series for ") + (write ? "export..." : "import...")));
  if (CheckBreak()) return;
  target.Prepare(o);
  if (ErrorCode()) return;
  run_transfer(target, o, result);
}
