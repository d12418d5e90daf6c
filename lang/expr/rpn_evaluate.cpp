/*
 * Turns assignment text into stored values. rpn_genr calls rpn_evaluate, which compiles the text,
 * binds the data, picks an evaluator from the lag range and loops over the selected observations.
 * A large series whose rows do not depend on each other goes through rpn_solve_threaded, which
 * splits the selection into chunks run by SolveRange; other computed series go through
 * rpn_solve_serial. Chunks write errors to records of their own, merged in chunk order at the end.
 * ParallelRegionCount marks a running region, so that a nested solve stays on one chunk.
 */
#include "lang/expr/rpn_evaluate.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/errors/thread_context.h"
#include "lang/expr/expr_settings.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_compiler.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Smallest number of included rows per chunk once there is more than one chunk.
constexpr int kGrain = 200;
constexpr int kMaxChunks = 32;
constexpr int kThreadingThreshold = 300;
// One more chunk is requested for each such amount of row count times equation cost.
constexpr int kCostPerChunk = 25000;

// Zero means that no count has been set; expr_thread_count then falls back to the processor count.
std::atomic<int> g_threadCount{0};

// Relaxed loads are enough, since the code serves only as a stop signal and no other data is read
// on the strength of it.
bool BreakRequested(const ErrorState& own, const ErrorState& shared) {
  return own.code.load(std::memory_order_relaxed) == kErrUserBreak ||
         shared.code.load(std::memory_order_relaxed) == kErrUserBreak;
}

// The chunk layout: chunk i covers the included rows index[offset[i]] .. index[offset[i+1]-1].
std::vector<int> DivideSelection(const ObsSelection& selection, int requested) {
  const int total = selection.Count();
  int chunks = expr_thread_count();
  // Inside a running region the work stays on one chunk, so that regions do not nest.
  if (ParallelRegionCount.load() != 0) chunks = 1;
  if (requested > 0 && requested < chunks) chunks = requested;
  // With 1003 rows, 8 threads and 4 requested, 1003 / 200 = 5 leaves the 4 chunks alone; the step
  // of 250 gives offsets 0, 250, 500, 750 and 1003, so the last chunk takes the remainder. An
  // empty selection gives one empty chunk.
  if (total / kGrain < chunks) chunks = std::max(total / kGrain, 1);
  chunks = std::min(chunks, kMaxChunks);
  std::vector<int> offsets(static_cast<size_t>(chunks) + 1);
  const int step = total / chunks;
  for (int i = 0; i < chunks; ++i) offsets[static_cast<size_t>(i)] = i * step;
  offsets[static_cast<size_t>(chunks)] = total;
  return offsets;
}

// from and to count included rows, not observations; RowAt turns k into the observation t. The
// thread's error record must be redirected before the call, because own is fetched once here.
void SolveRange(const RPNequation& equation, const ObsSelection& selection, size_t from, size_t to, int first,
                int last, double* out, const ErrorState& shared) {
  ErrorCollector collector;
  ErrorState& own = CurrentErrorState();
  for (size_t k = from; k < to; ++k) {
    const int t = selection.RowAt(k);
    if (t < first || t > last) continue;
    if (BreakRequested(own, shared)) break;
    out[t] = equation.EvalAt(t, own);
    const int code = own.code.load(std::memory_order_relaxed);
    // The value is stored even when the row failed. A user break stays in the record for the merge
    // to find; other errors go to the collector so that the next row can be computed.
    if (code != 0) {
      if (code == kErrUserBreak) break;
      collector.Collect();
    }
  }
}

}  // namespace

int expr_thread_count() {
  int n = g_threadCount.load();
  if (n <= 0) n = std::clamp(omp_get_num_procs(), 1, kMaxChunks);
  return n;
}

void expr_set_thread_count(int n) {
  // Zero stores today's processor count as a fixed setting; a negative number becomes 1, and 64
  // becomes 32.
  if (n == 0) n = omp_get_num_procs();
  g_threadCount.store(std::clamp(n, 1, kMaxChunks));
}

void expr_thread_pool_shutdown() {
  if (ParallelRegionCount.load() != 0) return;
#pragma omp parallel num_threads(kMaxChunks)
  {
    // Thread 0 is the caller, which keeps its own context.
    if (omp_get_thread_num() != 0) ThreadContextFree();
  }
}

