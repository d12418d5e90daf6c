/*
 * Imports a foreign dataset or a workfile file in two stages: the source is read into a page of
 * its own, then run_workfile_import moves the data to the destination. import_foreign_data first
 * settles the book and page from the description, then loops over reading, choosing the import
 * kind and running the engine. The loop goes round again only when the engine answers "back"; the
 * other paths return. Helpers turn option words into the engine's flags and conversion codes. The
 * pending error is tested between stages, and some errors are deliberately cleared or held back.
 */
#include "data/datasets/foreign_import.h"

#include <algorithm>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/base/wildcard.h"
#include "data/datasets/dataset_options.h"
#include "data/datasets/dataset_reading.h"
#include "data/datasets/import_panel_copy.h"
#include "data/merge/import_ids.h"
#include "data/merge/import_plan.h"
#include "data/merge/workfile_import.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::split_words;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Removes one enclosing pair of quotes and leaves inner ones alone. The size test keeps a lone
// quote character from counting as both ends.
std::string unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// The mode bit of a mode= word (a word of the table's choices).
int import_mode_bit(const std::string& word) {
  static const struct {
    const char* word;
    int bit;
  } kModes[] = {{"o", kImportOverwrite},       {"overwrite", kImportOverwrite},  {"u", kImportUpdate},
                {"update", kImportUpdate},     {"m", kImportMergePreferSource},  {"merge", kImportMergePreferSource},
                {"ms", kImportMergePreferSource}, {"md", kImportMergePreferDest}, {"r", kImportRename},
                {"rename", kImportRename},     {"p", kImportProtect},            {"protect", kImportProtect},
                {"uo", kImportUpdateOverwrite}, {"updateoverwrite", kImportUpdateOverwrite}};
  for (const auto& m : kModes)
    if (lower_ascii(word) == m.word) return m.bit;
  // Zero adds nothing when the caller ORs it into the flags.
  return 0;
}

// The engine's codes of the conversion methods in a "c=" text.
bool conversion_codes(const std::string& text, ImportOptions& out) {
  const int code = parse_freq_method(vstring(text), 0);
  if (ErrorCode()) return false;
  if (code == 0) {
    SetErrorText(kErrFreqConvOption, vstring(), vstring(text));
    return false;
  }
  // The low four bits of the code index kDown and bits 8 to 12 index kUp. For example 0x302 gives
  // down 2 and up 3, so contraction 4 and expansion 10. Indexes past a table's end fall back to 17
  // and 0, the defaults of ImportOptions.
  static const int kDown[] = {17, 0, 4, 13, 14, 2, 3, 18, 19, 20};
  static const int kUp[] = {0, 4, 5, 10, 11, 6, 7, 8, 9, 2, 3};
  const int down = code & 0xF;
  const int up = (code >> 8) & 0x1F;
  out.contraction = down < 10 ? kDown[down] : 17;
  out.expansion = up < 11 ? kUp[up] : 0;
  // Only ever switched on here, so a "propnas" word read earlier keeps its effect whatever the c=
  // text says.
  if (code & 0x80) out.propagateNAs = true;
  out.conversionGiven = true;
  out.conversionText = text;
  return true;
}

// Pairs of name patterns; each pair compatible.
bool rename_text_valid(const std::string& text) {
  // A blank list means no renames and is accepted without asking the validator.
  if (trim_white_space(text).empty()) return true;
  return validate_rename_list(text.c_str());
}

}  // namespace

bool read_import_options(const CommandOptions& options, ImportOptions& out) {
  if (ErrorCode()) return false;
  // Numbered values are read until the first empty one and their bits are ORed, so mode=u with
  // mode=p sets both kImportUpdate and kImportProtect.
  for (int n = 1; !options.Value("mode", n).empty(); ++n) out.modeFlags |= import_mode_bit(options.Value("mode", n));
  if (options.Has("nacat")) out.modeFlags |= kImportNaCategory;
  if (options.Has("resize")) out.modeFlags |= kImportResize;
  out.dropEmpty = options.Has("dropempty");
  out.link = options.Has("link");
  if (options.Has("propnas")) out.propagateNAs = true;
  out.noTruncationError = options.Has("notruncerr");
  // Read last because its outcome is the function's result. Without c= the default codes 17 and 0
  // stay in place.
  if (options.Has("c")) return conversion_codes(options.Value("c"), out);
  return true;
}

