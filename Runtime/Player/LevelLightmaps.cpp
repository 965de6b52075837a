// Merging the lightmaps of an added level into the current ones.
#include "Runtime/Player/LevelLoading_Local.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Serialization/LoadAwakeQueue.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdint>

namespace
{
// A mode outside 0 to 3 gives an empty name, so the mismatch warning still prints, just with a
// blank: mode 4 reads past no table entry and yields "".
const char* LightmapsModeName(int32_t mode)
{
    static const char* const kNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    return mode >= 0 && mode < 4 ? kNames[mode] : "";
}

// The objects of one bucket in queue order, looked up again: an object may
// have gone while the queue was woken.
template<class Function>
void ForEachInBucket(LoadAwakeQueue& queue, int bucket, Function&& function)
{
    for (const LoadAwakeQueue::Entry& entry : queue.GetBucketEntries(bucket))
    {
        if (Object* object = Object::FindByInstanceID(entry.instanceID))
            function(*object);
    }
}

// Order matters here: the offset is taken, then indices are shifted, and only then do the loaded
// lightmaps join the current ones. Calls getLightmapCount without testing it, so the caller must
// have checked that service.
void MergeLightmaps(LoadAwakeQueue& queue, Object& loaded, Object& current, const PlayerServices& services)
{
    const int32_t currentMode = services.getLightmapsMode ? services.getLightmapsMode(current) : 0;
    const int32_t loadedMode = services.getLightmapsMode ? services.getLightmapsMode(loaded) : 0;
    if (loadedMode != currentMode)
        WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                   "Loaded: %s. Will use: %s.",
                                   LightmapsModeName(currentMode), LightmapsModeName(loadedMode),
                                   LightmapsModeName(currentMode)));

    // Equals the slot the first loaded lightmap will get. With 3 current lightmaps, a loaded
    // renderer's index 1 becomes 1 + 3 = 4. Read after the append, the count would include the
    // loaded lightmaps and shift too far.
    const int32_t offset = services.getLightmapCount(current);
    if (services.getRendererLightmapIndex && services.setRendererLightmapIndex)
    {
        ForEachInBucket(queue, LoadAwakeQueue::GetBucket(ClassID::Component), [&](Object& component) {
            int32_t index = 0;
            // Components for which the service answers false keep what they have; the index is
            // written back only after a successful read.
            if (services.getRendererLightmapIndex(component, &index))
                services.setRendererLightmapIndex(component, index + offset);
        });
    }
    if (services.isTerrainScript)
    {
        ForEachInBucket(queue, LoadAwakeQueue::GetBucket(ClassID::ScriptBehaviour), [&](Object& behaviour) {
            // Terrain keeps its index in script, so the offset is sent as a message and the script
            // does its own addition.
            if (!services.isTerrainScript(behaviour))
                return;
            MessageData data = MessageData::Int(offset);
            SendMessageToObject(behaviour, kShiftLightmapIndex, data);
        });
    }
    if (services.appendLightmaps)
        services.appendLightmaps(current, loaded);
}
} // namespace

void ApplyLoadedLightmapSettings(LoadAwakeQueue& queue)
{
    // Stays null when the level brought no lightmap settings; then nothing is merged or destroyed.
    // The first match in queue order wins.
    Object* loaded = nullptr;
    ForEachInBucket(queue, LoadAwakeQueue::GetBucket(ClassID::GameManager), [&](Object& manager) {
        if (!loaded && IsDerivedFrom(manager.GetClassID(), ClassID::LightmapSettings))
            loaded = &manager;
    });
    if (!loaded)
        return;
    const PlayerServices& services = GetPlayerServices();
    Object* current = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    // Merging needs two distinct settings objects and at least one loaded lightmap.
    if (current && current != loaded && services.getLightmapCount && services.getLightmapCount(*loaded) > 0)
        MergeLightmaps(queue, *loaded, *current, services);
    DestroySingleObject(loaded);
}
