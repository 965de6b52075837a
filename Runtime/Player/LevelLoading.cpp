/*
 * Turns a level name or build index into the files to read, and owns the single record of which
 * level is loaded. ResolveLevelPaths leaves a stand-alone level's name pending in that record; the
 * replacing load later takes it over through GetLoadedLevelStateForUpdate. The getters at the end
 * answer from the record and the build settings.
 */
#include "Runtime/Player/LevelLoading.h"

#include "Runtime/Player/LevelLoading_Local.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
LoadedLevelState s_State;

bool IsLevelFileAvailable(PersistentManager& manager, const std::string& levelPath)
{
    return manager.IsMemoryStream(levelPath) || FileExists(manager.RemapToAbsolutePath(levelPath));
}
} // namespace

LoadedLevelState& GetLoadedLevelStateForUpdate() { return s_State; }

const LoadedLevelState& GetLoadedLevelState() { return s_State; }

void ResetLoadedLevelState(int32_t levelIndex)
{
    // Assigning a fresh state also empties the keep list and drops a pending stand-alone name.
    s_State = LoadedLevelState();
    s_State.levelIndex = levelIndex;
}

bool ResolveLevelPaths(const std::string& levelName, int32_t levelIndex, std::string& outLevelPath,
                       std::string& outSharedAssetsPath, int32_t& outLevelIndex)
{
    // Outputs are reset first, so a failed call leaves empty paths and index -1.
    outLevelPath.clear();
    outSharedAssetsPath.clear();
    outLevelIndex = -1;
    PersistentManager* manager = GetPersistentManager();
    const std::string standAlonePath = FormatString("BuildPlayer-%s", levelName.c_str());
    // An in-memory level wins over a build-settings level of the same name, but only when no index
    // was given. outLevelIndex stays -1, which the replacing load reads as "loaded by name".
    if (levelIndex == -1 && manager && manager->IsMemoryStream(standAlonePath))
    {
        outLevelPath = standAlonePath;
        outSharedAssetsPath = FormatString("BuildPlayer-%s.sharedAssets", levelName.c_str());
        s_State.pendingPathName = levelName;
        return true;
    }
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (levelIndex == -1 && buildSettings)
        levelIndex = buildSettings->GetLevelIndex(levelName);
    const std::string levelPath = buildSettings ? buildSettings->GetLevelFileName(levelIndex) : std::string();
    if (!levelPath.empty() && manager && IsLevelFileAvailable(*manager, levelPath))
    {
        outLevelPath = levelPath;
        outLevelIndex = levelIndex;
        // The shared assets use the index itself while the level file is one behind: index 3 pairs
        // "level2" with "sharedassets3.assets".
        outSharedAssetsPath = FormatString("sharedassets%d.assets", levelIndex);
        return true;
    }
    ErrorString(FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the build "
                             "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                             levelName.c_str(), levelIndex));
    return false;
}

void DontDestroyOnLoad(Object* object) { s_State.keepList.push_back(object ? object->GetInstanceID() : 0); }

int32_t GetLoadedLevelIndex() { return s_State.levelIndex; }

std::string GetLoadedLevelName()
{
    // An index of 0 or more decides alone; the stored path name counts only for a negative one.
    if (s_State.levelIndex >= 0)
    {
        const BuildSettings* buildSettings = GetBuildSettingsPtr();
        return buildSettings ? buildSettings->GetLevelName(s_State.levelIndex) : std::string();
    }
    return s_State.loadedByPath ? s_State.loadedPathName : std::string();
}

int32_t GetLevelCount()
{
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    return buildSettings ? buildSettings->GetLevelCount() : 0;
}
