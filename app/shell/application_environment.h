#pragma once
// The program around the named objects: the current workfile page, whether a program is
// running, and questions through the user-interface host.

// Installs the application's object environment (start-up).
void install_application_environment();
