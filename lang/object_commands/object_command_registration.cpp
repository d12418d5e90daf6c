/*
 * Gathers the registration of the object kind creators and the object commands into one function
 * that runs each group's own register function in turn. A new group needs its call added here to
 * be registered with the others.
 */
#include "lang/object_commands/object_command_registration.h"

#include "lang/object_commands/matrix_series_commands.h"
#include "lang/object_commands/object_copy.h"
#include "lang/object_commands/object_copyattr.h"
#include "lang/object_commands/object_declarations.h"
#include "lang/object_commands/object_delete_rename.h"
#include "lang/object_commands/object_kind_creators.h"
#include "lang/object_commands/param_command.h"
#include "lang/object_commands/series_commands.h"

void register_object_commands() {
  register_object_kind_creators();
  register_object_declaration_commands();
  register_object_copy_commands();
  register_object_copyattr_commands();
  register_object_delete_rename_commands();
  register_series_commands();
  register_matrix_series_commands();
  register_param_command();
}
