#pragma once
// The commands, object kinds and views of every subsystem, registered at start-up through the
// registration function of each component (static libraries cannot rely on self-registering
// globals).
void register_all_commands();
