// The sample specification texts: pairs of observation words, "@ALL", "IF" conditions and the
// name of another sample, turned into the mask of a sample.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/base/date_format.h"
#include "core/base/date_parse.h"
#include "core/errors/error_codes.h"
#include "core/errors/status_line.h"
#include "data/workfile/series/series.h"
#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "core/base/obs_date_format.h"
#include "data/workfile/sample/integer_text.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/sample/sample_condition.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

constexpr int kSampleProcSet = 201;
constexpr int kNoViewCode = 200;  // a procedure that leaves no view to show

// Words separated by blanks; a double-quoted stretch belongs to its word.
std::vector<vstring> spec_words(const vstring& text) {
  // Quotes stay in the word, so later steps can still tell quoted text from plain text. A quote
  // that is not closed carries the word to the end of the text. No empty word is stored, which
  // lets callers look at the first character of a word.
  std::vector<vstring> out;
  const std::string& s = text.str();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) break;
    std::string w;
    bool quoted = false;
    while (i < s.size() && (quoted || !std::isspace(static_cast<unsigned char>(s[i])))) {
      if (s[i] == '"') quoted = !quoted;
      w += s[i++];
    }
    out.emplace_back(w);
  }
  return out;
}

vstring unquote(const vstring& w) {
  vstring t(w);
  t.trim();
  // The length test keeps a lone quote, which is both the first and the last character, from being
  // cut.
  if (t.len() >= 2 && t.at(0) == '"' && t.last() == '"') return vstring(t.str().substr(1, t.str().size() - 2));
  return t;
}

// The position of " IF " outside quotes (the text upper-cased), npos when none.
size_t find_if_keyword(const std::string& s) {
  // The result is the place of the leading blank, so the condition starts four characters later:
  // "1990 2000 IF X>0" gives 9 and the condition begins at 13. A text that begins with IF has no
  // leading blank and gives npos.
  bool quoted = false;
  for (size_t i = 0; i + 4 <= s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (!quoted && s.compare(i, 4, " IF ") == 0) return i;
  }
  return std::string::npos;
}

// The calendar unit of a frequency word of an offset ("3M", "2Y", "1Q").
bool offset_frequency(const std::string& name, int& unit) {
  unit = tabrix::cal::freq_from_name(name.c_str(), static_cast<int>(name.size()));
  return unit != FreqNone && unit != FreqUndated;
}

void show_warning(const char* text) { message_box(kMsgOk, text, 1, 0, -1, 0, nullptr); }

}  // namespace

// Applies the text with warnings and fallback through Set, and records a command once that has
// worked. The command is "smpl" when this object is the page's current sample, otherwise the
// object's own ".set". With alsoPage, a separate current sample receives the same text, without
// warnings, and its own record.
bool sample::SetAndRecord(const vstring& text, bool alsoPage) {
  if (ErrorCode()) return false;
  SetFlagByte(0, alsoPage ? 1 : 0);
  Set(text, 1, true);
  if (ErrorCode()) return false;
  sample* current = page_ ? page_->CurrentSample() : nullptr;
  ObjectEnvironment& environment = object_environment();
  environment.RecordCommand(current == this ? "smpl " + text : GetName() + ".set " + text, 0);
  if (alsoPage && current && current != this) {
    if (!current->Set(text, 0, true)) return false;
    environment.RecordCommand("smpl " + text, 0);
  }
  if (page_) page_->MarkChanged();
  return true;
}

// SET takes its specification as text, no options.
const OptionTable& sample::MethodOptions(int code) const {
  return code == kSampleProcSet ? kNoOptions : nobject::MethodOptions(code);
}

