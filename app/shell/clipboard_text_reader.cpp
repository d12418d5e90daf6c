#include "app/shell/clipboard_text_reader.h"

#include <cmath>
#include <vector>

#include "platform/ui/ui_host.h"

namespace {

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

int ClipboardTextReader::DetectDelimiter(std::string_view text) {
  Count commas, semicolons, tabs, runs, wideRuns;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = p;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != 0) ++end;
    const std::string_view line = text.substr(p, end - p);
    p = end + 1;
    if (line.empty()) continue;
    double c = 0, s = 0, t = 0, r = 0, w = 0;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char ch = line[i];
      if (ch == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') ++i;
        else quoted = !quoted;
        continue;
      }
      if (quoted) continue;
      if (ch == ',') ++c;
      else if (ch == ';') ++s;
      if (ch == '\t') ++t;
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
    const bool blanksWin = (q == 0 && g >= 0.1 && r >= 0.4 * m) || (g > q && r >= 0.7 * m) || (r > m && q <= 1.25 * g);
    if (!blanksWin) type = kDelimTab;
  }
  if (beats(commas.Mean(), commas.Irregularity(), r, q)) {
    type = kDelimComma;
    r = commas.Mean();
    q = commas.Irregularity();
  }
  const double sm = semicolons.Mean(), sg = semicolons.Irregularity();
  if (beats(sm, sg, r, q) || (sm > 0 && sm == r && sg == q)) {
    type = kDelimSemicolon;
    r = sm;
    q = sg;
  }
  if (beats(wideRuns.Mean(), wideRuns.Irregularity(), r, q)) {
    type = kDelimMultiBlank;
    r = wideRuns.Mean();
    q = wideRuns.Irregularity();
  }
  return r > 0 && q > 0.5 ? kDelimNone : type;
}

void ClipboardTextReader::SetDelimiterType(int type) {
  if (type == kDelimDetect) type = DetectDelimiter(text_);
  type_ = type;
  multiBlank_ = type == kDelimMultiBlank;
  switch (type) {
    case kDelimComma: separators_ = ","; skip_ = " \t"; break;
    case kDelimSemicolon: separators_ = ";"; skip_ = " \t"; break;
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
  endOfLine_ = false;
}

bool ClipboardTextReader::NextField(std::string& out) {
  out.clear();
  if (endOfLine_) return false;
  size_t p = pos_;
  while (!AtLineEnd(p) && IsSkip(text_[p])) ++p;
  if (field_ == 0 && AtLineEnd(p)) {
    pos_ = p;
    endOfLine_ = true;
    return false;
  }
  const size_t start = p;
  bool quoted = false;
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
    if (AtLineEnd(p)) endOfLine_ = true;
  } else {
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
  endOfLine_ = false;
  return p < text_.size();
}

void ClipboardTextReader::SkipRestOfLine() {
  while (!AtLineEnd(pos_)) ++pos_;
  endOfLine_ = true;
}
