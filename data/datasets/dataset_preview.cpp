/*
 * Reads the head of an external table into memory as text and serves it cell by cell to a grid.
 * Refresh compares the settings with those behind the last load and calls Load when they differ;
 * Load opens the table, takes the column descriptions, stores header and data rows through
 * AppendCell and closes the table again. Getters such as ColumnWidth and CellText give real values
 * only once state_ is kPreviewLoaded. Cells lie back to back with their length in front, so
 * CellText walks along a row and keeps a cursor that makes left-to-right reading cheap.
 */
#include "data/datasets/dataset_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/errors/error_state.h"
#include "data/datasets/dataset.h"
#include "libs/common/calendar/calendar_core.h"
#include "libs/common/calendar/date_repr.h"

namespace {

constexpr size_t kLengthBytes = sizeof(uint32_t);
// A bound in bytes on the space reserved ahead of reading; the cell buffer can still grow past it.
constexpr size_t kReserveCap = 4000000;

std::string number_cell(double v) {
  if (std::isnan(v)) return "NA";
  char text[32];
  // Digits are dropped until the text fits 12 characters: -1/3 takes 13 characters with ten
  // digits, so it is shown with nine as -0.333333333.
  for (int digits = 10; digits >= 1; --digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strlen(text) <= 12) break;
  }
  return text;
}

std::string date_cell(double v) {
  if (std::isnan(v)) return "NA";
  const tabrix::cal::CalDate d = tabrix::cal::date_split_ms(v);
  if (d.day < 0) return "NA";
  int y = 0, m = 0, dd = 0;
  tabrix::cal::date_ymd(d.day, y, m, dd);
  char text[32];
  // A time part appears only after midnight, and fractions of a second are cut: 45296789 ms gives
  // 12:34:56.
  if (d.ms > 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, m, dd, d.ms / 3600000, d.ms / 60000 % 60,
                  d.ms / 1000 % 60);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, dd);
  return text;
}

}  // namespace

std::string hex_dump_cell(const unsigned char* bytes, int n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
    out += ' ';
    // One condition covers both cases, so a last byte that is also an eighth byte adds a single
    // blank. The bytes 41 0A give "41 0A  A.".
    if ((i + 1) % 8 == 0 || i == n - 1) out += ' ';
  }
  for (int i = 0; i < n; ++i) out += bytes[i] < 32 ? '.' : static_cast<char>(bytes[i]);
  return out;
}

int DsDataPreview::TableCount() {
  int count = 0;
  // The call does not go through ds_check, so a failure shows up here only as a count of 0.
  return tbio::DsGetTableCount(dataset_, &count) == 0 ? count : 0;
}

int DsDataPreview::DefaultTable() {
  int index = 0;
  return tbio::DsGetDefaultTable(dataset_, &index) == 0 ? index : 0;
}

bool DsDataPreview::TableInfo(int index, std::string* name, std::string* description) {
  char n[256] = {0}, d[256] = {0};
  int kind = 0;
  if (!ds_check(tbio::DsGetTableInfo(dataset_, n, sizeof n, d, sizeof d, &kind, index))) return false;
  // Both buffers are ended by hand in case a long text fills them. Either output pointer may be
  // null, and on failure neither string is touched.
  n[sizeof n - 1] = d[sizeof d - 1] = '\0';
  if (name) *name = n;
  if (description) *description = d;
  return true;
}

int DsDataPreview::ColumnWidth(int column) const {
  return Loaded() && column >= 0 && column < columns_ ? widths_[static_cast<size_t>(column)] : -1;
}

void DsDataPreview::SetColumnKind(int column, int kind) {
  if (column < 0 || column >= static_cast<int>(kinds_.size())) return;
  kinds_[static_cast<size_t>(column)] = Loaded() ? static_cast<uint8_t>(kind) : 0;
}

int DsDataPreview::ColumnKind(int column) const {
  return Loaded() && column >= 0 && column < static_cast<int>(kinds_.size()) ? kinds_[static_cast<size_t>(column)] : 0;
}

