/*
 * Gathers the view command groups' registrations into one call, so start-up code makes their
 * commands available in a single step.
 */
#include "app/command/view_command_registration.h"

#include "app/command/object_forwarded_commands.h"
#include "app/command/object_view_commands.h"
#include "app/command/output_command.h"
#include "app/command/rtf_echo.h"
#include "app/command/valmap_views.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "output/spool/spool_object.h"

void register_view_commands() {
  register_object_view_commands();
  register_object_forwarded_commands();
  register_output_command();
  register_rtf_echo();
  register_valmap_views();
  // The request is ignored: each call gives a new, empty spool object that the caller receives as
  // a raw pointer.
  register_object_creator(kObjSpool, [](const ObjectCreateRequest&) -> nobject* { return new SpoolViewObject(); });
}
