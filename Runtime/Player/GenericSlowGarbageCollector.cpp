/*
 * Finds which loaded objects are still in use by marking from roots. CollectObjects lists the
 * objects, ChooseRoots marks the starting points and drops scene objects, and CreateObjectMapping
 * then maps the remaining IDs to list indices, so these three run in that order. From there every
 * reference, whether from a manager, a transfer or the managed heap, arrives as an instance ID in
 * MarkInstanceID, and DrainMarkStack follows marked entries until none are left. Entries without
 * the marked bit at the end were not reached.
 */
#include "Runtime/Player/GenericSlowGarbageCollector_Local.h"

#include "Runtime/Managers/ScriptBehaviourUnloadHooks.h"

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>

namespace
{
// Hide flag of objects that are not saved: they, and everything they reach,
// survive unloading.
constexpr int32_t kHideFlagDontSave = 4;

// Objects of these classes are marked but their references are not followed. Adding a class that
// refers to other assets would leave those assets unmarked.
constexpr int32_t kLeafClasses[] = {
    ClassID::Texture,        ClassID::Texture2D,       ClassID::Mesh,        ClassID::TagManager,
    ClassID::RenderTexture,  ClassID::Cubemap,         ClassID::ScriptMapper, ClassID::ScriptAsset,
    ClassID::Texture3D,      ClassID::AssetBundle,     ClassID::ResourceManager, ClassID::NetworkManager,
    ClassID::PreloadData,    ClassID::WebCamTexture,   171, // 171: an ID no class of this engine carries
};

// The behaviour's managed instance: made when the scripting layer can make
// one, else the one linked already (null for a behaviour without instance).
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object& object)
{
    const ScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    if (bridge && bridge->getOrCreateWrapper)
        return bridge->getOrCreateWrapper(&object);
    return object.GetCachedScriptingObject();
}

// Adapts the liveness walk to the plain callback that forEachCoroutineEnumerator takes; state is
// the liveness state.
void WalkEnumerator(ScriptingObjectPtr enumerator, void* state)
{
    ScriptingLivenessFromRoot(enumerator, static_cast<ScriptingLivenessState*>(state));
}
} // namespace

