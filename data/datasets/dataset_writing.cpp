/*
 * Writes a page's series and value maps, or a block of a table source, to a foreign dataset
 * through the tbio library. Select turns the user's lists into columns_ and maps_, so it must run
 * before Write, which writes both in the order the format's flags ask for. The table classes do
 * the writing: Define opens the table, describes its columns and commits the header, then
 * WriteRows sends the cells row by row. Failures stay pending as the error code, which the steps
 * test before they go on. Finish closes the dataset and reports the result of that close.
 */
#include "data/datasets/dataset_writing.h"

#include <algorithm>
#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/vstring_tb.h"
#include "data/datasets/table_object_writing.h"
#include "data/readwrite/ff_sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

// A numeric series that holds, observation by observation, exactly the page's dates.
bool holds_page_dates(workfile& page, const series& s) {
  // The whole page is compared, not just the sample to be written, so one NA or one differing day
  // anywhere keeps the series as a column of its own. An empty page gives false, since otherwise
  // the loop would find nothing to contradict and report a match.
  WFStructure* structure = page.Structure();
  if (!structure || s.IsAlpha() || page.ObsCount() == 0) return false;
  for (int obs = 0; obs < page.ObsCount(); ++obs)
    if (IsNA(s.Value(obs)) || s.Value(obs) != structure->ObsDate(obs, false).day) return false;
  return true;
}

// Day numbers are written as dates unless every valid one is negative (then they are numbers).
bool writes_as_dates(const series& s, const FFsample& sample) {
  // Only sampled observations count, so the same series can go out as dates for one sample and as
  // numbers for another. With the values -3, NA, 5 the answer is true at the 5; with -3, NA it is
  // false, as it is for a sample without a valid value.
  if (!s.HasDateFormat()) return false;
  for (int k = 0; k < sample.Count(); ++k) {
    const double v = s.Value(sample.ObsAt(k));
    if (!IsNA(v) && v >= 0) return true;
  }
  return false;
}

// The state handed to DsWriteElem for a cell without a value; cells with a value pass 0.
constexpr int kStateMissing = 9;
constexpr int kTypeValueMap = 16;
constexpr int kOpenCreate = 1;
constexpr int kOpenOverwrite = 3;
// Columns of map labels get this fixed width instead of a measured one; the column of attribute
// names uses it too.
constexpr int kMappedTextWidth = 300;

vstring lower(const vstring& s) {
  vstring out(s);
  out.lwr();
  return out;
}

// The map of a series: the attached object, else the page's map of the recorded name.
ValMap* map_of(workfile& page, const series* s) {
  // An attached map wins over the recorded name. A name that finds no object, or an object of
  // another type, counts as having no map; the error state is cleared after the lookup so that
  // this does not stop the write. An error pending before the call is cleared as well.
  if (s->ValueMap()) return s->ValueMap();
  if (s->ValueMapName().isNull()) return nullptr;
  nobject* obj = page.FindObject(s->ValueMapName(), 0, false);
  ClearError();
  return obj && obj->TypeCode() == kTypeValueMap ? static_cast<ValMap*>(obj) : nullptr;
}

// A number entry with a value: the ones a value-label table holds.
bool usable_number_entry(const ValLabel& e) {
  // MapsByPattern, the width measurement and the row writing of Datatable_wmap share this test.
  // They have to agree, or a row could carry a label longer than the declared column.
  return e.IsNumeric() && e.lower != kValNoNumber && !IsNA(e.lower) && !e.label.isNull();
}

vstring unquoted_words(const vstring& list) {
  std::string out;
  for (char c : list.str())
    if (c != '"') out += c;
  return vstring(out);
}

