/*
 * Supplies the text lines that stand for an equation without estimates, through a reader
 * registered for its object kind.
 */
#include "estimation/equation/equation_view_lines.h"

#include <string>
#include <vector>

#include "core/objects/type_words.h"
#include "estimation/equation/equation.h"
#include "output/view_commands/object_view_grids.h"

namespace {

bool specification_lines(nobject& obj, std::vector<std::string>& lines) {
  auto* eq = dynamic_cast<Equation*>(&obj);
  // Refuses other objects and estimated equations, leaving lines untouched.
  if (!eq || eq->HasValidEstimates()) return false;
  lines = {eq->Spec().empty() ? std::string("Equation not estimated") : eq->Spec()};
  return true;
}

}  // namespace

void register_equation_view_lines() { set_view_lines_reader(kObjEquation, specification_lines); }
