/*
 * Carries out the commands, row selections, conversions and record storage of a text vector.
 * HandleCommand receives a procedure code and passes it to Fill, ResizeCommand or the label
 * setters, while GetAttribute turns row arguments into 0-based positions for SelectRows or
 * DropRows. Texts are stored through fstringArray::Set, which can widen the vector up to 8000
 * bytes. Failures go to the shared error state, and the operations that build or change vectors
 * from commands return early while an error is pending. Write and read_alpha_vector_record must
 * agree on the order and size of the record's fields.
 */
#include "data/workfile/series/alpha_vector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/command.h"

namespace {

// The keyword table maps command words to these codes, and MethodOptions and HandleCommand switch
// on them, so a new procedure needs an entry in all three.
enum AlphaVectorProc : int {
  kProcFill = 1,
  kProcSetRowLabels = 201,
  kProcClearRowLabels = 202,
  kProcShowLabels = 203,
  kProcClearColumnLabels = 204,
  kProcSetColumnLabels = 205,
  kProcResize = 208,
};

// The two members GetAttribute answers itself; other codes go on to LabelMatrix.
enum AlphaVectorMember : int {
  kMemberRow = 1683,
  kMemberDropRow = 1686,
};

// A procedure that leaves no view to show.
constexpr int kNoViewCode = 200;
// Label texts carry their values from files newer than this version.
constexpr int32_t kLabelsFromVersion = 801079;

const KeywordEntry kAlphaVectorKeywords[] = {
    {"FILL", 0, kProcFill, 0},
    {"SETROWLABELS", 0, kProcSetRowLabels, 0},
    {"CLEARROWLABELS", 0, kProcClearRowLabels, 0},
    {"SHOWLABELS", 0, kProcShowLabels, 0},
    {"CLEARCOLLABELS", 0, kProcClearColumnLabels, 0},
    {"SETCOLLABELS", 0, kProcSetColumnLabels, 0},
    {"RESIZE", 0, kProcResize, 0},
};
const KeywordTable kAlphaVectorTable{kAlphaVectorKeywords, static_cast<int>(std::size(kAlphaVectorKeywords))};

// A word without its surrounding double quotes; a doubled quote inside counts as one.
vstring unquoted(const vstring& word) {
  std::string t = word.str();
  // The length test keeps a lone quote, which is both first and last character, from being taken
  // for a pair.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    t = t.substr(1, t.size() - 2);
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
      out += t[i];
      // Skips the second quote of a pair: "a""b" loses its outer quotes and becomes a"b.
      if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') ++i;
    }
    t = out;
  }
  return vstring(t);
}

// Accepts what strtol consumes to the end, so "-3" passes and "12a" does not. Empty text is
// refused first, since strtol would stop at its end and it would pass as 0. out may be changed
// even when the result is false.
bool whole_number(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// The first `limit` words of a label text must each hold something besides their quotes
// (error 2969 with the quoted word).
bool labels_valid(const vstring& text, int limit) {
  command words(text);
  for (int i = 0; i < limit; ++i) {
    const vstring word = words.word();
    // Fewer words than the limit are accepted; only the words present are checked.
    if (word.isNull()) return true;
    if (unquoted(word).str().empty()) {
      SetErrorText(kErrBadLabel, word, "");
      return false;
    }
  }
  return true;
}

}  // namespace

// A width of at least 1 gives each row storage from the start, even for a Set that may not widen.
vecAlpha::vecAlpha(int count, int width) : LabelMatrix(0), fstringArray(std::max(count, 0), std::max(width, 1)) {}

vecAlpha::vecAlpha(const vecAlpha& other) : LabelMatrix(0), fstringArray() { fstringArray::CopyFrom(other); }

const ClassDescriptor& vecAlpha::ClassInfo() const {
  static const ClassDescriptor info{&kAlphaVectorTable, nullptr, nullptr, 810, "", nullptr, nullptr, 108};
  return info;
}

// Takes the column first and counts from 0, but the message names the row first and counts from 1:
// col 1, row 4 is reported as "(5,2)".
bool vecAlpha::CheckIndex(int col, int row, bool report) const {
  if (col == 0 && row >= 0 && row < Count()) return true;
  if (report)
    SetErrorText(kErrInvalidIndex, "(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ")",
                 "vecAlpha " + GetName());
  return false;
}

