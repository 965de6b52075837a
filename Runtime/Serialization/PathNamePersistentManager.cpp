/*
 * Gives each path a number, its position in the path list, and finds it again regardless of ASCII
 * letter case. The list keeps the spelling first inserted, while the map is keyed by the folded
 * form.
 */
#include "Runtime/Serialization/PathNamePersistentManager.h"

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
std::string FoldCapitals(const std::string& path)
{
    std::string folded = path;
    for (char& c : folded)
    {
        // Bytes outside A to Z, such as those of accented letters, stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}
} // namespace

PathNamePersistentManager::PathNamePersistentManager(uint32_t options, int32_t cacheBlockCount)
    : PersistentManager(options, cacheBlockCount)
{
}

int32_t PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    Lock();
    std::string key = FoldCapitals(path);
    const auto it = m_PathToIndex.find(key);
    int32_t index = -1;
    if (it != m_PathToIndex.end())
    {
        index = it->second;
    }
    else if (create)
    {
        // Taken before the push, so it equals the new path's position. Unknown paths give -1 when
        // create is false.
        index = static_cast<int32_t>(m_Paths.size());
        m_Paths.push_back(path);
        m_PathToIndex.emplace(std::move(key), index);
        AddPathRecord(index);
    }
    Unlock();
    return index;
}

std::string PathNamePersistentManager::PathIDToPathName(int32_t pathIndex)
{
    Lock();
    std::string path;
    if (pathIndex >= 0 && static_cast<size_t>(pathIndex) < m_Paths.size())
        path = m_Paths[static_cast<size_t>(pathIndex)];
    Unlock();
    return path;
}
