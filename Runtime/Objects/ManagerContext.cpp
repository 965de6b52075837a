/*
 * Keeps one static table of manager pointers and class IDs, indexed by slot, plus the playing
 * flag. The class IDs come from a fixed name list and steer both refills, which take a fresh list
 * of the loaded managers and rewrite every slot. VerifyManagerContext matches by derivation and
 * reports gaps; AssignManagersFromLoadedObjects matches the exact class and tries to fill gaps
 * with new objects. InitializeManagerContextClassIDs must run before either, since the IDs are
 * zero until then and only -1 makes a slot be skipped.
 */
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

namespace
{
ManagerContext s_Context;
bool s_IsPlaying = true;

// Indexed by slot number, so the order must follow ManagerContext::Slot: entry 17,
// "SceneSettings", is the first level manager. A swapped pair would put managers in each other's
// slots.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings", "InputManager",     "TagManager",     "AudioManager",          "ScriptMapper",
    "AotrunManager",  "GraphicsSettings", "TimeManager",    "DelayedCallManager",    "PhysicsManager",
    "BuildSettings",  "QualitySettings",  "ResourceManager", "NetworkManager",       "MasterServerInterface",
    "NavMeshLayers",  "Physics2DSettings", "SceneSettings", "RenderSettings",        "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

std::vector<Object*> FindLoadedManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID::GameManager, &managers, true);
    return managers;
}
} // namespace

const char* GetManagerSlotClassName(int32_t slot) { return kSlotClassNames[slot]; }

GameManager* GetManagerFromContext(int32_t slot) { return s_Context.managers[slot]; }
Object* GetManagerPtrFromContext(int32_t slot) { return s_Context.managers[slot]; }
bool HasManagerInContext(int32_t slot) { return s_Context.managers[slot] != nullptr; }
void SetManagerInContext(int32_t slot, GameManager* manager) { s_Context.managers[slot] = manager; }
const ManagerContext& GetManagerContext() { return s_Context; }
int32_t GetManagerClassIDFromContext(int32_t slot) { return s_Context.classIDs[slot]; }

void ClearManagerFromContext(const GameManager& manager)
{
    // Goes through the whole table without stopping at the first hit, because nothing keeps one
    // manager from sitting in several slots: VerifyManagerContext accepts derived classes.
    for (GameManager*& slot : s_Context.managers)
    {
        if (slot == &manager)
            slot = nullptr;
    }
}

void InitializeManagerContextClassIDs()
{
    std::fill(std::begin(s_Context.classIDs), std::end(s_Context.classIDs), -1);
    for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_Context.classIDs[slot] = Object::CStringToClassID(kSlotClassNames[slot]);
}

bool GetIsPlaying() { return s_IsPlaying; }
void SetIsPlaying(bool playing) { s_IsPlaying = playing; }

GameManager* CreateGameManagerFromCode(int32_t classID)
{
    // This check is what makes the downcast at the end valid.
    if (!IsDerivedFrom(classID, ClassID::GameManager))
        return nullptr;
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kRegisterNow);
    if (!object)
        return nullptr;
    // Defaults go in before the wake-up, since no file data has filled the fields.
    object->ResetToDefaults();
    object->AwakeAfterLoad(kAwakePlain);
    object->SetName(Object::ClassIDToString(classID).c_str());
    return static_cast<GameManager*>(object);
}

std::string VerifyManagerContext()
{
    const std::vector<Object*> managers = FindLoadedManagers();
    std::string report;
    for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_Context.managers[slot] = nullptr;
        const int32_t classID = s_Context.classIDs[slot];
        if (classID == -1)
            continue;
        GameManager* match = nullptr;
        int32_t count = 0;
        for (Object* object : managers)
        {
            // A derived class counts too. With two matches the later one ends up in match, but a
            // count of 2 then keeps the slot null.
            if (IsDerivedFrom(object->GetClassID(), classID))
            {
                match = static_cast<GameManager*>(object);
                ++count;
            }
        }
        // Zero or several matches leave the slot null; slots 0 to 16 are reported, slots 17 to 21
        // stay silent.
        if (count == 1)
            s_Context.managers[slot] = match;
        else if (slot < ManagerContext::kGlobalManagerCount)
            report += (count == 0 ? " Missing " : " Too many instances of ") + Object::ClassIDToString(classID);
    }
    return report;
}

void AssignManagersFromLoadedObjects()
{
    // Sorted by instance ID, so the first of a class is the lowest ID: the
    // choice among duplicates is the same on every run.
    const std::vector<Object*> managers = FindLoadedManagers();
    for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_Context.managers[slot] = nullptr;
        const int32_t classID = s_Context.classIDs[slot];
        if (classID == -1)
            continue;
        GameManager* chosen = nullptr;
        int32_t count = 0;
        for (Object* object : managers)
        {
            if (object->GetClassID() != classID)
                continue;
            // With IDs 4 and 10 of one class, 4 is chosen and count ends at 2, so the error is
            // logged and 10 stays loaded without this slot.
            if (count++ == 0)
                chosen = static_cast<GameManager*>(object);
        }
        if (count > 1)
            ErrorString("Multiple managers are loaded of type: " + Object::ClassIDToString(classID));
        if (!chosen)
            chosen = CreateGameManagerFromCode(classID);
        // Still null when the class could not be produced from code.
        s_Context.managers[slot] = chosen;
    }
}

void CollectLevelManagerIDs(std::vector<int32_t>& instanceIDs)
{
    for (GameManager* manager : s_Context.managers)
    {
        if (manager && IsDerivedFrom(manager->GetClassID(), ClassID::LevelGameManager))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    // IDs are gathered first because each destruction clears slots in the table. Looking each ID
    // up again skips a manager that has gone in the meantime.
    std::vector<int32_t> instanceIDs;
    CollectLevelManagerIDs(instanceIDs);
    for (int32_t instanceID : instanceIDs)
    {
        if (Object* object = Object::FindByInstanceID(instanceID))
            DestroySingleObject(object);
    }
}
