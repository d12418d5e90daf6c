/*
 * Imports one table of an external dataset into a new workfile. Dataset_r opens the dataset,
 * ChooseTable settles which table or query the spec names, and ReadData selects columns, then
 * rows, and creates a page as long as the rows used. ReadInto then makes one series per selected
 * column and fills them row by row. The steps share columns_, whose order must match the series
 * list, and rowFlags_ with usedRows_, which say which source rows become observations. The library
 * hands out rows in sequence, so a pass over them for a row condition needs the table opened again
 * before the import.
 */
#include "data/datasets/dataset_reading.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/errors/break_check.h"
#include "core/objects/date_layout.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/nobject.h"
#include "core/objects/vstring_tb.h"
#include "data/datasets/series_auto_format.h"
#include "data/merge/workfile_import.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::starts_with_ignoring_case;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

std::string unquote(std::string s) {
  // The size test keeps a lone quote as it is, since that one character would count as both the
  // opening and the closing quote.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// For these formats ChooseTable turns the "<data table>" placeholder into a null name and does not
// ask the library for its default table.
bool text_family(int format) {
  return format == kDsFormatText || format == kDsFormatBinary || format == kDsFormatExcel ||
         format == kDsFormatHtml || format == kDsFormatLotus || format == kDsFormatXlsx;
}

void raise_dataset_message(const char* text) { SetErrorText(kErrLibraryMessage, vstring(text), vstring()); }

// The name the read gives the new workfile: the source without quotes, folder and extension; an
// ODBC connection text gives its data source name.
std::string source_base_name(const std::string& source, bool* pageFlag) {
  *pageFlag = false;
  const std::string s = unquote(trim_white_space(source));
  if (s.find('>') != std::string::npos) {
    *pageFlag = true;
    return std::string();
  }
  if (starts_with_ignoring_case(s, "DSN=")) {
    const size_t semi = s.find(';');
    // "DSN=Sales;UID=x" gives "Sales": the semicolon is at 9, so 5 characters are taken from
    // position 4. Without a semicolon the name is empty.
    return semi == std::string::npos ? std::string() : s.substr(4, semi - 4);
  }
  // Only the last extension goes: "gdp.2020.csv" gives "gdp.2020".
  return std::filesystem::path(s).stem().string();
}

// A name that no object of the page holds: the page's next free name from the base.
vstring free_name(workfile& page, const vstring& base) { return page.LookupName(base); }

}  // namespace

std::string map_line_number(double v) {
  char text[40];
  // Sixteen significant digits print 0.1 as "0.1", where seventeen would show the binary rounding;
  // a whole number such as 12 comes out without a decimal point.
  std::snprintf(text, sizeof text, "%.16g", v);
  return text;
}

// ---------------------------------------------------------------- Dataset_r

Dataset_r::Dataset_r(DsHandle* handleSlot, DatasetSpec& spec, bool passThrough)
    : Dataset(handleSlot, spec, false, passThrough) {
  // A constructor can't return a failure, so it stays in the error state, which ChooseTable and
  // ReadData test before they do anything.
  if (!OpenAndAnalyze(0, 0, false)) return;
  if (tableCount_ <= 0) {
    raise_dataset_message("Dataset does not contains any tables");
    return;
  }
  AnalyzeMaps();
}

