#pragma once
// The main program's message table: the text of message id (code n has text 2000 + n), or null
// when the table has no such id. The table is generated at build time from messages.tsv.
const char* message_text(int id);

// The number of texts and the id of the i-th text in ascending order (for checks).
int message_count();
int message_id_at(int i);
