#pragma once
// Series generation on a page: an assignment "target = expression" evaluated over a sample, and
// the formulas of formula series, which are assignments kept with the series. A change to an
// object recomputes only the formulas (and the samples following an IF condition) that read it,
// directly or through others, each once and after everything it reads.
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
// text removes it. Error 1055 when the formula reads the series itself, directly or through
// other formulas.
bool set_series_formula(workfile& page, nobject& obj, const std::string& expression);
// Recomputes what depends on the named object (which need not exist: a formula whose operand is
// made later comes alive then).
void update_dependents(workfile& page, const vstring& name);
// Computes every formula series and following sample of the page again, in dependency order.
void refresh_page_formulas(workfile& page);
// Installs the page hooks: renames and deletions update what depends on the names involved,
// and a rename into a name the object reads is refused (error 1787).
void register_dependency_updating();
