#pragma once
// The top-level command handlers of the application, registered with the command dispatch at
// start-up (static libraries cannot rely on self-registering globals).
void register_application_commands();