// Handles the set procedure itself and passes other codes to nobject. The text is upper-cased
// outside quotes and trimmed before SetAndRecord. A failure there is not visible in the result,
// which is null either way: the caller finds it in the error state.
object* sample::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  if (code != kSampleProcSet) return nobject::HandleCommand(code, options, text);
  std::string spec = text.str();
  bool quoted = false;
  for (char& ch : spec) {
    if (ch == '"') quoted = !quoted;
    else if (!quoted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  const size_t first = spec.find_first_not_of(" \t");
  if (first == std::string::npos) {
    SetError(kErrSampleArgumentRequired);
    return nullptr;
  }
  spec = spec.substr(first, spec.find_last_not_of(" \t") - first + 1);
  SetAndRecord(vstring(spec), false);
  code = kNoViewCode;
  return nullptr;
}

// Applies a text through SetUnchecked and reports a failure as kErrSampleError with the underlying
// message. The warn argument chooses the reaction to a doubtful result outside programs: 0 is
// silent, 1 shows a box for observations outside the range, and another value raises
// kErrOutsideRange instead.
bool sample::Set(const vstring& text, int warn, bool retry) {
  if (ErrorCode()) return false;
  DropCaches();
  // What is in force now: a failure without retry puts it back, so text and mask always agree.
  const vstring previousSpec = spec_;
  const std::vector<uint8_t> previousMask = mask_;
  const int previous[4] = {first_, last_, count_, gaps_};

  bool outside = false;
  const bool ok = SetUnchecked(text, outside);
  if (!ok) {
    vstring message;
    // The error has to be cleared on both paths, because the Set call for the previous
    // specification returns at once while an error stands.
    if (ErrorCode() == kErrRange) {
      message = "Range Error";
      ClearError();
    } else {
      GetAndClearErrorText(message);
    }
    if (retry) {
      // The previous text is evaluated again instead of copying the old mask back. Passing retry
      // as false limits the recursion to one level. If that fails too, the sample becomes @ALL,
      // and the original message is still reported below.
      if (Set(previousSpec, 0, false)) {
        SetErrorText(kErrSampleError, vstring(), message);
        return false;
      }
      ClearError();
      SetAll();
      show_status_message(vstring("WARNING: Sample \"") + previousSpec +
                          "\" could not be applied again; the sample is now @ALL.");
    } else {
      mask_ = previousMask;
      first_ = previous[0];
      last_ = previous[1];
      count_ = previous[2];
      gaps_ = previous[3];
      spec_ = previousSpec;
    }
    SetErrorText(kErrSampleError, vstring(), message);
    return false;
  }
  if (warn != 0 && !in_program()) {
    // An empty sample is reported first, so a text that is both empty and partly outside gives one
    // warning.
    if (count_ == 0) {
      show_warning("WARNING: Sample contains no observations.");
    } else if (outside) {
      if (warn == 1)
        show_warning(
            "WARNING: Sample specification includes observations outside of the workfile range. Only "
            "observations inside the workfile range have been included.\n\nHINT: Select Structure/Resize from "
            "the \\Workfile\\Proc menu if you want to expand the workfile range.");
      else
        SetError(kErrOutsideRange);
    }
  }
  // An error raised for observations outside the range makes this false although the new sample
  // stays in force; nothing is rolled back here.
  return ErrorCode() == 0;
}

// Builds the mask in stages: ranges first, then the IF condition, which can only take observations
// away, then the recount and the new text. It does not undo a partly finished change; Set keeps
// the snapshot for that.
bool sample::SetUnchecked(const vstring& text, bool& outside) {
  vstring t(text);
  t.trim();
  if (t.isNull()) {
    SetError(kErrIllegalSample);
    return false;
  }
  t = unquote(t);
  t.uprnq();
  ++nesting_;
  // The guard lowers the counter on each return below, including the one through Intersect, which
  // calls this method again.
  struct NestingGuard {
    int& n;
    ~NestingGuard() { --n; }
  } guard{nesting_};

  std::vector<vstring> words = spec_words(t);
  if (!words.empty() && words[0] == "IF") {
    // A condition alone means the whole page: "IF X>0" becomes "@ALL IF X>0", and a lone "IF"
    // becomes "@ALL".
    t = words.size() == 1 ? vstring("@ALL") : vstring("@ALL ") + t;
    t.trim();
    words = spec_words(t);
  }
  // The name of another sample in front of the text: its specification and the rest combined.
  if (!words.empty() && words[0].at(0) != '@' && !std::isdigit(static_cast<unsigned char>(words[0].at(0))) && page_) {
    nobject* named = page_->FindObject(words[0], kTypeSampleObject, false);
    // A first word that names no sample is not an error here; it may still be a date, so the text
    // goes on to ParseRanges.
    ClearError();
    // A sample named in its own text is not expanded, since Intersect would insert the
    // specification that is being replaced.
    if (named && named != this) {
      const size_t cut = t.str().find(words[0].str()) + words[0].str().size();
      vstring rest(t.str().substr(cut));
      rest.trim();
      return Intersect(*static_cast<sample*>(named), rest);
    }
  }
  vstring rangeText;
  if (!ParseRanges(t, outside, rangeText)) return false;
  const size_t ifAt = find_if_keyword(t.str());
  if (ifAt != std::string::npos) {
    vstring condition(t.str().substr(ifAt + 4));
    condition.trim();
    if (!condition.isNull()) {
      const vstring saved = spec_;
      // ApplyCondition hands spec_ to the compiler, so it must hold the new ranges while the
      // condition is compiled. The old text returns right after, whether or not that worked.
      spec_ = rangeText;
      const bool applied = ApplyCondition(condition, false);
      spec_ = saved;
      if (!applied) return false;
      rangeText += " IF ";
      // ApplyCondition has replaced the condition with its normalized text by now, and that form
      // is the one stored.
      rangeText += condition;
    }
  }
  ClearMask(true, true);
  spec_ = rangeText;
  MarkModified();
  return true;
}

// Reads start and end words up to IF and marks their observations in a local mask. Pairs are
// swapped into mask_ after the last one has passed, so a bad pair leaves the current mask alone.
// rangeText receives the pairs in the form in which they can be applied again.
bool sample::ParseRanges(const vstring& text, bool& outside, vstring& rangeText) {
  outside = false;
  rangeText = vstring();
  const std::vector<vstring> words = spec_words(text);
  if (words.empty()) {
    SetError(kErrIllegalSample);
    return false;
  }
  if (words[0] == "@ALL") {
    if (words.size() > 1 && !(words[1] == "IF")) {
      SetError(kErrIllegalSample);
      return false;
    }
    rangeText = "@ALL";
    std::fill(mask_.begin(), mask_.end(), 1);
    first_ = 0;
    last_ = obs_ - 1;
    return true;
  }
  std::vector<uint8_t> marks(static_cast<size_t>(obs_), 0);
  size_t pos = 0;
  const bool datedPanel = structure_ && structure_->IsDatedIrregular() && structure_->SectionCount() > 1;
  if (datedPanel) {
    const int sections = structure_->SectionCount();
    // Each section remembers its own last marked observation, because the same date falls on
    // different observations in each. A pair that starts at or before that point is skipped for
    // the section, where a page without sections reports an error.
    std::vector<int> lastMarked(static_cast<size_t>(sections), -1);
    bool markedAny = false;
    while (pos < words.size() && !(words[pos] == "IF")) {
      DatePair startDate, endDate;
      int startOffset = 0, endOffset = 0;
      vstring startText, endText;
      if (!ParseObsWord(words, pos, true, startDate, startOffset, &startText)) return false;
      if (pos >= words.size() || words[pos] == "IF") {
        SetError(kErrRange);
        return false;
      }
      if (!ParseObsWord(words, pos, false, endDate, endOffset, &endText)) return false;
      rangeText += startText + " " + endText + "  ";
      for (int s = 0; s < sections; ++s) {
        int start = 0, end = 0;
        DateToObs(startDate, startOffset, true, s, outside, start);
        if (ErrorCode()) return false;
        if (start <= lastMarked[static_cast<size_t>(s)] || start >= obs_) continue;
        DateToObs(endDate, endOffset, false, s, outside, end);
        if (ErrorCode()) return false;
        // An end before the section's first period comes back as -1, so the pair marks nothing
        // there. That is accepted as long as some pair marks something in some section.
        if (start <= end && start >= 0) {
          for (int t = start; t <= end; ++t) marks[static_cast<size_t>(t)] = 1;
          lastMarked[static_cast<size_t>(s)] = end;
          markedAny = true;
        }
      }
    }
    if (!markedAny) {
      SetError(kErrRange);
      return false;
    }
  } else {
    int previousEnd = -1;
    std::vector<std::pair<int, int>> stretches;
    while (pos < words.size() && !(words[pos] == "IF")) {
      DatePair date;
      int offset = 0;
      vstring startText, endText;
      if (!ParseObsWord(words, pos, true, date, offset, &startText)) return false;
      int start = 0;
      DateToObs(date, offset, true, -1, outside, start);
      if (ErrorCode()) return false;
      // Stretches must ascend without overlap. After one that ends at observation 4 the next may
      // start at 5, but a start at 4 is refused.
      if (start <= previousEnd) {
        SetError(kErrRange);
        return false;
      }
      // A start beyond the page is an error, while an end beyond it was already cut back by
      // DateToObs. On 10 observations the stretch 4 to 19 becomes 4 to 9 with outside set.
      if (start >= obs_) {
        SetError(kErrOutsideRange);
        return false;
      }
      if (pos >= words.size() || words[pos] == "IF") {
        SetError(kErrRange);
        return false;
      }
      if (!ParseObsWord(words, pos, false, date, offset, &endText)) return false;
      int end = 0;
      DateToObs(date, offset, false, -1, outside, end);
      if (ErrorCode()) return false;
      if (end < start) {
        SetError(kErrRange);
        return false;
      }
      if (start < 0) {
        SetError(kErrOutsideRange);
        return false;
      }
      rangeText += startText + " " + endText + "  ";
      stretches.emplace_back(start, end);
      previousEnd = end;
    }
    for (auto [a, b] : stretches)
      for (int t = a; t <= b; ++t) marks[static_cast<size_t>(t)] = 1;
  }
  // The limits cover the whole page even for a short stretch, so ApplyCondition visits all marks;
  // SetUnchecked calls ClearMask afterwards.
  mask_.swap(marks);
  first_ = 0;
  last_ = obs_ - 1;
  rangeText.trim();
  return true;
}

// Reads one date with its optional offset and moves pos past all words used, which may be several.
// An integer offset is returned separately for DateToObs to add; an offset with a frequency is
// worked into the date here. Callers must have no standing error, since one would look like a
// failure of this word.
bool sample::ParseObsWord(const std::vector<vstring>& words, size_t& pos, bool first, DatePair& date, int& offset,
                          vstring* outText) {
  offset = 0;
  std::string word = words[pos++].str();
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Dashes of a year-month-day date belong to the date: the third one starts the offset.
  int dashes = 0;
  bool quoted = false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '.' || c == '/' || c == ':' || std::isalpha(static_cast<unsigned char>(c)) || c == ' ' || c == '+') break;
    if (c == '-') ++dashes;
  }
  size_t cut = std::string::npos;
  int seenDashes = 0;
  quoted = false;
  // The scan starts at 1 so that a leading sign is not taken for an offset. "1990-5" holds one
  // dash and splits into "1990" and "-5"; "1990-05-01-2" splits at its third dash into
  // "1990-05-01" and "-2"; "1990-05-01" stays whole.
  for (size_t i = 1; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '+') {
      cut = i;
      break;
    }
    if (c == '-') {
      ++seenDashes;
      if (dashes < 2 || seenDashes == 3) {
        cut = i;
        break;
      }
    }
  }
  std::string offsetText;
  if (cut != std::string::npos) {
    offsetText = word.substr(cut);
    word = word.substr(0, cut);
  } else if (pos < words.size() && (words[pos].at(0) == '+' || words[pos].at(0) == '-')) {
    // The offset may also stand as a word of its own, as in "1990 +2".
    offsetText = words[pos++].str();
  }
  auto is_operator = [](char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; };
  while (!offsetText.empty() && pos < words.size() &&
         (is_operator(offsetText.back()) || is_operator(words[pos].at(0)))) {
    // Words are joined while an operator stands on either side of the gap. In "1990 + 2 2000" the
    // offset grows from "+" to "+2" and stops before "2000", which is left for the next call.
    offsetText += words[pos++].str();
  }
  const vstring dateWord = unquote(vstring(word));
  std::string shiftText;
  const bool sectionRelative = structure_ && structure_->IsDatedIrregular() && structure_->SectionCount() > 1;
  date = ResolveDateWord(dateWord, first, sectionRelative);
  if (ErrorCode()) return false;
  if (!offsetText.empty()) {
    long value = 0;
    if (eval_integer_text(vstring(offsetText), value)) {
      offset = static_cast<int>(value);
    } else {
      // "+3M": a count of periods of another frequency moves the date itself.
      size_t i = 0;
      const bool negative = offsetText[0] == '-';
      if (offsetText[0] == '+' || offsetText[0] == '-') ++i;
      const size_t digits = i;
      while (i < offsetText.size() && std::isdigit(static_cast<unsigned char>(offsetText[i]))) ++i;
      int unit = 0;
      // A section mark has no calendar date to shift. The limit of nine digits keeps std::stoi
      // within int, as 999999999 still fits.
      if (date.day == kSectionMarkDay || i == digits || i - digits > 9 || !offset_frequency(offsetText.substr(i), unit)) {
        SetErrorText(kErrIllegalDate, vstring(), vstring(word + offsetText));
        return false;
      }
      // For "-3M" the digits start at 1 and end at 2, the unit comes from "M", and n is -3.
      const int n = std::stoi(offsetText.substr(digits, i - digits)) * (negative ? -1 : 1);
      // A month shift onto a day the month lacks keeps its last day: only leaving the calendar fails.
      DatePair shifted = date;
      shifted.Shift(unit, n);
      if (shifted.IsMissing()) {
        SetErrorText(kErrIllegalDate, vstring(), vstring(word + offsetText));
        return false;
      }
      freq_round_date(origin_, date, shifted, false, !first, nullptr);
      // The word keeps its frequency offset, so that the text applies the same way again.
      shiftText = offsetText;
    }
  }
  if (outText) {
    *outText = vstring(word) + vstring(shiftText);
    // The evaluated value is written, not the expression: "1990 + 2" is kept as "1990+2", and a
    // zero offset disappears. A negative number brings its own sign.
    if (offset > 0) *outText += vstring("+") + vstring(std::to_string(offset));
    else if (offset < 0) *outText += vstring(std::to_string(offset));
  }
  return true;
}

