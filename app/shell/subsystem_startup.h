#pragma once
// Start-up work that the lower layers cannot do for themselves: they declare hooks and record
// readers, and the program registers the implementations once, before the first command runs.

// Registers the expression engine with samples and texts, the record readers of the object
// kinds that workfiles hold, and fixes the process-wide number and text rules.
void start_subsystems();