int Dataset_r::ChooseTable(bool interactive, bool repeat) {
  if (ErrorCode()) return -1;
  const int single = KindCount(kTableKindData) + KindCount(kTableKindOther);
  // A lone table is taken whatever name the spec holds, unless the format works with queries or
  // ranges, where the spec's text has to be kept.
  if (single == 1 && !(formatFlags_ & (kDsFlagQuery | kDsFlagRange))) {
    vstring name = TableNames(ListTables(kTableMaskData | kTableMaskOther), nullptr);
    if (ErrorCode()) return -1;
    spec_.table = name.trim();
    return kChooseNext;
  }
  int format = -1;
  // If the call fails, format stays -1, which is outside the text family, so the library is asked
  // for its default table.
  tbio::DsGetDatasetFormat(Handle(), &format);
  if (spec_.table == "<data table>") {
    if (text_family(format)) {
      // Without settings from the text-format wizard the library guesses the layout.
      spec_.table = vstring();
    } else {
      int index = 0;
      if (!ds_check(tbio::DsGetDefaultTable(Handle(), &index))) return -1;
      vstring name;
      if (!TableInfo(index, &name, nullptr, nullptr)) return -1;
      spec_.table = name;
    }
  }
  // Marks left by an earlier choice must go before SelectFromSpec below can add new ones.
  markedColumns_.clear();
  if (formatFlags_ & kDsFlagQuery) {
    const std::string t = upper_ascii(trim_white_space(spec_.table.str()));
    // Text that already begins as a statement is passed on unchanged. A plain table name is turned
    // into a query that lists the selected columns.
    if (!(t.rfind("SELECT", 0) == 0 || t.rfind("CALL", 0) == 0 || t.rfind("{CALL", 0) == 0 || t.rfind("Q)", 0) == 0)) {
      Datatable_rdata table(*this, spec_.table);
      if (!table.SelectFromSpec()) return -1;
      std::string columns;
      for (const TBColumnInfo& c : table.Columns()) {
        // Names are quoted one by one, so that a blank or a reserved word in a column name does
        // not break the statement.
        const vstring quoted = QuoteIdentifier(c.name);
        if (ErrorCode()) return -1;
        columns += (columns.empty() ? "" : ",") + quoted.str();
      }
      const vstring quotedTable = QuoteIdentifier(spec_.table);
      if (ErrorCode()) return -1;
      spec_.table = vstring("Select " + columns + " from " + quotedTable.str());
      // The column choice now sits in the query's own list. Keeping the old patterns would apply
      // them a second time when ReadData selects from the query result.
      spec_.keepList = "*";
      spec_.dropList = vstring();
      show_status_message(vstring());
    }
  }
  return kChooseNext;
}

bool Dataset_r::ReadData(bool interactive, std::unique_ptr<series_list>* list, std::unique_ptr<workbook>* book) {
  if (ErrorCode()) return false;
  Datatable_rdata table(*this, spec_.table);
  // Columns are chosen before rows because SelectRowsByCondition puts this selection back after
  // its own pass, and the row count must be known before the page can be made.
  if (!table.SelectFromSpec()) return false;
  if (!table.SelectRows(spec_.condition)) return false;
  if (table.UsedRowCount() <= 0) {
    raise_dataset_message("No valid observations found in source");
    return false;
  }
  bool pageFlag = false;
  const std::string base = source_base_name(spec_.source.str(), &pageFlag);
  // A workfile name in the spec goes before the one taken from the source. The page uses its own
  // name from the spec, else the workfile name in upper case, and falls back to "Untitled" when
  // the name is not valid.
  std::string bookName = spec_.workfile.isNull() ? base : unquote(spec_.workfile.str());
  workfileName_ = vstring(upper_ascii(bookName));
  std::string pageName = spec_.page.isNull() ? workfileName_.str() : spec_.page.str();
  if (validate_page_name(vstring(pageName), false) != 0) pageName = "Untitled";
  auto page = std::make_unique<workfile>();
  // The page has one observation per used row, not per source row.
  if (!page->InitializeUndated(table.UsedRowCount())) return false;
  page->SetName(vstring(pageName));
  // The plain pointer is taken before the page moves into the workbook, because the scope below
  // still needs it.
  workfile* raw = page.get();
  auto made = std::make_unique<workbook>(std::move(page));
  // The caller's *book is set before any data is read, so it holds a workbook even when a later
  // step returns false; *list is set only after ReadInto succeeds.
  made->SetModified(true);
  *book = std::move(made);
  // CreateSeries and ReadInto put their series into the current workfile, so the new page must be
  // current for the whole read.
  CurrentWorkfileScope scope(raw);
  std::unique_ptr<series_list> out;
  if (!table.ReadInto(out)) return false;
  if (list) *list = std::move(out);
  return ErrorCode() == 0;
}

// ---------------------------------------------------------------- column selection