// Turns a word into a date: plain words are read in dateStyle_, and words with "@" are answered
// from the page structure or the clock. On failure it sets kErrIllegalDate and returns the missing
// pair, so callers test the error state.
DatePair sample::ResolveDateWord(const vstring& word, bool first, bool sectionRelative) {
  const std::string& w = word.str();
  DatePair date;
  if (w.empty() || w[0] != '@') {
    date = parse_date_text(origin_, word, first, dateStyle_);
    if (ErrorCode()) {
      SetErrorText(kErrIllegalDate, vstring(), word);
      return kMissingDatePair;
    }
    return date;
  }
  if (!structure_) {
    SetErrorText(kErrIllegalDate, vstring(), word);
    return kMissingDatePair;
  }
  if (w == "@FIRSTMAX") date = structure_->FirstMax();
  else if (w == "@FIRSTMIN") date = structure_->FirstMin();
  else if (w == "@LASTMAX") date = structure_->LastMax();
  else if (w == "@LASTMIN") date = structure_->LastMin();
  else if (w == "@FIRST") {
    const DatePair lo = structure_->FirstMin(), hi = structure_->FirstMax();
    // When sections begin on different dates no single date fits, so a mark is returned for
    // DateToObs to resolve per section: 1 in ms stands for the first observation and 2 for the
    // last. If the dates agree, the common date is used like a typed one.
    if (sectionRelative && (lo.day != hi.day || lo.ms != hi.ms)) return DatePair(kSectionMarkDay, 1);
    date = lo;
  } else if (w == "@LAST") {
    const DatePair lo = structure_->LastMin(), hi = structure_->LastMax();
    if (sectionRelative && (lo.day != hi.day || lo.ms != hi.ms)) return DatePair(kSectionMarkDay, 2);
    date = hi;
  } else if (w == "@NOW") {
    int day = -1, ms = -1;
    if (!date_parse(&day, &ms, "@now", -1, nullptr, false, false, nullptr, DateHintFromOrder(dateStyle_))) {
      SetErrorText(kErrIllegalDate, vstring(), word);
      return kMissingDatePair;
    }
    date = DatePair(day, ms);
  } else {
    SetErrorText(kErrIllegalDate, vstring(), word);
    return kMissingDatePair;
  }
  DatePair out;
  return freq_round_date(origin_, out, date, false, !first, nullptr);
}

