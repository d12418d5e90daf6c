/*
 * Turns pasted text into fields and works out the shape of the table in it. The delimiter is set
 * first, by type or from a count of candidates per line; it decides how NextField cuts a line, and
 * NextLine moves on. Analyse runs over the text with these same two calls, teaching one value
 * analyser per series, then judges the first record and rewinds. NumberField afterwards reads
 * fields through those analysers. Position, field and line numbers are shared by all reading
 * calls, so any pass starts with Rewind.
 */
#include "app/shell/clipboard_text_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

// How often a delimiter occurs per line and how evenly. Irregularity is the sum of the changes
// from line to line over the total: counts 2, 2, 3 give 1/7, equal counts give 0. A delimiter that
// does not occur gets 1, the value for no evidence.
struct Count {
  double total = 0, changes = 0, last = 0;
  int lines = 0;
  void Add(double n) {
    if (lines > 0) changes += std::fabs(n - last);
    last = n;
    total += n;
    ++lines;
  }
  double Mean() const { return lines ? total / lines : 0; }
  double Irregularity() const { return total > 0 ? changes / total : 1; }
};

bool white(char c) { return c == ' ' || c == '\t'; }

// Whether a candidate (mean m, irregularity g) beats the choice (mean r, irregularity q).
bool beats(double m, double g, double r, double q) {
  if (m <= 0) return false;  // a delimiter that never occurs is never chosen
  // Four ways to win: nothing chosen yet; perfectly even against a choice that is not, with 40% of
  // its frequency; more even, with 70%; or more frequent while at most a quarter more irregular.
  return r == 0 || (g == 0 && q >= 0.1 && m >= 0.4 * r) || (g < q && m >= 0.7 * r) || (m > r && g <= 1.25 * q);
}

}  // namespace

ClipboardTextReader::ClipboardTextReader() {
  std::string text;
  ui_host().ClipboardText(text);
  text_ = std::move(text);
  SetDelimiterType(kDelimTab);
}

ClipboardTextReader::ClipboardTextReader(std::string text, bool csv) : text_(std::move(text)), csv_(csv) {
  SetDelimiterType(csv ? kDelimComma : kDelimTab);
}

// Counts all candidates in one pass, then lets them challenge each other in turn, starting from
// runs of blanks. The order matters, as a winner's figures become the bar for the next.
int ClipboardTextReader::DetectDelimiter(std::string_view text) {
  Count commas, semicolons, tabs, runs, wideRuns;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = p;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != 0) ++end;
    const std::string_view line = text.substr(p, end - p);
    p = end + 1;
    // Also swallows the empty piece between "\r" and "\n", so that Windows line ends do not upset
    // the averages.
    if (line.empty()) continue;
    double c = 0, s = 0, t = 0, r = 0, w = 0;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char ch = line[i];
      if (ch == '"') {
        // A doubled quote inside quotes is a literal one and does not end the quoted part.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') ++i;
        else quoted = !quoted;
        continue;
      }
      if (quoted) continue;
      if (ch == ',') ++c;
      else if (ch == ';') ++s;
      // Not part of the else chain above: a tab counts as a tab and also belongs to a run of white
      // space below.
      if (ch == '\t') ++t;
      // Counted once, at the first white character after text, so indentation does not count: "a
      // b c" has two runs, one of them wide.
      if (white(ch) && i > 0 && !white(line[i - 1])) {
        size_t j = i;
        while (j < line.size() && white(line[j])) ++j;
        if (j < line.size()) {  // a run at the line end does not count
          ++r;
          if (j - i >= 2) ++w;
        }
      }
    }
    commas.Add(c);
    semicolons.Add(s);
    tabs.Add(t);
    runs.Add(r);
    wideRuns.Add(w);
  }
  int type = kDelimBlanks;
  double r = runs.Mean(), q = runs.Irregularity();
  if (tabs.total > 0) {
    const double m = tabs.Mean(), g = tabs.Irregularity();
    // The rule of beats with the blanks as challenger. Cells separated by single tabs give equal
    // figures for both, and then the tab stays.
    const bool blanksWin = (q == 0 && g >= 0.1 && r >= 0.4 * m) || (g > q && r >= 0.7 * m) || (r > m && q <= 1.25 * g);
    if (!blanksWin) type = kDelimTab;
  }
  if (beats(commas.Mean(), commas.Irregularity(), r, q)) {
    type = kDelimComma;
    r = commas.Mean();
    q = commas.Irregularity();
  }
  const double sm = semicolons.Mean(), sg = semicolons.Irregularity();
  // A tie goes to the semicolon: lines like "1,5;2" have one comma and one semicolon each, and the
  // comma is then a decimal sign.
  if (beats(sm, sg, r, q) || (sm > 0 && sm == r && sg == q)) {
    type = kDelimSemicolon;
    r = sm;
    q = sg;
  }
  // Wins where texts contain single blanks: "New York  5" and "Rome  7" have 2 and 1 runs (mean
  // 1.5, irregularity 1/3) but one wide run each (mean 1, irregularity 0).
  if (beats(wideRuns.Mean(), wideRuns.Irregularity(), r, q)) {
    type = kDelimMultiBlank;
    r = wideRuns.Mean();
    q = wideRuns.Irregularity();
  }
  // Even the best choice is too uneven to be a delimiter, so lines stay whole. With no candidate
  // at all r is 0 and the type remains blanks.
  return r > 0 && q > 0.5 ? kDelimNone : type;
}

