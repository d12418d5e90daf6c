#pragma once
// READ and WRITE: series of the current page from and to delimited text, Lotus and Excel files.
void register_readwrite_commands();
