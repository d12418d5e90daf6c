#pragma once
// A loop that hands index pairs to a sink: target i (or the i-th of a target list) with the
// partner offset + i (or the entry at offset + i of a partner list).

class IIndexedSink {
public:
  virtual ~IIndexedSink() = default;
  virtual void Apply(void* ctx1, int target, void* ctx2, int second) = 0;
};

void apply_indexed_callback(int count, void* ctx1, const int* targets, void* ctx2, const int* seconds,
                            IIndexedSink& sink, int offset);
