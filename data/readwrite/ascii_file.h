#pragma once
// Delimited text for READ and WRITE: the file is scanned item by item; each item becomes a
// number or a text and gets a position from its line and item numbers (a rectangular file) or
// from a running count. A write prints numbers and quoted texts, each followed by a delimiter or
// a line end.
#include <string>

#include "data/readwrite/foreign_file.h"

class AsciiFile final : public ForeignFile {
public:
  struct Item {
    bool isNumber = false;
    bool end = false;
    bool hasContent = false;
  };

  AsciiFile(ForeignFileOptions& options, ForeignTarget& target);

  bool ReadNext() override;
  void WriteNumber(double value, const ForeignPos& position) override;
  void WriteText(const std::string& text, const ForeignPos& position) override;
  void WriteHeader() override {}
  void WriteTrailer() override {}
  void CheckSize() override {}
  uint8_t GetByte() override;

  // Scans one item into Text(), Value() and Position().
  Item NextItem();
  const std::string& Text() const { return text_; }
  double Value() const { return value_; }
  const ForeignPos& Position() const { return position_; }

  bool IsDelimiter(unsigned char c) const;
  bool IsLineEnd(unsigned char c) const;
  // Whether the trimmed item is a number (the NA code counts as one, with value NA).
  bool ParseNumber(const std::string& item, double& value) const;

private:
  void PushBack(int c) { pushed_ = c; }
  void WriteEnding(const ForeignPos& position);
  ForeignPos CellPosition();

  int64_t runningCount_ = 0;
  int obsCount_ = 0;
  std::string text_;
  double value_;
  int pushed_ = -1;
  int itemIndex_ = 0;
  int lineIndex_ = 0;
  ForeignPos position_;
};

// Whether the first data line of a text file holds a text (so it is a header): 1 or 0. Pools
// and matrices: 0.
int guess_name_lines(const std::string& path, const ForeignFileOptions& options);
// The first pass over a text file for a read: the delimiter seen (comma, else tab, else blank
// with many-as-one) and the preview. Runs only while the scan flag is set; never leaves an
// error behind.
void scan_delimiters(const std::string& path, ForeignFileOptions& options);
