/*
 * Copies a series or alpha series into a vector with one entry per included observation. Both
 * readers share for_sample, which chooses the observations and hands over an index, or -1 where
 * there is no value.
 */
#include "lang/command/function_series_values.h"

#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"

namespace {

template <class Read>
void for_sample(const series& s, int offset, std::vector<int>* observations, Read read, const sample* over = nullptr) {
  const workfile* page = s.Page();
  // With no given sample and no page, nothing is filtered and the whole length is read.
  const sample* current = over ? over : page ? page->CurrentSample() : nullptr;
  const int n = s.Length();
  for (int t = 0; t < n; ++t) {
    if (current && !current->IsIncluded(t)) continue;
    // Without a page and with offset -1, t = 0 passes -1 and t = 3 passes 2.
    const bool exists = page ? page->HasObs(t, offset) : (t + offset >= 0 && t + offset < n);
    read(exists ? t + offset : -1);
    // Records t, not t + offset, and appends without clearing what the vector already held.
    if (observations) observations->push_back(t);
  }
}

}  // namespace

std::vector<double> series_sample_values(const series& s, int offset, std::vector<int>* observations,
                                         const sample* over) {
  std::vector<double> out;
  for_sample(s, offset, observations, [&](int i) { out.push_back(i < 0 ? dNA : s.Value(i)); }, over);
  return out;
}

std::vector<vstring> alpha_sample_texts(const seriesAlpha& s, int offset, std::vector<int>* observations,
                                        const sample* over) {
  std::vector<vstring> out;
  for_sample(s, offset, observations, [&](int i) { out.push_back(i < 0 ? vstring() : s.GetText(i)); }, over);
  return out;
}
