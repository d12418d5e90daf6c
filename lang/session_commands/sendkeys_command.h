#pragma once
// SENDKEYS(wait, wf=, page=, title=) keys: its options and target are checked as on a desktop;
// a terminal has no window to type the keys into, so a valid command then fails saying so.
// CLOUDCACHECLEAR path: drops a cloud file's copy from the local cloud cache.

void register_sendkeys_commands();
