#pragma once
// Stacking and unstacking pages. Stacking turns series that each belong to one cross-section
// (GDPUS, GDPUK) into one series per variable over a new page with a block of observations per
// identifier; unstacking makes, from a page identified by a cross-section identifier and
// observation identifiers, a new page with one series per variable and identifier value. The
// source page is never changed.
#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

inline constexpr int kErrIncompleteSpecification = 849;  // "Incomplete specification."
inline constexpr int kErrInvalidIdList = 1097;           // "Invalid ID list"
inline constexpr int kErrTwoIdsRequired = 1098;          // "Two or more IDs are required for procedure"
inline constexpr int kErrBadNamePattern = 1099;          // "is not a valid name pattern"
inline constexpr int kErrMixedSeriesTypes = 1701;        // "specifies a mix of alpha and numeric series"
inline constexpr int kErrUnstackNotUnique = 1702;        // "ID series do not uniquely identify workfile observations"
inline constexpr int kErrUnstackNA = 1703;               // "ID series contain one or more NAs"
inline constexpr int kErrUnstackNamesTooLong = 1704;
inline constexpr int kErrUnstackCreate = 1705;           // "Unable to create series"
inline constexpr int kErrUnstackBadValues = 1706;
inline constexpr int kErrPatternMixedTypes = 1713;       // " matches a mix of alpha and numeric series. ..."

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
