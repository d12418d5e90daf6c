#pragma once
// Status-line progress of long computations: a text such as "Iteration 12 of 500 (97%
// remaining)" shown at most every half second, with the percentage done as the UI host's
// progress, and a break check each time it is drawn.
// Only the interface thread draws: other threads' texts are posted to it (drawn when it next
// serves requests), and dropped when no interface thread serves them. ParallelProgress is the
// form many worker threads advance together.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ProgressScope {
  bool active = false;
  bool rangeSet = false;
};

ProgressScope& progress_begin(ProgressScope& scope);
void progress_end(ProgressScope& scope);

// The text progress_update shows: prefix, current + 1, and with a positive total and showTotal
// " of " total " (" percent remaining "% remaining)", then suffix.
std::string progress_text(double current, double total, const std::string& prefix, const std::string& suffix,
                          bool showTotal);
// Shows the text when more than interval seconds passed since last (milliseconds of the steady
// clock, kept by the caller); then last = now and a break check (on the interface thread).
// Nothing with an error pending, or off the interface thread when none serves requests.
void progress_update(ProgressScope* scope, double current, double total, int64_t& last, const std::string& prefix,
                     const std::string& suffix, bool showTotal, double interval = 0.5);
// text + percent done + "% done", every half second.
void progress_percent(double current, double total, int64_t& last, const std::string& text);
// Re-shows the status line (emptied first with clear); no break test.
void check_user_break(bool clear);
// A break check when more than half a second passed since last.
void poll_break_interval(int64_t& last);

// Milliseconds of the steady clock.
int64_t progress_clock_ms();

class ParallelProgress {
public:
  // One level of total units: the message, then "%UD" (and " of %UN" with showOf), then a
  // percent done or remaining part, then the suffix.
  ParallelProgress(int64_t total, const std::string& message, const std::string& suffix, bool showUnits, bool showOf,
                   bool showDone, bool showRemaining);
  // Two levels; with carry a full inner level counts one unit of the outer level and the grand
  // total is their product, else their sum.
  ParallelProgress(int64_t outer, int64_t inner, bool carry, const std::string& format);
  ~ParallelProgress();
  ParallelProgress(const ParallelProgress&) = delete;
  ParallelProgress& operator=(const ParallelProgress&) = delete;

  // Adds work done at a level (0 the outermost; the last level for a single-level progress).
  void Add(int level, int64_t amount);
  // Whether the computation should stop (a break, or an error on a worker thread); once true
  // it stays true.
  bool Cancelled();

  const std::string& Format() const { return format_; }
  int64_t Counter(int level) const { return counters_[static_cast<size_t>(level)].load(); }
  // The format with its placeholders filled in; a "%" that starts no placeholder ends the text.
  std::string Expand() const;

private:
  void Redraw();

  std::vector<int64_t> sizes_;                 // the last entry is the grand total
  std::vector<std::atomic<int64_t>> counters_; // the last one counts the grand total
  std::mutex carryLock_;
  bool carry_ = false;
  std::string format_;
  int64_t nextRedraw_ = 0;
  bool firstRedraw_ = true;
  std::atomic<bool> cancelled_{false};
};