// The text a column holds at an observation: an alpha value, or a map's label of the value.
// Names of the attribute rows (ATTR, and with ATTRC the conversion methods and remarks too),
// then the series' own attributes: each once, and only when a written series has a value for it.
std::vector<std::string> attribute_row_names(const std::vector<ForeignColumnInfo>& columns, int mode) {
  constexpr size_t kMaxNamesPerSeries = 50;
  // Names are compared in upper case, while the first spelling met is the one kept. If one series
  // has "Units" and a later one "UNITS", a single candidate "Units" results.
  std::vector<std::string> candidates, upperSeen;
  auto add_words = [&](const std::string& list) {
    std::vector<std::string> words;
    std::string word;
    // The comma added at the end flushes the last word. Empty words are dropped, and the limit
    // counts the standard names too: with mode 2 the five standard names leave room for 45 of a
    // series' own.
    for (char c : list + ",") {
      if (c != ',') {
        word += c;
        continue;
      }
      if (!word.empty() && words.size() < kMaxNamesPerSeries) words.push_back(word);
      word.clear();
    }
    for (const std::string& w : words) {
      std::string u = w;
      for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (std::find(upperSeen.begin(), upperSeen.end(), u) != upperSeen.end()) continue;
      upperSeen.push_back(u);
      candidates.push_back(w);
    }
  };
  // The standard names stand first in each series' list, so they come before the custom ones in
  // the rows whichever series is met first.
  const std::string standard =
      mode == 2 ? "Display_name,Description,Convert_hilo,Convert_lohi,Remarks" : "Display_name,Description";
  for (const ForeignColumnInfo& c : columns)
    if (c.source) add_words(standard + "," + c.source->CustomAttributeNames(vstring(",")).str());
  // A candidate stays when at least one written series has a non-empty text for it; for the other
  // series its cell is then blank. Without this filter the heading could hold rows with nothing in
  // them.
  std::vector<std::string> names;
  for (const std::string& name : candidates)
    if (std::any_of(columns.begin(), columns.end(), [&](const ForeignColumnInfo& c) {
          return c.source && !c.source->AttributeText(vstring(name)).isNull() && c.source->AttributeText(vstring(name)).len() > 0;
        }))
      names.push_back(name);
  return names;
}

vstring column_text(const ForeignColumnInfo& c, int obs) {
  vstring label;
  // The column must have a source; the date column and the attribute name column are handled
  // before this is called. Alpha text is replaced by its label only when mappedText is set, and
  // text without a label goes out unchanged.
  if (c.source->IsAlpha()) {
    const vstring text = static_cast<const seriesAlpha*>(c.source)->GetText(obs);
    if (!c.mappedText || !c.map) return text;
    return c.map->LabelOfText(text, label) ? label : text;
  }
  // A number without a label falls back to its digits, so no value is lost in a label column.
  // Fifteen significant digits keep 0.1 as "0.1", where seventeen would give 0.10000000000000001.
  // NA is never looked up in the map and gives a default vstring, which WriteRows tests for null
  // to mark the cell missing.
  const double v = c.source->Value(obs);
  if (c.map && !IsNA(v) && c.map->LabelOf(v, label)) return label;
  if (IsNA(v)) return vstring();
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return vstring(buffer);
}

}  // namespace

bool dataset_format_is_worksheet(int format) {
  return format == kDsFormatExcel || format == kDsFormatLotus || format == kDsFormatXlsx;
}

Dataset_w::Dataset_w(DsHandle* handleSlot, DatasetSpec& spec, bool passThrough)
    : Dataset(handleSlot, spec, true, passThrough) {
  formatFlags_ = dataset_format_flags(spec.type);
}

Dataset_w::~Dataset_w() {
  // Covers the case where Finish was not called or found no handle. The status of this close is
  // dropped, so a caller that needs to know whether the data arrived has to call Finish first.
  if (Handle()) tbio::DsCloseDataset(Handle());
  if (handleSlot_) *handleSlot_ = nullptr;
}

bool Dataset_w::Finish() {
  // With no open handle the result is just whether an error is pending. Otherwise the slot is
  // emptied before the status is checked, so a failed close leaves no stale handle behind either.
  if (!Handle()) return ErrorCode() == 0;
  const int status = tbio::DsCloseDataset(Handle());
  *handleSlot_ = nullptr;
  open_ = 0;
  return ds_check(status) != 0;
}

void Dataset_w::PrepareTableName(const workfile& page) { PrepareTableName(page.Name()); }

void Dataset_w::PrepareTableName(const vstring& defaultName) {
  // Formats with named tables replace only the placeholder, compared without blanks and regardless
  // of case, so "<Data Table>" becomes the default name and any other text stays. Formats without
  // tables get the placeholder when no table text was given.
  if (formatFlags_ & kDsFlagTables) {
    vstring t(spec_.table);
    t.removeWhiteSpace();
    if (t.caselessEqual("<datatable>")) spec_.table = defaultName;
  } else if (spec_.table.isNull()) {
    spec_.table = "<data table>";
  }
}