void ClipboardTextReader::SetDelimiterType(int type) {
  if (type == kDelimDetect) type = DetectDelimiter(text_);
  type_ = type;
  multiBlank_ = type == kDelimMultiBlank;
  switch (type) {
    case kDelimComma: separators_ = ","; skip_ = " \t"; break;
    case kDelimSemicolon: separators_ = ";"; skip_ = " \t"; break;
    // The tab is a separator but not skipped, so an empty cell between two tabs survives; for the
    // blank types both sets are the same and a run counts as one separator.
    case kDelimTab: separators_ = "\t"; skip_ = " "; break;
    case kDelimBlanks:
    case kDelimMultiBlank: separators_ = " \t"; skip_ = " \t"; break;
    case kDelimAny: separators_ = " \t,:;/\\|!"; skip_ = separators_; break;
    default: separators_.clear(); skip_.clear(); break;
  }
}

void ClipboardTextReader::Rewind() {
  pos_ = 0;
  field_ = 0;
  line_ = 0;
  endOfLine_ = false;
}

bool ClipboardTextReader::NextField(std::string& out) {
  out.clear();
  if (endOfLine_) return false;
  size_t p = pos_;
  while (!AtLineEnd(p) && IsSkip(text_[p])) ++p;
  // A blank line has no fields. Later in a line the end still gives an empty field, so "a," reads
  // as "a" and "".
  if (field_ == 0 && AtLineEnd(p)) {
    pos_ = p;
    endOfLine_ = true;
    return false;
  }
  const size_t start = p;
  bool quoted = false;
  // Separators up to the closing quote belong to the field. The quotes stay in for now and are
  // dropped after trimming, which keeps blanks inside them.
  if (!AtLineEnd(p) && (text_[p] == '"' || text_[p] == '\'')) {
    const char quote = text_[p++];
    quoted = true;
    while (!AtLineEnd(p)) {
      if (text_[p] == quote) {
        if (p + 1 < text_.size() && text_[p + 1] == quote) {
          p += 2;
          continue;
        }
        ++p;
        break;
      }
      ++p;
    }
  }
  if (multiBlank_) {
    // Single separators stay inside the field: it ends at a run of two or more.
    while (!AtLineEnd(p) && !(IsSeparator(text_[p]) && p + 1 < text_.size() && IsSeparator(text_[p + 1]))) ++p;
  } else {
    while (!AtLineEnd(p) && !IsSeparator(text_[p])) ++p;
  }
  size_t end = p;
  if (AtLineEnd(p)) {
    endOfLine_ = true;
  } else if (IsSkip(text_[p])) {
    while (!AtLineEnd(p) && IsSkip(text_[p])) ++p;
    // Skippable characters before the line end are no separator: no empty field follows them.
    if (AtLineEnd(p)) endOfLine_ = true;
  } else {
    // Takes exactly one separator, so "a,,b" keeps its empty middle field.
    ++p;
  }
  pos_ = p;
  std::string f = text_.substr(start, end - start);
  while (!f.empty() && white(f.back())) f.pop_back();
  size_t b = 0;
  while (b < f.size() && white(f[b])) ++b;
  f = f.substr(b);
  if (quoted && !f.empty()) {
    const char quote = f.front();
    f = f.substr(1);
    // A missing closing quote is tolerated. Then doubled quotes become single: "say ""hi""" gives
    // say "hi".
    if (!f.empty() && f.back() == quote) f.pop_back();
    std::string unescaped;
    for (size_t i = 0; i < f.size(); ++i) {
      unescaped += f[i];
      if (f[i] == quote && i + 1 < f.size() && f[i + 1] == quote) ++i;
    }
    f = unescaped;
  }
  out = f;
  ++field_;
  return true;
}

bool ClipboardTextReader::NextLine() {
  size_t p = pos_;
  while (!AtLineEnd(p)) ++p;
  if (p >= text_.size()) {
    pos_ = p;
    return false;
  }
  const char c = text_[p++];
  if (c == '\r' && p < text_.size() && text_[p] == '\n') ++p;
  pos_ = p;
  field_ = 0;
  ++line_;
  endOfLine_ = false;
  // False after a final line break too, so no empty last line is reported, although line_ has
  // already moved on.
  return p < text_.size();
}

void ClipboardTextReader::SkipRestOfLine() {
  while (!AtLineEnd(pos_)) ++pos_;
  endOfLine_ = true;
}

const ClipboardValueAnalyser* ClipboardTextReader::Analyser(int series) const {
  return series >= 0 && series < static_cast<int>(analysers_.size()) ? &analysers_[static_cast<size_t>(series)] : nullptr;
}

