#pragma once
// PathNamePersistentManager: the persistent manager that knows files by path.
// Paths are matched with ASCII capitals folded (nothing else changed) and
// kept, per index, in the letter case in which they were first given.

#include "Runtime/Serialization/PersistentManager.h"

#include <map>
#include <string>
#include <vector>

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(uint32_t options, int32_t cacheBlockCount);

    int32_t InsertPathName(const std::string& path, bool create) override;
    std::string PathIDToPathName(int32_t pathIndex) override;

private:
    std::map<std::string, int32_t> m_PathToIndex; // lower-cased path -> index
    std::vector<std::string> m_Paths;
};