// Finds the zero-based observation for a date plus offset, as a start or as an end. The result is
// 1 when no observation fits and 0 otherwise, but an illegal date also returns 0 and is told apart
// by the error state. outside is only ever raised here, never lowered, so callers can collect it
// over several pairs.
int sample::DateToObs(DatePair date, int offset, bool first, int section, bool& outside, int& obs) {
  const bool undatedPage = origin_.unit == FreqUndated;
  const bool mark = date.day == kSectionMarkDay;
  const bool observationNumber = date.day < 0 && date.ms >= 0 && !mark;
  // Observation numbers, which carry a negative day, belong to undated pages and calendar dates to
  // dated ones; a mix of the two is refused.
  if (!mark && (date.IsMissing() || undatedPage != observationNumber)) {
    SetErrorText(kErrIllegalDate, vstring(), date_to_string(date));
    obs = 0;
    return 0;
  }
  if (!structure_ || !structure_->IsDatedIrregular()) {
    bool moved = false;
    int n = freq_period_of(origin_, date, false, &moved) + offset;
    // A start before the page moves up to 0, but one past the end is returned as it is, so that
    // ParseRanges can reject it. Ends work the other way round: with 10 observations an end of 12
    // becomes 9, and a negative end returns 1.
    if (first) {
      if (n < 0) {
        n = 0;
        outside = true;
      }
      obs = n;
      return n >= obs_ ? 1 : 0;
    }
    if (moved) --n;
    obs = n;
    if (n < 0) return 1;
    if (n >= obs_) {
      obs = obs_ - 1;
      outside = true;
    }
    return 0;
  }
  int c = 0, d = obs_ - 1;
  // A section of -1 leaves the limits at the whole page.
  if (section >= 0 && !structure_->SectionRange(section, c, d)) {
    obs = -1;
    return 1;
  }
  if (d < c) {
    obs = -1;
    return 1;
  }
  int n = 0;
  if (mark) {
    // Behind a mark the offset counts observations, not periods: in a section holding 6 to 11,
    // "@LAST-2" is observation 9.
    n = (date.ms == 1 ? c : d) + offset;
  } else {
    // Offsets count periods of the frequency: the target period is searched for in the section.
    const int target = freq_period_of(origin_, date, false, nullptr) + offset;
    if (first) {
      // A start takes the first observation at or after the target and an end takes the last one
      // at or before it. With periods 3, 5 and 8 and a target of 4, the start is the observation
      // of period 5 and the end that of period 3, so a range that falls into a gap is empty.
      n = d + 1;
      for (int t = c; t <= d; ++t)
        if (structure_->ObsPeriod(t) >= target) {
          n = t;
          break;
        }
      if (n > d) {
        // obs_ for a start and -1 for an end are values no observation has; ParseRanges recognizes
        // both and leaves the section out.
        obs = obs_;
        return 1;
      }
      if (n == c && structure_->ObsPeriod(c) > target) outside = true;
    } else {
      n = c - 1;
      for (int t = d; t >= c; --t)
        if (structure_->ObsPeriod(t) <= target) {
          n = t;
          break;
        }
      if (n < c) {
        obs = -1;
        return 1;
      }
      if (n == d && structure_->ObsPeriod(d) < target) outside = true;
    }
  }
  // The searches above stay within the section, so these limits act on marks with offsets.
  // "@FIRST-1" in a section starting at 6 gives 5 and is moved back to 6 instead of reaching into
  // the section before.
  if (n < c) {
    n = c;
    outside = true;
  }
  if (n > d) {
    n = d;
    outside = true;
  }
  obs = n;
  return (n < 0 || n >= obs_) ? 1 : 0;
}

