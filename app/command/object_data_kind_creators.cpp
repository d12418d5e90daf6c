/*
 * Registers creators for four object kinds as lambdas, which run when an object is requested and
 * not at registration. Value maps and spools are built without a page, while samples and groups
 * are built on the page that is current at that moment. The creators ignore the request's contents
 * and return a bare pointer, keeping no hold on the new object.
 */
#include "app/command/object_data_kind_creators.h"

#include "app/command/command_objects.h"
#include "core/base/error_state.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "data/sample/sample.h"
#include "data/series/value_map.h"
#include "data/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/matrix_eval.h"
#include "output/spool/spool_object.h"

using namespace object_cmd;

namespace {

// Samples and groups follow the observations of a workfile page.
workfile* observation_page() {
  workfile* page = as_workfile_page(evaluator_host().CurrentPage());
  // The sample and group creators pass this null on, with the error left pending.
  if (!page) SetError(kErrNoCommandPage);
  return page;
}

}  // namespace

void register_data_kind_creators() {
  register_object_creator(kObjValmap, [](const ObjectCreateRequest&) -> nobject* { return new ValMap(); });
  register_object_creator(kObjSpool, [](const ObjectCreateRequest&) -> nobject* { return new SpoolViewObject(); });
  register_object_creator(kObjSample, [](const ObjectCreateRequest&) -> nobject* {
    workfile* page = observation_page();
    return page ? new sample(page) : nullptr;
  });
  register_object_creator(kObjGroup, [](const ObjectCreateRequest&) -> nobject* {
    workfile* page = observation_page();
    return page ? new series_list(page) : nullptr;
  });
}

