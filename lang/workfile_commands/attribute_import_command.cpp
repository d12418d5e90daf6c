/*
 * Copies attributes from the rows of a table page onto the objects of another page in the same
 * workbook. The command splits its line into a page name and keep and drop lists, and the import
 * wraps the source page's series in an adapter from which the attribute table picks its columns.
 * One alpha series names the target object of each row, and every other chosen column gives an
 * attribute name and its value. Problems with the page or the name series are found before the
 * first object is touched.
 */
#include "lang/workfile_commands/attribute_import_command.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/base/text_sort.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/vstring_tb.h"
#include "data/workfile/attribute_import_options.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_processor.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

constexpr int kMaxObjectName = 300;

std::string text_of(const StrnRef& ref) {
  // An unset or zero-width slot gives an empty string, and a negative length is raised to 0 before
  // it becomes a size.
  if (!ref.text || ref.width <= 0) return {};
  return std::string(ref.text, static_cast<size_t>(std::max(ref.Length(), 0)));
}

// The page's series (numeric and alpha, in page order) as the attribute table reads them.
class PageSeries final : public IAttributeSeries {
public:
  // Keeps plain pointers to the page's series and the row count of this moment, so the page must
  // outlive this object and keep its series and length meanwhile. Objects that are not series fail
  // the cast and are skipped.
  explicit PageSeries(const workfile& page) : rows_(page.ObsCount()) {
    for (const auto& o : page.Objects())
      if (auto* s = dynamic_cast<const series*>(o.get())) series_.push_back(s);
  }
  int Count() const override { return static_cast<int>(series_.size()); }
  vstring Name(int i) const override { return at(i).GetName(); }
  vstring DisplayName(int i) const override { return at(i).GetDisplayName(); }
  bool IsAlpha(int i) const override { return at(i).IsAlpha(); }
  StrnVector Texts(int i) const override {
    // The cast is to a reference and throws for a numeric series, so callers ask IsAlpha first.
    const auto& alpha = dynamic_cast<const seriesAlpha&>(at(i));
    int width = 1;
    // All slots share one width, that of the longest text plus its terminator: a longest text of 5
    // characters gives 6, and only empty texts give 1.
    for (int r = 0; r < rows_; ++r) width = std::max(width, alpha.GetText(r).len() + 1);
    StrnVector texts(rows_, width);
    for (int r = 0; r < rows_; ++r) StrnRef::AssignText(texts.Slot(r), width, alpha.GetText(r).optr());
    return texts;
  }
  DblVector Values(int i) const override {
    DblVector values(rows_);
    for (int r = 0; r < rows_; ++r) values[r] = at(i).Value(r);
    return values;
  }
  int Rows() const override { return rows_; }
  // The text an observation of a numeric series gives: as the series shows it, empty for NA.
  std::string ValueText(const vstring& column, int row) const {
    // The column is found by name or display name, ignoring case; the first match in page order
    // wins, and an unknown column gives an empty text.
    for (const series* s : series_)
      if (s->GetName().caselessEqual(column) || s->GetDisplayName().caselessEqual(column))
        return IsNA(s->Value(row)) ? std::string() : s->DisplayText(row).str();
    return {};
  }

private:
  const series& at(int i) const { return *series_[static_cast<size_t>(i)]; }
  std::vector<const series*> series_;
  int rows_;
};

// The flags of the object's attribute writes for an import mode.
int write_flags(int mode) {
  switch (mode) {
    case 0: return 1;
    case 2: return 4;
    case 3: return 8;
    default: return 2;
  }
}

void clear_custom_attributes(nobject& obj) {
  // The names are copied into the stream before the first removal, so deleting attributes cannot
  // disturb the walk through them.
  std::istringstream names(obj.CustomAttributeNames(vstring("\n")).str());
  for (std::string name; std::getline(names, name);)
    if (!name.empty()) obj.RemoveAttribute(vstring(name));
}

}  // namespace

