#pragma once
// Level loading: level names and build indices resolved to files, the record
// of the loaded level, objects kept across scene changes, and the main-thread
// half of every level load - replacing the scene, adding a level to it, or
// taking in the first level. The files are read on the preload thread by a
// PreloadLevelOperation (PreloadLevelOperation.h), whose main-thread step
// calls the integration functions below.
//
// Level files: build index 0 is "mainData", index i > 0 is "level<i-1>"; the
// shared assets of index i are "sharedassets<i>.assets". A stand-alone level
// named N that the persistent manager holds in memory is "BuildPlayer-N" with
// the shared assets "BuildPlayer-N.sharedAssets".
//
// A replacing load, as scripts see it: the old scene's game objects are
// destroyed (those kept with DontDestroyOnLoad survive with everything they
// reference), the new level's objects wake, every active game object
// receives "OnLevelWasLoaded" with the level index, and time since level load
// starts at 0. An additive load destroys nothing and sends nothing.
//
// Thread: main thread only.

#include <cstdint>
#include <string>
#include <vector>

class LoadAwakeQueue;
class Object;

struct LoadedLevelState
{
    // Build index of the loaded level; -1 for one loaded by file name; 0
    // after start-up.
    int32_t levelIndex = 0;
    // Instance IDs given to DontDestroyOnLoad (0 for a null object).
    std::vector<int32_t> keepList;
    // The loaded level came from a stand-alone level file.
    bool loadedByPath = false;
    std::string loadedPathName;
    // The stand-alone level whose load is under way.
    std::string pendingPathName;
};

const LoadedLevelState& GetLoadedLevelState();
// Forgets everything and records levelIndex (the first level: 0).
void ResetLoadedLevelState(int32_t levelIndex);

// The files of a level given by name (index -1) or build index; false, with
// the error "Level '<name>' (<index>) couldn't be loaded because it has not
// been added to the build settings.\nTo add a level to the build settings use
// the menu File->Build Settings..." logged, when there is none. A stand-alone
// level found by name becomes the pending one.
bool ResolveLevelPaths(const std::string& levelName, int32_t levelIndex, std::string& outLevelPath,
                       std::string& outSharedAssetsPath, int32_t& outLevelIndex);

// The object (null: nothing) and everything it references survive the scene
// replacements to come, for as long as the object exists.
void DontDestroyOnLoad(Object* object);

int32_t GetLoadedLevelIndex();
// The scene name of the loaded build index; the name of a stand-alone level;
// else "".
std::string GetLoadedLevelName();
// Levels in the build settings (0 without build settings).
int32_t GetLevelCount();

// The main-thread steps of a level load; queue holds the level's freshly
// read objects, not yet registered.
// Replace the scene: the old scene goes (kept objects stay), the level's
// objects wake, "OnLevelWasLoaded"(levelIndex) is broadcast, unused assets
// are unloaded and the modules are refreshed.
void ReplaceLoadedLevel(int32_t levelIndex, const std::string& levelPath, LoadAwakeQueue& queue);
// Add the level: its objects wake; its lightmaps join the current ones.
void LoadLevelAdditive(const std::string& levelPath, LoadAwakeQueue& queue);
// The first level: the level managers are replaced by the loaded ones (or
// made from code), the objects of "mainData" wake.
void LoadFirstLevelData(LoadAwakeQueue& queue);
