/*
 * Registers the text object kind and, after it, the message-log commands.
 */
#include "output/text_objects/text_object_commands.h"

#include "output/text_objects/log_commands.h"
#include "output/text_objects/text_object.h"

void register_text_object_commands() {
  register_text_object_kind();
  register_log_commands();
}