vstring sample::PairLabel(DatePair date, int offset, bool first) {
  if (date.day == kSectionMarkDay) {
    vstring out = date.ms == 1 ? "@first" : "@last";
    if (offset > 0) out += vstring("+") + vstring(std::to_string(offset));
    if (offset < 0) out += vstring(std::to_string(offset));
    return out;
  }
  bool outside = false;
  int obs = 0;
  if (DateToObs(date, offset, first, -1, outside, obs) != 0 && !first) obs = std::max(obs, 0);
  // The inner maximum keeps the upper bound at 0 on an empty page, because std::clamp needs its
  // bounds in order.
  return ObsLabel(std::clamp(obs, 0, std::max(obs_ - 1, 0)));
}

// Narrows the current mask by a condition and never adds an observation. The condition is replaced
// by its normalized text once it compiles; if compiling fails, the mask is untouched. With recount
// false the caller has to call ClearMask itself.
bool sample::ApplyCondition(vstring& condition, bool recount, bool tolerant) {
  if (ErrorCode()) return false;
  SampleConditionCompiler* compiler = sample_condition_compiler();
  if (!compiler || !page_) {
    SetErrorText(kErrIllegalSample, vstring(), vstring("IF ") + condition);
    return false;
  }
  std::unique_ptr<SampleCondition> compiled = compiler->Compile(*page_, condition, spec_, tolerant);
  if (!compiled) {
    if (!ErrorCode()) SetError(kErrIllegalSample);
    return false;
  }
  condition = compiled->NormalizedText();
  // An observation whose evaluation fails is excluded; the first failure is reported once.
  ErrorState firstFailure;
  for (int t = std::max(first_, 0); t <= last_ && t < obs_; ++t) {
    // Excluded observations are not evaluated, so a failure among them goes unreported.
    if (!mask_[t]) continue;
    const double v = compiled->ValueAt(t);
    if (ErrorCode()) {
      if (firstFailure.code == 0) SaveError(firstFailure);
      else ClearError();
      // The error is taken out of the global state before the loop goes on; otherwise the next
      // observation would look like a failure too.
      mask_[t] = 0;
      continue;
    }
    // Missing values and zero exclude; any other value, negative ones included, keeps the
    // observation.
    if (IsNA(v) || v == 0.0) mask_[t] = 0;
  }
  if (firstFailure.code != 0) {
    // The saved failure is put back so that its text can be fetched and cleared. It ends as a
    // status message, and the condition still counts as applied.
    RestoreError(firstFailure);
    vstring message;
    GetAndClearErrorText(message);
    show_status_message(message + " in sample IF condition.");
  }
  if (recount) ClearMask(true, true);
  DropCaches();
  return true;
}