bool GenericSlowGarbageCollector::IsLeafClass(int32_t classID)
{
    return std::find(std::begin(kLeafClasses), std::end(kLeafClasses), classID) != std::end(kLeafClasses);
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector(bool includeScripting)
    : m_IncludeScripting(includeScripting), m_RemapTransfer(kRemapTransferFlags, false, this)
{
}

// Ends a walk that is still open; after an explicit EndScriptingLiveness this does nothing.
GenericSlowGarbageCollector::~GenericSlowGarbageCollector() { EndScriptingLiveness(); }

// The remap transfer calls this for the references it meets. Returning the ID unchanged means the
// object is only read, not remapped.
int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::CollectObjects()
{
    InstanceIDMap* map = GetInstanceIDMap();
    m_ObjectCountAtStart = map ? static_cast<int32_t>(map->Size()) : 0;
    m_Entries.clear();
    // On failure the list stays empty, so nothing becomes a candidate. The mark stack needs no
    // more room than this, as an entry is pushed at most once.
    if (!map || !m_Entries.reserve(map->Size()) || !m_MarkStack.reserve(map->Size()))
        return;
    map->ForEach([this](int32_t, Object* object) {
        // Class and persistence are packed into one word, so later steps need not ask the object
        // again.
        const uint32_t classID = static_cast<uint32_t>(object->GetRegisteredClassID()) & kClassIDMask;
        m_Entries.push_back(Entry{object, classID | (object->IsPersistent() ? kPersistentBit : 0u)});
    });
}

// Must run before CreateObjectMapping, because removing scene objects moves entries. Marked
// entries keep their index: they lie before j, and only position j is refilled from the back.
void GenericSlowGarbageCollector::ChooseRoots()
{
    size_t j = 0;
    while (j < m_Entries.size())
    {
        Object& object = *m_Entries[j].object;
        const uint32_t info = m_Entries[j].info;
        const int32_t classID = static_cast<int32_t>(info & kClassIDMask);
        const bool keptByFlags = (object.GetHideFlags() & kHideFlagDontSave) != 0;
        bool root;
        if (info & kPersistentBit)
        {
            // Other persistent objects have to be reached through a reference to survive.
            root = classID == ClassID::AssetBundle || keptByFlags;
        }
        else if (classID == ClassID::GameObject || classID == ClassID::Transform)
        {
            // Scene objects are never unloaded; they leave the list.
            m_Entries[j] = m_Entries.back();
            // j stays put, since the entry moved here from the back has not been looked at yet.
            m_Entries.pop_back();
            continue;
        }
        else if (classID == ClassID::ScriptBehaviour)
        {
            // A script behaviour without a game object is a free-standing asset and has to be
            // referenced like any other. The class test guards the cast.
            const bool attached = IsDerivedFrom(classID, ClassID::Component) &&
                                  static_cast<Kelto::Component&>(object).GetGameObjectPtr() != nullptr;
            root = attached || keptByFlags;
        }
        else
        {
            root = IsDerivedFrom(classID, ClassID::Component) || classID == ClassID::AssetBundle || keptByFlags;
        }
        if (root)
            MarkEntry(static_cast<int32_t>(j));
        ++j;
    }
}

void GenericSlowGarbageCollector::CreateObjectMapping()
{
    // The map sets two keys aside, -1 for an empty slot and -2 for an erased one, so neither can
    // stand for an object.
    m_IDToIndexMap.set_empty_key(-1);
    m_IDToIndexMap.clear();
    m_IDToIndexMap.set_deleted_key(-2);
    m_IDToIndexMap.resize(m_Entries.size()); // room for every candidate: no growth while filling
    m_IDToIndexTable.ClearAndFree();

    int32_t largestID = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Roots are already marked, so a lookup that misses them loses nothing.
        if (m_Entries[i].info & kMarkedBit)
            continue;
        const int32_t instanceID = m_Entries[i].object->GetInstanceID();
        if (instanceID <= 0)
            m_IDToIndexMap.insert(IndexMap::value_type(instanceID, static_cast<int32_t>(i)));
        else
            largestID = std::max(largestID, instanceID);
    }

    // Positive IDs go either all to the table or all to the map, which is why the largest is found
    // first. A largest ID of 500 makes a table of 501 slots, with -1 where no candidate has that
    // ID.
    const bool useTable = largestID < kLargestTableID;
    if (useTable && !m_IDToIndexTable.resize_initialized(static_cast<size_t>(largestID) + 1, -1, false))
        return; // out of memory, reported by the memory manager
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].info & kMarkedBit)
            continue;
        const int32_t instanceID = m_Entries[i].object->GetInstanceID();
        if (instanceID <= 0)
            continue;
        if (useTable)
            m_IDToIndexTable[static_cast<size_t>(instanceID)] = static_cast<int32_t>(i);
        else
            m_IDToIndexMap.insert(IndexMap::value_type(instanceID, static_cast<int32_t>(i)));
    }
}

void GenericSlowGarbageCollector::MarkManagers()
{
    for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkObject(manager);
    }
}

// Needs the ID mapping in place, as the walk of the static fields reports objects that are marked
// by ID.
void GenericSlowGarbageCollector::BeginScriptingLiveness()
{
    if (!m_IncludeScripting || m_LivenessState)
        return;
    // Only engine objects are of interest: without the scripting manager's
    // engine object class there is nothing to walk for.
    ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* engineObjectClass = manager ? manager->ClassIDToScriptingClass(ClassID::Object) : nullptr;
    if (!engineObjectClass)
        return;
    // The hint is passed as an int, so it is capped before the cast.
    const size_t hint = std::min<size_t>(m_Entries.size() * 2, INT32_MAX);
    m_LivenessState = ScriptingLivenessBegin(engineObjectClass, static_cast<int>(hint), &OnReachableManagedObjects, this);
    if (m_LivenessState)
        ScriptingLivenessFromStatics(m_LivenessState);
}

void GenericSlowGarbageCollector::EndScriptingLiveness()
{
    if (!m_LivenessState)
        return;
    ScriptingLivenessEnd(m_LivenessState);
    m_LivenessState = nullptr;
}

// Receives managed objects in batches; one whose ID is 0 is ignored by MarkInstanceID.
void GenericSlowGarbageCollector::OnReachableManagedObjects(ScriptingObjectPtr* objects, int count, void* userData)
{
    auto* collector = static_cast<GenericSlowGarbageCollector*>(userData);
    for (int i = 0; i < count; ++i)
        collector->MarkInstanceID(GetInstanceIDFromScriptingObject(objects[i]));
}

