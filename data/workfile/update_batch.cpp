/*
 * Gathers changed objects in the list of the outermost batch frame and hands them to the
 * registered refresher in one call. Constructors push frames onto a linked stack whose innermost
 * frame is head; destructors run the batch and then pop. Frames opened inside another add nothing
 * of their own, since adding, removing and running all go through outermost_batch.
 */
#include "data/workfile/update_batch.h"

#include <algorithm>

namespace {

UpdateBatch* head = nullptr;
bool deferral = true;
bool running = false;
UpdateBatchRefresher refresher = nullptr;

}  // namespace

UpdateBatch* outermost_batch() {
  UpdateBatch* frame = head;
  while (frame && frame->outer_) frame = frame->outer_;
  return frame;
}

UpdateBatch::UpdateBatch() {
  if (!deferral) return;
  registered_ = true;
  outer_ = head;
  head = this;
}

UpdateBatch::~UpdateBatch() {
  if (registered_) {
    // Must come before the pop: the run acts only while the outermost frame is still head.
    update_batch_run();
    // Frames close in reverse order of opening; the stack head is this frame.
    if (head == this) head = outer_;
  }
  own_.clear();
}

void UpdateBatch::Deactivate() {
  for (UpdateBatch* frame = head; frame; frame = frame->outer_) {
    frame->active_ = false;
    frame->pending_ = false;
    frame->own_.clear();
  }
  // A frame built with deferral off is not on the stack, so the loop misses it.
  active_ = false;
  own_.clear();
}

bool update_batch_add(nobject& obj) {
  UpdateBatch* outer = outermost_batch();
  if (!outer || !outer->active_ || running) return false;
  if (std::find(outer->own_.begin(), outer->own_.end(), &obj) == outer->own_.end()) outer->own_.push_back(&obj);
  outer->pending_ = true;
  return true;
}

void update_batch_remove(const nobject& obj) {
  UpdateBatch* outer = outermost_batch();
  if (!outer) return;
  auto& list = outer->own_;
  list.erase(std::remove(list.begin(), list.end(), &obj), list.end());
}

void update_batch_run() {
  UpdateBatch* outer = outermost_batch();
  if (!outer || running || !outer->pending_) return;
  // Only the outermost frame's own close refreshes: inner frames leave the work to it.
  if (head != outer) return;
  outer->pending_ = false;
  if (outer->own_.empty()) return;
  std::vector<nobject*> objects;
  // Empties the frame's list before the refresher is called; adds made during the refresh are
  // refused because running is set.
  objects.swap(outer->own_);
  running = true;
  if (refresher) refresher(objects);
  running = false;
}

bool update_batch_is_active() {
  const UpdateBatch* outer = outermost_batch();
  return outer && outer->active_;
}

bool update_batch_running() { return running; }

void set_update_deferral(bool on) { deferral = on; }

void set_update_batch_refresher(UpdateBatchRefresher r) { refresher = r; }
