#pragma once
// The target of the READ and WRITE commands: a list of series of the current page. A read into
// a count of series makes new series, names them from the file (or SER01, SER02, ...) and adds
// them to the page only when the read succeeded; a read that stored nothing leaves none behind.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/readwrite/foreign_target.h"

class workfile;
class series;
class series_list;

class SeriesListTarget final : public ForeignTarget {
public:
  explicit SeriesListTarget(workfile& page);
  ~SeriesListTarget() override;

  int TypeCode() const override { return kTargetGroup; }
  int Columns() const override;
  int Rows() const override;
  FFsample* Sample() override { return sample_.get(); }
  workfile* Page() const override { return &page_; }
  series_list& List() { return *list_; }

  void Prepare(ForeignFileOptions& options) override;
  void NameNew() override;
  void DropEmpty() override;
  bool Validate(ForeignFileOptions& options, std::string& failure) override;
  void Fill(double value) override;

  int64_t CellCount(const ForeignFileOptions& options) const override;
  void MapRead(ForeignPos& position) const override;
  ForeignPos MapWrite(int64_t i, const ForeignFileOptions& options) const override;
  bool IsDataCell(const ForeignPos& position) const override;
  bool IsNameCell(const ForeignPos& position, const ForeignFileOptions& options) const override;
  bool IsHeaderCell(const ForeignPos& position, const ForeignFileOptions& options) const override;

  void StoreNumberText(double value, const std::string& text, const ForeignPos& position) override;
  void StoreNumber(double value, const ForeignPos& position) override;
  void StoreText(const std::string& text, const ForeignPos& position) override;
  // A name cell of the file names a member made by this read. A name that an existing series
  // bears makes that series the member (its sample values set to NA) only when the command named
  // it or the user agrees; in a program it is error 802.
  void SetName(const std::string& name, const ForeignPos& position) override;
  void WriteCell(ForeignFile& file, const ForeignPos& position, const ForeignFileOptions& options) override;

  // Texts the read shortened (names cut to the longest object name, texts to the longest alpha
  // value), for the report.
  const std::vector<std::string>& Notices() const { return notices_; }

private:
  bool EnsureSample(const ForeignFileOptions& options);
  void PrepareRead(const ForeignFileOptions& options);
  series* Member(int column) const;
  bool IsNew(const series* s) const;
  double MemberValue(int column, int obs) const;
  void SetAlphaText(series* s, int obs, const std::string& text);

  workfile& page_;
  std::unique_ptr<series_list> list_;
  std::unique_ptr<FFsample> sample_;
  std::vector<std::unique_ptr<series>> made_;  // new series, given to the page after the read
  std::vector<series*> madeKept_;             // those given to the page
  std::set<const series*> named_;             // series the command named
  std::vector<std::string> notices_;
  std::set<const series*> cutNoted_;
  bool write_ = false;
  int nameLines_ = 0;
  bool writeDates_ = false;
};