void Datatable_r::MatchColumns(std::vector<uint8_t>& flags, const vstring& include, const vstring& exclude, int mask,
                               int mode) {
  // The flags are both input and output: the matcher gets each column's present flag, and entries
  // missing from the vector start at 0. An unsupported column is cleared, while a supported one
  // outside the mask keeps its flag.
  const int n = ColumnCount();
  flags.resize(static_cast<size_t>(std::max(n, 0)), 0);
  for (int i = 0; i < n && !ErrorCode(); ++i) {
    // ReadColumn fills colName_ and the format that ColumnCategory judges, so it has to come first
    // for each column.
    if (open_ && !ReadColumn(i)) return;
    const int category = ColumnCategory(nullptr);
    if (category == kColumnUnsupported) {
      flags[static_cast<size_t>(i)] = 0;
      continue;
    }
    const int bit = category == kColumnNumber ? kColumnMaskNumber : category == kColumnText ? kColumnMaskText
                                                                                             : kColumnMaskDate;
    if (category < 1 || category > 3 || !(mask & bit)) continue;
    vstring name = colName_;
    flags[static_cast<size_t>(i)] = vstring_tb(name).MatchesCombined(flags[static_cast<size_t>(i)] != 0, include,
                                                                     exclude, mode)
                                        ? 1
                                        : 0;
  }
  show_status_message(vstring());
}

bool Datatable_r::BuildColumnInfos(const std::vector<uint8_t>& flags) {
  if (ErrorCode()) return false;
  columns_.clear();
  const int n = ColumnCount();
  const int maxAlpha = max_alpha_length();
  for (int i = 0; i < n && !ErrorCode(); ++i) {
    if (static_cast<size_t>(i) >= flags.size() || !flags[static_cast<size_t>(i)]) continue;
    if (open_ && !ReadColumn(i)) return false;
    TBColumnInfo c;
    // The source index is stored because columns_ is packed: with columns 0 and 2 selected,
    // columns_[1] has index 2, and ReadRow asks the library by that index.
    c.index = i;
    int width = -1;
    c.category = ColumnCategory(&width);
    // An unknown width becomes 40, a width of 0 becomes 1, and nothing exceeds the longest alpha
    // allowed.
    c.width = std::min(width < 0 ? 40 : std::max(width, 1), maxAlpha);
    c.storedKind = colFormat_.type;
    c.name = colName_;
    c.mapName = colMap_;
    c.label = colLabel_;
    for (size_t a = 0; a < attrNames_.size(); ++a) {
      vstring attrName = attrNames_[a];
      // An attribute whose name is reserved gets the first two-digit suffix, 01 to 99, that is
      // neither reserved nor already used in this column. If none is free, the name stays as it
      // was.
      if (reserved_attribute_id(attrName) != -1) {
        for (int k = 1; k <= 99; ++k) {
          char suffix[4];
          std::snprintf(suffix, sizeof suffix, "%02d", k);
          const vstring candidate = attrNames_[a] + suffix;
          if (reserved_attribute_id(candidate) == -1 &&
              std::find(c.attributeNames.begin(), c.attributeNames.end(), candidate) == c.attributeNames.end()) {
            attrName = candidate;
            break;
          }
        }
      }
      c.attributeNames.push_back(attrName);
      c.attributeValues.push_back(attrValues_[a]);
    }
    columns_.push_back(std::move(c));
  }
  if (ErrorCode()) return false;
  if (columns_.empty()) {
    raise_dataset_message("No variables selected from dataset");
    return false;
  }
  return true;
}

bool Datatable_r::SelectColumns(const vstring& include, const vstring& exclude, int mask) {
  if (ColumnCount() < 0) return false;
  std::vector<uint8_t> flags(static_cast<size_t>(ColumnCount()), 0);
  MatchColumns(flags, include, exclude, mask, 0);
  if (ErrorCode()) return false;
  return BuildColumnInfos(flags);
}