// Returns false with an error set when the import cannot start. Rows that name no object are
// passed over and do not make it fail.
bool import_attributes(workfile& destination, const AttributeImportSpec& spec) {
  if (ErrorCode()) return false;
  workbook* book = destination.Workbook();
  std::string pageName = spec.page;
  if (!pageName.empty() && pageName.back() == '\\') pageName.pop_back();
  workfile* source = book ? book->FindPage(vstring(pageName)) : nullptr;
  if (!source) {
    SetErrorText(kErrPageNotFound, vstring(pageName), vstring());
    return false;
  }
  // columns must stay alive as long as table is in use, since numeric values are still read from
  // it in the loop below.
  const PageSeries columns(*source);
  const AttributeTable table(columns, spec.nameSeries.c_str(), spec.keep.empty() ? nullptr : spec.keep.c_str(),
                             spec.drop.empty() ? nullptr : spec.drop.c_str(),
                             spec.trim.empty() ? nullptr : spec.trim.c_str(), true);
  if (table.keyColumn < 0) {
    SetErrorText(kErrNotDefined, vstring(pageName + "\\" + spec.nameSeries), vstring());
    return false;
  }
  // The names must be texts; a numeric series is refused here, before its missing key texts would
  // be read.
  if (!columns.IsAlpha(table.keyColumn)) {
    SetError(kErrNumericNameSeries);
    return false;
  }
  const int flags = write_flags(spec.mode);
  for (int r = 0; r < table.rows; ++r) {
    const vstring key(text_of(table.keyTexts.At(r)));
    if (key.isNull()) continue;
    // The key is made a valid object name and put in upper case before the search, so a cell need
    // not hold the name in its exact form.
    vstring name = vstring_tb(key.optr()).MakeValidName(true, false, kMaxObjectName);
    name.upr();
    nobject* obj = destination.FindObject(name, 0, false);
    if (!obj) continue;
    // Mode 0 replaces: the old custom attributes go before the new ones are written. If two rows
    // name the same object, the later row also clears what the earlier one wrote.
    if (flags == 1) clear_custom_attributes(*obj);
    for (size_t c = 0; c < table.columnNames.size(); ++c) {
      const vstring& attribute = table.columnNames[c];
      // Alpha columns were copied into the table as text. Numeric ones are looked up again by
      // column name, to get the value as the series displays it.
      const std::string value = table.isAlpha[c] ? text_of(table.texts[c].At(r)) : columns.ValueText(attribute, r);
      obj->SetAttributeIf(attribute, vstring(value), flags);
    }
    // Marked for each object found, whether or not a value differed from the old one.
    obj->MarkModified();
  }
  return true;
}

// Works on the current page as the destination; the page named on the line is the source. For
// example, src @keep a b @drop c gives page src, keep list "a b" and drop list "c".
void importattr_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  workfile* page = current_workfile();
  if (!page) {
    require_open_workbook();
    return;
  }
  AttributeImportSpec spec;
  AttributeImportOptions options;
  options.Read(parts.options);
  spec.nameSeries = options.nameSeries;
  spec.trim = options.trim;
  spec.mode = options.mode;
  // Words before any marker name the page; after @KEEP and @DROP their lists; after any other
  // @-word nothing is read until the next marker.
  std::string* into = &spec.page;
  // into points to the text being filled. Markers are recognised in any case, words are joined
  // with one space, and a repeated @KEEP adds to the same list. A null pointer drops the words
  // after an unknown marker.
  for (const std::string& word : split_command_words(parts.rest)) {
    const std::string upper = upper_ascii(word);
    if (upper == "@KEEP") into = &spec.keep;
    else if (upper == "@DROP") into = &spec.drop;
    else if (!word.empty() && word.front() == '@') into = nullptr;
    else if (into) *into += (into->empty() ? "" : " ") + word;
  }
  import_attributes(*page, spec);
}

void register_attribute_import_command() { register_command("IMPORTATTR", importattr_command, kAttributeImportOptions); }
