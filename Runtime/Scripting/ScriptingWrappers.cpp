/*
 * Ties engine objects to their managed wrappers and carries out the object requests that scripts
 * make. Most paths go from an instance ID to an engine object and on to
 * GetOrCreateScriptingWrapper, which creates a wrapper when none is linked and lets
 * ConnectScriptingWrapper decide under the registry lock which wrapper wins. The type search runs
 * the same path for each candidate and filters the results. Destroying and keeping objects are
 * passed on to other parts of the engine after a few checks.
 */
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/Aotrun/GcAllocator.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/DestroyObjectDelayed.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentObjectLoader.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFlags.h"

#include "Runtime/Core/Log/Log.h"

#include <string>
#include <vector>

namespace
{
KeepAcrossLevelLoadsFunction s_KeepAcrossLevelLoads = nullptr;

constexpr int32_t kHideFlagDontSave = 4;

void DisableBehaviour(Object& object)
{
    // The test makes the cast below valid and lets callers pass any object; one that is not a
    // behaviour is left alone.
    if (IsDerivedFrom(object.GetClassID(), ClassID::Behaviour))
        static_cast<Behaviour&>(object).SetEnabled(false);
}

void DisableBehavioursOf(Kelto::GameObject& gameObject)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i))
            DisableBehaviour(*component);
}

// Only these objects are handed out by the search.
bool CountsForSearch(Object& object)
{
    // Only the bit of value 4 matters: flags of 5 (4 + 1) leave the object out, flags of 3 (2 + 1)
    // do not.
    if ((object.GetHideFlags() & kHideFlagDontSave) != 0 || object.IsPersistent())
        return false;
    const int32_t classID = object.GetClassID();
    if (IsDerivedFrom(classID, ClassID::GameObject))
        return static_cast<Kelto::GameObject&>(object).IsActiveInHierarchy();
    if (IsDerivedFrom(classID, ClassID::Component))
    {
        // A component has no active state of its own here; that of its game object decides.
        Kelto::GameObject* gameObject = static_cast<Kelto::Component&>(object).GetGameObjectPtr();
        if (gameObject)
            return gameObject->IsActiveInHierarchy();
        // A scriptable object is a script behaviour without game object.
        return IsDerivedFrom(classID, ClassID::ScriptBehaviour);
    }
    // Neither a game object nor a component, so there is no active state to ask about and the
    // first test was enough.
    return true;
}
} // namespace

ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return nullptr;
    ScriptingClass* klass = manager->ClassIDToScriptingClass(classID);
    return klass ? CreateScriptingObject(klass) : nullptr;
}

ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (!wrapper || !object)
        return nullptr;
    // The lock covers both the test and the writes. Without it two threads could each find no
    // wrapper and link one of their own to the same object.
    LockObjectRegistry();
    ScriptingObjectPtr linked = object->GetCachedScriptingObject();
    if (!linked)
    {
        // The wrapper gets its native pointer and its ID before the object refers to it, so a
        // wrapper reached through the object is already filled in.
        SetCachedPtrOfScriptingObject(wrapper, object);
        SetInstanceIDOfScriptingObject(wrapper, object->GetInstanceID());
        object->SetCachedScriptingObject(wrapper);
        linked = wrapper;
    }
    UnlockObjectRegistry();
    return linked;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (!object)
        return nullptr;
    if (ScriptingObjectPtr linked = object->GetCachedScriptingObject())
        return linked;
    // Reached only when nothing is linked yet. A plain wrapper made here would take the place that
    // belongs to the script instance.
    if (object->GetClassID() == ClassID::ScriptBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = CreateScriptingObjectForClassID(object->GetClassID());
    // Returns what the connect call answers and not the new wrapper, since another thread may have
    // linked its own in the meantime.
    return wrapper ? ConnectScriptingWrapper(wrapper, object) : nullptr;
}

ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kTransferLoadingThread) == 0)
        return GetOrCreateScriptingWrapper(PPtr<Object>(instanceID).Dereference());
    // The map is read under the lock; the lock is released before the loader
    // runs, which takes its own mutexes first and the registry lock inside.
    Object* object = Object::FindByInstanceIDLocked(instanceID);
    // Only positive IDs are worth a trip to the loader. An ID such as -12 that is not in the map
    // stays unresolved and gives null, as does any ID when no loader is set.
    if (!object && instanceID > 0)
        if (PersistentObjectLoader* loader = GetPersistentObjectLoader())
            object = loader->LoadObjectAnyThread(instanceID);
    return GetOrCreateScriptingWrapper(object);
}

void DestroyObjectFromScript(int32_t instanceID, float delay)
{
    if (!GetIsPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (!object)
        return;
    if (delay <= 0.0f)
    {
        // Destruction is only queued below, so behaviours are switched off here to stop them at
        // once. This call does nothing for a game object, whose components are handled in the
        // block that follows.
        DisableBehaviour(*object);
        if (IsDerivedFrom(object->GetClassID(), ClassID::GameObject))
        {
            auto& gameObject = static_cast<Kelto::GameObject&>(*object);
            DisableBehavioursOf(gameObject);
            // Goes one level down only: with A the parent of B and B the parent of C, destroying A
            // disables the behaviours of A and B and does not touch those of C.
            if (Transform* transform = gameObject.GetTransform())
                for (int32_t i = 0; i < transform->GetChildCount(); ++i)
                    if (Transform* child = transform->GetChild(i))
                        if (Kelto::GameObject* childObject = child->GetGameObjectPtr())
                            DisableBehavioursOf(*childObject);
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object) { Kelto::DestroyObjectChecked(object, false); }

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType)
{
    ScriptingClass* klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (!klass)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const ScriptingManager* manager = GetScriptingManager();
    // A missing manager gives -1, the same as a class without an engine ID, so both end in the
    // error below.
    const int32_t classID = manager ? manager->GetClassIDFromScriptingClass(klass) : -1;
    if (classID == -1 || !FindClassInfo(classID))
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from KeltoEngine.Object. Type is ") +
                    GetScriptingClassName(klass) + ".");
        return nullptr;
    }
    std::vector<int32_t> instanceIDs;
    Object::FindInstanceIDsOfType(classID, &instanceIDs, true);
    Aotrun::GcVector<ScriptingObjectPtr> kept; // scanned: the wrappers stay alive until the array holds them
    for (int32_t instanceID : instanceIDs)
    {
        // The list holds IDs and not pointers, so each is resolved again here and an object that
        // has gone since the search is skipped.
        Object* object = PPtr<Object>(instanceID).Dereference();
        if (!object || !CountsForSearch(*object))
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        // The search by class ID is wider than the type asked for: two script classes can share
        // one engine class. This test keeps only wrappers of the type itself or of a class derived
        // from it, and drops objects that have no wrapper.
        if (wrapper && ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass))
            kept.push_back(wrapper);
    }
    // Created only after filtering because its length is final: it matches the wrappers kept, so
    // no slot is left empty.
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(void*), static_cast<int32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        SetScriptingArrayElement(array, static_cast<int32_t>(i), kept[i]);
    return array;
}

void SetKeepAcrossLevelLoadsFunction(KeepAcrossLevelLoadsFunction function) { s_KeepAcrossLevelLoads = function; }

void KeepObjectAcrossLevelLoads(Object* object)
{
    if (object && s_KeepAcrossLevelLoads)
        s_KeepAcrossLevelLoads(object);
}
