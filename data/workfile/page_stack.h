#pragma once
// Stacking and unstacking pages. Stacking turns series that each belong to one cross-section
// (GDPUS, GDPUK) into one series per variable over a new page with a block of observations per
// identifier; unstacking makes, from a page identified by a cross-section identifier and
// observation identifiers, a new page with one series per variable and identifier value. The
// source page is never changed.
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

struct StackRequest {
  vstring ids;                // identifiers ("US UK"), or a series pattern with "?" ("GDP?")
  vstring series = "*?  *";   // names and patterns; "?" marks the identifier
  vstring replacement;        // replaces "?" in the names of stacked series
  bool interleave = false;    // for each source observation, all identifiers in turn
  vstring pageName;           // empty: the source page's name followed by "_STK"
};

// The new page (current in the workbook), or null with the error pending. Missing source series
// are no error: their names come back in missing.
workfile* stack_page(workfile& source, const StackRequest& request, workbook& destination, vstring* missing);

struct UnstackRequest {
  vstring unstackId;           // the series whose values become part of the new names
  vstring observationIds;      // the series that identify the new page's observations
  vstring series = "*";
  vstring namePattern = "*?";  // "*" the source name, "?" the identifier value
  bool consolidate = true;     // series that do not vary with the unstacking identifier stay one
  vstring pageName;
};

workfile* unstack_page(workfile& source, const UnstackRequest& request, workbook& destination);
