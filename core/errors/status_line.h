#pragma once
// Texts on the main window's status line (the UI host's), from the interface thread only (calls
// from other threads are dropped).
#include "platform/tabrixcommon/vstring.h"

// A message; shown only while screen updates are allowed, throttled by the host.
void show_status_message(const vstring& text);
// A progress text, painted at once; value is accepted and not shown.
void show_status_progress(const vstring& text, double value);

// Whether the screen may be updated (registered by the matrix-object layer; true by default).
void set_screen_update_allowed_hook(bool (*allowed)());
