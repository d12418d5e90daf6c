/*
 * Calls the registration function of each command group in turn, then registers a creator for
 * kObjSpool that ignores its request and returns a new SpoolViewObject, handed over as a raw
 * pointer.
 */
#include "output/view_commands/view_command_registration.h"

#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "output/spool/spool_object.h"
#include "output/view_commands/object_forwarded_commands.h"
#include "output/view_commands/object_view_commands.h"
#include "output/view_commands/output_command.h"
#include "output/view_commands/rtf_echo.h"
#include "output/view_commands/valmap_views.h"

void register_view_commands() {
  register_object_view_commands();
  register_object_forwarded_commands();
  register_output_command();
  register_rtf_echo();
  register_valmap_views();
  register_object_creator(kObjSpool, [](const ObjectCreateRequest&) -> nobject* { return new SpoolViewObject(); });
}
