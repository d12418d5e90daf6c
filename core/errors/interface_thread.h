#pragma once
// Start-up of the base services on the interface (main) thread: marks the thread, allocates its
// scratch text, records its ErrorState as MainErrorState and serves the common library.
void start_interface_thread();