bool Dataset_w::Select(workfile& page) {
  if (ErrorCode()) return false;
  columns_.clear();
  series_list list(&page);
  ListParseOptions parse;
  parse.wildcards = true;
  vstring names = spec_.SourceNames(false);
  // An empty list, or one made of nothing but quotes and blanks, means every series.
  if (names.isNull() || unquoted_words(names).WCount() == 0) names = "*";
  list.Parse(unquoted_words(names), parse);
  if (ErrorCode()) return false;
  const vstring drop = unquoted_words(spec_.dropList);
  // The date column goes in first and has no source. AddDateSeries recognises it by exactly these
  // two facts, and WriteRows takes its values from the page structure.
  if (spec_.id && page.IsDated()) {
    ForeignColumnInfo dates;
    // SPSS names must begin with a letter.
    constexpr int kDsFormatSpssPortable = 102;
    const bool spss = Format() == kDsFormatSpss || Format() == kDsFormatSpssPortable;
    dates.outputName = spss ? "DATE_" : "_DATE_";
    dates.format = fresh_value_spec(kElemDate, -1);
    columns_.push_back(dates);
  }
  for (int i = 0; i < list.Count(); ++i) {
    nobject* obj = list.Member(i);
    if (!obj || (obj->TypeCode() != kTypeSeriesObject && obj->TypeCode() != kTypeAlphaObject)) continue;
    auto* s = static_cast<series*>(obj);
    // The page's residual series is left out even when a wildcard or the list names it.
    if (s == page.ResidSeries() || s->GetName().caselessEqual("RESID")) continue;
    const vstring name = s->GetName();
    vstring_tb nameText(name.optr());
    // The drop patterns are matched against the series' own name, not against the output name the
    // list may give it.
    if (!drop.isNull() && drop.WCount() > 0 && nameText.Matches(drop)) continue;
    ForeignColumnInfo c;
    c.source = s;
    c.outputName = list.ItemName(i).isNull() ? name : list.ItemName(i);
    c.map = map_of(page, s);
    // This is a first setting: AnalyzeMaps turns it off again for numeric columns whose map is
    // written as a value-label table. The map itself is recorded even when labels are not wanted.
    c.mappedText = spec_.mapValues != 0 && c.map != nullptr;
    columns_.push_back(c);
  }
  AddDateSeries(page);
  maps_.clear();
  // Either list makes the choice of maps explicit. Mode 3 tells AnalyzeMaps to link columns to the
  // maps picked here and to add no others.
  if (!spec_.keepMapList.isNull() || !spec_.dropMapList.isNull()) {
    MapsByPattern(page);
    spec_.mapReading = 3;
  }
  if (spec_.mapReading != 1) AnalyzeMaps(page);
  // The date column does not count as a series, so dates alone are refused. Maps without any
  // series are accepted, and WriteData then skips the data table.
  if (!AnySeries() && maps_.empty()) {
    columns_.clear();
    SetErrorText(kErrLibraryMessage, vstring("No valid series or maps have been selected"), vstring());
    return false;
  }
  return true;
}