// Applies the spec's keep and drop lists, builds columns_ from the result and, for a reading
// dataset, picks the value maps. It runs for ReadData and also for ChooseTable when a table name
// has to become a query.
bool Datatable_r::SelectFromSpec() {
  if (ErrorCode()) return false;
  DatasetSpec& spec = owner_.Spec();
  const int n = ColumnCount();
  if (n < 0) return false;
  std::vector<uint8_t> flags(static_cast<size_t>(n), 0);
  MatchColumns(flags, spec.SourceNames(true), spec.dropList, kColumnMaskAll, 0);
  if (ErrorCode()) return false;
  // Marked columns and maps belong to a Dataset_r; for another kind of owner the pointer is null
  // and only the columns are selected.
  auto* reader = dynamic_cast<Dataset_r*>(&owner_);
  // A selection by @KEEP without identifiers still brings the first column along when it may
  // hold the dates of the rows, so that the rows can be matched by date; it is not imported.
  const bool anySelected = std::any_of(flags.begin(), flags.end(), [](uint8_t f) { return f != 0; });
  // ReadColumn stands last in the test, so the column is read only when the other conditions hold,
  // and colName_ and the category below then belong to column 0.
  if (reader && anySelected && n > 1 && !flags[0] && spec.idList.isNull() && spec.destIdList.isNull() && ReadColumn(0)) {
    const int category = ColumnCategory(nullptr);
    vstring name = colName_;
    // A text column is not brought along, nor is one that the drop list names.
    if ((category == kColumnDate || category == kColumnNumber) && !vstring_tb(name).Matches(spec.dropList)) {
      flags[0] = 1;
      reader->AddMarkedColumn(vstring(upper_ascii(name.str())));
    }
  }
  // columns_ must be complete before the maps are chosen, because without map patterns the choice
  // follows the selected columns.
  if (!BuildColumnInfos(flags)) return false;
  if (reader) {
    if (!spec.keepMapList.isNull() || !spec.dropMapList.isNull()) {
      spec.mapReading = 3;
      reader->SelectMapsByPattern();
    } else {
      reader->SelectMapsFromSeries(columns_);
    }
  }
  return ErrorCode() == 0;
}

// ---------------------------------------------------------------- series

bool Datatable_r::CreateSeries(series_list& list) {
  // Adds one series per entry of columns_, in the same order, to the list passed in. ReadRow later
  // pairs list member m with columns_[m], so the list must start empty and no column may be left
  // out.
  if (ErrorCode()) return false;
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrInternal);
    return false;
  }
  show_status_message("Setting up the series...");
  DatasetSpec& spec = owner_.Spec();
  const int nameLength = spec.nameLength > 0 ? spec.nameLength : 300;
  const bool fromSource = spec.source.str().find('<') == std::string::npos;
  for (const TBColumnInfo& c : columns_) {
    if (ErrorCode()) return false;
    const int type = c.category == kColumnText ? kTypeAlphaObject : kTypeSeriesObject;
    const vstring upperName(upper_ascii(c.name.str()));
    vstring name = vstring_tb(upperName.str().c_str()).MakeValidName(true, true, nameLength);
    // A failed attempt to make a valid name is not fatal, since the null name is replaced just
    // below by a free one built on ALPHA or SER.
    ClearError();
    // Two columns whose names agree without case must not share one series.
    if (name.isNull() || page->FindObject(name, 0, false)) name = free_name(*page, name.isNull() ? vstring(type == kTypeAlphaObject ? "ALPHA" : "SER") : name);
    // Three tries are made: the name itself, a free name from its first 297 characters, and a free
    // name from ALPHA or SER. Only when the last one fails does the import stop.
    int index = list.AddByName(name, type, true, c.width);
    if (index < 0) {
      ClearError();
      vstring cut = name;
      cut.trunc(297);
      name = free_name(*page, cut);
      index = list.AddByName(name, type, true, c.width);
    }
    if (index < 0) {
      ClearError();
      name = free_name(*page, vstring(type == kTypeAlphaObject ? "ALPHA" : "SER"));
      index = list.AddByName(name, type, true, c.width);
    }
    if (index < 0) return false;
    series* s = list.GetMember(index);
    // A connection text's password stays out of the workfile.
    if (fromSource) s->AddRemark(vstring("Imported from '" + mask_source_password(spec.source).str() + "'"));
    // When only the case differs, as with column "gdp" and series GDP, the display name keeps the
    // source spelling. A name changed further gets a display name of at most 64 characters and a
    // remark with the original in upper case.
    if (!(c.name == name)) {
      if (!(upperName == name)) {
        vstring shown = c.name;
        shown.trunc(64);
        s->SetDisplayName(shown);
        s->AddRemark(vstring("Original name: " + upperName.str()));
      } else {
        s->SetDisplayName(c.name);
      }
    }
    if (!c.label.isNull()) s->SetDescription(c.label);
    for (size_t a = 0; a < c.attributeNames.size() && !ErrorCode(); ++a) {
      const std::string& n = c.attributeNames[a].str();
      const bool mixed = std::any_of(n.begin(), n.end(), ::isupper) && std::any_of(n.begin(), n.end(), ::islower);
      s->SetAttribute(200, c.attributeNames[a], c.attributeValues[a], true, false, !mixed);
      // An attribute that can't be set does not stop the import, but a user break stays in the
      // error state and ends the loop.
      ClearErrorUnlessBreak();
    }
    if (c.category == kColumnDate) {
      FormatCode code = s->FormatCode();
      format_code_set_kind(code, 144);
      s->SetFormatCode(code);
    }
  }
  show_status_message(vstring("Created " + std::to_string(list.Count()) + " series"));
  return ErrorCode() == 0;
}