char DsDataPreview::ColumnAlignment(int column) const {
  // Raw lines are left-aligned whatever the column kind; otherwise every kind except text goes to
  // the right, unsupported columns included.
  return Loaded() && !(lastFlags_ & kPreviewRawLines) && ColumnKind(column) != kColumnText ? 'R' : 'L';
}

void DsDataPreview::Clear() {
  cells_.clear();
  rowStarts_.clear();
  widths_.clear();
  kinds_.clear();
  state_ = kPreviewEmpty;
  columns_ = -1;
  rows_ = 0;
  // A cursor row of -1 matches no valid row, so the next CellText starts from rowStarts_ and not
  // from an offset into the old buffer.
  cursorRow_ = cursorColumn_ = -1;
}

void DsDataPreview::AppendCell(const char* bytes, size_t length) {
  const uint32_t n = static_cast<uint32_t>(length);
  const size_t at = cells_.size();
  // The text "abc" takes 8 bytes: 4 for the length, 3 for the text and 1 for the NUL. The length
  // is copied with memcpy because a cell can start at any offset, aligned or not.
  cells_.resize(at + kLengthBytes + length + 1);
  std::memcpy(cells_.data() + at, &n, kLengthBytes);
  if (length) std::memcpy(cells_.data() + at + kLengthBytes, bytes, length);
  cells_[at + kLengthBytes + length] = '\0';
}

// The pointer leads into cells_ and holds until the next load changes that buffer. Bytes after an
// embedded NUL can't be seen through it, though the stored length counts them.
const char* DsDataPreview::CellText(int row, int column) {
  if (!Loaded()) return nullptr;
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return "";
  size_t p;
  int c;
  // The next cell to the right of the last one served is one step away; any other request, even
  // for the same cell again, walks from the start of its row.
  if (row == cursorRow_ && column == cursorColumn_ + 1) {
    p = cursor_;
    c = cursorColumn_;
    uint32_t n = 0;
    std::memcpy(&n, cells_.data() + p, kLengthBytes);
    p += kLengthBytes + n + 1;
    ++c;
  } else {
    p = rowStarts_[static_cast<size_t>(row)];
    c = 0;
  }
  for (; c < column; ++c) {
    uint32_t n = 0;
    std::memcpy(&n, cells_.data() + p, kLengthBytes);
    p += kLengthBytes + n + 1;
  }
  cursor_ = p;
  cursorRow_ = row;
  cursorColumn_ = column;
  return cells_.data() + p + kLengthBytes;
}

void DsDataPreview::Refresh(AsciiSpec& settings, int flags, int maxRows) {
  const std::string options = settings.ToOptionString(flags);
  const int mask = kPreviewRawLines | kPreviewRawNames | kPreviewRawFields;
  // The three raw flags are compared apart from the option string because Load builds different
  // headers or cells for them.
  if (cached_.empty() || options != cached_ || (flags & mask) != (lastFlags_ & mask))
    Load(options, flags, maxRows, std::max(settings.HeaderCount(), 0));
  if (!ErrorCode() && Loaded()) {
    // The settings take over what the library reported, and cached_ is written from them in that
    // form. Comparing with the string first passed in would make a setting filled in by the
    // library look like a change and load the table again.
    settings.FromOptionString(reported_, flags);
    cached_ = settings.ToOptionString(flags);
  }
}

