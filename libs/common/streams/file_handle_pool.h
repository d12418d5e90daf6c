#pragma once
// The process-wide pool of recently closed file streams: a pooled handle parks its stream for a
// short linger time so that a reopen of the same path soon after gets it back without an open.
// A parked stream keeps its lock, so removing, renaming or copying a path evicts it first.
#include <cstdint>
#include <cstdio>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

// Hands back the parked stream of `name` (flushed, positioned at 0) when it can serve the
// request: same create mode and writable or a read-only request. A parked stream that cannot
// serve is closed. create_mode and writable receive the parked values.
FILE* file_handle_pool_take(const work_string& name, int32_t& create_mode, int32_t& writable);
// Parks a stream; returns false when the pool is disabled (the caller then closes it). A stream
// already parked under the name is closed.
bool file_handle_pool_park(const work_string& name, int32_t create_mode, int32_t writable, FILE* stream);
// Closes the parked stream of `name`, if any.
void file_handle_pool_evict(const work_string& name);
// Closes every parked stream.
void release_all_file_handles();
void file_handle_pool_set_disabled(bool disabled);
int32_t file_handle_pool_size();

}  // namespace tabrix::common
