#pragma once
// The console's session host. A presented view is written to the output as its console text
// view (a graph as the picture file it is written to, see console_graph_files.h); a printed one
// goes to the console's printer, which writes text on the output and renders pictures into files,
// or into the file that OUTPUT redirects printing to. Plain text goes to the output as it comes.
// The output is flushed after each call, so that it keeps its place among what other programs
// started from the session write to the same terminal.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "lang/command/command_host.h"

class ConsoleCommandHost final : public CommandHost {
public:
  explicit ConsoleCommandHost(std::ostream& out) : out_(out) {}
  void Present(nobject& obj, const ObjectView& view) override;
  void WriteText(std::string_view text) override;

  void WriteLines(const std::vector<std::string>& lines);

private:
  void Show(nobject& shown);
  void Print(nobject& shown);

  std::ostream& out_;
};