bool ClipboardTextReader::NumberField(double& value) {
  // Has to come before NextField, which advances field_ and would point to the next series.
  const int series = FieldSeries();
  std::string field;
  value = dNA;
  if (!NextField(field)) return false;
  const ClipboardValueAnalyser* analyser = Analyser(series);
  return analyser && analyser->Number(field, value);
}

// The fields of the first record, one per series (empty where a line has none).
std::vector<std::string> ClipboardTextReader::FirstRecord() {
  std::vector<std::string> record(static_cast<size_t>(series_));
  Rewind();
  std::string field;
  do {
    if (byRows_) {
      // A blank line leaves its entry empty, so entries keep matching the line numbers.
      if (line_ < series_ && NextField(field)) record[static_cast<size_t>(line_)] = field;
    } else {
      for (int i = 0; i < series_ && NextField(field); ++i) record[static_cast<size_t>(i)] = field;
      break;
    }
  } while (NextLine());
  return record;
}

namespace {

// A letter or "_" first, then letters, digits, "$", "." or "_".
bool name_like(const std::string& field) {
  if (field.empty() || !(std::isalpha(static_cast<unsigned char>(field[0])) || field[0] == '_')) return false;
  for (char c : field)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$' && c != '.' && c != '_') return false;
  return true;
}

}  // namespace

// The first pass leaves the first record out of the learning, since it may hold names. The settled
// analysers then judge that record, and it is learned afterwards if it turns out to be data.
void ClipboardTextReader::Analyse(int headerMode, int recordLimit, double threshold) {
  analysers_.assign(2, ClipboardValueAnalyser());
  records_ = series_ = 0;
  header_ = 0;
  const auto within = [recordLimit](int record) { return recordLimit <= 0 || record < recordLimit; };
  // Grows the list on demand by doubling. This can move the analysers, so a returned reference is
  // good only until the next call.
  const auto analyser = [this](int series) -> ClipboardValueAnalyser& {
    while (static_cast<int>(analysers_.size()) <= series) analysers_.resize(analysers_.size() * 2);
    return analysers_[static_cast<size_t>(series)];
  };
  Rewind();
  std::string field;
  do {
    const int line = line_;
    int fields = 0;
    while (NextField(field)) {
      if (byRows_) {
        if (fields > 0 && within(fields)) analyser(line).Learn(field);
      } else if (line > 0 && within(line)) {
        analyser(fields).Learn(field);
      }
      ++fields;
    }
    // In a do loop this goes on to NextLine. Blank lines at the end add nothing, while one in the
    // middle is counted through the later line numbers.
    if (fields == 0) continue;
    if (byRows_) {
      series_ = line + 1;
      records_ = std::max(records_, fields);
    } else {
      if (within(line)) series_ = std::max(series_, fields);
      records_ = line + 1;
    }
  } while (NextLine());
  // Makes sure each series has an analyser, even one seen only in the first record; the loops
  // below index without checking.
  if (series_ > 0) analyser(series_ - 1);

  // A single record has nothing to be compared with: it keeps kind 0 and is learned as data below.
  if (records_ >= 2) {
    for (ClipboardValueAnalyser& a : analysers_) a.Settle(threshold);
    const std::vector<std::string> first = FirstRecord();
    int empty = 0, data = 0, names = 0, firstFilled = -1, lastFilled = -1;
    for (int i = 0; i < series_; ++i) {
      const std::string& f = first[static_cast<size_t>(i)];
      if (f.empty()) {
        ++empty;
        continue;
      }
      if (firstFilled < 0) firstFilled = i;
      lastFilled = i;
      if (analysers_[static_cast<size_t>(i)].Reads(f)) ++data;
      if (name_like(f)) ++names;
    }
    const bool allNames = names == series_;
    // The filled entries must be names without a gap, starting in the first or second place: "",
    // "GDP", "CPI" passes (2 names, places 1 to 2), "GDP", "", "CPI" does not.
    const bool namesOverColumns = empty + names == series_ && names >= 0.75 * (series_ - empty) && firstFilled >= 0 &&
                                  firstFilled <= 1 && names == lastFilled - firstFilled + 1;
    // Empty entries do not speak against data. Outside mode 2 this is asked first, so names over
    // text series that read them as values count as data.
    const bool allData = empty + data == series_;
    if (headerMode == 0) header_ = allData ? 0 : 1;
    else if (headerMode == 2) header_ = allNames ? 2 : namesOverColumns ? 3 : 4;
    else header_ = allData ? 0 : allNames ? 2 : namesOverColumns ? 3 : names > data ? 4 : 1;
  }
  if (header_ <= 1) {
    const std::vector<std::string> first = FirstRecord();
    for (int i = 0; i < series_; ++i) analysers_[static_cast<size_t>(i)].Learn(first[static_cast<size_t>(i)]);
    // Settled again because the first record may change what a series is taken for.
    for (ClipboardValueAnalyser& a : analysers_) a.Settle(threshold);
  }
  // Works from the right and stops at the first series with values, so an empty one between others
  // keeps its number.
  while (series_ > 1 && analysers_[static_cast<size_t>(series_ - 1)].Inferred() == ClipboardValueAnalyser::kEmpty)
    --series_;
  Rewind();
}