bool vecAlpha::CheckRow(int row, bool report) const {
  if (row >= 0 && row < Count()) return true;
  if (report) SetErrorText(kErrInvalidIndex, " Row " + std::to_string(row + 1), "vecAlpha " + GetName());
  return false;
}

// Widen is not overridden here, so the maximum alpha length setting does not apply. Text beyond
// 8000 bytes is cut without an error, as Set asks for no report.
void vecAlpha::SetString(int row, const vstring& text) {
  MarkModified();
  Set(row, text, true);
}

int vecAlpha::CountNonEmpty() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n += IsEmptyAt(i) ? 0 : 1;
  return n;
}

// Takes over the other vector's count and width along with its texts; the labels of this vector
// stay.
void vecAlpha::CopyTextsFrom(const vecAlpha& other) {
  fstringArray::CopyFrom(other);
  MarkModified();
}

void vecAlpha::FillAll(const vstring& text) {
  // Discards the old texts and their width, so the new width follows the fill text alone.
  SetSize(Count(), std::max(text.len(), 1));
  for (int i = 0; i < Count(); ++i) Set(i, text, true);
  MarkModified();
}

bool vecAlpha::ResizeRows(int n) {
  if (ErrorCode()) return false;
  if (n < 0) {
    SetError(kErrNonPositiveDimension);
    return false;
  }
  // An unchanged count returns before MarkModified, so the object does not count as changed.
  if (n == Count()) return true;
  Resize(n);
  MarkModified();
  return true;
}

vecAlpha* vecAlpha::Concat(const vecAlpha& other, vecAlpha* target) const {
  if (ErrorCode()) return nullptr;
  if (other.Count() != Count()) {
    SetError(kErrMismatchedSize);
    return nullptr;
  }
  // A new vector starts one byte wide and is widened by Set as longer joined texts arrive.
  vecAlpha* out = target ? target : new vecAlpha(Count(), 1);
  // Read both sides first: the target may be one of them.
  for (int i = 0; i < Count(); ++i) {
    const vstring joined = Get(i) + other.Get(i);
    out->Set(i, joined, true);
  }
  out->MarkModified();
  return out;
}

vecAlpha* vecAlpha::ConcatText(const vstring& text, vecAlpha* target) const {
  if (ErrorCode()) return nullptr;
  vecAlpha* out = target ? target : new vecAlpha(Count(), 1);
  // Matches the target's row count first, because Set ignores rows outside the array. When the
  // target is this vector the counts already agree, and each joined text is built before its row
  // is overwritten.
  if (out->Count() != Count()) out->Resize(Count());
  for (int i = 0; i < Count(); ++i) {
    const vstring joined = Get(i) + text;
    out->Set(i, joined, true);
  }
  out->MarkModified();
  return out;
}

seriesAlpha* vecAlpha::ToAlphaSeries(const sample& smpl, int lag, seriesAlpha* target) const {
  if (ErrorCode()) return nullptr;
  if (lag != 0) {
    SetError(kErrLagInConversion);
    return nullptr;
  }
  workfile* page = smpl.Page();
  if (!page) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  // Lists the included observations so that row r goes to the r-th of them. If the sample holds
  // observations 2, 5 and 7, two rows go to 2 and 5, and 7 keeps its text. The count is checked
  // before a new series is created or the target touched.
  std::vector<int> observations;
  for (int i = 0; i < page->ObsCount(); ++i)
    if (smpl.IsIncluded(i)) observations.push_back(i);
  if (Count() > static_cast<int>(observations.size())) {
    SetErrorText(kErrNotSampleLength, GetName(), "");
    return nullptr;
  }
  seriesAlpha* out = target ? target : new seriesAlpha(*page, 1024);
  // Does not widen: a text longer than the target's width is cut, at 1024 bytes for a new series.
  for (int row = 0; row < Count(); ++row) out->Set(observations[static_cast<size_t>(row)], Get(row), false);
  out->MarkModified();
  return out;
}

// Texts are collected first because the number of rows is known only after empty ones are skipped.
// Rows therefore close up and do not keep observation positions. With lag -1, observation i
// contributes the text of i - 1. The caller owns the result.
vecAlpha* vecAlpha::FromAlphaSeries(const seriesAlpha& alpha, const sample& smpl, int lag) {
  if (ErrorCode()) return nullptr;
  workfile* page = alpha.Page();
  std::vector<vstring> texts;
  for (int i = 0; page && i < page->ObsCount(); ++i) {
    if (!smpl.IsIncluded(i) || !page->HasObs(i, lag)) continue;
    const vstring text = alpha.GetText(i + lag);
    if (!text.isNull() && !text.str().empty()) texts.push_back(text);
  }
  if (texts.empty()) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  auto* out = new vecAlpha(static_cast<int>(texts.size()), 1);
  for (size_t row = 0; row < texts.size(); ++row) out->Set(static_cast<int>(row), texts[row], true);
  return out;
}

