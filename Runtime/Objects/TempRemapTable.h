#pragma once
// The instance-ID table of one clone operation: (source ID, clone ID) pairs
// kept sorted by source ID without duplicates, in temporary memory, and the
// functor that lets the remapping visitor point a clone's references at the
// other clones (references outside the table stay as they are).
//
// Lifetime: one clone operation, on the thread that clones (main thread).

#include "Runtime/Transfer/GenerateIDFunctor.h"

#include "Runtime/Core/Memory/StlAllocator.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class TempRemapTable
{
public:
    using Pair = std::pair<int32_t, int32_t>;
    using Pairs = std::vector<Pair, StlAllocator<Pair, kMemTempAlloc>>;

    static constexpr size_t kInitialCapacity = 64;

    TempRemapTable() { m_Pairs.reserve(kInitialCapacity); }

    // Inserts (source, clone) unless source is present already.
    void Insert(int32_t source, int32_t clone)
    {
        const Pairs::iterator it = LowerBound(source);
        if (it == m_Pairs.end() || it->first != source)
            m_Pairs.insert(it, Pair(source, clone));
    }
    // The clone of source, or 0 when source is not in the table.
    int32_t Find(int32_t source) const
    {
        const Pairs::const_iterator it = LowerBound(source);
        return it != m_Pairs.end() && it->first == source ? it->second : 0;
    }
    void Reserve(size_t count) { m_Pairs.reserve(count); }
    size_t Size() const { return m_Pairs.size(); }
    Pairs::const_iterator begin() const { return m_Pairs.begin(); }
    Pairs::const_iterator end() const { return m_Pairs.end(); }

private:
    Pairs::iterator LowerBound(int32_t source)
    {
        return std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                [](const Pair& pair, int32_t id) { return pair.first < id; });
    }
    Pairs::const_iterator LowerBound(int32_t source) const
    {
        return std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                [](const Pair& pair, int32_t id) { return pair.first < id; });
    }

    Pairs m_Pairs;
};

// Maps an ID found in the table to its clone; any other ID is returned as is.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        const int32_t clone = m_Table.Find(instanceID);
        return clone != 0 ? clone : instanceID;
    }

private:
    const TempRemapTable& m_Table;
};
