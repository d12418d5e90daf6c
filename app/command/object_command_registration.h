#pragma once
// Registers the object commands (declarations, copy, delete and rename, views, utilities, HELP)
// with the command dispatch, and the object kinds and text views this build holds.
void register_object_commands();
