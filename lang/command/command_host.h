#pragma once
// CommandHost: the session host, what a command needs of whoever runs it. A command presents
// objects (Present), prints plain lines of text (WriteText), asks the user only when MayAsk says
// so, and reaches the OS-level UI host through Ui(). It never knows which host it has: the
// console host (app/console) prints views as text and writes graphs to picture files, the
// recording host (recording_command_host.h) serves tests, and the desktop host (app/gui) opens
// windows.
//
// A desktop host implements Present and WriteText. Present opens the view in the object's
// window, its view picked by the code, the built view object in the window's pane (the window
// interfaces stay with their owners: ViewWindow, ViewPane and ViewHost in
// core/objects/view_object.h, TableWindow in output/tables/table_views.h, GraphDCWindow in
// output/graph_commands/graph_dc.h); an untitled or frozen object gets an untitled window.
// PresentMode::Print goes through the host's PrintTarget, or into the file that OUTPUT redirects
// printing to (print_redirection() in output/view_commands/output_command.h; the console's writer is
// app/console/print_file_redirection.h). WriteText appends to the command window's output.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/ui_host.h"

class nobject;

// How the command asked for the view.
enum class PresentMode {
  Show,    // SHOW, a view typed as a command, an untitled result (LS without a name)
  Print,   // PRINT: to the printer, or into the file that OUTPUT redirects printing to
  Freeze,  // FREEZE without a name: the untitled object the view froze into
};

// Which view of an object a command presents.
struct ObjectView {
  static constexpr int kDefault = -1;  // the object's default view
  int code = kDefault;                 // else a view code of the object's class
  // The view object the command built for the code (a table, graph, text or spool); null when
  // the object shows itself.
  nobject* built = nullptr;
  PresentMode mode = PresentMode::Show;
};

class CommandHost {
public:
  virtual ~CommandHost() = default;

  // Shows, prints or opens the view of the object. A failure leaves its error pending. The
  // object and the built view are the command's: an untitled one lives on only when the command
  // keeps it (an untitled equation stays with its page), so a host that shows one longer than
  // the call shows a Copy().
  virtual void Present(nobject& obj, const ObjectView& view) = 0;
  // Plain text of the commands that print lines: display lines ("= expression"), help
  // addresses, log lines, the output of other programs. Written as given, line breaks included.
  virtual void WriteText(std::string_view text) = 0;

  // The UI host of the session: the installed one.
  UiHost& Ui() { return ui_host(); }
  // The text and a line break.
  void WriteLine(std::string_view line);
  // Whether the command may ask the user for what it lacks: it was typed, not run from a
  // program (which never stops to ask), and the UI host can answer.
  bool MayAsk();
  // A file name the command was typed without: the file the user picks (see MayAsk). False when
  // there is none: with the silent code pending when the user cancelled, else (a program, no file
  // dialog) with errorWithoutDialog, which the command raises in a program.
  bool AskForFile(const FileRequest& request, int32_t errorWithoutDialog, std::string& path);
};