// Combines the specification texts, not the masks, and applies the result through SetUnchecked.
bool sample::Intersect(const sample& other, const vstring& rest) {
  if (ErrorCode()) return false;
  display_.reset();
  vstring combined;
  const std::vector<vstring> words = spec_words(rest);
  const std::string& otherSpec = other.spec_.str();
  if (!words.empty() && words[0] == "IF") {
    vstring c(rest.str().substr(rest.str().find("IF") + 2));
    c.trim();
    const size_t at = find_if_keyword(otherSpec);
    if (at != std::string::npos) {
      vstring c1(otherSpec.substr(at + 4));
      c1.trim();
      // The brackets keep an OR inside either condition from binding wrongly: "1 9 IF X>1" with
      // "IF Y>2" gives "1 9 IF (X>1) AND (Y>2)".
      combined = vstring(otherSpec.substr(0, at + 4)) + "(" + c1 + ") AND (" + c + ")";
    } else {
      vstring head(otherSpec);
      head.trim();
      combined = head + " IF " + c;
    }
  } else {
    combined = other.spec_;
  }
  bool outside = false;
  return SetUnchecked(combined, outside);
}

// Applies the range part first without fallback, then the condition in a strict and, if needed, a
// tolerant attempt. Unlike SetUnchecked it accepts an empty text, which selects the whole page.
bool sample::SetStored(const vstring& text, int warn) {
  if (ErrorCode()) return false;
  if (freqCode_ == kFreqInvalidCode && page_) SetFreqSpec(page_->Frequency());
  display_.reset();
  vstring t(text);
  t.trim();
  t.uprnq();
  const size_t at = find_if_keyword(t.str());
  vstring range(at == std::string::npos ? t.str() : t.str().substr(0, at));
  range.trim();
  vstring condition(at == std::string::npos ? std::string() : t.str().substr(at + 4));
  condition.trim();
  if (range.isNull()) range = "@ALL";
  if (!Set(range, warn, false)) return false;
  tracked_ = true;
  if (condition.isNull()) return true;
  // Strictly first; a condition naming series that are gone selects nothing but is kept.
  vstring strictMessage;
  vstring applied = condition;
  const vstring saved = spec_;
  if (!ApplyCondition(applied, true, false)) {
    // The strict failure must be cleared before the second attempt, because ApplyCondition returns
    // at once on a standing error. Its text is kept for the warning below.
    GetAndClearErrorText(strictMessage);
    applied = condition;
    if (!ApplyCondition(applied, true, true)) {
      vstring message;
      GetAndClearErrorText(message);
      // When both attempts fail the sample becomes empty, yet spec_ keeps the full text, so the
      // condition is not lost.
      FillMask(0);
      ClearMask(true, true);
      spec_ = t;
      SetErrorText(kErrSampleError, vstring(), message);
      return false;
    }
  }
  // Set stored the range alone, so the condition is added to the text here.
  spec_ = saved + " IF " + applied;
  ClearMask(true, true);
  MarkModified();
  if (warn != 0 && count_ == 0 && !in_program()) {
    vstring box("WARNING: Sample contains no observations.");
    if (!strictMessage.isNull()) box += vstring("\n\n") + strictMessage + " in sample IF condition.";
    show_warning(box.optr());
  }
  return true;
}

