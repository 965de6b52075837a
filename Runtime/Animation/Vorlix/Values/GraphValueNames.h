#pragma once
// The built-in vocabulary of graph value names: 103 names in a fixed order,
// each with its name ID. Callers address entries by index (43 is
// "GravityWeight"), so the order is part of the interface.
//
// The table is built on first use under a thread-safe one-time
// initialisation and never changes afterwards: any thread may call these.

#include <cstdint>

namespace vorlix
{
inline constexpr uint32_t kGraphValueNameCount = 103;
inline constexpr uint32_t kGravityWeightGraphValue = 43;

struct GraphValueNames
{
    struct Entry
    {
        uint32_t ID;
        const char* name;
    };
    Entry entries[kGraphValueNameCount];
};

// The table, built once.
const GraphValueNames& BuildGraphValueNames();

// The ID of entry index (0 .. 102). No range check: a larger index is the
// caller's error (asserted in debug builds).
uint32_t GetGraphValueID(uint32_t index);
} // namespace vorlix