// Visits each observation and asks Includes, which works in both directions. Direction matters
// when the equation reads its own target: going backward, row t + 1 is already stored when row t
// is evaluated.
void rpn_solve_serial(const RPNequation& equation, const ObsSelection& selection, int first, int last, double* out,
                      bool backward) {
  ErrorCollector collector;
  ErrorState& own = CurrentErrorState();
  auto visit = [&](int t) {
    if (!selection.Includes(t)) return true;
    out[t] = equation.EvalAt(t, own);
    const int code = own.code.load(std::memory_order_relaxed);
    if (code != 0) {
      if (code == kErrUserBreak) return false;
      collector.Collect();
    }
    return true;
  };
  if (backward) {
    for (int t = last; t >= first; --t) {
      if (!visit(t)) break;
    }
  } else {
    for (int t = first; t <= last; ++t) {
      if (!visit(t)) break;
    }
  }
}

// Chunks run in no fixed order, so the equation must not read target values written by other rows;
// rpn_evaluate rules that out before calling.
void rpn_solve_threaded(const RPNequation& equation, const ObsSelection& selection, int first, int last,
                        double* out, int requestedChunks) {
  if (ErrorCode() != 0) return;
  const std::vector<int> offsets = DivideSelection(selection, requestedChunks);
  const int chunks = static_cast<int>(offsets.size()) - 1;
  // The starting thread's record receives the merged errors, whichever thread starts the region.
  ErrorState& shared = CurrentErrorState();
  if (chunks <= 1) {
    SolveRange(equation, selection, 0, static_cast<size_t>(selection.Count()), first, last, out, shared);
    return;
  }
  std::vector<ErrorState> chunkErrors(static_cast<size_t>(chunks));
  ++ParallelRegionCount;
#pragma omp parallel for schedule(static) num_threads(chunks)
  for (int c = 0; c < chunks; ++c) {
    ThreadContext& context = CurrentThreadContext();
    // While a chunk runs, the thread's record, worker slot and generator are all redirected. They
    // must be put back afterwards, because chunkErrors ends with this function while the pool's
    // threads live on.
    ErrorState* saved = context.errorState;
    RndGen* savedGenerator = context.randomGenerator;
    const int slot = omp_get_thread_num() % kWorkerSlots;
    ErrorState* savedSlot = WorkerErrorStates[slot].load();
    context.errorState = &chunkErrors[static_cast<size_t>(c)];
    WorkerErrorStates[slot].store(context.errorState);
    // Draws depend on the chunk, not on the thread that runs it.
    context.randomGenerator = rndgen_pool_slot(c % kRndPoolSize);
    if (shared.code.load(std::memory_order_relaxed) != kErrUserBreak) {
      SolveRange(equation, selection, static_cast<size_t>(offsets[static_cast<size_t>(c)]),
                 static_cast<size_t>(offsets[static_cast<size_t>(c) + 1]), first, last, out, shared);
    }
    WorkerErrorStates[slot].store(savedSlot);
    context.randomGenerator = savedGenerator;
    context.errorState = saved;
  }
  --ParallelRegionCount;
  // Merge in chunk order through one collector, so the result equals the sequential run's; a
  // user break wins over every other error.
  bool broken = shared.code.load() == kErrUserBreak;
  for (const ErrorState& e : chunkErrors) broken = broken || e.code.load() == kErrUserBreak;
  if (broken) {
    ClearError();
    SetError(kErrUserBreak);
    return;
  }
  ErrorCollector collector;
  for (const ErrorState& e : chunkErrors) {
    if (e.code.load() == 0) continue;
    RestoreError(e);
    collector.Collect();
  }
}

