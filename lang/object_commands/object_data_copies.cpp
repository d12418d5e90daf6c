/*
 * Tests the source's dynamic type in turn and builds a matching new object. A group is rebuilt
 * from its member text, while series are copied only when source and destination share a page.
 */
#include "lang/object_commands/object_data_copies.h"

#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/object_commands/command_objects.h"

using namespace object_cmd;

nobject* copy_data_object(nobject& source, ObjectHolder& destination) {
  workfile* page = as_workfile_page(&destination);
  if (auto* group = dynamic_cast<series_list*>(&source)) {
    if (!page) return nullptr;
    auto copy = std::make_unique<series_list>(page);
    ListParseOptions options;
    // When the member text does not parse, the unique_ptr destroys the half-built group on return.
    if (!copy->Parse(group->GetText(true, false), options)) return nullptr;
    return copy.release();
  }
  // This test precedes the one for series so that an alpha series never reaches the numeric copy.
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&source)) {
    if (!page || !alpha->GetHolder() || alpha->GetHolder()->OwningPage() != page) return nullptr;
    return new seriesAlpha(*alpha, 0);
  }
  if (auto* numeric = dynamic_cast<series*>(&source)) {
    if (!page || numeric->Page() != page) return nullptr;
    return new series(*numeric, 0);
  }
  return nullptr;
}