// Rows come in the order given and may repeat: {2, 0, 2} gives three rows. Row labels are not
// carried over, unlike in DropRows.
vecAlpha* vecAlpha::SelectRows(const std::vector<int>& rows) const {
  if (ErrorCode()) return nullptr;
  if (rows.empty() || rows.front() < 0 || rows.front() >= Count()) {
    SetError(kErrIndexRange);
    return nullptr;
  }
  auto* out = new vecAlpha(static_cast<int>(rows.size()), 1);
  for (size_t j = 0; j < rows.size(); ++j) out->Set(static_cast<int>(j), Get(rows[j]), true);
  return out;
}

vecAlpha* vecAlpha::DropRows(std::vector<int> rows) const {
  if (ErrorCode()) return nullptr;
  // Sorting lets the range check look at the two ends only, and lets one index k walk along with
  // the rows. Duplicates must go, as k would stick on the second copy and later rows would be
  // kept. With five rows, {3, 1, 3} becomes {1, 3} and rows 0, 2 and 4 remain.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (!rows.empty() && (rows.front() < 0 || rows.back() >= Count())) {
    SetError(kErrIndexRange);
    return nullptr;
  }
  std::vector<int> kept;
  for (int r = 0, k = 0; r < Count(); ++r) {
    if (k < static_cast<int>(rows.size()) && rows[static_cast<size_t>(k)] == r) ++k;
    else kept.push_back(r);
  }
  auto* out = new vecAlpha(static_cast<int>(kept.size()), 1);
  std::string labels;
  for (size_t j = 0; j < kept.size(); ++j) {
    out->Set(static_cast<int>(j), Get(kept[j]), true);
    if (HasRowLabels()) {
      std::string label = RowLabel(kept[j], false).str();
      // Labels are joined with spaces into one text, so a label containing a space is quoted to
      // remain one word.
      if (label.find(' ') != std::string::npos) label = "\"" + label + "\"";
      labels += (j ? " " : "") + label;
    }
  }
  if (HasRowLabels()) out->SetRowLabels(labels.c_str());
  if (HasColumnLabels()) out->SetColumnLabels(ColumnLabels().str().c_str());
  return out;
}

MemberResult& vecAlpha::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  if (code != kMemberRow && code != kMemberDropRow) return LabelMatrix::GetAttribute(result, word, argument, code);
  result.Clear();
  if (ErrorCode()) return result;
  // The argument arrives as comma-separated words: numbers are 1-based rows, others row labels.
  std::vector<int> rows;
  command words(argument, ',');
  for (vstring w = words.word(); !w.isNull() && !ErrorCode(); w = words.word()) {
    // whole_number refuses trailing spaces, so without the trim "3 " would be looked up as a
    // label.
    w.trim();
    long n = 0;
    // "3" becomes position 2. Clamping before the narrowing keeps huge numbers from wrapping into
    // valid rows, and 0 or less ends up negative, out of range. A number in quotes is not a whole
    // number here and is looked up as a label.
    rows.push_back(whole_number(w.str(), n) ? static_cast<int>(std::clamp<long>(n, -1, 0x7FFFFFFF)) - 1
                                            : RowIndex(unquoted(w), true));
  }
  if (ErrorCode()) return result;
  vecAlpha* made = code == kMemberRow ? SelectRows(rows) : DropRows(rows);
  // The result takes ownership of the new vector; after an error it stays cleared.
  if (made) {
    result.kind = MemberResult::Kind::Object;
    result.value.reset(made);
  }
  return result;
}

// The counterpart of ConcatText with the text in front. Each joined text is built before Set, so
// the target may be the vector itself.
vecAlpha* ConcatTextFirst(const vstring& text, const vecAlpha& vector, vecAlpha* target) {
  if (ErrorCode()) return nullptr;
  vecAlpha* out = target ? target : new vecAlpha(vector.Count(), 1);
  if (out->Count() != vector.Count()) out->Resize(vector.Count());
  for (int i = 0; i < vector.Count(); ++i) {
    const vstring joined = text + vector.Get(i);
    out->Set(i, joined, true);
  }
  out->MarkModified();
  return out;
}

