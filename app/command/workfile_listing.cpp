/*
 * Lists a page's objects by name and type. The rows are built once in a table, which is printed as
 * text and, when a name is given with out=, handed to the page as an object.
 */
#include "app/command/workfile_listing.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/command/command_objects.h"
#include "app/command/workfile_command_support.h"
#include "core/base/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"

void wfdir_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  // Selecting comes before the current page is read, since it changes which page that is.
  if (!words.empty() && !select_open_workfile(vstring(words.front()))) return;
  workfile* page = current_workfile();
  if (!page) return;
  // These are borrowed pointers that the page still owns. They are last used while the table is
  // filled, before a placed table can replace one of the listed objects.
  std::vector<const nobject*> objects;
  // Names that no user can type ("&&Const") are the page's own workings, not shown.
  for (const auto& o : page->Objects())
    if (o && o->GetName().str().rfind("&", 0) != 0) objects.push_back(o.get());
  // The list view shows the objects in name order.
  std::sort(objects.begin(), objects.end(),
            [](const nobject* a, const nobject* b) { return a->GetName().str() < b->GetName().str(); });
  const bool header = !has_option(parts, "nohead");
  const int first = header ? 1 : 0;
  // The table keeps at least one row, even for an empty page with nohead. With a header and three
  // objects it has four rows, the objects in rows 1 to 3.
  auto table = std::make_unique<DenseTable>(2, std::max(first + static_cast<int>(objects.size()), 1));
  const auto put = [&table](int row, const std::string& name, const std::string& type) {
    table->SetText(0, row, name);
    table->SetText(1, row, type);
    table->WriteCellJustification(0, row, cellflag::kJustLeft);
    table->WriteCellJustification(1, row, cellflag::kJustLeft);
  };
  if (header) put(0, "Name", "Type");
  for (size_t i = 0; i < objects.size(); ++i)
    put(first + static_cast<int>(i), objects[i]->GetName().str(), upper_text(objects[i]->TypeWord().str()));
  for (const std::string& line : table->AsText(-1, -1, -1, -1, false)) handler.Context().Out() << line << "\n";
  const std::string out = upper_text(option_value(parts, "out"));
  if (out.empty() || ErrorCode()) return;
  // On success the page owns the table, so the pointer lets go of it; otherwise the table is
  // deleted on return.
  if (object_cmd::place_replacing(*page, *table, out)) table.release();
}
