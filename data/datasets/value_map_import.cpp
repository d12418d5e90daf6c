// Value-label tables of a foreign dataset become the value maps of the new page: selecting
// them (by the columns that use them or by @KEEPMAP/@DROPMAP), creating the map objects,
// assigning them to the series and reading their rows.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/vstring_tb.h"
#include "data/datasets/dataset_reading.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// The width at which a map label is cut.
constexpr int kMapLabelWidth = 127;

// Splits at spaces outside quotes and keeps the quotes in the word, so A "MY MAP" gives A and "MY
// MAP"; callers remove them with unquote. Runs of spaces give no empty words, and an unclosed
// quote runs to the end of the text.
std::vector<std::string> words_of(const vstring& text) {
  std::vector<std::string> out;
  std::string w;
  bool quoted = false;
  for (char c : text.str()) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ' ') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

std::string unquote(std::string s) {
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// One value-label table read into the map of that name.
class Datatable_rmap : public Datatable_r {
public:
  Datatable_rmap(Dataset_r& owner, const vstring& table, const vstring& mapName)
      : Datatable_r(owner, table, kTableOpenRead), mapName_(mapName) {
    // A constructor has no result to return, so the steps stop at the first failure and ReadMap
    // looks at ErrorCode before it does anything.
    if (!OpenAsCurrent()) return;
    if (!ReadOpenInformation()) return;
    ColumnCount();
  }

  void ReadMap() {
    if (ErrorCode()) return;
    const int n = ColumnCount();
    workfile* page = current_workfile();
    // The map must already be on the current page: CreateMaps makes it and this class fills it. If
    // it is not found, the table is passed over without an error.
    auto* map = page ? dynamic_cast<ValMap*>(page->FindObject(mapName_, kTypeValMapObject, false)) : nullptr;
    if (ErrorCode() || !map) return;
    // A value-label row is a value and its label: further columns are not read.
    columns_.clear();
    for (int i = 0; i < std::min(n, 2) && !ErrorCode(); ++i) {
      if (!ReadColumn(i)) return;
      TBColumnInfo c;
      c.index = i;
      // ColumnCategory takes no index; it describes the column that ReadColumn has just loaded, so
      // the two calls must stay in this order.
      c.category = ColumnCategory(&c.width);
      columns_.push_back(c);
    }
    ReadMapRows(*map);
  }

private:
  void ReadMapRows(ValMap& map) {
    int more = 0, row = 0, cut = 0;
    while (!ErrorCode()) {
      if (!ds_check(tbio::DsReadRow(owner_.Handle(), &more)) || !more) break;
      ++row;
      ReadMapRow(map, &cut);
    }
    ErrorState saved;
    // The index is rebuilt even after a failed read, so that it fits the labels defined up to
    // then. The error is set aside meanwhile and put back afterwards, so the caller still sees it.
    SaveError(saved);
    map.RebuildIndex();
    RestoreError(saved);
    if (ErrorCode()) return;
    if (cut > 0) {
      const std::string note = std::to_string(cut) + " value label" + (cut == 1 ? "" : "s") + " cut to " +
                               std::to_string(kMapLabelWidth) + " characters on import";
      map.AddRemark(vstring(note));
      show_status_message(vstring(mapName_.str() + ": " + note));
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The file's own time is used when it is known, -1 meaning that it is not, and when it lies in
    // the past; otherwise the map keeps the time it has.
    if (modificationTime_ != -1 && modificationTime_ < now) map.SetUpdateTime(modificationTime_);
  }

  // Turns one row into a line of text such as 1 "Yes" and lets DefineLabels parse it. The values
  // follow the column order, and text is quoted so that a label may contain spaces.
  void ReadMapRow(ValMap& map, int* cut) {
    std::string line;
    for (const TBColumnInfo& c : columns_) {
      int result = 0, state = 0;
      if (c.category == kColumnText) {
        char buffer[kMapLabelWidth + 1] = {0};
        // One more than the label width, to make room for the terminator: 128 bytes for 127
        // characters.
        textFormat_.width = kMapLabelWidth + 1;
        if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &textFormat_, buffer, &state))) break;
        buffer[kMapLabelWidth] = '\0';
        if (result == kElemTextCut) ++*cut;
        // A non-zero state gives an empty label in quotes, so the line keeps its place for that
        // column.
        line += "\"" + std::string(state ? "" : buffer) + "\" ";
      } else if (c.category == kColumnNumber || c.category == kColumnDate) {
        double v = 0;
        const value_spec& spec = c.category == kColumnNumber ? numericFormat_ : dateFormat_;
        if (!ds_check(tbio::DsReadElem(owner_.Handle(), &result, c.index, &spec, &v, &state))) break;
        line += map_line_number(v) + " ";
      } else {
        SetError(kErrInternal);
        break;
      }
    }
    if (!ErrorCode() && !line.empty()) map.DefineLabels(vstring(line), true);
    if (ErrorCode()) AddErrorContext(vstring("in " + mapName_.str()));
  }

  vstring mapName_;
};

}  // namespace

// Lists the value-label tables once per dataset. mapFlags_ runs parallel to mapTables_, one flag
// per table, and starts with nothing selected.
void Dataset_r::AnalyzeMaps() {
  if (ErrorCode() || mapsAnalysed_) return;
  mapTables_ = ListTables(kTableMaskValueLabels);
  mapFlags_.assign(mapTables_.size(), 0);
  mapsAnalysed_ = 1;
}

