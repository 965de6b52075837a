#pragma once
// ManagerContext: the process-wide table through which all code reaches the
// current instance of each game manager by a fixed slot number. Slots 0-16
// hold global managers (loaded from "mainData" at start-up), slots 17-21
// level managers (replaced after every level load). Each slot holds the
// manager (null when absent) and the class ID of the slot's manager class
// (-1 when that class is not registered in this build).
//
// Lifecycle: the slots start null; InitializeManagerContextClassIDs fills the
// class IDs after RegisterAllClasses; the global-manager load fills the
// global slots (GlobalManagers.h); a destroyed manager clears its own slots.
//
// Thread: main thread only. Slot numbers are not checked: they must be 0..21.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <vector>

class GameManager;

struct ManagerContext
{
    enum Slot : int32_t
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kAotrunManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshLayers = 15,
        kPhysics2DSettings = 16,
        kGlobalManagerCount = 17,
        kSceneSettings = 17,
        kRenderSettings = 18,
        kHaloManager = 19,
        kLightmapSettings = 20,
        kNavMeshSettings = 21,
        kManagerCount = 22,
    };

    GameManager* managers[kManagerCount] = {};
    int32_t classIDs[kManagerCount] = {};
};

// The slots preloaded before graphics start, in preload order: player
// settings, input manager, build settings, graphics settings, quality settings.
inline constexpr int32_t kPreloadManagerCount = 5;
inline constexpr int32_t kPreloadManagerSlots[kPreloadManagerCount] = {
    ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
    ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings};

// The class name of a slot's manager ("PlayerSettings" for slot 0...).
const char* GetManagerSlotClassName(int32_t slot);

GameManager* GetManagerFromContext(int32_t slot);
// The same, as the object base.
Object* GetManagerPtrFromContext(int32_t slot);
bool HasManagerInContext(int32_t slot);
void SetManagerInContext(int32_t slot, GameManager* manager);
const ManagerContext& GetManagerContext();
// The slot's class ID; -1 when the slot's class is not registered.
int32_t GetManagerClassIDFromContext(int32_t slot);
// Clears every slot that holds manager (the manager's destructor calls it).
void ClearManagerFromContext(const GameManager& manager);

// Sets every class ID to -1, then to the registered ID of the slot's class
// name. Runs at start-up after RegisterAllClasses.
void InitializeManagerContextClassIDs();

// The playing flag: true for the whole life of the player; tests of the
// frame loop switch it off to run frames as an editor would, not playing.
bool GetIsPlaying();
void SetIsPlaying(bool playing);

// Creates a manager of the class as code does when it is missing from its
// file: produced with a fresh runtime ID under "BaseObject", reset to
// defaults, woken (mode 0) and named after its class. Null when the class
// cannot be produced (not registered, abstract).
GameManager* CreateGameManagerFromCode(int32_t classID);

// Refills every slot from the managers in memory: a slot gets the one object
// whose class derives from the slot's class. Returns the report of the
// global slots that did not get exactly one: " Missing <class name>" or
// " Too many instances of <class name>", concatenated; empty when all fit.
std::string VerifyManagerContext();

// Refills every slot from the managers in memory after a level load: the
// object of exactly the slot's class; of several, the one with the lowest
// instance ID (after the error "Multiple managers are loaded of type: "
// followed by the class name); none: one created from code.
void AssignManagersFromLoadedObjects();

// Appends the instance ID of every manager in the context whose class derives
// from LevelGameManager, in slot order.
void CollectLevelManagerIDs(std::vector<int32_t>& instanceIDs);
// Destroys the level managers of the context (their slots clear themselves).
void DestroyLevelManagers();
