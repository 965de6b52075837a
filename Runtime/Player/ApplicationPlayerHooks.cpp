/*
 * Connects the application's script bindings to the player by filling one table of function
 * pointers, directly where the signatures fit and through the small adapters here where they do
 * not.
 */
#include "Runtime/Player/ApplicationPlayerHooks.h"

#include "Runtime/Player/LevelLoading.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadLevelOperation.h"

#include "Runtime/Scripting/Bindings/ApplicationBindings.h"

#include <string>

namespace
{
// Turns a name and index into the two paths and the final level index before any operation is
// made; when they cannot be resolved, the caller gets null and no load starts.
AsyncOperation* LoadLevelForScripts(const std::string& name, int32_t index, bool additive, bool mustCompleteNextFrame)
{
    std::string levelPath;
    std::string sharedAssetsPath;
    int32_t levelIndex = -1;
    if (!ResolveLevelPaths(name, index, levelPath, sharedAssetsPath, levelIndex))
        return nullptr;
    return CreateLevelLoadOperation(levelPath, sharedAssetsPath, levelIndex,
                                    additive ? LevelLoadMode::Additive : LevelLoadMode::Replace,
                                    mustCompleteNextFrame);
}

// The hook takes no argument, so the running state is fixed here.
void ResumePlayer() { SetPlayerPause(kPlayerRunning); }
} // namespace

void InstallApplicationPlayerHooks()
{
    ApplicationPlayerHooks hooks;
    hooks.getLoadedLevel = &GetLoadedLevelIndex;
    hooks.getLoadedLevelName = &GetLoadedLevelName;
    hooks.getLevelCount = &GetLevelCount;
    hooks.loadLevel = &LoadLevelForScripts;
    hooks.setTargetFrameRate = &SetTargetFrameRate;
    hooks.resumePlayer = &ResumePlayer;
    SetApplicationPlayerHooks(hooks);
}