bool Datatable_r::ReadRow(series_list& list, int obs, bool* truncated) {
  // The caller must have moved the library to the row with DsReadRow. The truncated flag is set
  // here but not reset, so it gathers over the whole pass and the caller starts it at false.
  const int maxAlpha = max_alpha_length();
  for (int m = 0; m < list.Count() && static_cast<size_t>(m) < columns_.size(); ++m) {
    if (ErrorCode()) return false;
    const TBColumnInfo& c = columns_[static_cast<size_t>(m)];
    series* s = list.GetMember(m);
    int result = 0, state = 0;
    if (c.category == kColumnText) {
      auto* alpha = static_cast<seriesAlpha*>(s);
      int width = std::max(alpha->Width(), 1);
      std::string buffer(static_cast<size_t>(width) + 1, '\0');
      // One more than the text width, for the closing NUL.
      textFormat_.width = width + 1;
      if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &textFormat_, buffer.data(), &state)))
        return false;
      // The text did not fit the series, so the same element is read again at the largest width
      // and the series is widened to the length found. With a width of 8 and a text of 20
      // characters, the series grows to 20.
      if (result == kElemTextCut) {
        if (width < maxAlpha) {
          buffer.assign(static_cast<size_t>(maxAlpha) + 1, '\0');
          textFormat_.width = maxAlpha + 1;
          if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &textFormat_, buffer.data(), &state)))
            return false;
          if (result == kElemTextCut) *truncated = true;
          const int length = std::min(static_cast<int>(std::strlen(buffer.c_str())), maxAlpha);
          if (length > alpha->Width()) {
            alpha->Widen(length, false);
            if (ErrorCode()) {
              // A series that can't be widened keeps its width; the loss is noted in the flag and
              // the row goes on.
              ClearError();
              *truncated = true;
            }
          }
        } else {
          *truncated = true;
        }
      }
      buffer.back() = '\0';
      // A nonzero state marks a missing value: text becomes an empty string, while numbers and
      // dates become NA.
      alpha->SetText(obs, vstring(state != 0 ? "" : buffer.c_str()));
    } else if (c.category == kColumnNumber) {
      double v = dNA;
      if (owner_.Spec().floatHandling || c.storedKind != kElemFloat) {
        if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &numericFormat_, &v, &state))) return false;
      } else {
        // Without float handling a single-precision column is fetched in its own type and widened
        // here, so a stored 0.1 becomes about 0.100000001.
        const value_spec raw = fresh_value_spec(kElemFloat, -1);
        float f = 0;
        if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &raw, &f, &state))) return false;
        v = static_cast<double>(f);
      }
      s->SetValue(obs, state != 0 || std::isnan(v) ? dNA : v);
    } else if (c.category == kColumnDate) {
      double v = dNA;
      if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &dateFormat_, &v, &state))) return false;
      s->SetValue(obs, state != 0 || std::isnan(v) ? dNA : v);
    } else {
      SetError(kErrInternal);
      return false;
    }
  }
  return ErrorCode() == 0;
}

// ---------------------------------------------------------------- Datatable_rdata

