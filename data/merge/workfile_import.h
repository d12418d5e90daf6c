#pragma once
// The workfile import driver: brings the objects of a source page (a temporary page that the
// IMPORT or WFOPEN front end read a foreign file into, or a page of an open workfile) into a
// destination page. It settles the read kind, plans the match of observations by dates or
// identifiers, writes each object's import link text, and then either transfers the data into an
// existing page or turns the source page itself into a new page or a new workfile.
#include <string>
#include <vector>

#include "data/workfile/match_merge/contraction.h"
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;
class series_list;

// The read kind.
enum ImportKind : int {
  kImportDated = 0,       // "Dated read"
  kImportMatched = 1,     // "Matched read"
  kImportSequential = 2,  // "Sequential read"
  kImportAppend = 3,      // "Append to end"
  kImportNewPage = 4,     // "Create new page"
  kImportNewWorkfile = 5, // "Create new workfile"
  kImportAutomatic = 6,   // the driver decides
  kImportNotPlanned = 7,
};

// ImportFlags: creation mode ("mode=" option) and resize bits.
inline constexpr int kImportOverwrite = 0x1;            // "mode=o"
inline constexpr int kImportUpdate = 0x2;               // "mode=u": merge, always use source
inline constexpr int kImportMergePreferSource = 0x4;    // "mode=ms" (also "m")
inline constexpr int kImportMergePreferDest = 0x8;      // "mode=md"
inline constexpr int kImportRename = 0x10;              // "mode=r": existing names get a new name
inline constexpr int kImportProtect = 0x20;             // "mode=p": existing objects are left alone
inline constexpr int kImportUpdateOverwrite = 0x40;     // "uo"
inline constexpr int kImportCreationModes = 0x7f;
inline constexpr int kImportNaCategory = 0x100;         // "nacat": NA is a category of its own
inline constexpr int kImportResize = 0x10000;           // "resize": grow without asking
inline constexpr int kImportNoResize = 0x20000;         // set when the page is not to grow
inline constexpr int kImportDeleteEachSource = 0x40000; // each source object deleted once moved
inline constexpr int kImportDeleteSourceList = 0x80000; // list deleted, source workbook closed after

// The creation mode of a "mode=" word ("o", "u", "m", "ms", "md", "r", "p", "uo"); 0 for another.
int import_mode_from_word(const vstring& word);

// Interaction with the user.
enum ImportInteraction : int {
  kImportNoWizard = 0,
  kImportWizardFirst = 1,
  kImportWizardOnFailure = 2,
};

// What the front end knows of the source beyond its page.
struct ImportSourceInfo {
  std::vector<vstring> discardNames;  // objects to discard after restructuring
};

// The arguments of one import, in the order the front end fills them. In/out members are
// changed by the driver as it settles them.
struct WorkfileImportArgs {
  workbook* destinationBook = nullptr;   // in/out: null means none yet (kind 5)
  workfile* destinationPage = nullptr;   // in/out: null with a book means a new page (kind 4)
  vstring sampleText;                    // @smpl: destination observations that receive data
  workfile* sourcePage = nullptr;        // in/out: cleared when the driver consumes it
  workbook* sourceBook = nullptr;        // the workbook that holds the source page (may be null)
  series_list* objects = nullptr;        // in/out: the source objects; consumed by the import
  vstring sourceSampleText;              // source observations read (the front end passes "")
  int kind = kImportAutomatic;           // in/out: ImportKind
  vstring destinationIds;                // in/out: @destid
  vstring sourceIds;                     // in/out: @id
  vstring frequencyText;                 // in/out: @freq
  vstring renameText;                    // @rename: pairs of name patterns
  vstring genrText;                      // @genr: an assignment evaluated in the source page
  int flags = 0;                         // ImportFlags
  ContractSpec contraction;              // high-to-low conversion ("c=", "propnas", "indexes=")
  int expansion = 0;                     // low-to-high expansion method (0 when none given)
  vstring newPageName;                   // name of a new page (may be empty)
  vstring newWorkfileName;               // name of a new workfile (may be empty)
  int interaction = kImportNoWizard;     // the front end passes 0 whenever a program runs
  const ImportSourceInfo* sourceInfo = nullptr;
  int sourceFileType = 0;                // 204 for a workfile file
  bool link = false;                     // in/out: objects are linked to their external source
  bool clipboard = false;                // the source text begins with "<"
  bool newWorkfile = false;              // in/out
  bool dropEmpty = false;                // "dropempty": written series without data are deleted

  // The source as the link text names it: a path, a data source text, "<clipboard>" ...
  vstring sourceText;
  // The table (sheet, range, query) the objects came from; words separated by blanks.
  vstring tableText;
  // Source format code: 105 access, 107 dsn, 109 odbc; other codes name no "type=" option.
  int sourceFormat = 0;

  // Out: the command as it is to be recorded ("IMPORT", or "PAGELOAD" for a new page; empty
  // when nothing was imported) and its settled options and arguments, in order. A source text
  // with a password field is recorded with the value masked.
  vstring recordedCommand;
  std::vector<vstring> recordedWords;
};

// Results of run_workfile_import.
inline constexpr int kImportResultFailed = 0;
inline constexpr int kImportResultDone = 1;
inline constexpr int kImportResultBack = 2;
inline constexpr int kImportResultCancelled = 3;

// Carries out one import. For reads into an existing page: 1 when no object failed, else 0.
// For a new page or workfile: 1. 1 also when the @genr step stops on an error; 0 when planning
// or restructuring stops. The pending error state tells the caller of failures.
int run_workfile_import(WorkfileImportArgs& args);

// The import link text stored in each imported object ("***IMPORT(...) "source" table @freq ...
// @keep "name"").
vstring import_link_text(const WorkfileImportArgs& args, const vstring& sourceName);

// A source text with every "PWD=" value (case ignored) replaced by "*****" up to the next ";".
vstring mask_source_password(const vstring& source);
