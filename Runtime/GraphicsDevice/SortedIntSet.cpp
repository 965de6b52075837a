/*
 * Keeps the values ascending and distinct through binary searches, which rely on that same order.
 */
#include "Runtime/GraphicsDevice/SortedIntSet.h"

#include <algorithm>

SortedIntSet::InsertResult SortedIntSet::Insert(int32_t value)
{
    int32_t* found = std::lower_bound(m_Values.begin(), m_Values.end(), value);
    // Taken before inserting, which may move the storage. Inserting 7 into {2, 5, 9} gives 2.
    const size_t position = size_t(found - m_Values.begin());
    if (found != m_Values.end() && *found == value)
        return {position, false};
    return {position, m_Values.insert(found, value)};
}

bool SortedIntSet::Contains(int32_t value) const
{
    return std::binary_search(m_Values.begin(), m_Values.end(), value);
}
