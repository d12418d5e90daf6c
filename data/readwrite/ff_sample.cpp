/*
 * Expands a sample into a list of included observations and a reverse table, so that lookups in
 * both directions are plain array reads.
 */
#include "data/readwrite/ff_sample.h"

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"

FFsample::FFsample(workfile& page, const std::string& text) : sample_(std::make_unique<sample>(&page)) {
  std::string spec = text;
  if (spec.empty() && page.CurrentSample()) spec = page.CurrentSample()->GetSpec(false).str();
  if (spec.empty()) spec = "@all";
  // A sample text that can't be set leaves both tables empty, so Count() is 0.
  if (!sample_->Set(vstring(spec), 0, false)) return;
  for (int t = sample_->First(); t <= sample_->Last(); ++t)
    if (sample_->IsIncluded(t)) obs_.push_back(t);
  if (obs_.empty()) return;
  // The table spans first to last with -1 in the gaps: observations 3, 4 and 7 give 0, 1, -1, -1,
  // 2.
  position_.assign(static_cast<size_t>(obs_.back() - obs_.front() + 1), -1);
  for (size_t k = 0; k < obs_.size(); ++k) position_[static_cast<size_t>(obs_[k] - obs_.front())] = static_cast<int>(k);
}

FFsample::~FFsample() = default;

int FFsample::First() const { return obs_.empty() ? 0 : obs_.front(); }
// For an empty sample Last is below First, so a loop between them doesn't run.
int FFsample::Last() const { return obs_.empty() ? -1 : obs_.back(); }

bool FFsample::Includes(int obs) const { return PositionOf(obs) >= 0; }

int FFsample::ObsAt(int k) const { return k >= 0 && k < Count() ? obs_[static_cast<size_t>(k)] : -1; }

int FFsample::PositionOf(int obs) const {
  if (obs_.empty() || obs < First() || obs > Last()) return -1;
  return position_[static_cast<size_t>(obs - First())];
}