Datatable_rdata::Datatable_rdata(Dataset_r& owner, const vstring& name)
    : Datatable_r(owner, name, kTableOpenRead), reader_(owner) {
  if (!OpenAsCurrent()) return;
  if (!ReadOpenInformation()) return;
  ColumnCount();
}

bool Datatable_rdata::Reopen() {
  Close();
  // The count is reset so that ColumnCount asks the newly opened table again.
  columnCount_ = -1;
  if (!OpenAsCurrent()) return false;
  return ColumnCount() >= 0;
}

bool Datatable_rdata::SelectRows(const vstring& condition) {
  if (ErrorCode()) return false;
  // An empty rowFlags_ means that no condition applies and every row is used; ReadRows relies on
  // this.
  rowFlags_.clear();
  if (trim_white_space(condition.str()).empty()) {
    show_status_message("Analyzing table: obtaining row count");
    const int n = RowCount();
    show_status_message(vstring());
    if (ErrorCode()) return false;
    usedRows_ = n;
  } else if (!SelectRowsByCondition(condition)) {
    return false;
  }
  // Also covers a condition on an empty table, for which SelectRowsByCondition returns true
  // without setting any flags.
  if (RowCount() <= 0) {
    raise_dataset_message("No valid observations found in source");
    return false;
  }
  return true;
}

// The condition is evaluated over a scratch page that holds every column of the table, so that
// leads and lags of the condition see their neighbouring rows; a row is used when the result is
// neither NA nor zero.
bool Datatable_rdata::SelectRowsByCondition(const vstring& condition) {
  // The import selection is set aside because SelectColumns overwrites columns_, and CreateSeries
  // and ReadRow below work from that member.
  std::vector<TBColumnInfo> selected = columns_;
  if (!SelectColumns(vstring("*"), vstring(), kColumnMaskAll)) return false;
  const int total = RowCount();
  if (ErrorCode()) return false;
  if (total <= 0) {
    columns_ = selected;
    return true;
  }
  workfile scratch;
  if (!scratch.InitializeUndated(total)) return false;
  {
    // The inner block makes the scratch page current just for this pass; the list and the scope
    // end with it, before the table is opened again.
    CurrentWorkfileScope scope(&scratch);
    series_list list(&scratch, 30);
    if (!CreateSeries(list)) return false;
    bool truncated = false;
    int more = 0;
    for (int row = 0; row < total; ++row) {
      if (!ds_check(tbio::DsReadRow(owner_.Handle(), &more))) return false;
      if (!more) break;
      if (!ReadRow(list, row, &truncated)) return false;
      if (CheckBreak()) return false;
    }
    vstring text = condition;
    text.trim();
    text.uprnq();
    series* result = scratch.GetExprSeries(text, true, true);
    if (!result || ErrorCode()) {
      // A failed evaluation is reported as a syntax error with a cleaned message, but a user break
      // keeps its own code.
      if (ErrorCode() && !(ErrorCode() == kErrUserBreak)) {
        vstring message;
        GetAndClearErrorText(message);
        SetErrorText(kErrSyntax, vstring(), select_message_clean(message));
      }
      return false;
    }
    rowFlags_.assign(static_cast<size_t>(total), 0);
    usedRows_ = 0;
    for (int row = 0; row < total; ++row) {
      const double v = result->Value(row);
      // Results of 1, NA, 0 and 2 give the flags 1, 0, 0, 1 and two used rows.
      if (!IsNA(v) && v != 0) {
        rowFlags_[static_cast<size_t>(row)] = 1;
        ++usedRows_;
      }
    }
  }
  columns_ = selected;
  if (usedRows_ == 0) {
    raise_dataset_message("No valid observation matching selection condition available in source.");
    return false;
  }
  // The pass above has used up the rows, so the table is opened again for ReadRows to begin at the
  // first one.
  return Reopen();
}