// Uses an explicit stack instead of recursion, so long reference chains cannot exhaust the call
// stack.
void GenericSlowGarbageCollector::DrainMarkStack()
{
    while (!m_MarkStack.empty())
    {
        const int32_t index = m_MarkStack.back();
        m_MarkStack.pop_back();
        FollowReferences(index);
    }
}

void GenericSlowGarbageCollector::MarkInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    int32_t index = -1;
    // A filled table holds all positive candidates, so an ID past its end is simply unknown. Zero
    // and negative IDs never use it.
    if (instanceID > 0 && !m_IDToIndexTable.empty())
    {
        if (static_cast<size_t>(instanceID) < m_IDToIndexTable.size())
            index = m_IDToIndexTable[static_cast<size_t>(instanceID)];
    }
    else
    {
        const IndexMap::const_iterator found = m_IDToIndexMap.find(instanceID);
        if (found != m_IDToIndexMap.end())
            index = found->second;
    }
    if (index >= 0)
        MarkEntry(index);
}

void GenericSlowGarbageCollector::MarkObject(Object* object)
{
    if (object)
        MarkInstanceID(object->GetInstanceID());
}

void GenericSlowGarbageCollector::MarkEntry(int32_t index)
{
    uint32_t& info = m_Entries[static_cast<size_t>(index)].info;
    // Stopping at a marked entry is what ends cycles, such as a transform and its parent naming
    // each other.
    if (info & kMarkedBit)
        return;
    info |= kMarkedBit;
    if (!IsLeafClass(static_cast<int32_t>(info & kClassIDMask)))
        m_MarkStack.push_back(index);
}

// Game objects and transforms seen here are persistent ones, since ChooseRoots removed those of
// the scene. Following both children and parent means one marked transform keeps its whole
// hierarchy.
void GenericSlowGarbageCollector::FollowReferences(int32_t index)
{
    const Entry entry = m_Entries[static_cast<size_t>(index)];
    Object& object = *entry.object;
    switch (static_cast<int32_t>(entry.info & kClassIDMask))
    {
    case ClassID::GameObject:
    {
        Kelto::GameObject& gameObject = static_cast<Kelto::GameObject&>(object);
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            MarkObject(gameObject.GetComponentPtrAtIndex(i));
        return;
    }
    case ClassID::Transform:
    {
        Transform& transform = static_cast<Transform&>(object);
        MarkObject(transform.GetGameObjectPtr());
        for (int32_t i = 0; i < transform.GetChildCount(); ++i)
            MarkObject(transform.GetChild(i));
        MarkObject(transform.GetParent());
        return;
    }
    case ClassID::ScriptBehaviour:
        if (m_IncludeScripting && IsDerivedFrom(ClassID::ScriptBehaviour, ClassID::Component))
        {
            FollowScriptBehaviour(object);
            return;
        }
        break;
    default:
        break;
    }
    object.VirtualTransfer(m_RemapTransfer);
}

// Replaces the transfer for script behaviours: the game object and the script are marked directly,
// and the fields are covered by walking the managed instance. Without a liveness state only the
// first two are followed.
void GenericSlowGarbageCollector::FollowScriptBehaviour(Object& behaviour)
{
    MarkObject(static_cast<Kelto::Component&>(behaviour).GetGameObjectPtr());
    const ScriptBehaviourUnloadHooks* hooks = GetScriptBehaviourUnloadHooks();
    if (hooks && hooks->getScriptInstanceID)
        MarkInstanceID(hooks->getScriptInstanceID(behaviour));
    if (!m_LivenessState)
        return;
    WalkManaged(GetOrCreateScriptingWrapper(behaviour));
    // A running coroutine's enumerator can hold references that no field of the instance leads to,
    // so each is walked as a root of its own.
    if (hooks && hooks->forEachCoroutineEnumerator)
        hooks->forEachCoroutineEnumerator(behaviour, &WalkEnumerator, m_LivenessState);
}

void GenericSlowGarbageCollector::WalkManaged(ScriptingObjectPtr root)
{
    if (root)
        ScriptingLivenessFromRoot(root, m_LivenessState);
}
