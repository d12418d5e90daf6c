#pragma once
// Tables as views of the object layer: the dense tables that the object layer builds through
// its table maker (a list view freezes into one).

// Installs the table maker of the object layer; the application calls it at start-up.
void register_table_view_objects();
