#pragma once
// The manager context: the process-wide table of 22 slots through which all
// code reaches the current instance of each manager by a fixed slot number
// (0-16 global managers, 17-21 level managers). A slot holds the manager
// (null when absent) and the class ID of its manager class (-1 when that
// class is not registered in the build).
//
// Thread: filled on the main thread (start-up, level loads); read anywhere
// in between.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>

enum ManagerContextSlot : int
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kScriptingManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,
    kManagerContextSlotCount = 22,
    kGlobalManagerSlotCount = 17,
};

// The manager in slot (0..21, not checked); null when absent.
Object* GetManagerPtrFromContext(int slot);
bool HasManagerInContext(int slot);
void SetManagerInContext(int slot, Object* manager);
// Clears every slot that holds manager (a manager being destroyed).
void ClearManagerFromContext(const Object* manager);
// The slot's name, which is its manager class's name ("AotrunManager").
const char* GetManagerContextSlotName(int slot);
// The class ID of the slot's manager class; -1 when not registered.
int32_t GetManagerContextClassID(int slot);
// Sets every slot's class ID from its name; run after RegisterAllClasses.
void InitializeManagerContextClassIDs();
