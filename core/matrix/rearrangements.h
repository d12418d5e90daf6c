#pragma once
// Rotations, permutations, interchanges, sorted searches and heap primitives over raw arrays.

// Rotate n contiguous elements so that element s comes first (s = -k for k <= 0, n - k for k >= 1).
void virotate(int n, int* p, int k, int workCount, int* work);
void vdrotate(int n, double* p, int k, int workCount, double* work);
// x[i*stride] = old x[perm[i]*stride].
void vipermute(int n, int* x, int stride, const int* perm);
// Exchanges x[i] and x[ipiv[i]] for i ascending (or descending for the _back form).
void vdinterchange(int n, double* x, const int* ipiv);
void vdinterchange_back(int n, double* x, const int* ipiv);
// Position i with keys[idx[i]] == key in an ascending order, or -1.
int index_search_sorted(int n, const int* idx, const int* keys, int key);
int vi_search_sorted(int n, const int* x, int stride, int key);
// Replace the root of a max-heap (min-heap) of n doubles by x; returns the old root.
double heap_replace_max(int n, double* h, double x);
double heap_replace_min(int n, double* h, double x);