bool Datatable_rdata::ReadRows(series_list& list, bool* truncated) {
  // With no series or no used rows there is nothing to do, which counts as success unless an error
  // is already set.
  if (ErrorCode() || list.Count() == 0 || usedRows_ == 0) return ErrorCode() == 0;
  const int total = RowCount();
  int obs = 0, more = 0, read = 0;
  for (int row = 0; row < total && !ErrorCode(); ++row) {
    if (!ds_check(tbio::DsReadRow(owner_.Handle(), &more))) return false;
    if (!more) break;
    ++read;
    // An unused row has still been fetched, which keeps row in step with the source, while obs
    // moves only for used rows. Flags of 1, 0, 0, 1 put source rows 0 and 3 into observations 0
    // and 1.
    if (!rowFlags_.empty() && !rowFlags_[static_cast<size_t>(row)]) continue;
    // The page was sized for usedRows_ observations, so nothing is written past that count.
    if (obs >= usedRows_) break;
    if (!ReadRow(list, obs++, truncated)) return false;
    // The break test is made on used rows whose index is a multiple of 1024, to keep its cost off
    // the other rows.
    if ((row & 0x3ff) == 0 && CheckBreak()) return false;
  }
  show_status_message(vstring(std::to_string(read) + (read == 1 ? " row" : " rows") + " read, " +
                              std::to_string(obs) + (obs == 1 ? " row" : " rows") + " used"));
  return ErrorCode() == 0;
}

// A first column of years (1990), years with a period (1990.2) or packed dates (19900115),
// rising from row to row, holds the dates of the observations: its values become day numbers so
// that the page can be dated by them. Two-digit years and other numbers stay as they are.
void Datatable_rdata::FirstColumnAsDates(series_list& list) {
  // Looks at the first selected column, and only when it is numeric. Values are written after all
  // the tests have passed, so each early return leaves the series as it was read.
  if (ErrorCode() || list.Count() == 0 || columns_.empty() || columns_[0].category != kColumnNumber) return;
  series* s = list.GetMember(0);
  const double* values = s->Values();
  const int n = s->Length();
  if (!values || n < 2) return;
  double previous = dNA;
  for (int i = 0; i < n; ++i) {
    const double v = values[i];
    // Three bands pass: 1800 up to 2101, 180001 up to 210100 and 18000101 up to 21010000. So 1990,
    // 199003 and 19900115 are accepted, while 90 or 5000 ends the attempt, as does a single NA.
    if (IsNA(v) || v < 1800 || (v >= 2101 && v < 180001) || (v >= 210100 && v < 18000101) || v >= 21010000) return;
    // The values must rise strictly, so a repeated year, as in panel data, leaves the column
    // numeric.
    if (!IsNA(previous) && v <= previous) return;
    previous = v;
  }
  std::vector<double> days;
  int kind = 0;
  if (!numbers_to_dates(values, n, days, &kind)) return;
  static const int kKinds[] = {11, 12, 13, 27, 28, 29};
  if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) return;
  for (int i = 0; i < n; ++i) s->SetValue(i, days[static_cast<size_t>(i)]);
  FormatCode code = s->FormatCode();
  format_code_set_kind(code, kFormatKindDay);
  s->SetFormatCode(code);
}

// The order matters: the series must exist before maps can be assigned and rows read, and the date
// test needs the finished column. The list is created first, so the caller holds a partly filled
// one after a failure.
bool Datatable_rdata::ReadInto(std::unique_ptr<series_list>& list) {
  if (ErrorCode()) return false;
  list = std::make_unique<series_list>(current_workfile(), 30);
  if (!CreateSeries(*list)) return false;
  reader_.CreateMaps();
  AssignMaps(*list);
  bool truncated = false;
  if (!ReadRows(*list, &truncated)) return false;
  FirstColumnAsDates(*list);
  show_status_message("Setting series formats...");
  for (int m = 0; m < list->Count() && !ErrorCode(); ++m) series_auto_format(*list->GetMember(m), false);
  show_status_message(vstring());
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The source's time is used only when it is known, with -1 meaning unknown, and lies in the
  // past.
  if (modificationTime_ != -1 && modificationTime_ < now)
    for (int m = 0; m < list->Count(); ++m) list->GetMember(m)->SetUpdateTime(modificationTime_);
  // Raised at the very end, because an error set earlier would stop the loops above, which test
  // ErrorCode() at each step.
  if (truncated) SetError(kErrAlphaTruncated);
  return ErrorCode() == 0;
}