void vecAlpha::Fill(const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return;
  const bool loop = options.Has("l");
  size_t first = 0;
  if (options.Has("o")) {
    const std::string value = options.Value("o");
    long n = 0;
    if (!whole_number(value, n)) {
      SetErrorText(kErrBadRow, "\"" + value + "\"", "");
      return;
    }
    // The row is held unsigned: 0 and negative rows lie past the end.
    first = n >= 1 ? static_cast<size_t>(n - 1) : static_cast<size_t>(-1);
  }
  // Also catches a vector without rows, where even the first row is past the end.
  if (first >= static_cast<size_t>(Count())) {
    SetError(kErrBadIndex);
    return;
  }
  command words(text);
  // Blank text is a request to empty the rows from the first one on, so running out of words must
  // not end the loop below in that case.
  const bool textEmpty = text.str().find_first_not_of(' ') == std::string::npos;
  for (int row = static_cast<int>(first); row < Count(); ++row) {
    vstring word = words.word();
    if (word.isNull() && !textEmpty) {
      // With five rows and the text "a b", "L" gives a, b, a, b, a by starting the words over.
      // Without it, rows 3 to 5 keep their texts.
      if (!loop) break;
      words = text;
      word = words.word();
    }
    Set(row, unquoted(word), true);
  }
  MarkModified();
}

void vecAlpha::ResizeCommand(const vstring& argument) {
  if (ErrorCode()) return;
  command words(argument);
  const vstring first = words.word();
  if (first.isNull()) {
    SetError(kErrEmptyRangeSpec);
    return;
  }
  long n = -1;
  // Resets n because a failed parse may leave a value in it: "5x" would otherwise resize to 5. The
  // -1 makes ResizeRows report its error for negative counts.
  if (!whole_number(first.str(), n)) n = -1;
  ResizeRows(static_cast<int>(std::clamp<long>(n, -1, 0x7FFFFFFF)));
}

const OptionTable& vecAlpha::MethodOptions(int code) const {
  switch (code) {
    case kProcFill: return kFillOptions;
    case kProcResize:
    case kProcSetRowLabels:
    case kProcSetColumnLabels:
    case kProcClearRowLabels:
    case kProcClearColumnLabels:
    case kProcShowLabels: return kNoOptions;
    default: return nobject::MethodOptions(code);
  }
}

// code is both input and output: each procedure handled here replaces it with kNoViewCode and
// returns null. Other codes are left to nobject.
object* vecAlpha::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kProcFill:
      Fill(options, text);
      code = kNoViewCode;
      return nullptr;
    case kProcResize:
      ResizeCommand(text);
      code = kNoViewCode;
      return nullptr;
    case kProcSetRowLabels:
    case kProcSetColumnLabels: {
      // Must be read before code is overwritten on the next line.
      const bool rows = code == kProcSetRowLabels;
      code = kNoViewCode;
      // Checks as many labels as there are rows, or one for the single column. A bad label leaves
      // the old labels in place and the object unmodified.
      if (!labels_valid(text, rows ? Count() : 1)) return nullptr;
      if (rows) SetRowLabels(text.str().c_str());
      else SetColumnLabels(text.str().c_str());
      MarkModified();
      return nullptr;
    }
    case kProcClearRowLabels:
    case kProcClearColumnLabels:
      (code == kProcClearRowLabels ? rowLabels_ : columnLabels_).reset();
      code = kNoViewCode;
      MarkModified();
      return nullptr;
    case kProcShowLabels: {
      code = kNoViewCode;
      long mode = 0;
      vstring word = command(text).word();
      // A missing or non-numeric word is an error; 0 hides the labels and other numbers show them.
      if (!whole_number(word.str(), mode)) {
        SetError(kErrLabelMode);
        return nullptr;
      }
      SetShowLabels(mode != 0);
      MarkModified();
      return nullptr;
    }
    default:
      return nobject::HandleCommand(code, options, text);
  }
}

