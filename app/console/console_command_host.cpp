#include "app/console/console_command_host.h"

#include <ostream>

#include "app/console/console_text_views.h"
#include "app/console/print_file_redirection.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/view_object.h"
#include "output/view_commands/output_command.h"

namespace {

// The console's printer: text on the output; pictures are rendered into files whose names are
// written instead.
class ConsolePrintTarget final : public PrintTarget {
public:
  explicit ConsolePrintTarget(ConsoleCommandHost& host) : host_(host) {}
  void PrintText(const std::vector<std::string>& lines) override { host_.WriteLines(lines); }
  void PrintPicture(viewObject& view) override {
    std::vector<std::string> lines;
    if (console_text_view(view, lines)) host_.WriteLines(lines);
  }

private:
  ConsoleCommandHost& host_;
};

}  // namespace

void ConsoleCommandHost::Present(nobject& obj, const ObjectView& view) {
  nobject& shown = view.built ? *view.built : obj;
  if (view.mode == PresentMode::Print) Print(shown);
  else Show(shown);
}

void ConsoleCommandHost::WriteText(std::string_view text) {
  out_ << text;
  out_.flush();
}

void ConsoleCommandHost::WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out_ << line << "\n";
  out_.flush();
}

void ConsoleCommandHost::Show(nobject& shown) {
  // Views without a text form of their own (list views) show what they print.
  if (auto* view = dynamic_cast<viewObject*>(&shown); view && !has_console_text_view(shown.TypeCode())) {
    ConsolePrintTarget target(*this);
    view->Print(&target);
    return;
  }
  std::vector<std::string> lines;
  if (console_text_view(shown, lines)) WriteLines(lines);
}

void ConsoleCommandHost::Print(nobject& shown) {
  const PrintRedirection& r = print_redirection();
  if (r.redirectionOn && is_file_redirection(r.destination)) {
    const std::string& path = r.filePath[r.destination];
    // A file that does not take the view (a graph into a text file) leaves it to the printer.
    if (print_view_to_file(shown, r.destination, path)) {
      // Text and CSV files say where the output went; the document formats do not.
      if (!ErrorCode() && (r.destination == kRedirectText || r.destination == kRedirectCsv))
        show_status_message(vstring("Output directed to " + path));
      return;
    }
  }
  if (auto* printable = dynamic_cast<viewObject*>(&shown)) {
    ConsolePrintTarget target(*this);
    printable->Print(&target);
    return;
  }
  Show(shown);
}
