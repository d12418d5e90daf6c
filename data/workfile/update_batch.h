#pragma once
// The deferred refresh batch: objects whose sources changed (linked and formula series) are
// collected while a page operation runs and refreshed once, when the outermost batch frame
// closes. Frames nest on a process-wide stack of the interface thread.
#include <vector>

class nobject;

class UpdateBatch {
public:
  UpdateBatch();
  ~UpdateBatch();
  UpdateBatch(const UpdateBatch&) = delete;
  UpdateBatch& operator=(const UpdateBatch&) = delete;

  // Stops the frame accepting objects and forgets those collected (the recalculation does so
  // after it refreshed them itself).
  void Deactivate();

private:
  friend bool update_batch_add(nobject& obj);
  friend void update_batch_remove(const nobject& obj);
  friend void update_batch_run();
  friend bool update_batch_is_active();
  friend UpdateBatch* outermost_batch();

  std::vector<nobject*> own_;
  UpdateBatch* outer_ = nullptr;
  bool pending_ = false;
  bool registered_ = false;
  bool active_ = true;
};

// Adds an object to the outermost frame (once) while that frame is active and no batch runs;
// whether it was added.
bool update_batch_add(nobject& obj);
// An object being destroyed leaves the outermost frame's list.
void update_batch_remove(const nobject& obj);
// Refreshes what the outermost frame collected, when anything was added since the last run.
void update_batch_run();
// The active flag of the outermost frame (false without a frame).
bool update_batch_is_active();
// Set while collected objects are being refreshed.
bool update_batch_running();
// With deferral off, new frames collect nothing (every change refreshes at once).
void set_update_deferral(bool on);

// Refreshes collected objects; the higher layers that know how to recompute a linked or formula
// series register it at start-up. Without one a batch run only empties its list.
using UpdateBatchRefresher = void (*)(const std::vector<nobject*>& objects);
void set_update_batch_refresher(UpdateBatchRefresher refresher);
