/*
 * Formats progress texts, limits how often they are shown, and hands them to the interface thread.
 * The free functions keep no state: the caller holds the time of the last drawing and passes it
 * back by reference. ParallelProgress instead holds atomic counters that many threads advance
 * through Add, while the drawing is done by the interface thread when it calls Add itself.
 * Cancelled spreads a stop seen by one thread to the others through a shared flag.
 */
#include "lang/command/status_progress.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "core/errors/break_check.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/errors/thread_context.h"
#include "lang/command/execution_handler.h"
#include "lang/command/interface_requests.h"
#include "platform/ui/ui_host.h"

namespace {

constexpr int64_t kRedrawMs = 500;
// Interface-thread request codes of the status line.
constexpr int kRequestRefreshStatus = 15;
constexpr int kRequestStatusText = 19;
constexpr int kRequestClearProgress = 23;

bool on_interface_thread() { return CurrentThreadContext().isInterfaceThread != 0; }

// Off the interface thread the text is drawn by the interface thread when one serves requests.
bool may_draw() { return !ErrorCode(); }

// Shows a progress text and, when known, the percentage done (below 0: none); a worker's text is
// posted to the interface thread without waiting. False when nobody draws it.
bool show_progress_text(const std::string& text, int percent) {
  // The text is captured by copy because the request may run after the caller has returned.
  return interface_thread_post(kRequestStatusText, [text, percent] {
    show_status_message(vstring(text));
    if (percent >= 0) ui_host().SetProgress(percent);
  });
}

// Empties the status line and hides the progress.
void clear_status_text(int code, bool immediate) {
  interface_thread_post(code, [immediate] {
    UiHost& host = ui_host();
    host.SetStatusText("", immediate);
    host.SetProgress(-1);
  });
}

// Truncates and clamps to 0..100, so 999 of 1000 gives 99. A total of zero or less gives -1, the
// value for no percentage.
int percent_of(double part, double total) {
  if (total <= 0) return -1;
  const double p = part * 100 / total;
  return static_cast<int>(p < 0 ? 0 : p > 100 ? 100 : p);
}

// The break check belongs to the interface thread; a worker sees a break as its pending error.
void check_break_here() {
  if (on_interface_thread()) CheckBreak();
}

// Up to 12 significant digits without trailing zeros: 500 gives "500" and 97.5 gives "97.5", but
// 1e12 is written as "1e+12".
std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12g", v);
  return text;
}

}  // namespace

int64_t progress_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProgressScope& progress_begin(ProgressScope& scope) {
  scope.active = true;
  scope.rangeSet = false;
  return scope;
}

void progress_end(ProgressScope& scope) {
  scope.active = false;
  scope.rangeSet = false;
}

std::string progress_text(double current, double total, const std::string& prefix, const std::string& suffix,
                          bool showTotal) {
  std::string text = prefix + number(current + 1);
  if (total > 0 && showTotal) {
    // current counts finished units from zero, while the text shows the unit under way. With
    // current 11 and total 500 it reads 12 of 500, and 489 * 100 / 500 = 97.8 is cut to 97.
    const long long remaining = static_cast<long long>((total - current) * 100 / total);
    text += " of " + number(total) + " (" + std::to_string(remaining) + "% remaining)";
  }
  return text + suffix;
}

void progress_update(ProgressScope* scope, double current, double total, int64_t& last, const std::string& prefix,
                     const std::string& suffix, bool showTotal, double interval) {
  if (!may_draw()) return;
  const int64_t now = progress_clock_ms();
  if (static_cast<double>(now - last) / 1000.0 <= interval) return;
  const int percent = showTotal ? percent_of(current, total) : -1;
  // When nobody draws the text, last stays as it was, so the next call tries again at once.
  if (!show_progress_text(progress_text(current, total, prefix, suffix, showTotal), percent)) return;
  if (scope && scope->active && total > 0 && showTotal) scope->rangeSet = true;
  last = now;
  check_break_here();
}

void progress_percent(double current, double total, int64_t& last, const std::string& text) {
  if (!may_draw() || total == 0) return;
  const int64_t now = progress_clock_ms();
  if (now - last <= kRedrawMs) return;
  // Cut to tenths of a percent: 1 of 3 gives 333 / 10 = 33.3.
  const double done = static_cast<double>(static_cast<long long>(current * 1000 / total)) / 10.0;
  if (!show_progress_text(text + number(done) + "% done", percent_of(current, total))) return;
  last = now;
  check_break_here();
}

void check_user_break(bool clear) {
  if (clear) clear_status_text(kRequestRefreshStatus, false);
}

void poll_break_interval(int64_t& last) {
  if (ErrorCode()) return;
  const int64_t now = progress_clock_ms();
  if (now - last <= kRedrawMs) return;
  last = now;
  CheckBreak();
}