// flags is both input and output: the present flag of a table goes into MatchesCombined together
// with the patterns. Callers that want a fresh selection therefore set the flags to zero first.
void Dataset_r::MatchTables(std::vector<uint8_t>& flags, const vstring& include, const vstring& exclude, int mode) {
  flags.resize(mapTables_.size(), 0);
  for (size_t i = 0; i < mapTables_.size() && !ErrorCode(); ++i) {
    vstring name;
    if (!TableInfo(mapTables_[i], &name, nullptr, nullptr)) return;
    flags[i] = vstring_tb(name).MatchesCombined(flags[i] != 0, include, exclude, mode) ? 1 : 0;
  }
}

void Dataset_r::UpdateMapList() {
  selectedMaps_ = TableNames(mapTables_, &mapFlags_);
  // The renames belong to the previous selection; CreateMaps records new ones for this one.
  mapRenames_ = vstring();
}

void Dataset_r::SelectMapsByPattern() {
  std::fill(mapFlags_.begin(), mapFlags_.end(), 0);
  // Without a keep list, every table is a candidate and the drop list alone narrows the choice.
  const vstring include = spec_.keepMapList.isNull() ? vstring("*") : spec_.keepMapList;
  MatchTables(mapFlags_, include, spec_.dropMapList, 0);
  UpdateMapList();
}

void Dataset_r::SelectMapsFromSeries(const std::vector<TBColumnInfo>& columns) {
  if (mapTables_.empty()) {
    selectedMaps_ = vstring();
    return;
  }
  std::vector<std::string> names;
  for (const TBColumnInfo& c : columns)
    if (!c.mapName.isNull()) names.push_back(c.mapName.str());
  std::sort(names.begin(), names.end());
  // unique removes neighbours only, hence the sort before it. Columns that use YESNO, REGION and
  // YESNO give the list REGION YESNO.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string include;
  for (const std::string& n : names) include += n + " ";
  std::fill(mapFlags_.begin(), mapFlags_.end(), 0);
  // When no column names a map, matching is skipped and the cleared flags stand, so no table is
  // selected.
  if (!include.empty()) MatchTables(mapFlags_, vstring(include), vstring(), 1);
  UpdateMapList();
}

void Dataset_r::CreateMaps() {
  if (ErrorCode() || selectedMaps_.isNull()) return;
  workfile* page = current_workfile();
  if (!page) return;
  show_status_message("Analyzing maps...");
  int count = 0;
  for (const std::string& word : words_of(selectedMaps_)) {
    if (ErrorCode()) return;
    const std::string source = upper_ascii(unquote(word));
    auto map = std::make_unique<ValMap>();
    // The page takes over the map in AddObject, so this pointer is what the remark and the display
    // name are set through afterwards.
    ValMap* raw = map.get();
    vstring name = vstring_tb(source.c_str()).MakeValidName(true, true, 300);
    bool placed = false;
    // Three sources for the name, in order: the table name made valid, a name the page derives
    // from the table name cut to 297 characters, and one derived from MAP. A null name or one
    // already on the page moves on to the next.
    for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
      ClearErrorUnlessBreak();
      if (attempt == 1) {
        vstring cut(source);
        cut.trunc(297);
        name = page->LookupName(cut);
      } else if (attempt == 2) {
        name = page->LookupName(vstring("MAP"));
      }
      if (name.isNull() || page->FindObject(name, 0, false)) continue;
      raw->SetName(name, false);
      placed = !ErrorCode() && page->AddObject(std::move(map));
    }
    if (!placed) return;
    ++count;
    if (!(name == source)) {
      // Adds a pair made of the quoted table name and the name in the page. ReadMaps and
      // AssignMaps pass this list to map_name_lookup to get from the file's name to the map.
      mapRenames_ += vstring(" \"" + source + "\" " + name.str());
      raw->AddRemark(vstring("Name of map changed on import from " + source + " to " + name.str()));
      raw->SetDisplayName(vstring(source));
    }
  }
  show_status_message(vstring("Created " + std::to_string(count) + " maps"));
}

void Datatable_r::AssignMaps(series_list& list) {
  auto* reader = dynamic_cast<Dataset_r*>(&owner_);
  if (ErrorCode() || !reader || reader->SelectedMaps().isNull()) return;
  // Series and columns correspond by position, so the list must be in the order of columns_; the
  // loop ends with the shorter of the two.
  for (int m = 0; m < list.Count() && static_cast<size_t>(m) < columns_.size() && !ErrorCode(); ++m) {
    const TBColumnInfo& c = columns_[static_cast<size_t>(m)];
    if (c.mapName.isNull()) continue;
    series* s = list.GetMember(m);
    const vstring mapName = map_name_lookup(c.mapName, reader->MapRenames());
    workfile* page = s->Page();
    auto* map = page ? dynamic_cast<ValMap*>(page->FindObject(mapName, kTypeValMapObject, false)) : nullptr;
    // A map that is not on the page, for instance because it was not selected, leaves the series
    // without one and raises no error.
    if (!map) continue;
    s->SetValueMapName(mapName);
    s->SetValueMap(map);
  }
}

// Runs after CreateMaps, which puts the empty maps on the page and records the renames used here.
// The first error ends the loop, and maps filled before it stay.
void Dataset_r::ReadMaps() {
  for (const std::string& word : words_of(selectedMaps_)) {
    if (ErrorCode()) break;
    const std::string source = unquote(word);
    const vstring mapName = map_name_lookup(vstring(source), mapRenames_);
    Datatable_rmap table(*this, vstring(source), mapName);
    table.ReadMap();
  }
  if (ErrorCode()) show_status_message(vstring());
}
