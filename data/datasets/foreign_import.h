#pragma once
// The body of the import command (and of the workfile open of a foreign file): reads the
// source (a foreign dataset or a workfile file) into a source page of its own, then hands that
// page to the workfile-import engine, which puts the data into the destination: a new
// workfile, a new page of an existing workfile, or an existing page.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

// Mode bits of the import options as the engine takes them (see workfile_import.h).
struct ImportOptions {
  int modeFlags = 0;
  bool dropEmpty = false;
  bool link = false;
  bool propagateNAs = false;
  bool floatRaw = false;
  bool noTruncationError = false;
  int contraction = 17;  // the engine's contraction code; 17 when no c= was given
  int expansion = 0;     // the engine's expansion code; 0 when none
  bool conversionGiven = false;
  std::string conversionText;  // the c= value as given
};

// Reads the options that the import body itself interprets: mode=, nacat, resize, dropempty,
// link, c=, propnas, float32=, notruncerr. False, with the error pending, for an unknown mode=
// or float32= value and for a c= text that names no method.
bool read_import_options(const std::vector<std::string>& options, ImportOptions& out);

// Imports source into the destination page of book (either may be null: a new workfile or a
// new page is made). Returns the destination page, or none when the import stopped before its
// source was read; callers test the pending error. parsedSource receives the source name as
// the description gave it.
workfile* import_foreign_data(const vstring& source, const std::vector<std::string>& options, workbook* book,
                              workfile* page, vstring* parsedSource);
