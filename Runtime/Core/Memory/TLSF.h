#pragma once
// Two-level segregated fit pool allocator: constant-time allocation and
// release inside one caller-provided memory block. Free blocks are kept in
// lists indexed by the position of their size's highest bit (first level)
// and 32 linear subdivisions of that range (second level); two bitmaps find
// a fitting list in constant time. Neighbouring free blocks are merged at
// once. The pool's bookkeeping lives at the start of the block.
//
// Granularity 8 bytes: returned pointers are 8-byte aligned; each block costs
// 8 bytes of header. Not thread-safe: the caller serialises a pool.

#include <cstddef>

struct TlsfControl;
using TlsfPool = TlsfControl*;

// Bytes of a pool's own bookkeeping, and the smallest block a pool can be
// created in.
size_t TlsfPoolOverhead();
size_t TlsfMinimumPoolSize();
// The largest single allocation a pool of poolBytes bytes could ever serve.
size_t TlsfMaximumAllocation(size_t poolBytes);

// Creates a pool covering [memory, memory + bytes); memory must be 8-byte
// aligned. Null when the block is too small (or too large: 4 GiB at most).
TlsfPool TlsfCreatePool(void* memory, size_t bytes);

// Null when the pool has no free block of size bytes.
void* TlsfMalloc(TlsfPool pool, size_t size);
// Grows or shrinks in place when the neighbour allows, else moves inside the
// pool. Null when it cannot: the old block then stays valid and unchanged.
// A null pointer allocates.
void* TlsfRealloc(TlsfPool pool, void* pointer, size_t size);
// pointer must come from this pool; null is ignored.
void TlsfFree(TlsfPool pool, void* pointer);
// Usable bytes of a block (at least the requested size).
size_t TlsfBlockSize(const void* pointer);

// Visits every block of the pool in address order.
using TlsfWalker = void (*)(void* pointer, size_t size, bool used, void* user);
void TlsfWalkPool(TlsfPool pool, TlsfWalker walker, void* user);
// Checks the free lists, the bitmaps and the physical chain against each
// other; false (with nothing changed) on the first inconsistency.
bool TlsfCheck(TlsfPool pool);
