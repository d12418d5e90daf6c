#pragma once
// The run-time stacks of an execution handler: open blocks (flow entries) and subroutine calls
// (call records) with the argument values and the object aliases of each call.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lang/command/matrix_eval.h"
#include "platform/tabrixcommon/vstring.h"

struct FlowEntry {
  int32_t exitLine = 0;
  int32_t bodyLine = 0;
  int32_t statementLine = 0;
  int16_t kind = 0;
  // Numeric FOR: the control value object (held while the loop runs), limit and step.
  ObjectRef control;
  double limit = 0;
  double step = 0;
  // FOR over words: the "%" names and the words still to hand out.
  std::vector<vstring> names;
  std::vector<vstring> words;
  size_t nextWord = 0;
  bool wordsDone = false;
};

class FlowStack {
public:
  void Push(FlowEntry entry) { entries_.push_back(std::move(entry)); }
  void Pop();
  FlowEntry* Top() { return entries_.empty() ? nullptr : &entries_.back(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear() {
    while (!entries_.empty()) Pop();
  }
  ~FlowStack() { Clear(); }

private:
  std::vector<FlowEntry> entries_;
};

class workfile;

struct CallRecord {
  std::vector<ObjectRef> arguments;  // the values passed, owned ones freed at the end
  int32_t callerRoutine = 0;
  int32_t returnLine = 0;
  int32_t callLine = 0;
  int32_t routine = 0;
  bool local = false;
  // Parameter names that stand for argument objects (upper case).
  std::map<std::string, object*> aliases;
  // Objects created by a local subroutine: deleted when it returns.
  std::vector<nobject*> localObjects;
  // LOCAL SMPL: the page whose sample the call saved and the saved specification, put back when
  // the call returns or at GLOBAL SMPL.
  workfile* samplePage = nullptr;
  std::string savedSample;
};

// Puts the sample a LOCAL SMPL saved back on its page (when the page is still open).
void restore_local_sample(CallRecord& call);

class CallStack {
public:
  CallRecord& Push() {
    records_.push_back(std::make_unique<CallRecord>());
    return *records_.back();
  }
  // Frees the argument values and the local objects of the innermost call.
  void Pop();
  CallRecord* Top() { return records_.empty() ? nullptr : records_.back().get(); }
  int Count() const { return static_cast<int>(records_.size()); }
  void Clear() {
    while (!records_.empty()) Pop();
  }
  ~CallStack() { Clear(); }

private:
  std::vector<std::unique_ptr<CallRecord>> records_;
};

// The loop test of a numeric FOR: done when the value has passed the limit in the direction of
// the step (equal values go on). A missing value, limit or step ends the loop with error 210.
bool numeric_for_done(double value, double limit, double step);
