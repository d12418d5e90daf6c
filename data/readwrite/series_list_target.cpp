/*
 * Maps file positions to the members of a series list and the observations of a sample, in both
 * directions. Validate settles the sample, and Prepare fills the list: with unnamed new series
 * when the command gives a count, otherwise from the names it gives. New series belong to made_
 * while the file is read, so SetName can still rename or replace them; NameNew then hands those in
 * the list to the page, and DropEmpty can take them back. The list holds plain pointers, so it
 * must let go of a series before that series is destroyed.
 */
#include "data/readwrite/series_list_target.h"

#include <cctype>
#include <cstdio>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/errors/status_line.h"
#include "data/readwrite/ff_sample.h"
#include "data/readwrite/foreign_file.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::split_words;

namespace {

// Accepts digits with blanks around them and leaves n alone otherwise: " 12 " gives 12, while "-3"
// and "1 2" fail. The limit of six digits keeps stoi within int.
bool is_integer_text(const std::string& text, int& n) {
  size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
  if (a == std::string::npos) return false;
  const std::string t = text.substr(a, b - a + 1);
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  if (t.size() > 6) return false;
  n = std::stoi(t);
  return true;
}

// Fifteen significant digits let 0.1 come out as 0.1 and not with a tail of binary rounding.
std::string number_text(double v) {
  if (IsNA(v)) return "NA";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

}  // namespace

SeriesListTarget::SeriesListTarget(workfile& page) : page_(page), list_(std::make_unique<series_list>(&page)) {}

SeriesListTarget::~SeriesListTarget() {
  list_.reset();  // before the series it points to
}

int SeriesListTarget::Columns() const { return list_->Count(); }
// Zero until EnsureSample has built the sample.
int SeriesListTarget::Rows() const { return sample_ ? sample_->Count() : 0; }

// Gives nullptr for a column outside the list and for an entry that is neither a numeric nor an
// alpha series, so callers must test the result.
series* SeriesListTarget::Member(int column) const {
  if (column < 0 || column >= list_->Count()) return nullptr;
  nobject* obj = list_->Member(column);
  if (!obj || (obj->TypeCode() != kTypeSeriesObject && obj->TypeCode() != kTypeAlphaObject)) return nullptr;
  return static_cast<series*>(obj);
}

// True only while made_ owns the series; once NameNew has moved it to the page it no longer counts
// as new.
bool SeriesListTarget::IsNew(const series* s) const {
  for (const auto& m : made_)
    if (m.get() == s) return true;
  return false;
}

// Builds the sample once and then keeps it, even if sampleText changes later. Prepare calls this
// too, so it works without an earlier Validate.
bool SeriesListTarget::EnsureSample(const ForeignFileOptions& options) {
  if (!sample_) sample_ = std::make_unique<FFsample>(page_, options.sampleText);
  return !ErrorCode();
}

bool SeriesListTarget::Validate(ForeignFileOptions& options, std::string& failure) {
  if (!ForeignTarget::Validate(options, failure)) return false;
  int n = 0;
  if (options.seriesList.find_first_not_of(' ') == std::string::npos) {
    failure = "Procedure requires a list of series or a number";
    return false;
  }
  if (options.write && is_integer_text(options.seriesList, n)) {
    failure = "Procedure requires explicit series names";
    return false;
  }
  // Without a sample in the command the page's current one applies. Its text goes into the
  // options, and the reset below drops a sample built from an earlier text.
  if (options.sampleText.empty() && page_.CurrentSample()) options.sampleText = page_.CurrentSample()->GetSpec(false).str();
  sample_.reset();
  if (!EnsureSample(options)) return false;
  if (sample_->Count() == 0) {
    failure = "Procedure requires a valid sample";
    return false;
  }
  return true;
}

void SeriesListTarget::Prepare(ForeignFileOptions& options) {
  if (ErrorCode() || !EnsureSample(options)) return;
  write_ = options.write;
  nameLines_ = options.nameLines;
  writeDates_ = options.writeDates;
  vstring text(options.seriesList);
  text.uprnq();
  options.seriesList = text.str();
  int n = 0;
  if (!options.write && is_integer_text(options.seriesList, n)) {
    // The names have to come from the file. Until SetName or NameNew runs, the n series have no
    // name and no place on the page; made_ owns them and the list only points to them.
    options.namesInFile = true;
    for (int i = 0; i < n; ++i) {
      made_.push_back(std::make_unique<series>(page_));
      list_->Add(made_.back().get(), 0, vstring(), true, -1, false);
    }
    return;
  }
  if (options.write) {
    ListParseOptions parse;
    list_->Parse(text, parse);
    return;
  }
  PrepareRead(options);
}

// Works in two passes: the words are first turned into list entries, then the finished list is
// checked again, because a group brings in members that were never seen as words. A name followed
// by a word starting with $ becomes an alpha series: in X A $ Y only A does.
void SeriesListTarget::PrepareRead(const ForeignFileOptions& options) {
  const std::vector<std::string> words = split_words(options.seriesList, {false, false, true});
  for (size_t i = 0; i < words.size() && !ErrorCode(); ++i) {
    const std::string& w = words[i];
    if (w.find('(') != std::string::npos) {
      SetErrorText(kErrLagNotAllowed, vstring(), vstring("in file reading for " + w));
      return;
    }
    if (w == "C") {
      SetError(kErrOverwriteC);
      return;
    }
    nobject* existing = page_.FindObject(vstring(w), 0, false);
    // A name not yet on the page is normal here, so whatever error the lookup left must not end
    // the loop. The loop only runs without an error, so no earlier one is lost.
    ClearError();
    if (existing && existing->TypeCode() == kTypeGroupObject) {
      list_->AddByName(vstring(w), kTypeSeriesObject, false, 0);
      continue;
    }
    const bool alpha = i + 1 < words.size() && words[i + 1][0] == '$';
    if (alpha) ++i;
    const int at = list_->AddByName(vstring(w), alpha ? kTypeAlphaObject : kTypeSeriesObject, true, 1);
    if (at < 0 && !ErrorCode()) SetErrorText(kErrIllegalName, vstring(w), vstring());
  }
  for (int i = 0; i < list_->Count() && !ErrorCode(); ++i) {
    if (list_->Lag(i) != 0) {
      SetErrorText(kErrLagNotAllowed, vstring(), vstring("in file reading for " + list_->ItemName(i).str()));
      return;
    }
    if (series* s = Member(i)) {
      if (s->GetName() == "C") {
        SetError(kErrOverwriteC);
        return;
      }
      // SetName consults this set before it lets a name in the file take over an existing series.
      named_.insert(s);
    }
  }
}

void SeriesListTarget::Fill(double value) {
  if (ErrorCode() || !sample_) return;
  for (int c = 0; c < Columns(); ++c) {
    series* s = Member(c);
    if (!s || s->IsAlpha()) continue;
    for (int k = 0; k < sample_->Count(); ++k) s->SetValue(sample_->ObsAt(k), value);
  }
}

// The date column and the names row add one each, however many name lines are set: two series over
// 6 observations with both give 3 * 7 = 21 cells. The cast comes before the product so that it is
// formed in 64 bits.
int64_t SeriesListTarget::CellCount(const ForeignFileOptions& o) const {
  const int d = o.write && o.writeDates ? 1 : 0;
  const int n = o.write && o.nameLines != 0 ? 1 : 0;
  return static_cast<int64_t>(Columns() + d) * (Rows() + n);
}

// Header lines keep their negative rows, which IsNameCell relies on. Data rows become workfile
// observations, which matters when the sample has gaps: over observations 3, 4 and 8, row 2
// becomes 8.
void SeriesListTarget::MapRead(ForeignPos& p) const {
  if (p.row < 0) return;
  p.row = p.row > Rows() - 1 ? sample_->First() - 1 : sample_->ObsAt(p.row);
}

// Counts cells along rows when byObs is set and down columns otherwise. With two series, 6
// observations, dates and names, cell 4 by observation is 4 / 3 = 1 and 4 % 3 = 1, which less the
// names row and date column is the first observation of the first series; by series, cell 8 lands
// there.
ForeignPos SeriesListTarget::MapWrite(int64_t i, const ForeignFileOptions& o) const {
  const int d = o.writeDates ? 1 : 0;
  const int n = o.nameLines != 0 ? 1 : 0;
  ForeignPos p;
  if (o.byObs) {
    p.row = static_cast<int>(i / (Columns() + d));
    p.column = static_cast<int>(i % (Columns() + d));
  } else {
    p.row = static_cast<int>(i % (Rows() + n));
    p.column = static_cast<int>(i / (Rows() + n));
  }
  p.row -= n;
  p.column -= d;
  // The names row is -1 at this point and becomes the observation before the sample's first, the
  // mark by which WriteCell knows it.
  p.row = p.row < 0 ? sample_->First() + p.row : sample_->ObsAt(p.row);
  return p;
}

bool SeriesListTarget::IsDataCell(const ForeignPos& p) const {
  return sample_ && p.column >= 0 && p.column < Columns() && sample_->Includes(p.row);
}

// Names are expected on the topmost header line: with two name lines that is row -2, and row -1 is
// passed over.
bool SeriesListTarget::IsNameCell(const ForeignPos& p, const ForeignFileOptions& o) const {
  return o.nameLines != 0 && p.row == -o.nameLines && p.column >= 0 && p.column < Columns();
}

bool SeriesListTarget::IsHeaderCell(const ForeignPos& p, const ForeignFileOptions& o) const {
  if (!sample_) return false;
  const int n = o.nameLines != 0 ? 1 : 0;
  const int d = o.writeDates ? 1 : 0;
  if (p.row < sample_->First() - (n && o.write ? 1 : 0) || p.row > sample_->Last()) return false;
  if (p.row == sample_->First() - n) return p.column >= -d && p.column < Columns();
  return d && p.column == -1 && sample_->Includes(p.row);
}

void SeriesListTarget::SetAlphaText(series* s, int obs, const std::string& text) {
  auto* alpha = static_cast<seriesAlpha*>(s);
  if (static_cast<int>(text.size()) > max_alpha_length() && !cutNoted_.count(s)) {
    // The alpha series holds at most that many characters: the cut is reported, once a series.
    cutNoted_.insert(s);
    notices_.push_back("Texts read into " + s->GetName().str() + " were cut to " + std::to_string(max_alpha_length()) +
                       " characters.");
  }
  alpha->SetText(obs, vstring(text));
}

// An alpha series keeps the text as the file has it: 007 stays 007, where StoreNumber would give
// 7.
void SeriesListTarget::StoreNumberText(double value, const std::string& text, const ForeignPos& p) {
  series* s = Member(p.column);
  if (!s || ErrorCode()) return;
  if (s->IsAlpha()) SetAlphaText(s, p.row, strip_quotes(text));
  else s->SetValue(p.row, value);
}

void SeriesListTarget::StoreNumber(double value, const ForeignPos& p) {
  series* s = Member(p.column);
  if (!s || ErrorCode()) return;
  if (s->IsAlpha()) static_cast<seriesAlpha*>(s)->SetText(p.row, vstring(number_text(value)));
  else s->SetValue(p.row, value);
}

void SeriesListTarget::StoreText(const std::string& text, const ForeignPos& p) {
  series* s = Member(p.column);
  if (!s || ErrorCode()) return;
  const std::string t = strip_quotes(text);
  if (s->IsAlpha()) {
    SetAlphaText(s, p.row, t);
    return;
  }
  double v = 0;
  // A text that is not a number leaves the observation as it was; "12" in quotes is stored as 12.
  if (parse_strict_number(t, v)) s->SetValue(p.row, v);
}

// Applies only to series made for a count. A free name goes to the new series, while the name of
// an existing numeric series puts that series into the column instead. With an unusable name the
// read goes on and NameNew finds another.
void SeriesListTarget::SetName(const std::string& text, const ForeignPos& p) {
  series* member = Member(p.column);
  if (!member || ErrorCode() || !IsNew(member)) return;
  std::string name = text;
  if (static_cast<int>(name.size()) > kMaxObjectNameLength) {
    notices_.push_back("The name " + name.substr(0, 40) + "... was cut to " + std::to_string(kMaxObjectNameLength) +
                       " characters.");
    name.resize(static_cast<size_t>(kMaxObjectNameLength));
  }
  vstring upperName(name);
  upperName.upr();
  nobject* existing = page_.FindObject(upperName, 0, false);
  ClearError();
  if (existing && existing->TypeCode() == kTypeSeriesObject) {
    auto* s = static_cast<series*>(existing);
    if (!named_.count(s)) {
      // Reading into a series the command did not name would overwrite its values.
      const std::string detail = "- the file names the existing series " + upperName.str() +
                                 "; name it in the command to read into it";
      // A program cannot be asked, so it gets an error; otherwise the user decides, and anything
      // but yes ends the read.
      if (in_program()) {
        SetErrorText(kErrObjectExists, upperName, vstring(detail));
        return;
      }
      if (message_box(kMsgNoYes, "The file names the existing series " + upperName.str() +
                                     ". Replace its values with the file's data?", 0, 0, -1, 0, nullptr) != kAnswerYes) {
        SetError(kErrSilent);
        return;
      }
      named_.insert(s);
    }
    // The existing series takes over the same column, so the cells that follow go into it. The new
    // series stays in made_ but is no longer in the list, so NameNew never puts it on the page.
    list_->Remove(p.column);
    list_->Add(s, 0, vstring(), true, p.column, false);
    // Cells missing from the file must not leave old values behind. Observations outside the
    // sample keep theirs.
    for (int k = 0; k < Rows(); ++k) s->SetValue(sample_->ObsAt(k), dNA);
    return;
  }
  if (existing || check_object_name(upperName.optr(), false) != 0) {
    show_status_message("The name " + upperName + " is invalid or object already exists.  Read continuing.");
    notices_.push_back("The name " + upperName.str() + " is invalid or object already exists.");
    return;
  }
  member->SetName(upperName, false);
}

void SeriesListTarget::NameNew() {
  if (ErrorCode()) return;
  int counter = 1;
  for (int i = 0; i < list_->Count(); ++i, ++counter) {
    series* s = Member(i);
    if (!s || !IsNew(s)) continue;
    // The second test catches a name that occurs twice in the file: the first series is on the
    // page by then, so the second gets a SER name.
    if (s->GetName().isNull() || page_.FindObject(s->GetName(), 0, false)) {
      ClearError();
      s->SetName(page_.LookupName("SER", &counter), false);
    }
    for (auto& m : made_)
      if (m.get() == s) {
        // Ownership passes to the page, and madeKept_ remembers the series for DropEmpty. The
        // emptied entries are erased only after the loop, since erasing here would upset the
        // iteration over made_.
        madeKept_.push_back(s);
        page_.AddObject(std::move(m));
      }
  }
  std::erase_if(made_, [](const std::unique_ptr<series>& m) { return !m; });
}

// Gives up at the first value found, looking at whole series and not just the sample. Only series
// from madeKept_ are deleted, so an existing series that took over a column stays on the page.
void SeriesListTarget::DropEmpty() {
  for (int i = 0; i < list_->Count(); ++i) {
    series* s = Member(i);
    if (!s) return;
    for (int t = 0; t < s->Length(); ++t) {
      if (s->IsAlpha() ? !static_cast<seriesAlpha*>(s)->IsEmptyAt(t) : !IsNA(s->Value(t))) return;
    }
  }
  // Names are copied and the list is cleared first, because deleting a series leaves pointers to
  // it dangling.
  std::vector<std::string> names;
  for (series* s : madeKept_) names.push_back(s->GetName().str());
  list_->Clear();
  madeKept_.clear();
  made_.clear();
  for (const std::string& name : names) page_.DeleteObject(vstring(name), 0, false);
}

// A lag shifts the observation read: lag -1 at observation 5 gives the value at 4. Where the shift
// leaves the page the result is NA.
double SeriesListTarget::MemberValue(int column, int obs) const {
  series* s = Member(column);
  if (!s) return dNA;
  const int lag = list_->Lag(column);
  if (!page_.HasObs(obs, lag)) return dNA;
  return s->Value(obs + lag);
}

void SeriesListTarget::WriteCell(ForeignFile& file, const ForeignPos& p, const ForeignFileOptions& o) {
  ForeignPos out = p;
  if (o.nameLines != 0 && p.row == sample_->First() - 1) {
    out.row = -1;
    if (p.column == -1) {
      file.WriteText("OBS", out);
    } else {
      vstring name = list_->ItemName(p.column);
      if (name.isNull() && Member(p.column)) name = Member(p.column)->GetName();
      file.WriteText(name.str(), out);
    }
    return;
  }
  // The file wants the place within the sample, not the workfile observation: over observations 3,
  // 4 and 8, observation 8 goes to row 2.
  out.row = sample_->PositionOf(p.row);
  if (p.column == -1) {
    if (o.writeDates) file.WriteDate(p.row, out);
    return;
  }
  series* s = Member(p.column);
  if (!s) return;
  if (s->IsAlpha()) {
    const int lag = list_->Lag(p.column);
    const bool inside = page_.HasObs(p.row, lag);
    // Beyond the page an alpha series writes an empty text, where a numeric one writes NA.
    file.WriteText(inside ? static_cast<seriesAlpha*>(s)->GetText(p.row + lag).str() : std::string(), out);
  } else {
    file.WriteNumber(MemberValue(p.column, p.row), out);
  }
}