// Shrinking changes this object's own width, not just the stored copy. The texts are then laid out
// as count x width bytes padded with zeros, and follow the fields as the record's data.
void vecAlpha::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  // Stored no wider than its longest text.
  ShrinkToFit(1);
  if (ErrorCode()) return;
  const int width = std::max(Width(), 1);
  const int count = Count();
  std::vector<char> texts(static_cast<size_t>(count) * width, '\0');
  for (int i = 0; i < count; ++i) {
    const std::string t = Get(i).str();
    std::memcpy(&texts[static_cast<size_t>(i) * width], t.data(), std::min<size_t>(t.size(), width));
  }
  // The size adds up the fields put below: 2 bytes of width, 4 of count, a header for each of the
  // two label texts and 1 for the show flag.
  diskBuffer buffer(file, kRecAlphaVector, 2 + 4 + 2 * kEntryHeader64Bytes + 1);
  buffer.PutShort(static_cast<int16_t>(width), "max str len");
  buffer.PutInt(count, "count");
  ObjEntry rowHeader, colHeader;
  const vstring rows = RowLabels(), cols = ColumnLabels();
  buffer.PutString(rowHeader, &rows, false, "row labels");
  buffer.PutString(colHeader, &cols, false, "col labels");
  buffer.PutChar(ShowLabels() ? 1 : 0, "display labels");
  if (ErrorCode()) return;
  file.WriteEntry(&entry, kRecAlphaVector, &buffer, buffer.RecordSize(), texts.data(),
                  static_cast<int64_t>(texts.size()), static_cast<int64_t>(texts.size()), false);
}

object* read_alpha_vector_record(diskBuffer& buffer, workIOFile& file, bool) {
  const int width = static_cast<uint16_t>(buffer.GetShort("max str len"));
  const int32_t count = buffer.GetInt("count");
  if (ErrorCode()) return nullptr;
  vstring rows, cols;
  uint8_t show = 1;
  // Older records have no label fields, so their labels stay empty and the show flag stays 1.
  if (file.Version() > kLabelsFromVersion) {
    rows = buffer.GetText("row labels");
    cols = buffer.GetText("col labels");
    show = buffer.GetChar("display labels", 1);
    if (ErrorCode()) return nullptr;
  }
  // The product is taken in 64 bits with a negative count raised to 0, and is tested before
  // anything is allocated. Three rows of width 5 give 15 bytes.
  const uint64_t expected = static_cast<uint64_t>(std::max(count, 0)) * static_cast<uint64_t>(width);
  if (width < 1 || width > kMaxAlphaWidth || count < 0 || expected > static_cast<uint64_t>(kMaxRecordBytes)) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  std::vector<char> texts(static_cast<size_t>(expected), '\0');
  if (buffer.Keyed()) {
    // The keyed form keeps the texts' bytes under "data".
    IOSpecification& spec = file.Spec();
    int64_t stored = 0;
    if (spec.HasMember("data") && spec.EnterMember("data", true)) {
      stored = spec.ElementCount();
      spec.LeaveMember();
    }
    if (ErrorCode()) return nullptr;
    // A missing "data" member leaves stored at 0, which passes only when no bytes are expected.
    if (static_cast<uint64_t>(stored) != expected) {
      SetError(kErrBadWorkfile);
      return nullptr;
    }
    if (stored && spec.ReadField(FieldKind::Bytes, texts.data(), stored, "data", nullptr) != stored && !ErrorCode())
      SetError(kErrBadWorkfile);
    if (ErrorCode()) return nullptr;
  } else {
    // A record without a data length holds count x width bytes.
    const ObjEntry& e = buffer.Entry();
    const uint64_t length = e.extraLength ? e.extraLength : expected;
    if (length != expected) {
      SetError(kErrBadWorkfile);
      return nullptr;
    }
    // The record length includes the text data, so the difference is where the texts begin: with
    // length 60 and 15 bytes of data they start 45 bytes into the record.
    const uint64_t fields = static_cast<uint64_t>(e.length) - e.extraLength;
    if (!file.CheckSpan(e.position + fields, length)) return nullptr;
    if (length && !file.ReadAt(e.position + fields, length, texts.data(), nullptr)) return nullptr;
  }
  auto v = std::make_unique<vecAlpha>(count, width);
  for (int i = 0; i < count; ++i) {
    const char* p = &texts[static_cast<size_t>(i) * width];
    // The vector was created with the record's width, so each text fits and no widening is needed.
    v->Set(i, vstring(p, static_cast<int>(strnlen(p, static_cast<size_t>(width)))), false);
  }
  if (!rows.isNull() && !rows.str().empty()) v->SetRowLabels(rows.str().c_str());
  if (!cols.isNull() && !cols.str().empty()) v->SetColumnLabels(cols.str().c_str());
  v->SetShowLabels(show != 0);
  return v.release();
}