ParallelProgress::ParallelProgress(int64_t total, const std::string& message, const std::string& suffix, bool showUnits,
                                   bool showOf, bool showDone, bool showRemaining)
    : sizes_{total}, counters_(1) {
  // The message becomes part of the format, so a "%" in it is read as a placeholder. With message
  // "Draw " and units, of and done set, the format is "Draw %UD of %UN (%PD%% done)", which shows
  // "Draw 25 of 200 (12.5% done)" at 25 of 200.
  format_ = message;
  if (showUnits) {
    format_ += "%UD";
    if (showOf) format_ += " of %UN";
  }
  if (showDone || showRemaining) {
    if (showUnits) format_ += " (";
    format_ += showDone ? "%PD%% done" : "%PR%% remaining";
    if (showUnits) format_ += ")";
  }
  format_ += suffix;
  // Redraw waits for more than kRedrawMs beyond this time, so the first drawing comes over a
  // second after construction and later ones over half a second apart.
  nextRedraw_ = progress_clock_ms() + kRedrawMs;
}

ParallelProgress::ParallelProgress(int64_t outer, int64_t inner, bool carry, const std::string& format)
    : sizes_{outer, inner, carry ? outer * inner : outer + inner}, counters_(3), carry_(carry), format_(format) {
  nextRedraw_ = progress_clock_ms() + kRedrawMs;
}

ParallelProgress::~ParallelProgress() { clear_status_text(kRequestClearProgress, true); }

void ParallelProgress::Add(int level, int64_t amount) {
  const size_t grand = counters_.size() - 1;
  counters_[grand].fetch_add(amount);
  if (counters_.size() > 1 && static_cast<size_t>(level) < grand) {
    counters_[static_cast<size_t>(level)].fetch_add(amount);
    if (carry_) {
      // Test and subtraction must be one step, or two workers could both carry the same full inner
      // level. With an inner size of 200, a counter at 190 and 25 added, 215 becomes 15 and the
      // outer level gains 1. The loop relies on a positive inner size. Readers take no lock and
      // may briefly see a level before its carry.
      std::lock_guard<std::mutex> lock(carryLock_);
      for (size_t l = static_cast<size_t>(level); l > 0; --l) {
        while (counters_[l].load() >= sizes_[l]) {
          counters_[l].fetch_sub(sizes_[l]);
          counters_[l - 1].fetch_add(1);
        }
      }
    }
  }
  Redraw();
}

// The flag is a latch: clearing the error afterwards does not resume the work.
bool ParallelProgress::Cancelled() {
  if (cancelled_.load()) return true;
  int32_t code = 0;
  if (CurrentThreadContext().isInterfaceThread) code = CheckBreak(ExecutionHandler::ProgramRunning() ? 0 : 15);
  else code = ErrorCode();
  if (code) cancelled_.store(true);
  return cancelled_.load();
}

std::string ParallelProgress::Expand() const {
  std::string out;
  const size_t grand = counters_.size() - 1;
  for (size_t i = 0; i < format_.size(); ++i) {
    if (format_[i] != '%') {
      out += format_[i];
      continue;
    }
    if (i + 1 < format_.size() && format_[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (i + 2 >= format_.size()) return out;
    const std::string key = {static_cast<char>(std::toupper(static_cast<unsigned char>(format_[i + 1]))),
                             static_cast<char>(std::toupper(static_cast<unsigned char>(format_[i + 2])))};
    size_t level = grand;
    size_t used = 2;
    // A digit right after the two letters selects a level; without one the grand total is used. In
    // the two-level form only 0 and 1 are accepted.
    if (i + 3 < format_.size() && std::isdigit(static_cast<unsigned char>(format_[i + 3]))) {
      level = static_cast<size_t>(format_[i + 3] - '0');
      if (level >= grand && grand > 0) return out;
      if (grand == 0 && level > 0) return out;
      used = 3;
    }
    const int64_t counter = counters_[level].load();
    const int64_t size = sizes_[level];
    if (key == "UD") out += std::to_string(counter);
    else if (key == "UP") out += std::to_string(std::min(counter + 1, size));
    else if (key == "UN") out += std::to_string(size);
    else if (key == "PD" || key == "PR") {
      // Done and remaining are cut separately, so 1 of 3 shows 33.3 and 66.6.
      const int64_t part = key == "PD" ? counter : size - counter;
      out += number(size > 0 ? static_cast<double>(part * 1000 / size) / 10.0 : 0.0);
    } else {
      return out;
    }
    i += used;
  }
  return out;
}

void ParallelProgress::Redraw() {
  // Workers return here, so after construction the redraw time is touched by the interface thread
  // alone and needs no lock.
  if (!CurrentThreadContext().isInterfaceThread) return;
  const int64_t now = progress_clock_ms();
  if (now - nextRedraw_ <= kRedrawMs) return;
  nextRedraw_ = now;
  firstRedraw_ = false;
  show_status_message(vstring(Expand()));
  const size_t grand = counters_.size() - 1;
  ui_host().SetProgress(percent_of(static_cast<double>(counters_[grand].load()), static_cast<double>(sizes_[grand])));
}
