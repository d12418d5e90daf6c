#pragma once
// The observations one READ or WRITE of series covers: a sample over the page with the k-th
// observation of the sample and, back, the place of each observation in the sample.
#include <memory>
#include <string>
#include <vector>

class sample;
class workfile;

class FFsample {
public:
  // The sample text over the page; an empty text takes the page's current sample. Errors of
  // the sample text stay pending.
  FFsample(workfile& page, const std::string& text);
  ~FFsample();
  FFsample(const FFsample&) = delete;
  FFsample& operator=(const FFsample&) = delete;

  int First() const;
  int Last() const;
  int Count() const { return static_cast<int>(obs_.size()); }
  bool Includes(int obs) const;
  // The workfile observation of the k-th observation in the sample; -1 outside.
  int ObsAt(int k) const;
  // The place in the sample of an observation; -1 outside the sample.
  int PositionOf(int obs) const;

private:
  std::unique_ptr<sample> sample_;
  std::vector<int> obs_;
  std::vector<int> position_;  // from First() to Last()
};