workfile* import_foreign_data(const vstring& sourceText, const CommandOptions& options, workbook* book,
                              workfile* page, vstring* parsedSource) {
  if (ErrorCode()) return nullptr;
  const std::string source = trim_white_space(sourceText.str());
  // With neither a name nor a tbfiletype the source is parsed as ODBC; a tbfiletype leaves the
  // type to the description.
  const bool dataSource = source.empty() && options.Value("tbfiletype").empty();
  const bool objectSource = !source.empty() && source[0] == '<';
  const bool interactive = !in_program();

  DsetEntryLock lock(1);
  DatasetSpec spec;
  if (!spec.Parse(vstring(source), options, false, DatasetUse::kRead, dataSource ? kDsFormatOdbc : kDsTypeUnknown))
    return nullptr;
  // Handed out before the later checks, so the caller has the source name even when the import is
  // refused further on.
  if (parsedSource) *parsedSource = spec.source;
  if (!spec.workfile.isNull() && is_reserved_file_name(unquote(spec.workfile.str()).c_str(), false)) {
    SetErrorText(kErrReservedName, vstring(unquote(spec.workfile.str())), vstring());
    return nullptr;
  }

  // The destination.
  vstring newWorkfileName, newPageName;
  if (!spec.workfile.isNull()) {
    const vstring wanted(unquote(spec.workfile.str()));
    newWorkfileName = vstring(upper_ascii(wanted.str()));
    // Another workbook is looked up only when the caller gave both a book and a page and the name
    // differs from the current workbook's. A workbook that is not open is no failure: the error is
    // cleared and book and page become null, which leads to a new workfile under newWorkfileName.
    if (book && page && !open_workbook_name(current_workbook()).caselessEqual(wanted)) {
      workbook* found = find_open_workbook(wanted);
      ClearError();
      book = found;
      page = found ? found->CurrentPage() : nullptr;
    }
  }
  if (!spec.page.isNull()) {
    newPageName = spec.page;
    // A page name the book does not have makes page null, so the data becomes a new page under
    // newPageName.
    if (book) page = book->FindPage(spec.page);
  }
  if (!rename_text_valid(spec.renameList.str())) {
    SetErrorText(kErrRenameSpec, vstring(), spec.renameList);
    return nullptr;
  }
  ImportOptions opts;
  if (!read_import_options(options, opts)) return nullptr;

  workfile* destination = page;
  // Kept because reading the source can change the current workfile; it is put back before the
  // engine runs.
  const workfile* previous = current_workfile();
  int kind = kImportAutomatic;
  bool repeat = false;
  // One round reads the source afresh and runs the engine. Since kind lives outside the loop, a
  // kind other than automatic chosen in the first round is kept in later ones.
  for (;;) {
    if (!file_type_is_importable(spec.type)) {
      SetErrorText(kErrUnsupportedImport, vstring(), vstring());
      return destination;
    }
    if (spec.type < kDsFormatFirst) {
      SetErrorText(kErrDatabaseError, vstring(), vstring("the series database library is not available"));
      return destination;
    }
    // Created anew in each round, so going back starts from a fresh source. The list is declared
    // after the workbook and is therefore destroyed before it.
    std::unique_ptr<workbook> sourceBook;
    std::unique_ptr<series_list> list;
    std::vector<vstring> marked;
    workfile* sourcePage = nullptr;
    bool truncated = false;
    int flags = opts.modeFlags | kImportDeleteEachSource | kImportDeleteSourceList;
    if (spec.type <= kDsFormatLast) {
      DsHandle handle = nullptr;
      Dataset_r reader(&handle, spec);
      reader.ChooseTable(interactive, repeat);
      if (ErrorCode()) return destination;
      marked = reader.MarkedColumns();
      if (!reader.ReadData(interactive, &list, &sourceBook)) {
        // Truncated text is the one read failure that does not stop the import. It is cleared so
        // that the checks below pass, and remembered in truncated to be reported after the data
        // has arrived.
        if (ErrorCode() != kErrAlphaTruncated) return destination;
        ClearError();
        truncated = true;
      }
      sourcePage = sourceBook->CurrentPage();
      {
        CurrentWorkfileScope scope(sourcePage);
        reader.ReadMaps();
      }
      if (ErrorCode()) return destination;
      if (newWorkfileName.isNull()) newWorkfileName = reader.WorkfileName();
    } else {
      sourceBook = open_workbook(spec.source);
      if (!sourceBook) return destination;
      const std::string table = spec.table.str();
      // An empty table name, or one holding a placeholder such as "<data table>", stands for the
      // source's current page.
      if (table.empty() || table.find('<') != std::string::npos) {
        sourcePage = sourceBook->CurrentPage();
      } else {
        sourcePage = sourceBook->FindPage(spec.table);
        if (!sourcePage) {
          SetErrorText(kErrPageNotFoundInSource, vstring(), spec.table);
          return destination;
        }
      }
      list = std::make_unique<series_list>(sourcePage, 30);
      {
        CurrentWorkfileScope scope(sourcePage);
        std::string names;
        for (const std::string& w : split_words(spec.SourceNames(false).str(), {true, false, false})) names += unquote(w) + " ";
        ListParseOptions parse;
        parse.wildcards = true;
        list->Parse(vstring(names), parse);
        if (ErrorCode()) return destination;
        // RESID is left out whether or not the drop list names it. An error from Exclude is
        // cleared, so the drop list cannot stop the import.
        std::string dropped = "RESID " + spec.dropList.str();
        list->Exclude(vstring(dropped), false);
        ClearError();
      }
      if (newWorkfileName.isNull()) newWorkfileName = workfile_name_of_path(spec.source);
    }

    // The read kind the engine starts from.
    if (kind == kImportAutomatic) {
      // A dataset always arrives as a fresh undated page; a workfile file brings its own structure.
      const bool freshPage = spec.type <= kDsFormatLast || (!sourcePage->IsDated() && !sourcePage->IsPanel());
      // No destination means automatic, and an append request wins over identifiers. For a fresh
      // page without identifiers a frequency gives kImportDated, otherwise a given sample gives
      // kImportSequential, and neither leaves it automatic.
      if (!destination) kind = kImportAutomatic;
      else if (!freshPage) kind = spec.appendGiven ? kImportAppend : kImportAutomatic;
      else if (spec.appendGiven) kind = kImportAppend;
      else if (spec.idList.isNull() && spec.destIdList.isNull())
        kind = !spec.frequency.isNull() ? kImportDated : spec.sampleGiven ? kImportSequential : kImportAutomatic;
      else {
        // Dates alone match by date; any other identifier matches by identifier values.
        kind = is_date_only_ids(spec.idList) ? kImportDated : kImportMatched;
        // Date-only source identifiers are not enough for a match by date: destination identifiers
        // that hold anything else turn the kind back to kImportMatched.
        if (!spec.destIdList.isNull() && !is_date_only_ids(spec.destIdList)) kind = kImportMatched;
        ClearErrorUnlessBreak();
      }
    }

    // "@keep a->b" renames on the way in.
    std::string renames = spec.renameList.str();
    for (const std::string& w : split_words(spec.keepList.str(), {true, false, false})) {
      const std::string name = unquote(w);
      // The part before "->" is the lookup name, and a word without an arrow is looked up whole.
      // For "a->b" with the target "b", the pair " a B" is appended to the rename text.
      const vstring target = spec.RenameTarget(vstring(name.substr(0, name.find("->"))));
      if (!target.isNull()) renames += " " + trim_white_space(name.substr(0, name.find("->"))) + " " + upper_ascii(target.str());
    }

    // Dates into a panel page are placed by the object copy, from a workfile the engine builds first.
    const bool panelCopy = import_needs_panel_copy(destination, sourcePage, spec.idList, spec.frequency,
                                                   list_series(list.get()));
    WorkfileImportArgs args;
    // A book without a page takes the data as a new page of its own (IMPORT(ASPAGE), PAGELOAD).
    args.destinationBook = panelCopy ? nullptr : book;
    // For a panel copy the engine gets neither book nor page and is told to build a new workfile.
    // The real destination stays in book and destination until finish_panel_import uses it.
    args.destinationPage = panelCopy ? nullptr : destination;
    args.sampleText = spec.sampleGiven ? spec.sample : vstring();
    args.sourcePage = sourcePage;
    args.sourceBook = sourceBook.get();
    args.objects = list.get();
    args.kind = panelCopy ? kImportNewWorkfile : kind;
    args.destinationIds = spec.destIdList;
    args.sourceIds = spec.idList;
    args.frequencyText = spec.frequency;
    args.renameText = vstring(trim_white_space(renames));
    args.genrText = spec.genrList;
    args.flags = flags;
    args.contraction.method = opts.contraction;
    args.contraction.naHandling = opts.propagateNAs ? kContractNAPropagate : kContractNASkip;
    spec.indexes.cpy(args.contraction.optionText, sizeof args.contraction.optionText);
    args.expansion = opts.expansion;
    args.newPageName = newPageName;
    args.newWorkfileName = newWorkfileName;
    args.interaction = interactive ? kImportWizardFirst : kImportNoWizard;
    ImportSourceInfo info;
    info.discardNames = marked;
    args.sourceInfo = &info;
    args.sourceFileType = spec.type;
    args.link = opts.link;
    args.clipboard = objectSource;
    args.dropEmpty = opts.dropEmpty;
    args.sourceText = spec.source;
    args.tableText = spec.table;
    args.sourceFormat = spec.type;
    // The page may have gone while the source was being read, so it is made current again only if
    // it is still alive.
    if (page_is_alive(previous)) set_current_workfile(const_cast<workfile*>(previous));
    const int result = run_workfile_import(args);
    // With repeat set, the next round's ChooseTable learns that the table is being chosen again.
    if (result == kImportResultBack && !ErrorCode()) {
      repeat = true;
      continue;
    }
    // A cancelled import must not look like a success to callers, which test the pending error, so
    // a silent error is set when there is none.
    if (result == kImportResultCancelled) {
      if (!ErrorCode()) SetError(kErrSilent);
      return args.destinationPage;
    }
    if (panelCopy)
      finish_panel_import(args.destinationBook, args.destinationPage, book, destination,
                          panel_copy_options(opts));
    else
      destination = args.destinationPage;
    list.reset();
    // The truncation held back earlier is raised only if nothing worse is pending and "notruncerr"
    // was not given. Once raised, it also keeps the next step from making the destination current.
    if (!ErrorCode() && truncated && !opts.noTruncationError) SetError(kErrAlphaTruncated);
    if (destination && !ErrorCode()) {
      // After an import without errors the destination's workbook and page become the current
      // ones.
      if (workbook* target = open_workbook_of_page(destination)) set_current_workbook(target), target->SetCurrentPage(destination);
    }
    return destination;
  }
}
