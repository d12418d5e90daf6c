#pragma once
// Port of the user-interface host: where a user break comes from. The break check asks the
// source on the interface thread; a GUI host pumps its pending events there and answers whether
// the break key was pressed, the console answers whether SIGINT arrived.

class BreakSource {
public:
  // Handles what is pending and tells whether a break was requested since the last call.
  // allowedMessage is the one host event a caller wants delivered while it works (0: none);
  // inProgram widens what a GUI host lets through while a program runs.
  virtual bool Poll(int allowedMessage, bool inProgram) = 0;

protected:
  ~BreakSource() = default;
};

// The source in force, null when none is installed (then no break can happen).
BreakSource* break_source();
void SetBreakSource(BreakSource* source);

// The console source: a SIGINT handler sets a flag that Poll takes (a second SIGINT before the
// flag was taken ends the process). Installs the handler and makes the console source current.
void InstallConsoleBreakSource();
// Raises the console flag as SIGINT does (for tests and for hosts that catch Ctrl+C otherwise).
void RequestConsoleBreak();
