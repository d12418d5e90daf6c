#pragma once
// Registers the commands of the session itself: OPTSET and OPTSAVE (and the certificate
// switches), CD, CHDIR and SUPPORTINFO, HELP, SENDKEYS and CLOUDCACHECLEAR, MODE and CLEARERRS,
// COMMANDCAP, GETSIZE, SETSIZE and the run-time switches, and EXIT.
void register_session_commands();
