#pragma once
// vecAlpha: a workfile object holding one text per row, the text counterpart of a numeric
// vector (declared with SVECTOR). Texts live in an fstringArray; row and column labels in the
// labelled-matrix base. It has no numbers, so numeric element access gives nothing.
#include <cstdint>
#include <vector>

#include "core/objects/type_words.h"
#include "core/options/command_options.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/alpha_series.h"

class diskBuffer;
class sample;

inline constexpr int kRecAlphaVector = 115;

class vecAlpha : public LabelMatrix, public fstringArray {
public:
  vecAlpha(int count, int width);
  // Same count and width with the texts byte for byte; labels are not copied.
  vecAlpha(const vecAlpha& other);
  ~vecAlpha() override = default;

  int TypeCode() const override { return kObjSVector; }
  bool IsNumeric() const override { return false; }
  int Rows() const override { return Count(); }
  int Cols() const override { return 1; }
  double* Element(int, int) override { return nullptr; }
  bool CheckIndex(int col, int row, bool report) const override;
  bool CheckRow(int row, bool report) const override;
  nobject* Copy() override { return new vecAlpha(*this); }

  vstring GetString(int row) const { return Get(row); }
  // Marks the object modified; widens up to 8000 characters.
  void SetString(int row, const vstring& text);
  int CountNonEmpty() const;
  int CountEmpty() const { return Count() - CountNonEmpty(); }
  void CopyTextsFrom(const vecAlpha& other);
  // Every row receives the text.
  void FillAll(const vstring& text);
  // Error 113 for a negative count; the first rows are kept, new rows are empty.
  bool ResizeRows(int n);
  // Row i becomes this row i followed by the other's; error 2109 when the counts differ. The
  // result is target (or a new vector when it is null); null on error.
  vecAlpha* Concat(const vecAlpha& other, vecAlpha* target) const;
  vecAlpha* ConcatText(const vstring& text, vecAlpha* target) const;

  // Rows 0, 1, ... go to the sample's observations in order (error 129 when there are more rows
  // than observations, 135 for a lag); the target (a new alpha series of width 1024 when null)
  // keeps its texts where the rows run out. Null on error.
  seriesAlpha* ToAlphaSeries(const sample& smpl, int lag, seriesAlpha* target) const;
  // The non-empty texts of the sample's observations, shifted by lag, that the page holds; error
  // 29 and null when there are none.
  static vecAlpha* FromAlphaSeries(const seriesAlpha& alpha, const sample& smpl, int lag);

  // @ROW(i, ...) and @DROPROW(i, ...) (1-based rows or row labels) give new vectors; the other
  // members are the labelled matrices'.
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;
  // The rows at 0-based positions (a row outside gives an empty text; error 119 when the first
  // one is outside).
  vecAlpha* SelectRows(const std::vector<int>& rows) const;
  // The rows without the 0-based positions, with their row labels; error 119 for a position
  // outside.
  vecAlpha* DropRows(std::vector<int> rows) const;

  // The FILL procedure: options "L" (loop) and "O=n" (first row, 1-based; error 1504 when it is
  // no whole number); words of the text.
  static constexpr OptionSpec kFillOptionSpecs[] = {{.name = "l"}, {.name = "o", .form = OptionForm::Value}};
  static constexpr OptionTable kFillOptions{kFillOptionSpecs};
  void Fill(const CommandOptions& options, const vstring& text);
  // The RESIZE procedure: the first word is the new row count.
  void ResizeCommand(const vstring& argument);
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  const ClassDescriptor& ClassInfo() const override;

  // The record (type 115): width and count, the label texts, the show flag, the texts.
  void Write(workIOFile& file, ObjEntry& entry) override;
};

// Row i of the result (target, or a new vector when null) becomes the text followed by row i of
// the vector.
vecAlpha* ConcatTextFirst(const vstring& text, const vecAlpha& vector, vecAlpha* target);

// Reads a record of type 115 (registered with the object transfer by the workfile records).
object* read_alpha_vector_record(diskBuffer& buffer, workIOFile& file, bool);
