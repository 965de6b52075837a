#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Objects/Object.h"

namespace
{
const char* const kSlotNames[kManagerContextSlotCount] = {
    "PlayerSettings", "InputManager",   "TagManager",      "AudioManager",     "ScriptMapper",
    "AotrunManager",  "GraphicsSettings", "TimeManager",   "DelayedCallManager", "PhysicsManager",
    "BuildSettings",  "QualitySettings", "ResourceManager", "NetworkManager",   "MasterServerInterface",
    "NavMeshLayers",  "Physics2DSettings", "SceneSettings", "RenderSettings",   "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

Object* s_Managers[kManagerContextSlotCount] = {};
int32_t s_ClassIDs[kManagerContextSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
} // namespace

Object* GetManagerPtrFromContext(int slot) { return s_Managers[slot]; }
bool HasManagerInContext(int slot) { return s_Managers[slot] != nullptr; }
void SetManagerInContext(int slot, Object* manager) { s_Managers[slot] = manager; }

void ClearManagerFromContext(const Object* manager)
{
    for (Object*& slot : s_Managers)
    {
        if (slot == manager)
            slot = nullptr;
    }
}

const char* GetManagerContextSlotName(int slot) { return kSlotNames[slot]; }
int32_t GetManagerContextClassID(int slot) { return s_ClassIDs[slot]; }

void InitializeManagerContextClassIDs()
{
    for (int slot = 0; slot < kManagerContextSlotCount; ++slot)
        s_ClassIDs[slot] = Object::CStringToClassID(kSlotNames[slot]);
}
