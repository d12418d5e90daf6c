/*
 * Feeds pairs to the sink in ascending i; a null list means plain positions, and offset shifts
 * only partners.
 */
#include "core/matrix/indexed_callback.h"

void apply_indexed_callback(int count, void* ctx1, const int* targets, void* ctx2, const int* seconds,
                            IIndexedSink& sink, int offset) {
  for (int i = 0; i < count; ++i) {
    const int target = targets ? targets[i] : i;
    const int second = seconds ? seconds[offset + i] : offset + i;
    sink.Apply(ctx1, target, ctx2, second);
  }
}
