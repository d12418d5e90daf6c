#pragma once
// Series generation on a page: an assignment "target = expression" evaluated over a sample, and
// the formulas of formula series, which are assignments kept with the series and evaluated
// again over the whole page whenever the page's data change.
#include <string>

#include "platform/tabrixcommon/vstring.h"

class nobject;
class sample;
class workfile;

// Evaluates the assignment over smpl (the page's current sample when null), from the last
// observation back to the first when backward; the target is made when missing. Returns the
// target, or null with the error set. An error of single observations (such as a division by
// zero) stays pending with the target computed elsewhere.
nobject* generate_series(workfile& page, const std::string& assignment, sample* smpl, bool backward = false);

// The formula of a series, empty when it has none.
vstring series_formula(const nobject& obj);
// Gives the series a formula (its values are computed at once over the whole page); an empty
// text removes it. Error 1055 when the formula reads the series itself.
bool set_series_formula(workfile& page, nobject& obj, const std::string& expression);
// Computes every formula series of the page again, in the order of the page's objects.
void refresh_page_formulas(workfile& page);