// The stored text is returned as it is; the display form has its dates written as labels and is
// cached in display_, so code that changes spec_ has to reset or replace that cache.
vstring sample::GetSpec(bool display) {
  if (!display) return spec_;
  if (display_) return *display_;
  const std::vector<vstring> words = spec_words(spec_);
  vstring out;
  ErrorState saved;
  // The caller's error is set aside so that the checks below see failures of this parsing alone.
  // Such a failure falls back to the stored text, and the caller's error is put back at the end.
  SaveError(saved);
  if (!words.empty() && words[0] == "@ALL") {
    const DateSettings& s = CurrentDateSettings();
    const bool letter = s.frequencyDelimiter != 0;
    out = FormatObsDate(origin_, ObsDate(0, false), 0, s.dateOrder, letter) + " " +
          FormatObsDate(origin_, ObsDate(obs_ - 1, false), 0, s.dateOrder, letter);
    size_t pos = 1;
    if (pos < words.size()) {
      const size_t at = find_if_keyword(spec_.str());
      if (at != std::string::npos) out += vstring(spec_.str().substr(at));
    }
  } else {
    size_t pos = 0;
    while (pos < words.size() && !(words[pos] == "IF") && !ErrorCode()) {
      DatePair a, b;
      int oa = 0, ob = 0;
      if (!ParseObsWord(words, pos, true, a, oa, nullptr) || pos >= words.size()) break;
      if (!ParseObsWord(words, pos, false, b, ob, nullptr)) break;
      if (!out.isNull()) out += " ";
      out += PairLabel(a, oa, true) + " " + PairLabel(b, ob, false);
    }
    const size_t at = find_if_keyword(spec_.str());
    if (at != std::string::npos) out += vstring(spec_.str().substr(at));
  }
  if (ErrorCode()) out = spec_;
  RestoreError(saved);
  display_ = std::make_unique<vstring>(out);
  return out;
}

vstring sample::DisplaySpec(bool lower, const vstring& text) {
  vstring t = text.isNull() ? GetSpec(true) : text;
  const std::string& s = t.str();
  const size_t at = find_if_keyword(s);
  std::string head = s.substr(0, at), tail = at == std::string::npos ? std::string() : s.substr(at);
  const int code = FreqCode();
  const char letter = code == 11 ? 'S' : code == 12 ? 'Q' : code == 13 ? 'M' : 0;
  if (letter) {
    const bool useLetter = CurrentDateSettings().frequencyDelimiter != 0;
    bool quoted = false;
    // The bounds leave a character on both sides to test. With code 12, "1990:1" becomes "1990Q1"
    // when the letter is wanted, and "1990Q1" becomes "1990:1" when it is not.
    for (size_t i = 2; i + 1 < head.size(); ++i) {
      if (head[i] == '"') quoted = !quoted;
      const char c = head[i];
      if (quoted || !(c == ':' || c == '.' || c == letter)) continue;
      if (!std::isdigit(static_cast<unsigned char>(head[i - 1])) || !std::isdigit(static_cast<unsigned char>(head[i + 1])))
        continue;
      head[i] = useLetter ? letter : ':';
    }
  }
  vstring rest(tail);
  if (lower) rest.lwrnq();
  else rest.uprnq();
  return vstring(head) + rest;
}

vstring sample::NormalizedSpecText(const vstring& text) {
  const std::vector<vstring> words = spec_words(text);
  if (!words.empty() && words[0] == "@ALL") return text;
  const int order = CurrentDateSettings().dateOrder;
  vstring out;
  for (const vstring& word : words) {
    if (word == "IF") break;
    vstring w = word;
    const std::string& raw = word.str();
    const bool quoted = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
    const vstring bare = unquote(word);
    int numericParts = 0;
    bool inDigits = false;
    for (char c : bare.str()) {
      const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
      // Counts runs of digits: "3/4/1990" has three and may be rewritten, while "1990M5" has two
      // and stays, as it does not depend on the date order.
      if (digit && !inDigits) ++numericParts;
      inDigits = digit;
    }
    // A full date (day, month and year) written in another date order is written again.
    if (bare.at(0) != '@' && numericParts > 2 && dateStyle_ != order) {
      const DatePair d = parse_date_text(origin_, bare, true, dateStyle_);
      if (ErrorCode()) {
        ClearError();
      } else {
        w = FormatObsDate(origin_, d, 0, order, CurrentDateSettings().frequencyDelimiter != 0);
        if (quoted) w = vstring("\"") + w + "\"";
      }
    }
    if (!out.isNull()) out += " ";
    out += w;
  }
  const size_t at = find_if_keyword(text.str());
  if (at != std::string::npos) {
    vstring condition(text.str().substr(at + 4));
    condition.trim();
    out += vstring(" IF ") + condition;
  }
  return out;
}

void sample::NormalizeSpec() {
  display_.reset();
  // The old dateStyle_ is needed to read the dates, so it may change only after the text has been
  // rewritten.
  spec_ = NormalizedSpecText(spec_);
  dateStyle_ = CurrentDateSettings().dateOrder;
}

