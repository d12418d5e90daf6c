#pragma once
// What READ and WRITE move data into and out of. Readers and writers never touch series or
// matrix elements: they hand positions, numbers and texts to the target, which decides whether
// a position is a data cell, a name cell or a header, and stores or fetches the value.
//
// A position in read direction: row = observation counted from the sample's first (negative for
// the header lines above the data), column = member. In write direction the target produces the
// positions: row = workfile observation (the first observation minus one for the names row),
// column = member, -1 the date column.
#include <cstdint>
#include <string>

#include "data/readwrite/foreign_file_options.h"

class ForeignFile;
class FFsample;
class vmatrix;
class workfile;

struct ForeignPos {
  int row = 0;
  int column = 0;
  int third = 0;
};

class ForeignTarget {
public:
  virtual ~ForeignTarget() = default;
  virtual int TypeCode() const = 0;
  // Members of a list, columns of a matrix.
  virtual int Columns() const = 0;
  // Rows of the data: the sample's count for series, the rows of a matrix.
  virtual int Rows() const = 0;
  // The observations of a series target; none for matrices.
  virtual FFsample* Sample() { return nullptr; }
  // The page of a series target, whose observation labels and dates a write may add.
  virtual workfile* Page() const { return nullptr; }

  virtual void Prepare(ForeignFileOptions& options) {}
  virtual void NameNew() {}
  virtual void DropEmpty() {}
  // The check every target makes: an NA code for text files, a valid upper-left cell for
  // worksheets. The failing check's message goes to failure.
  virtual bool Validate(ForeignFileOptions& options, std::string& failure);
  virtual void Defaults(ForeignFileOptions& options);
  virtual void Fill(double value) = 0;

  virtual int64_t CellCount(const ForeignFileOptions& options) const = 0;
  virtual void MapRead(ForeignPos& position) const {}
  virtual ForeignPos MapWrite(int64_t i, const ForeignFileOptions& options) const = 0;
  virtual bool IsDataCell(const ForeignPos& position) const = 0;
  virtual bool IsNameCell(const ForeignPos& position, const ForeignFileOptions& options) const { return false; }
  virtual bool IsHeaderCell(const ForeignPos& position, const ForeignFileOptions& options) const { return false; }

  virtual void StoreNumberText(double value, const std::string& text, const ForeignPos& position) {
    StoreNumber(value, position);
  }
  virtual void StoreNumber(double value, const ForeignPos& position) = 0;
  virtual void StoreText(const std::string& text, const ForeignPos& position) = 0;
  virtual void SetName(const std::string& name, const ForeignPos& position) {}
  virtual void WriteCell(ForeignFile& file, const ForeignPos& position, const ForeignFileOptions& options) = 0;
};

// A matrix or vector: position (row, column) is the element.
class MatrixTarget final : public ForeignTarget {
public:
  MatrixTarget(vmatrix& matrix, int typeCode) : matrix_(matrix), typeCode_(typeCode) {}
  int TypeCode() const override { return typeCode_; }
  int Columns() const override;
  int Rows() const override;
  void Fill(double value) override;
  int64_t CellCount(const ForeignFileOptions& options) const override;
  ForeignPos MapWrite(int64_t i, const ForeignFileOptions& options) const override;
  bool IsDataCell(const ForeignPos& position) const override;
  void StoreNumber(double value, const ForeignPos& position) override;
  // A text that is a number is stored; any other keeps the element's NA.
  void StoreText(const std::string& text, const ForeignPos& position) override;
  void WriteCell(ForeignFile& file, const ForeignPos& position, const ForeignFileOptions& options) override;

private:
  vmatrix& matrix_;
  int typeCode_;
};

// The text without surrounding double quotes.
std::string strip_quotes(const std::string& text);
// The strict test: the whole text (blanks around it allowed) is a number.
bool parse_strict_number(const std::string& text, double& value);
