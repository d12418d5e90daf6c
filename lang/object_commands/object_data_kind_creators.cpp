/*
 * Registers the functions that make value maps, samples, groups and string vectors, and the one
 * that resizes string vectors. Samples and groups are bound to the current workfile page at
 * creation, so their creators look it up on each call. The string vector creator first turns the
 * requested size into a row count. A creator that cannot proceed sets the error and returns null.
 */
#include "lang/object_commands/object_data_kind_creators.h"

#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/matrix_eval.h"
#include "lang/object_commands/command_objects.h"

using namespace object_cmd;

namespace {

// Samples and groups follow the observations of a workfile page.
workfile* observation_page() {
  workfile* page = as_workfile_page(evaluator_host().CurrentPage());
  if (!page) SetError(kErrNoWorkfile);
  return page;
}

// The row count of SVECTOR(n): one row when absent; error 113 unless a positive whole number.
bool alpha_vector_rows(const ObjectCreateRequest& request, int& rows) {
  rows = 1;
  if (request.sizes.empty()) return true;
  const std::string& text = request.sizes.front();
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // A character left at end means the text was not wholly a number: "12" gives 12 rows, "12x" is
  // refused. The upper bound also keeps the cast to int within range.
  if (text.empty() || !end || *end || n < 1 || n > 100000000) {
    SetErrorText(kErrNonPositiveDimension, request.name, vstring());
    return false;
  }
  rows = static_cast<int>(n);
  return true;
}

}  // namespace

void register_data_kind_creators() {
  register_object_creator(kObjValmap, [](const ObjectCreateRequest&) -> nobject* { return new ValMap(); });
  register_object_creator(kObjSample, [](const ObjectCreateRequest&) -> nobject* {
    workfile* page = observation_page();
    return page ? new sample(page) : nullptr;
  });
  register_object_creator(kObjGroup, [](const ObjectCreateRequest&) -> nobject* {
    workfile* page = observation_page();
    return page ? new series_list(page) : nullptr;
  });
  register_object_creator(kObjSVector, [](const ObjectCreateRequest& r) -> nobject* {
    int rows = 1;
    return alpha_vector_rows(r, rows) ? new vecAlpha(rows, 1) : nullptr;
  });
  // The column count is ignored, since only the rows of a string vector can change. An object of
  // another type gives false.
  register_object_resizer(kObjSVector, [](nobject& obj, int rows, int) {
    auto* v = dynamic_cast<vecAlpha*>(&obj);
    return v && v->ResizeRows(rows);
  });
}

