// Row and column labels of matrix objects: storing, reading by position and looking up by name.
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"

namespace {

void store_label(std::unique_ptr<vstring>& slot, const char* text) {
  if (!text) {
    slot.reset();
    return;
  }
  if (!slot) slot = std::make_unique<vstring>();
  *slot = text;
}

// Word position (0-based) of a label list, quotes removed; empty when there are fewer words.
vstring label_word(const vstring* list, int position) {
  if (!list || position < 0) return vstring();
  const vstring& words = *list;
  if (position >= words.WCount()) return vstring();
  return vstring(words.Word(position + 1));
}

// The 0-based number of a positional name such as C3 (letter upper or lower); -1 when none.
int number_from_name(const vstring& name, char letter) {
  const std::string& s = name.str();
  const size_t upper = s.find(letter);
  const size_t lower = s.find(static_cast<char>(letter - 'A' + 'a'));
  size_t p = 0;  // 1-based position of the later of the two
  if (upper != std::string::npos) p = upper + 1;
  if (lower != std::string::npos && lower + 1 > p) p = lower + 1;
  const vstring rest(s.substr(p));
  if (!rest.number()) return -1;
  return static_cast<int>(rest.dval()) - 1;
}

int label_index(const vstring* list, const vstring& name, char letter, int count, bool check, const char* word) {
  int labelWords = 0;
  if (list) {
    labelWords = list->WCount();
    for (int i = 1; i <= labelWords; ++i)
      if (vstring(list->Word(i)).compareNoCase(name) == 0) return i - 1;
  }
  const int index = number_from_name(name, letter);
  // With labels, positional names of the labelled places are not accepted.
  const int lowest = labelWords > 0 ? labelWords - 1 : 0;
  if (check && !ErrorCode() && (index < lowest || index >= count))
    SetErrorText(kErrNotFound, vstring(word) + " \"" + name + "\"", "");
  return index;
}

vstring default_list(char letter, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += letter + std::to_string(i) + " ";
  return vstring(out);
}

vstring unquoted_words(const vstring& list) {
  std::string out;
  const int n = list.WCount();
  for (int i = 1; i <= n; ++i) out += list.Word(i).str() + " ";
  return vstring(out);
}

}  // namespace

void LabelMatrix::SetRowLabels(const char* text) { store_label(rowLabels_, text); }
void LabelMatrix::SetColumnLabels(const char* text) { store_label(columnLabels_, text); }

vstring LabelMatrix::RowLabels(bool respectShow) const {
  if (respectShow && !showLabels_) return vstring();
  return rowLabels_ ? *rowLabels_ : vstring();
}

vstring LabelMatrix::ColumnLabels(bool respectShow) const {
  if (respectShow && !showLabels_) return vstring();
  return columnLabels_ ? *columnLabels_ : vstring();
}

vstring LabelMatrix::RowLabel(int row, bool defaultWanted) const {
  vstring label = label_word(rowLabels_.get(), row);
  if (label.isNull() && defaultWanted) return vstring("R" + std::to_string(row + 1));
  return label;
}

vstring LabelMatrix::ColumnLabel(int col, bool defaultWanted) const {
  vstring label = label_word(columnLabels_.get(), col);
  if (label.isNull() && defaultWanted) return vstring("C" + std::to_string(col + 1));
  return label;
}

int LabelMatrix::RowIndex(const vstring& name, bool check) const {
  return label_index(rowLabels_.get(), name, 'R', Rows(), check, "Row");
}

int LabelMatrix::ColumnIndex(const vstring& name, bool check) const {
  return label_index(columnLabels_.get(), name, 'C', Cols(), check, "Column");
}

void LabelMatrix::CopyLabelsFrom(const LabelMatrix& other) {
  showLabels_ = other.showLabels_;
  if (other.rowLabels_) SetRowLabels(other.rowLabels_->optr());
  if (other.columnLabels_) SetColumnLabels(other.columnLabels_->optr());
}

vstring LabelMatrix::RowLabelList() const {
  return rowLabels_ ? unquoted_words(*rowLabels_) : default_list('R', Rows());
}

vstring LabelMatrix::ColumnLabelList() const {
  return columnLabels_ ? unquoted_words(*columnLabels_) : default_list('C', Cols());
}

// A symmetric matrix has one label list for its rows and columns.
void TriangularMatrix::SetRowLabels(const char* text) {
  store_label(rowLabels_, text);
  store_label(columnLabels_, text);
}

void TriangularMatrix::SetColumnLabels(const char* text) { SetRowLabels(text); }
