#include "data/datasets/import_panel_copy.h"

#include <cctype>

#include "core/base/error_state.h"
#include "data/datasets/foreign_import.h"
#include "data/merge/workfile_import.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"

namespace {

ImportObjectCopier g_copier = nullptr;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void set_import_object_copier(ImportObjectCopier copier) { g_copier = copier; }

std::vector<std::string> panel_copy_options(const ImportOptions& options, const vstring& pageName) {
  std::vector<std::string> words;
  if (!pageName.isNull()) words.push_back("PAGE=" + pageName.str());
  if (options.link) words.push_back("LINK");
  if (options.modeFlags & kImportResize) words.push_back("RESIZE");
  // The copy knows three ways with existing names; the import's update and merge modes all
  // keep what the source lacks, which is the copy's merge.
  if (options.modeFlags & (kImportOverwrite | kImportUpdateOverwrite)) words.push_back("O");
  else if (options.modeFlags & (kImportUpdate | kImportMergePreferSource | kImportMergePreferDest)) words.push_back("M");
  else if (options.modeFlags & kImportProtect) words.push_back("P");
  if (options.modeFlags & kImportNaCategory) words.push_back("NACAT");
  if (options.propagateNAs) words.push_back("PROPNAS");
  if (!options.conversionText.empty()) words.push_back("C=" + options.conversionText);
  for (std::string& w : words) w = upper(w);
  return words;
}

bool import_needs_panel_copy(const workfile* destination, const workfile* source) {
  // A panel source, or a dated source into a panel page: the copy matches each cross-section's
  // dates against the source's. A dataset arrives as an undated page, which has no dates to
  // match; it stays on the engine's own dated and sequential reads.
  return destination && source && (source->IsPanel() || (destination->IsPanel() && source->IsDated()));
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
