// Names that mean different functions by their number of arguments (@CNORM(x) and
// @CNORM(x, tail), @CCHISQ(x, v) and @CCHISQ(x, v, tail), ...): each call goes to the
// element-wise family of its argument count.
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

ObjectRef numeric_function_by_count(Node& node, int arguments);

namespace {

struct Route {
  int id;
  const char* name;  // the first name of the id, used in messages
  int fewest;
};

constexpr Route kRoutes[] = {
    {724, "@CEILING", 1}, {737, "@CEXTREME", 1}, {745, "@CLAPLACE", 1}, {747, "@CLOGISTIC", 1},
    {752, "@CNORM", 1},   {791, "@FLOOR", 1},    {807, "@LOGCNORM", 1}, {833, "@ROUND", 1},
    {842, "@TRUNC", 1},   {733, "@CCHISQ", 2},   {735, "@CEXP", 2},     {743, "@CGED", 2},
    {757, "@CTDIST", 2},  {795, "@GAMMAINC", 2}, {717, "@BETAINC", 3},  {729, "@CBETA", 3},
    {739, "@CFDIST", 3},  {741, "@CGAMMA", 3},   {749, "@CLOGNORM", 3}, {754, "@CPARETO", 3},
    {761, "@CUNIF", 3},   {762, "@CWEIB", 3},
};

const Route* find_route(int id) {
  for (const Route& r : kRoutes)
    if (r.id == id) return &r;
  return nullptr;
}

ObjectRef route_by_count(Node& node) {
  const Route* route = find_route(node.kind);
  if (!route) {
    SetError(kErrInternal);
    return {};
  }
  if (!check_argument_count(node, route->fewest, route->fewest + 1, route->name)) return {};
  return numeric_function_by_count(node, node.ChildCount());
}

}  // namespace

void register_routing_functions() {
  register_function_family({724, 737, 745, 747, 752, 791, 807, 833, 842, 733, 735, 743, 757, 795, 717, 729, 739, 741,
                            749, 754, 761, 762},
                           route_by_count);
}
