/*
 * Finds the engine objects still in use, deletes the others and prints how many went and how long
 * each phase took. The collector gathers objects and roots, builds its mapping and marks what is
 * reachable; DeleteUnmarked then reads the mark bits from its entries, so the collector has to
 * live until the deletion is done. The phases depend on each other's results and must keep their
 * order.
 */
#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Runtime/Player/GenericSlowGarbageCollector_Local.h"
#include "Runtime/Managers/ObjectDeleteBatch.h"
#include "Runtime/Managers/ScriptBehaviourUnloadHooks.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Ticks.h"

namespace
{
int32_t LiveObjectCount()
{
    const InstanceIDMap* map = GetInstanceIDMap();
    return map ? static_cast<int32_t>(map->Size()) : 0;
}

// Milliseconds as the timing line prints them: seconds narrowed to single
// precision, then scaled.
double TicksToMilliseconds(uint64_t start, uint64_t end)
{
    const float seconds = static_cast<float>(static_cast<double>(TicksToNanoseconds(end - start)) * 1e-9);
    return static_cast<double>(seconds * 1000.0f);
}

// Script behaviours learn that they go, then everything unmarked goes.
void DeleteUnmarked(const GenericSlowGarbageCollector& collector)
{
    DynamicArray<int32_t> unmarked(kMemDynamicArray);
    DynamicArray<int32_t> behaviours(kMemDynamicArray);
    // Copies instance IDs out of the entries before any hook or deletion runs, because the entries
    // hold raw object pointers that either could leave dangling.
    for (size_t i = 0; i < collector.GetEntryCount(); ++i)
    {
        const GenericSlowGarbageCollector::Entry& entry = collector.GetEntry(i);
        if (entry.info & GenericSlowGarbageCollector::kMarkedBit)
            continue;
        const int32_t instanceID = entry.object->GetInstanceID();
        unmarked.push_back(instanceID);
        // The info word holds the class ID next to the mark bit, so the mask is needed before
        // comparing.
        if (static_cast<int32_t>(entry.info & GenericSlowGarbageCollector::kClassIDMask) == ClassID::ScriptBehaviour)
            behaviours.push_back(instanceID);
    }
    const ScriptBehaviourUnloadHooks* hooks = GetScriptBehaviourUnloadHooks();
    if (hooks && hooks->notifyScriptBeforeUnload)
    {
        // A script may destroy other objects of the list: look each one up.
        for (int32_t instanceID : behaviours)
        {
            if (Object* behaviour = Object::FindByInstanceID(instanceID))
                hooks->notifyScriptBeforeUnload(*behaviour);
        }
    }
    // The list also contains the behaviours just notified, and may still name objects that a hook
    // has already destroyed.
    DeleteObjectsByInstanceID(unmarked.data(), unmarked.size());
}
} // namespace

void UnloadUnusedAssets(bool includeScripting)
{
    const uint64_t startTime = GetMachineTicks();
    const int32_t liveAtStart = LiveObjectCount();

    uint64_t findStart, findEnd, mappingStart, mappingEnd, markStart, markEnd, deleteStart, deleteEnd;
    {
        // The block ends the collector's life before the streams are unloaded and the end time is
        // taken, so the total includes its construction and destruction as well as the timed
        // phases.
        GenericSlowGarbageCollector collector(includeScripting);
        findStart = GetMachineTicks();
        collector.CollectObjects();
        collector.ChooseRoots();
        findEnd = GetMachineTicks();

        mappingStart = GetMachineTicks();
        collector.CreateObjectMapping();
        mappingEnd = GetMachineTicks();

        markStart = GetMachineTicks();
        collector.MarkManagers();
        // The drain has to lie between the begin and end of scripting liveness, and the marks are
        // complete only after it.
        collector.BeginScriptingLiveness();
        collector.DrainMarkStack();
        collector.EndScriptingLiveness();
        markEnd = GetMachineTicks();

        // Marking must not load or destroy objects, as the collector's list would no longer match
        // the live ones. A mismatch is only logged; the deletion still follows.
        if (LiveObjectCount() != collector.GetObjectCountAtStart())
            LogMessage("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.",
                       0, "", 0, kModeError);

        deleteStart = GetMachineTicks();
        DeleteUnmarked(collector);
        deleteEnd = GetMachineTicks();
    }

    if (PersistentManager* manager = GetPersistentManager())
        manager->UnloadUnusedStreams();
    const uint64_t endTime = GetMachineTicks();

    // The number printed as unloaded is the net change: 500 objects at the start and 420 now print
    // 80, including whatever the hooks created or destroyed.
    const int32_t liveNow = LiveObjectCount();
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", liveAtStart - liveNow,
                  liveNow);
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                  "%f ms)\n\n",
                  TicksToMilliseconds(startTime, endTime), TicksToMilliseconds(findStart, findEnd),
                  TicksToMilliseconds(mappingStart, mappingEnd), TicksToMilliseconds(markStart, markEnd),
                  TicksToMilliseconds(deleteStart, deleteEnd));
}
