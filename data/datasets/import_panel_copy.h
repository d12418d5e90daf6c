#pragma once
// Imports that reach an existing page where either side is a panel page: the import engine
// first builds a workfile of its own from the source, and every object of it is then copied into
// the real destination by the object copy of the command layer, which matches panel
// observations. The data layer cannot call the command layer, so the copy arrives as a hook.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class series;
class workbook;
class workfile;
struct ImportOptions;

// Copies every object of source into destination under the copy option words given (as the
// object copy command reads them). False with the error pending when the copy failed.
using ImportObjectCopier = bool (*)(workfile& source, workfile& destination, const std::vector<std::string>& options);
void set_import_object_copier(ImportObjectCopier copier);

// The option words of the copy that follows the import, as COPY takes them: O/M/P from the
// creation mode, NACAT, PROPNAS and C=, upper case. The copy makes values, never links, into a
// page that exists, so the import's LINK, RESIZE and page name have no word there.
std::vector<std::string> panel_copy_options(const ImportOptions& options);

// The import goes through a workfile of the engine's own when it reaches a panel page from a
// source with dates and no cross-sections: a dated page, or a fresh page whose @id (sourceIds) is a
// date term alone or, without one, that @freq (frequencyText) dates from a start date or whose
// candidate series hold a date identifier alone.
bool import_needs_panel_copy(const workfile* destination, workfile* source, const vstring& sourceIds,
                             const vstring& frequencyText, const std::vector<series*>& candidates);

// Copies every object of the engine's page into destination, then closes the engine's
// workbook and makes destination current. False with the error pending on failure (error 1 when
// no copier is installed); the engine's workbook is closed either way.
bool finish_panel_import(workbook* engineBook, workfile* enginePage, workbook* destinationBook, workfile* destination,
                         const std::vector<std::string>& copyOptions);