void DsDataPreview::Load(const std::string& options, int flags, int maxRows, int headerCount) {
  state_ = kPreviewLoading;
  ++loads_;
  // A failed open returns before Clear, so the old cells stay in memory, but the failed state
  // hides them from CellText and the column getters.
  if (!ds_check(tbio::DsOpenTable(dataset_, options.c_str(), 0, 0))) {
    state_ = kPreviewFailed;
    return;
  }
  Clear();
  // Clear has just set the state to empty, so it is put back to loading.
  state_ = kPreviewLoading;
  loaded_ = options;
  lastFlags_ = flags;
  const bool rawLines = flags & kPreviewRawLines, rawNames = flags & kPreviewRawNames,
             rawFields = flags & kPreviewRawFields, hexView = flags & kPreviewHexView;
  bool ok = false;
  // The body runs once; the loop is there so that each break lands on the common end, where the
  // state is set and the table closed.
  do {
    char info[2048] = {0};
    int time = -1;
    if (!ds_check(tbio::DsGetOpenTableInfo(dataset_, info, sizeof info, &time))) break;
    info[sizeof info - 1] = '\0';
    reported_ = info;
    int count = 0;
    if (!ds_check(tbio::DsGetVarCount(dataset_, &count))) break;
    columns_ = count;
    widths_.assign(static_cast<size_t>(count), 0);
    kinds_.assign(static_cast<size_t>(count), 0);
    std::vector<std::string> headers(static_cast<size_t>(count));
    std::vector<int> declared(static_cast<size_t>(count), 0);
    int widest = 0;
    bool failed = false;
    for (int k = 0; k < count && !failed; ++k) {
      char name[256] = {0}, description[256] = {0};
      value_spec spec = fresh_value_spec(0, -1);
      if (!ds_check(tbio::DsGetVar(dataset_, k, name, sizeof name, description, sizeof description, nullptr, 0, &spec))) {
        failed = true;
        break;
      }
      name[255] = description[255] = '\0';
      int kind = kColumnUnsupported, width = -1;
      tbio::DsDecodeVarFormat(&kind, &width, &spec);
      std::string header;
      // With raw names a column lacking a name or a description gets a single line; otherwise the
      // header has two lines, either of which may be empty.
      if (rawNames) header = *name && *description ? std::string(name) + "\n" + description : *name ? name : description;
      else header = std::string(name) + "\n" + description;
      headers[static_cast<size_t>(k)] = header;
      kinds_[static_cast<size_t>(k)] = static_cast<uint8_t>(kind);
      declared[static_cast<size_t>(k)] = width;
      // Only the declared widths of text and unsupported columns count; numbers and dates stand
      // for 30, and an unknown width of -1 becomes 0.
      const int display = kind == kColumnText || kind == kColumnUnsupported ? std::max(width, 0) : 30;
      widest = std::max(widest, display);
    }
    if (failed) {
      Clear();
      break;
    }
    // Six bytes are assumed per cell: 10 columns and 1000 rows reserve 60000 bytes.
    cells_.reserve(std::min(static_cast<size_t>(count) * static_cast<size_t>(std::max(maxRows, 0)) * 6, kReserveCap));
    int headerRows = 0;
    if (rawNames) {
      for (const std::string& h : headers)
        headerRows = std::max(headerRows, static_cast<int>(std::count(h.begin(), h.end(), '\n')) + 1);
    } else if (rawLines) {
      headerRows = 0;
      // In raw-line mode no header rows are stored; the caller's count tells how many of the lines
      // read are headers.
      headerRows_ = headerCount;
    } else {
      headerRows = 2;
    }
    if (!rawLines) headerRows_ = headerRows;
    for (int r = 0; r < headerRows && !rawLines; ++r) {
      rowStarts_.push_back(cells_.size());
      for (int k = 0; k < count; ++k) {
        const std::string& h = headers[static_cast<size_t>(k)];
        size_t start = 0;
        // Skips r line breaks to reach line r of the header: "GDP\nReal" gives "GDP" for row 0 and
        // "Real" for row 1. A header with fewer lines gives an empty cell, which keeps the row
        // complete for CellText.
        for (int skip = 0; skip < r && start != std::string::npos; ++skip) {
          start = h.find('\n', start);
          if (start != std::string::npos) ++start;
        }
        std::string line = start == std::string::npos ? std::string() : h.substr(start, h.find('\n', start) - start);
        AppendCell(line.data(), line.size());
        // The description row of the ordinary two-row header does not widen its column.
        if (!(headerRows == 2 && !rawNames && r == 1))
          widths_[static_cast<size_t>(k)] = std::max(widths_[static_cast<size_t>(k)], static_cast<int>(line.size()));
      }
      ++rows_;
    }
    int room = std::min(std::max(widest, 1), 32000);
    if (hexView && (rawLines || rawFields)) room = 4 * room + (room + 7) / 8;
    bool ended = false;
    // Header rows are already in rows_, so a maxRows of 10 with two header rows reads at most 8
    // data rows.
    while (rows_ < maxRows) {
      int more = 0;
      if (!ds_check(tbio::DsReadRow(dataset_, &more))) {
        failed = true;
        break;
      }
      if (!more) {
        ended = true;
        break;
      }
      rowStarts_.push_back(cells_.size());
      for (int k = 0; k < count && !failed; ++k) {
        std::string cell;
        int result = 0, state = 0;
        const int kind = kinds_[static_cast<size_t>(k)];
        if (rawFields && !hexView) {
          // A field longer than the room read so far: the room doubles up to the cell bound.
          for (;;) {
            std::string buffer(static_cast<size_t>(room) + 1, '\0');
            value_spec spec = fresh_value_spec(kElemText, room + 1);
            if (!ds_check(tbio::DsReadElem(dataset_, &result, k, &spec, buffer.data(), &state))) {
              failed = true;
              break;
            }
            // From a room of 30 the tries go 60, 120, 240 and so on; the larger room is kept for
            // later cells. At kPreviewMaxCell the cut text is accepted.
            if (result == kElemTextCut && room < kPreviewMaxCell) {
              room = std::min(room * 2, kPreviewMaxCell);
              continue;
            }
            cell = buffer.c_str();
            break;
          }
        } else if (kind == kColumnText) {
          std::string buffer(static_cast<size_t>(kPreviewMaxCell) + 1, '\0');
          value_spec spec = fresh_value_spec(kElemText, kPreviewMaxCell + 1);
          if (!ds_check(tbio::DsReadElem(dataset_, &result, k, &spec, buffer.data(), &state))) failed = true;
          else cell = buffer.c_str();
        } else if (kind == kColumnNumber || kind == kColumnDate) {
          double v = 0;
          value_spec spec = fresh_value_spec(kind == kColumnNumber ? kElemDouble : kElemDate, -1);
          if (!ds_check(tbio::DsReadElem(dataset_, &result, k, &spec, &v, &state))) failed = true;
          else cell = state ? std::string("NA") : kind == kColumnNumber ? number_cell(v) : date_cell(v);
        } else {
          // An unknown width of -1 becomes 0 and gives an empty cell.
          const int width = std::clamp(declared[static_cast<size_t>(k)], 0, kPreviewMaxCell);
          std::vector<unsigned char> raw(static_cast<size_t>(width) + 1, 0);
          value_spec spec = fresh_value_spec(0, width);
          if (!ds_check(tbio::DsReadElem(dataset_, &result, k, &spec, raw.data(), &state))) failed = true;
          else cell = hex_dump_cell(raw.data(), width);
        }
        if (failed) break;
        // A hex dump takes over four characters per byte, so it can pass the cell bound even when
        // the field itself does not.
        if (cell.size() > static_cast<size_t>(kPreviewMaxCell)) cell.resize(kPreviewMaxCell);
        AppendCell(cell.data(), cell.size());
        widths_[static_cast<size_t>(k)] = std::max(widths_[static_cast<size_t>(k)], static_cast<int>(cell.size()));
      }
      if (failed) {
        // The start of the unfinished row is taken back so that rowStarts_ keeps one entry per
        // counted row.
        rowStarts_.pop_back();
        break;
      }
      ++rows_;
    }
    ok = !failed && (ended || rows_ >= maxRows);
  } while (false);
  state_ = ok ? kPreviewLoaded : kPreviewFailed;
  if (!ok) rows_ = 0;
  tbio::DsCloseTable(dataset_);
  cursorRow_ = cursorColumn_ = -1;
}
