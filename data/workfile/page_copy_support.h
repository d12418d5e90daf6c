#pragma once
// What the page operations that move observations between pages share: the observations of a
// sample, observation date values, a page's identifier series (or a date series made for the
// purpose), constant identifiers, series copied by value along a list of observations, and new
// pages added to a workbook.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;
class series;
class nobject;

// The included observations of a sample text over the page (upper-cased outside quotes).
bool sample_observations(workfile& page, const vstring& text, std::vector<int>& out);

// The first and last rows of each cross-section of a panel page; another page is one section.
// Dates repeat from section to section, so conversions by date work one section at a time.
std::vector<std::pair<int, int>> cross_section_rows(const workfile& page);

// An observation's date as a number (day + fraction of the day); NA for the missing date.
double observation_date_value(workfile& page, int i);

// The identifiers of a page: cross-section names (outermost first) and the date identifier. A
// page structured by identifiers gives its own. Another page that is not unstructured gives, as
// date identifier, a series holding its observation dates: with reuse an existing one, else a
// new OBSID (created reports that). An unstructured page has none.
struct PageIdentifiers {
  std::vector<vstring> cross;
  vstring date;
  bool created = false;
  bool Empty() const { return cross.empty() && date.isNull(); }
};
PageIdentifiers page_identifiers(workfile& page, bool reuseDateSeries);

// True when the page has no object of that name, or the object is a numeric or alpha series
// whose values all equal the first one (any NA breaks it for numbers), or another kind of object.
bool series_is_constant(workfile& page, const vstring& name);

// The identifiers that still vary, as the texts a restructure takes.
void varying_identifiers(workfile& page, const PageIdentifiers& ids, vstring& crossText, vstring& dateText);

// A series of the destination under name holding the source's values at the listed observations
// (positions from 0), of the source's type, width, display format, value map and labels.
series* copy_series_values(workfile& destination, const series& source, const vstring& name,
                           const std::vector<int>& observations);

// The object's attributes that follow a copy: labels and display format.
void copy_series_attributes(series& target, const series& source);

// A copy of a non-series object in the destination under name: a group gets its member list
// parsed in the destination, a sample its specification evaluated there, any other object its
// own copy. Null (with the error pending) on failure.
nobject* copy_object_into(workfile& destination, nobject& source, const vstring& name);

// A new undated page of count observations in the workbook, named (or "Untitled", made unique)
// and made current.
workfile* add_undated_page(workbook& book, const vstring& name, int count);

// The first free name of base followed by a number of at least two digits, or base itself when
// keepIfFree and free.
vstring free_object_name(workfile& page, const vstring& base, bool keepIfFree);