void* rpn_evaluate(RPNequation& equation, const std::string& text, const ObsSelection* selection, int flags,
                   bool backward) {
  if (ErrorCode() != 0) return nullptr;
  rpn_compile(equation, text, flags);
  if (ErrorCode() != 0) return nullptr;
  ExprPage* page = equation.Page();
  if (!page) return nullptr;
  const int n = page->ObsCount();
  ObsSelection whole;
  // whole is declared outside the branch because selection points at it for the rest of the call.
  if (!selection) {
    whole = ObsSelection::Range(0, n - 1);
    selection = &whole;
  }
  equation.BindData(false);
  if (ErrorCode() != 0) return nullptr;
  if (equation.operands.empty() || (equation.targetKind != rpn::kTargetSeries && equation.targetKind != rpn::kTargetAlpha)) {
    if (equation.targetKind == rpn::kTargetCoef && !equation.coefList.empty()) {
      int minLag = 0;
      int maxLead = 0;
      equation.LagRange(minLag, maxLead);
      equation.SelectEvaluator(true);
      const RPNOperand& target = equation.coefList[0];
      if (target.object.readOnly) {
        SetErrorText(kErrMayNotModify, vstring(target.name), vstring(""));
        return nullptr;
      }
      // A coefficient gets a single value, taken at the first row whose lags exist: with first 0
      // and a deepest lag of -2, row 2.
      const double v = equation.EvalAt(std::max(selection->First(), -minLag));
      target.object.values[target.element] = v;
      page->Touched(target.object.handle);
      return target.object.handle;
    }
    return nullptr;
  }
  const RPNOperand& target = equation.operands[0];
  if (target.object.readOnly) {
    SetErrorText(kErrMayNotModify, vstring(target.name), vstring(""));
    return nullptr;
  }
  int minLag = 0;
  int maxLead = 0;
  equation.LagRange(minLag, maxLead);
  for (const RPNOperand& o : equation.objectOperands) {
    minLag = std::min(minLag, o.lag);
    maxLead = std::max(maxLead, o.lag);
  }
  int first = selection->First();
  int last = selection->Last();
  // With several cross sections a lag can leave its section anywhere on the page, so any lag or
  // lead needs the checked evaluator. With one, only the ends matter: n = 100, rows 5 to 90, lag
  // -2 and lead 3 stay inside and need no check.
  const bool rangeCheck =
      page->CrossSections() > 1 ? (minLag != 0 || maxLead != 0) : (first + minLag < 0 || last + maxLead >= n);
  equation.SelectEvaluator(rangeCheck);
  const int targetLag = target.lag;
  // Keeps t + targetLag within 0 .. n - 1: with n = 100, a target lag of 1 stops the loop at row
  // 98, and a lag of -1 starts it at row 1.
  first = std::max(first, -targetLag);
  last = std::min(last, n - targetLag - 1);
  if (equation.targetKind == rpn::kTargetSeries) {
    double* values = equation.TargetValues();
    if (!values) {
      SetErrorText(kErrMayNotModify, vstring(target.name), vstring(""));
      return nullptr;
    }
    double* out = values + targetLag;  // the value of row t goes to row t + lag
    if (equation.IsPlainCopy()) {
      const double* source = equation.OperandData()[static_cast<size_t>(equation.Program()[6])];
      for (int t = first; t <= last; ++t) {
        if (selection->Includes(t)) out[t] = source[t];
      }
    } else {
      // An equation that reads other rows of its target needs them computed in order. Random draws
      // force one thread only when the setting asks for it.
      const bool sequential = equation.ReadsEarlierTarget() || equation.ReadsLaterTarget() ||
                              (expr_settings().disableGenrThreading.load() && equation.randomDraws > 0);
      const int count = selection->Count();
      int chunks = 1;
      if (count > kThreadingThreshold && expr_thread_count() > 1 && !sequential && !backward) {
        // 400 rows at cost 1000 give 400000 / 25000 + 1 = 17 chunks, which DivideSelection cuts to
        // 400 / 200 = 2. The product is taken in long long because it can exceed an int.
        chunks = static_cast<int>(static_cast<long long>(count) * equation.Cost() / kCostPerChunk) + 1;
      }
      if (chunks > 1) rpn_solve_threaded(equation, *selection, first, last, out, chunks);
      else rpn_solve_serial(equation, *selection, first, last, out, backward);
    }
  } else {
    ErrorCollector collector;
    for (int t = first; t <= last; ++t) {
      if (!selection->Includes(t)) continue;
      const double v = equation.EvalAt(t);
      if (ErrorCode() != 0) {
        // The error is set aside while the empty string is stored, then put back for the
        // collector.
        ErrorState held;
        SaveError(held);
        page->SetAlphaAt(target.object.handle, t + targetLag, std::string());
        RestoreError(held);
        collector.Collect();
      } else {
        page->SetAlphaAt(target.object.handle, t + targetLag, string_of_value(v));
      }
    }
  }
  page->Touched(target.object.handle);
  return target.object.handle;
}

void* rpn_genr(RPNequation& equation, const std::string& text, const ObsSelection* selection, bool backward) {
  if (ErrorCode() != 0) return nullptr;
  void* target;
  {
    RunningAssignmentScope running;
    target = rpn_evaluate(equation, text, selection, kCompileGenr, backward);
  }
  // A null target means that no loop was completed, so its error keeps its own context.
  if (target && ErrorCode() != 0 && equation.targetKind != rpn::kTargetAlpha) {
    AddErrorContext("- Missing data generated");
  }
  return target;
}