// Builds the header lines and shortens the shown ranges to the observations still in the mask.
// This is more than a query: a rebuilt text also replaces spec_ and display_. Gaps inside a
// stretch are not noticed, since just its ends are trimmed, and texts with an IF condition are
// left alone.
int sample::DescribeHeader(vstring* line1, vstring* line2, bool cases) {
  if (ErrorCode()) return 0;
  vstring text = GetSpec(true);
  int adjusted = 0;
  if (find_if_keyword(text.str()) == std::string::npos && !IsPanel()) {
    ErrorState saved;
    SaveError(saved);
    const std::vector<vstring> words = spec_words(spec_);
    vstring rebuilt;
    if (!words.empty() && words[0] == "@ALL") {
      int i = 0, j = obs_ - 1;
      while (i <= j && !mask_[i]) ++i;
      while (j >= i && !mask_[j]) --j;
      // With 10 observations and a mask holding 2 to 9, i stops at 2, so the sample counts as
      // adjusted and the text names observations 2 and 9.
      if (i != 0 || j != obs_ - 1) adjusted = 1;
      if (i <= j) rebuilt = ObsLabel(i) + " " + ObsLabel(j);
    } else {
      size_t pos = 0;
      while (pos < words.size() && !ErrorCode()) {
        DatePair a, b;
        int oa = 0, ob = 0;
        if (!ParseObsWord(words, pos, true, a, oa, nullptr) || pos >= words.size()) break;
        if (!ParseObsWord(words, pos, false, b, ob, nullptr)) break;
        bool outside = false;
        int i = 0, j = 0;
        DateToObs(a, oa, true, -1, outside, i);
        DateToObs(b, ob, false, -1, outside, j);
        if (ErrorCode()) break;
        // These limits keep the mask reads below inside the page; a start past the end makes i
        // greater than j, and both loops stop at once.
        i = std::max(i, 0);
        j = std::min(j, obs_ - 1);
        const int i0 = i, j0 = j;
        while (i <= j && !mask_[i]) ++i;
        while (j >= i && !mask_[j]) --j;
        if (i != i0 || j != j0) adjusted = 1;
        // A stretch with nothing left in the mask drops out of the text, although it still marks
        // the sample as adjusted.
        if (i <= j) {
          if (!rebuilt.isNull()) rebuilt += "  ";
          rebuilt += ObsLabel(i) + " " + ObsLabel(j);
        }
      }
    }
    if (ErrorCode()) {
      adjusted = 0;
    } else if (!rebuilt.isNull()) {
      text = rebuilt;
      spec_ = rebuilt;
      display_ = std::make_unique<vstring>(rebuilt);
    }
    RestoreError(saved);
  }
  if (find_if_keyword(text.str()) == std::string::npos && IsPanel() && structure_->IsDatedIrregular()) {
    ErrorState saved;
    SaveError(saved);
    const std::vector<vstring> words = spec_words(text);
    const DateSettings& settings = CurrentDateSettings();
    auto label = [&](DatePair d) { return FormatObsDate(origin_, d, 0, settings.dateOrder, settings.frequencyDelimiter != 0); };
    vstring rebuilt;
    bool rebuild = true;
    int pairAdjusted = 0;
    size_t pos = 0;
    while (rebuild && pos < words.size() && !ErrorCode()) {
      DatePair a, b;
      int oa = 0, ob = 0;
      if (!ParseObsWord(words, pos, true, a, oa, nullptr) || pos >= words.size()) break;
      if (!ParseObsWord(words, pos, false, b, ob, nullptr)) break;
      // Offsets and section marks name different dates in each section: the text stays.
      if (oa != 0 || ob != 0 || a.day == kSectionMarkDay || b.day == kSectionMarkDay) {
        rebuild = false;
        break;
      }
      // One pair covers all sections, so it is shortened to the earliest and the latest included
      // date found in any of them.
      DatePair earliest = kMissingDatePair, latest = kMissingDatePair;
      for (int sct = 0; sct < structure_->SectionCount(); ++sct) {
        bool outside = false;
        int i = 0, j = 0;
        // A nonzero result means the section has no observation for this side of the pair, so it
        // has no say in the dates.
        if (DateToObs(a, 0, true, sct, outside, i) != 0 || DateToObs(b, 0, false, sct, outside, j) != 0) continue;
        while (i <= j && !mask_[i]) ++i;
        while (j >= i && !mask_[j]) --j;
        if (i > j) continue;
        const DatePair di = ObsDate(i, false), dj = ObsDate(j, true);
        auto before = [](DatePair x, DatePair y) { return x.day != y.day ? x.day < y.day : x.ms < y.ms; };
        if (earliest.IsMissing() || before(di, earliest)) earliest = di;
        if (latest.IsMissing() || before(latest, dj)) latest = dj;
      }
      if (earliest.IsMissing() || latest.IsMissing()) {
        pairAdjusted = 1;
        continue;
      }
      if (earliest.day != a.day || earliest.ms != a.ms || latest.day != b.day || latest.ms != b.ms) pairAdjusted = 1;
      if (!rebuilt.isNull()) rebuilt += "  ";
      rebuilt += label(earliest) + " " + label(latest);
    }
    if (!ErrorCode() && rebuild && !rebuilt.isNull()) {
      // The adjustment is reported only together with a rebuilt text; if the text stays, the
      // header does not say adjusted.
      adjusted = pairAdjusted;
      text = rebuilt;
      spec_ = rebuilt;
      display_ = std::make_unique<vstring>(rebuilt);
    }
    RestoreError(saved);
  }
  if (line1) *line1 = vstring("Sample") + (adjusted ? " (adjusted)" : "") + ": " + text;
  if (line2)
    *line2 = vstring(cases ? "Included cases: " : "Included observations: ") + vstring(std::to_string(count_)) +
             (adjusted ? " after adjustments" : "");
  return adjusted;
}