void Dataset_w::AddDateSeries(workfile& page) {
  // Nothing to do unless Select placed a date column in front. Only the first matching series is
  // folded into it; the return right after the erase also ends the use of an index that the erase
  // has shifted.
  if (columns_.empty() || columns_.front().source) return;
  // A series that repeats the page's dates takes the date column's place and name, so the
  // dates are written once.
  for (size_t i = 1; i < columns_.size(); ++i) {
    if (!columns_[i].source || !holds_page_dates(page, *columns_[i].source)) continue;
    columns_.front().outputName = columns_[i].outputName;
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

bool Dataset_w::AnySeries() const {
  return std::any_of(columns_.begin(), columns_.end(), [](const auto& c) { return c.source; });
}

void Dataset_w::AddMap(workfile& page, ValMap* map) {
  // Identity is the map object, so several series with the same map share one value-label table.
  if (std::any_of(maps_.begin(), maps_.end(), [&](const ForeignMapTable& m) { return m.map == map; })) return;
  ForeignMapTable m;
  m.map = map;
  // A name some object of the page bears gets two digits (a map is such an object itself).
  m.table = lower(page.LookupName(map->GetName()));
  maps_.push_back(m);
}

void Dataset_w::MapsByPattern(workfile& page) {
  if (!(formatFlags_ & kDsFlagNumericLabels)) return;
  show_status_message("Selecting objects: analyzing object ");
  // A drop list alone drops from every map.
  const vstring keep = spec_.keepMapList.isNull() ? vstring("*") : unquoted_words(spec_.keepMapList);
  const vstring drop = unquoted_words(spec_.dropMapList);
  for (const auto& object : page.Objects()) {
    if (!object || object->TypeCode() != kTypeValueMap) continue;
    auto* map = static_cast<ValMap*>(object.get());
    const vstring name = map->GetName();
    if (!vstring_tb(name.optr()).MatchesCombined(false, keep, drop, 0)) continue;
    // Only number keys go to value-label tables.
    bool numbers = false;
    for (int i = 0; i < map->Count() && !numbers; ++i) numbers = usable_number_entry(map->Entry(i));
    if (numbers) AddMap(page, map);
  }
  show_status_message(vstring());
}

void Dataset_w::AnalyzeMaps(workfile& page) {
  // In formats without numeric label tables the columns keep the mappedText setting from Select,
  // so labels can still be written as text there.
  if (!(formatFlags_ & kDsFlagNumericLabels)) return;
  const bool chosen = spec_.mapReading == 3;
  show_status_message("Analyzing ValMap for writing: ");
  // Example for mode 3 with a keep list of m1: a numeric series with map m1 is written as values
  // and linked to m1's table, while one with map m2 finds no table here and keeps its labels if
  // mapped values were asked for. Alpha series are passed over because the tables hold number
  // keys.
  for (ForeignColumnInfo& c : columns_) {
    if (!c.source || c.source->IsAlpha()) continue;
    ValMap* map = map_of(page, c.source);
    if (!map) continue;
    if (!chosen) AddMap(page, map);
    auto it = std::find_if(maps_.begin(), maps_.end(), [&](const ForeignMapTable& m) { return m.map == map; });
    if (it == maps_.end()) continue;  // a map left out: the column holds its labels
    // The column keeps its values; the table gives them their labels.
    c.mappedText = false;
    c.labelTable = it->table;
  }
  show_status_message(vstring());
}

bool Dataset_w::WriteMaps() {
  show_status_message("Writing ValMap: ");
  for (const ForeignMapTable& m : maps_) {
    Datatable_wmap table(*this, m);
    // A failure removes the table in progress and ends the loop; the maps written before it stay
    // in the dataset.
    if (!table.Define() || !table.WriteRows()) {
      DiscardTable(table, kTableKindValueLabels);
      return false;
    }
    table.Close();
  }
  if (ErrorCode()) return false;
  show_status_message(vstring(std::to_string(maps_.size()) + " ValMaps written"));
  return true;
}

bool Dataset_w::Write(workfile& page, const FFsample& sample, vstring& resultText) {
  if (ErrorCode()) return false;
  const bool mapsFirst = (formatFlags_ & kDsFlagLabelsFirst) != 0;
  // Some formats need the label tables before the data that refers to them; for the rest they
  // follow. The two tests of mapsFirst make sure the maps are written once, and a failed first
  // step keeps the second from starting.
  if (mapsFirst && !WriteMaps()) return false;
  if (!WriteData(page, sample, resultText)) return false;
  return mapsFirst || WriteMaps();
}

bool Dataset_w::WriteData(workfile& page, const FFsample& sample, vstring& resultText) {
  if (!AnySeries()) {
    resultText = vstring(std::to_string(maps_.size()) + " ValMaps written");
    return true;
  }
  // The table works on columns_ by reference: Define fills in the formats and may insert a column
  // at the front, so columns_ is no longer what Select built once this has run.
  Datatable_wdata table(*this, spec_.table, columns_);
  if (!table.Define(page, sample) || !table.WriteRows(page, sample, resultText)) {
    DiscardTable(table, kTableKindData);
    return false;
  }
  table.Close();
  return ErrorCode() == 0;
}

bool Dataset_w::WriteTable(ForeignTableSource& source, int firstCol, int firstRow, int columns, int rows,
                           vstring& resultText) {
  if (ErrorCode()) return false;
  Datatable_wtable table(*this, spec_.table, source, firstCol, firstRow, columns, rows);
  if (!table.Define() || !table.WriteRows(resultText)) {
    DiscardTable(table, kTableKindData);
    return false;
  }
  table.Close();
  // Close returns nothing that is used here, so an error it raises is picked up from the error
  // code before success is reported.
  if (ErrorCode()) return false;
  show_status_message(resultText);
  return true;
}

void Dataset_w::DiscardTable(Datatable_w& table, int kind) {
  // Only a table that this run created is deleted. One that existed and was opened for overwriting
  // does not have created_ set by OpenForWrite and stays, and single-file formats have no separate
  // table to remove.
  if (!table.Created() || (formatFlags_ & kDsFlagFile) || !Handle()) return;
  // The error that caused the discard is put aside and restored at the end, because closing and
  // deleting can raise errors of their own that would hide the real cause.
  ErrorState kept;
  SaveError(kept);
  table.Close();
  tbio::DsDeleteTable(Handle(), table.Name().optr(), kind);
  tbio::DsClearError();
  RestoreError(kept);
}

Datatable_w::Datatable_w(Dataset_w& owner, const vstring& name) : Datatable(owner, name, kOpenCreate) {}

bool Datatable_w::OpenForWrite() {
  // The first attempt uses the create kind from the constructor, so an existing table shows up as
  // a library error instead of being replaced unasked.
  if (OpenAsCurrent()) {
    created_ = true;
    return true;
  }
  return ConfirmOverwrite();
}

bool Datatable_w::ConfirmOverwrite() {
  // Any failure other than an existing table is final and keeps its error.
  if (tbio::DsGetErrno() != kDsLibTableExists) return false;
  if (!owner_.ExistingTargetAllowed()) return false;  // the library's message stays pending
  // Both the program's and the library's error must be cleared, and the failed attempt closed,
  // before the second open; otherwise the old error would still be pending and make the later
  // checks fail.
  ClearError();
  tbio::DsClearError();
  Close();
  openKind_ = kOpenOverwrite;
  return OpenAsCurrent();
}

Datatable_wmap::Datatable_wmap(Dataset_w& owner, const ForeignMapTable& map) : Datatable_w(owner, map.table), map_(map) {}

bool Datatable_wmap::Define() {
  if (ErrorCode() || !OpenForWrite()) return false;
  const DsHandle h = owner_.Handle();
  const ValMap& map = *map_.map;
  value_spec number = fresh_value_spec(kElemDouble, -1);
  // The label column is as wide as the longest label that will be written. It starts at 1 so that
  // a map without usable entries still declares a valid text column.
  int width = 1;
  for (int i = 0; i < map.Count(); ++i)
    if (usable_number_entry(map.Entry(i))) width = std::max(width, map.Entry(i).label.len());
  value_spec text = fresh_value_spec(kElemText, width);
  const vstring description = "Tabrix ValMap " + lower(map.GetName());
  // The && chain keeps the order of count, columns, header and stops at the first failure.
  // WriteRows relies on the numbering set here: column 0 is the key, column 1 the label.
  return ds_check(tbio::DsSetVarCount(h, 2)) && ds_check(tbio::DsSetVar(h, 0, "value", description.optr(), "", &number)) &&
         ds_check(tbio::DsSetVar(h, 1, "label", description.optr(), "", &text)) && ds_check(tbio::DsCommitHeader(h));
}

bool Datatable_wmap::WriteRows() {
  const DsHandle h = owner_.Handle();
  const ValMap& map = *map_.map;
  for (int i = 0; i < map.Count() && !ErrorCode(); ++i) {
    const ValLabel& e = map.Entry(i);
    // Skipped entries produce no row, so the table can have fewer rows than the map has entries.
    if (!usable_number_entry(e)) continue;
    int result = 0;
    const value_spec key = fresh_value_spec(kElemDouble, 8);
    const value_spec label = fresh_value_spec(kElemText, std::max(1, e.label.len()));
    if (!ds_check(tbio::DsWriteElem(h, &result, 0, &key, &e.lower, 0)) ||
        !ds_check(tbio::DsWriteElem(h, &result, 1, &label, e.label.optr(), 0)) || !ds_check(tbio::DsWriteRow(h, -1.0)))
      break;
  }
  return ErrorCode() == 0;
}

Datatable_wdata::Datatable_wdata(Dataset_w& owner, const vstring& name, std::vector<ForeignColumnInfo>& columns)
    : Datatable_w(owner, name), columns_(columns) {}

bool Datatable_wdata::Define(workfile& page, const FFsample& sample) {
  if (ErrorCode()) return false;
  const DatasetSpec& spec = owner_.Spec();
  // Attribute rows go to formats that have heading rows; their names fill a first column.
  const int attributeMode = (owner_.FormatFlags() & kDsFlagAttributeRows) ? spec.attributes : 0;
  // Worksheets take the roles of their heading rows from the table options: a name row (unless
  // NONAMES) and then attribute rows.
  if (attributeMode && dataset_format_is_worksheet(owner_.Format())) {
    // The roles must be settled before OpenForWrite, as they travel in the table name. An empty
    // name or the placeholder is replaced by them; options such as "a=b" become "a=b,
    // namepos=firstatt"; a plain name without "=" is left as it is.
    const std::string roles = std::string("namepos=") + (spec.noNames ? "attonly" : "firstatt");
    const std::string table = name_.str();
    if (table.find_first_not_of(' ') == std::string::npos || name_.caselessEqual("<data table>")) name_ = vstring(roles);
    else if (table.find('=') != std::string::npos) name_ = vstring(table + ", " + roles);
  }
  if (!OpenForWrite()) return false;
  show_status_message("Analyzing series formats for write: series ");
  for (ForeignColumnInfo& c : columns_) {
    // The date column has had its format since Select.
    if (!c.source) continue;
    if (c.mappedText || c.source->IsAlpha()) {
      int width = 1;
      if (c.mappedText) {
        // Alpha text is measured over the sample, with 1 as the least width, so the column fits
        // the longest text that will be written.
        width = kMappedTextWidth;
      } else {
        for (int k = 0; k < sample.Count(); ++k)
          width = std::max(width, static_cast<seriesAlpha*>(c.source)->GetText(sample.ObsAt(k)).len());
      }
      c.format = fresh_value_spec(kElemText, width);
      continue;
    }
    if (writes_as_dates(*c.source, sample)) {
      c.format = fresh_value_spec(kElemDate, -1);
      continue;
    }
    c.format = fresh_value_spec(kElemDouble, -1);
    // A number format chosen from the values when the library absorbs them all (it returns 1 for
    // an absorbed value, 0 for one no scaled integer holds); otherwise the column stays double.
    int special = 0, minimum = 0, maximum = 0, scale = 0;
    bool all = true;
    for (int k = 0; k < sample.Count() && all; ++k)
      all = tbio::DsAnalyzeDouble(&special, &minimum, &maximum, &scale, c.source->Value(sample.ObsAt(k))) != 0;
    if (all && sample.Count() > 0) tbio::DsSelectNumberFormat(owner_.Handle(), special, minimum, maximum, scale, &c.format);
    // A value the library could not absorb is no failure of the write; the column simply stays
    // double, so whatever the probe left pending is cleared.
    tbio::DsClearError();
  }
  const DsHandle h = owner_.Handle();
  std::vector<std::string> attributes;
  if (attributeMode) {
    attributes = attribute_row_names(columns_, attributeMode);
    // The names column is inserted before the column count is set and moves the others one to the
    // right. The test of the front column keeps a second one from being added. This comes after
    // the attribute names are gathered and before any column number is used.
    if (columns_.empty() || !columns_.front().attributeNames) {
      ForeignColumnInfo names;
      names.attributeNames = true;
      names.outputName = "Name";
      names.format = fresh_value_spec(kElemText, kMappedTextWidth);
      columns_.insert(columns_.begin(), names);
    }
  }
  const int nameRows = spec.noNames ? 0 : 1;
  if (!ds_check(tbio::DsSetVarCount(h, static_cast<int>(columns_.size())))) return false;
  // The count must equal the number of heading rows filled below: a name row and two attributes
  // make 3, the same with NONAMES makes 2. With names and no attributes the library's own setting
  // is left alone.
  if ((spec.noNames || attributeMode) &&
      !ds_check(tbio::DsSetColHeadRowCount(h, nameRows + static_cast<int>(attributes.size()))))
    return false;
  for (size_t i = 0; i < columns_.size() && !ErrorCode(); ++i) {
    const ForeignColumnInfo& c = columns_[i];
    const int column = static_cast<int>(i);
    if (c.attributeNames) {
      // Without a name row the first attribute row is the top one, so its name heads this column.
      const vstring name(spec.noNames && !attributes.empty() ? attributes.front() : std::string("Name"));
      ds_check(tbio::DsSetVar(h, column, name.optr(), "", "[att_names]", &c.format));
    } else {
      const vstring description = c.source ? c.source->AttributeText(vstring("Description")) : vstring();
      // The label table name ties the column to the table that WriteMaps writes under the same
      // name; it is unset for columns without one.
      ds_check(tbio::DsSetVar(h, column, lower(c.outputName).optr(), description.optr(),
                              c.labelTable.optr(), &c.format));
    }
    if (!attributeMode) continue;
    // The row number runs on from the name row into the attributes, in the same order for each
    // column, so that the rows line up. For a series x with one attribute, row 0 holds "x" and row
    // 1 the attribute's text; the names column holds "Name" and the attribute's name. The date
    // column gets a blank text for attributes.
    int row = 0;
    if (nameRows) ds_check(tbio::DsSetVarAtt(h, column, row++, "Name", c.attributeNames ? "Name" : lower(c.outputName).optr()));
    for (const std::string& a : attributes) {
      const vstring value = c.attributeNames ? vstring(a) : c.source ? c.source->AttributeText(vstring(a)) : vstring();
      ds_check(tbio::DsSetVarAtt(h, column, row++, "[get_att]", value.optr()));
    }
  }
  if (ErrorCode()) return false;
  if (!ds_check(tbio::DsCommitHeader(owner_.Handle()))) return false;
  show_status_message(vstring());
  return true;
}

bool Datatable_wdata::WriteRows(workfile& page, const FFsample& sample, vstring& resultText) {
  if (ErrorCode()) return false;
  const DsHandle h = owner_.Handle();
  WFStructure* structure = page.Structure();
  int rows = 0;
  for (int k = 0; k < sample.Count() && !ErrorCode(); ++k) {
    const int obs = sample.ObsAt(k);
    for (size_t i = 0; i < columns_.size() && !ErrorCode(); ++i) {
      const ForeignColumnInfo& c = columns_[i];
      int result = 0;
      const int column = static_cast<int>(i);
      // The attribute names belong to the heading, so this column gets an empty cell in each data
      // row.
      if (c.attributeNames) {
        value_spec spec = fresh_value_spec(kElemText, 1);
        ds_check(tbio::DsWriteElem(h, &result, column, &spec, "", 0));
      } else if (!c.source || c.format.type == kElemDate) {
        const double day = c.source ? c.source->Value(obs) : structure ? structure->ObsDate(obs, false).day : -1;
        value_spec date = fresh_value_spec(kElemDate, -1);
        ds_check(tbio::DsWriteElem(h, &result, column, &date, &day, IsNA(day) || (!c.source && day < 0) ? kStateMissing : 0));
      } else if (c.format.type == kElemText) {
        const vstring text = column_text(c, obs);
        // The width must be at least 1 even for an empty text. Empty and null differ: an empty
        // text is written as a value, a null one as missing.
        value_spec spec = fresh_value_spec(kElemText, std::max(1, text.len()));
        ds_check(tbio::DsWriteElem(h, &result, column, &spec, text.optr(), text.isNull() ? kStateMissing : 0));
      } else {
        // Values are handed over as doubles whatever number format Define settled on for the
        // column.
        const double v = c.source->Value(obs);
        value_spec spec = fresh_value_spec(kElemDouble, 8);
        ds_check(tbio::DsWriteElem(h, &result, column, &spec, &v, IsNA(v) ? kStateMissing : 0));
      }
    }
    if (ErrorCode() || !ds_check(tbio::DsWriteRow(h, -1.0))) return false;
    ++rows;
  }
  // The date and attribute name columns have no source and are not counted. The text is set only
  // after all rows went through, so a failed write leaves the caller's resultText unchanged.
  const int seriesCount = static_cast<int>(std::count_if(columns_.begin(), columns_.end(), [](const auto& c) { return c.source; }));
  resultText = vstring(std::to_string(rows) + " observation" + (rows > 1 ? "s" : "") + " for " +
                       std::to_string(seriesCount) + " series written");
  return true;
}
