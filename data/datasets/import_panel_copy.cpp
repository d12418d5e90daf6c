#include "data/datasets/import_panel_copy.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/foreign_import.h"
#include "data/merge/import_ids.h"
#include "data/merge/workfile_import.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

ImportObjectCopier g_copier = nullptr;

}  // namespace

void set_import_object_copier(ImportObjectCopier copier) { g_copier = copier; }

std::vector<std::string> panel_copy_options(const ImportOptions& options) {
  std::vector<std::string> words;
  // The copy knows three ways with existing names; the import's update and merge modes all
  // keep what the source lacks, which is the copy's merge.
  if (options.modeFlags & (kImportOverwrite | kImportUpdateOverwrite)) words.push_back("O");
  else if (options.modeFlags & (kImportUpdate | kImportMergePreferSource | kImportMergePreferDest)) words.push_back("M");
  else if (options.modeFlags & kImportProtect) words.push_back("P");
  if (options.modeFlags & kImportNaCategory) words.push_back("NACAT");
  if (options.propagateNAs) words.push_back("PROPNAS");
  if (!options.conversionText.empty()) words.push_back("C=" + options.conversionText);
  for (std::string& w : words) w = upper_ascii(w);
  return words;
}

bool import_needs_panel_copy(const workfile* destination, workfile* source, const vstring& sourceIds,
                             const vstring& frequencyText, const std::vector<series*>& candidates) {
  // The copy converts each cross-section over its own periods, so a source with dates but no
  // cross-sections goes that way. A panel source has identifiers the engine matches itself: the
  // copy would average its cross-sections by date, and cannot reach an undated page at all.
  // The copy matches by date, which an undated (indexed) panel does not have.
  if (destination == nullptr || source == nullptr || !destination->IsPanel() || !destination->IsDated() ||
      source->IsPanel())
    return false;
  if (source->IsDated()) return true;
  ParsedImportIds given;
  if (!is_date_only_ids(sourceIds))
    return parse_import_ids(sourceIds, given) && given.nameCount == 0 && given.datePosition >= 0;
  // A fresh page: dated by an @freq with a start date, or when the engine finds a date
  // identifier alone among its series.
  ImportFrequency dated;
  if (parse_import_frequency(frequencyText, dated) && dated.hasStart) return true;
  vstring answer;
  ImportFrequency freq;
  const bool found = detect_date_ids(answer, freq, *source, candidates, false);
  ParsedImportIds detected;
  return found && parse_import_ids(answer, detected) && detected.nameCount == 0 && detected.datePosition >= 0;
}

bool finish_panel_import(workbook* engineBook, workfile* enginePage, workbook* destinationBook, workfile* destination,
                         const std::vector<std::string>& copyOptions) {
  bool copied = false;
  if (ErrorCode()) {
    // The engine stopped: nothing to copy.
  } else if (!g_copier) {
    SetError(kErrInternal);
  } else if (enginePage && destination) {
    if (destinationBook) set_current_workbook(destinationBook);
    copied = g_copier(*enginePage, *destination, copyOptions);
  }
  if (engineBook && engineBook != destinationBook) close_open_workbook(engineBook);
  if (destinationBook && page_is_alive(destination)) {
    set_current_workbook(destinationBook);
    destinationBook->SetCurrentPage(destination);
  }
  return copied && !ErrorCode();
}
