#pragma once
// Appending the observations of one page (another page, or the page itself) to the end of a page:
// series and alpha series are copied observation by observation, merged into the series of the
// same name where they can be, and, on request, whole other objects are copied. The destination
// loses its structure and becomes undated, numbered from 1.
#include "platform/tabrixcommon/vstring.h"

class workfile;

enum AppendObjectsMode : int {
  kAppendAllObjects = 0,
  kAppendAllSeries = 1,
  kAppendMatchingSeries = 2,  // series and alpha series that exist in both pages
  kAppendListedObjects = 3,
};

struct AppendSpec {
  int objectsMode = kAppendAllSeries;
  bool mergeSeries = true;
  bool mergeAlpha = true;
  vstring suffix = "_a";       // for source objects that must be renamed
  vstring sample = "@all";     // of the source page
  vstring listed;              // names and patterns for the listed-objects mode
  vstring obsIdName;           // a series of every observation's date value in its own page
  vstring workfileIdName;      // a series 0 for the destination's own observations, 1 for appended
};

// True on success (also when the source sample is empty: nothing changes); false when the user
// declines a question (no error) or on error: 8 for an identifier name that exists in either page.
bool page_append(workfile& destination, workfile& source, const AppendSpec& spec);
