/*
 * Finds components on game objects by managed type or by class name, and delivers script messages
 * by method name. A type search first resolves the managed type into an engine class or a script
 * class, then collects matching components from one object, its subtree or its parents, and only
 * then creates wrappers for an array or a script's list. Messages run script code that may destroy
 * or rearrange objects, so the senders keep instance IDs or PPtrs across calls and resolve them
 * again afterwards. Main-thread use is assumed, since nothing here takes a lock.
 */
#include "Runtime/Scripting/Bindings/ComponentSearch.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/RtTypes.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>
#include <vector>

namespace
{
// What to look for, in one of three states: no klass matches nothing, a klass with an engine
// classID matches by class ID, and a klass with NoClass matches script instances by their script
// class.
struct SearchType
{
    ScriptingClass* klass = nullptr;
    int32_t classID = ClassID::NoClass; // an engine class; NoClass: match script instances
    bool exact = false;
};

SearchType ResolveSearchType(ScriptingObjectPtr systemType)
{
    SearchType type;
    // A null type, or one without a class, leaves klass null. The collecting searches then come
    // back empty and do not raise; GetComponentOfType rejects a null type before it gets here.
    type.klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    if (type.klass && manager)
        type.classID = manager->ScriptingClassToClassID(type.klass);
    // For these two classes derived classes do not count as a match; for other engine classes they
    // do.
    type.exact = type.classID == ClassID::Camera || type.classID == ClassID::Animation;
    return type;
}

bool Matches(Kelto::Component& component, const SearchType& type)
{
    if (!type.klass)
        return false;
    // Engine types are decided by class ID alone: a search for Collider takes a component of any
    // class derived from it, a search for Camera only Camera itself.
    const int32_t classID = component.GetClassID();
    if (type.classID != ClassID::NoClass)
        return type.exact ? classID == type.classID : IsDerivedFrom(classID, type.classID);
    // Script types match script components only, by their script class; a
    // behaviour whose script is missing has none.
    if (classID != ClassID::ScriptBehaviour)
        return false;
    ScriptingClass* scriptClass = GetComponentScriptClass(component);
    return scriptClass && ScriptingClassIsSubclassOf(scriptClass, type.klass);
}

void CollectFrom(Kelto::GameObject& gameObject, const SearchType& type, bool includeInactive,
                 std::vector<Kelto::Component*>& found)
{
    // Tests the state in the hierarchy, so an object that is itself switched on but sits below an
    // inactive parent is left out as well.
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i))
            if (Matches(*component, type))
                found.push_back(component);
}

void CollectSubtree(Kelto::GameObject& gameObject, const SearchType& type, bool includeInactive,
                    std::vector<Kelto::Component*>& found)
{
    // The object's own components come before those of its children, and children follow in
    // transform order, depth first. An inactive object adds nothing, yet its children are still
    // visited and tested for themselves. The recursion goes as deep as the hierarchy.
    CollectFrom(gameObject, type, includeInactive, found);
    Transform* transform = gameObject.GetTransform();
    if (!transform)
        return;
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Kelto::GameObject* childObject = child->GetGameObjectPtr())
                CollectSubtree(*childObject, type, includeInactive, found);
}

// The upwards flag counts only together with recursive; without recursive just the object itself
// is searched. Upwards, results run from the object towards the root, and the walk ends at the
// first transform without a parent or parent without a game object.
std::vector<Kelto::Component*> Collect(Kelto::GameObject& gameObject, const SearchType& type, bool recursive,
                                       bool includeInactive, bool upwards)
{
    std::vector<Kelto::Component*> found;
    if (!recursive)
        CollectFrom(gameObject, type, includeInactive, found);
    else if (!upwards)
        CollectSubtree(gameObject, type, includeInactive, found);
    else
        for (Kelto::GameObject* current = &gameObject; current;)
        {
            CollectFrom(*current, type, includeInactive, found);
            Transform* transform = current->GetTransform();
            Transform* parent = transform ? transform->GetParent() : nullptr;
            current = parent ? parent->GetGameObjectPtr() : nullptr;
        }
    return found;
}

// The fallback element class for result arrays; null while there is no scripting manager.
ScriptingClass* ComponentClass()
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? manager->GetCommonClasses().component : nullptr;
}

// True when a receiver was called. The count is read again before every
// step and the game object looked up again after every call: receivers may
// add, remove or destroy.
bool SendToScripts(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = false;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // A behaviour without a script instance has nothing to call, for example when its script
        // is missing.
        if (!behaviour || !behaviour->GetInstance())
            continue;
        // Looked up for each behaviour anew, since two behaviours on one object may be of
        // different script classes. One without the method is skipped without an error.
        const ScriptingMethod method = behaviour->FindMethod(methodName);
        if (method.IsNull())
            continue;
        behaviour->CallMethodOrCoroutine(method, value);
        called = true;
        // The lookup by ID comes first and compares addresses only, so gameObject is not touched
        // if the call destroyed it; IsDestroying is read only once the object is known to exist.
        // The answer is true because a receiver has just run.
        if (Object::FindByInstanceID(instanceID) != &gameObject || gameObject.IsDestroying())
            return true;
    }
    return called;
}

// Null when the object is gone, which is why IDs and not pointers are kept while scripts run.
Kelto::GameObject* ResolveGameObject(int32_t instanceID)
{
    return PPtr<Kelto::GameObject>(instanceID).Dereference();
}
} // namespace

ScriptingObjectPtr GetComponentOfType(Kelto::GameObject& gameObject, ScriptingObjectPtr systemType)
{
    if (!systemType)
        RaiseArgumentException("Type cannot be null.");
    const SearchType type = ResolveSearchType(systemType);
    // The first match in component order wins, and the object's active state is not considered. No
    // match gives null, not an exception.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i))
            if (Matches(*component, type))
                return GetOrCreateScriptingWrapper(component);
    return nullptr;
}

ScriptingArrayPtr GetComponentsOfType(Kelto::GameObject& gameObject, ScriptingObjectPtr systemType, bool typedArray,
                                      bool recursive, bool includeInactive, bool upwards)
{
    const SearchType type = ResolveSearchType(systemType);
    const std::vector<Kelto::Component*> found = Collect(gameObject, type, recursive, includeInactive, upwards);
    // A typed array needs a resolved class; if the type had none, the array falls back to
    // Component elements, and as nothing matches then, it is empty.
    ScriptingClass* elementClass = typedArray && type.klass ? type.klass : ComponentClass();
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, sizeof(void*), static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElement(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(found[i]));
    return array;
}

void GetComponentsOfTypeIntoList(Kelto::GameObject& gameObject, ScriptingObjectPtr systemType,
                                 ScriptingObjectPtr listElementType, bool recursive, bool includeInactive,
                                 bool upwards, ScriptingObjectPtr list)
{
    if (!list)
        RaiseArgumentException("The results list cannot be null");
    // Gives access to the list's own item array, size and version fields, so the results are
    // written straight into the script's list.
    const ScriptingListStorage storage = GetScriptingListStorage(list);
    if (!storage.items)
        RaiseArgumentException("The results list cannot be null");

    const SearchType type = ResolveSearchType(systemType);
    const std::vector<Kelto::Component*> found = Collect(gameObject, type, recursive, includeInactive, upwards);
    const int32_t count = static_cast<int32_t>(found.size());
    // A reference to the list's field, not a copy of it: assigning a new array below replaces the
    // one the list holds.
    ScriptingArrayPtr& items = *storage.items;
    // The existing array is reused when it is long enough. With capacity 8 and 3 results, slots 0
    // to 2 are written, 3 to 7 cleared and the size becomes 3; with 10 results a new array of 10
    // takes its place. Old entries are not carried over, since the results replace the list's
    // contents.
    if (!items || GetScriptingArrayLength(items) < count)
    {
        ScriptingClass* elementClass = listElementType ? ScriptingClassFromSystemType(listElementType) : nullptr;
        items = CreateScriptingArray(elementClass ? elementClass : ComponentClass(), sizeof(void*), count);
    }
    for (int32_t i = 0; i < count; ++i)
        SetScriptingArrayElement(items, i, GetOrCreateScriptingWrapper(found[i]));
    // Clears what is left of earlier contents, so that the unused part of the array does not keep
    // old objects from being collected.
    for (int32_t i = count; i < GetScriptingArrayLength(items); ++i)
        SetScriptingArrayElement(items, i, nullptr);
    *storage.size = count;
    // Managed lists compare this number while being enumerated, so a loop running over the list
    // notices that its contents changed.
    ++*storage.version;
}

ScriptingObjectPtr GetComponentByName(Kelto::GameObject& gameObject, const std::string& className)
{
    // Engine classes take precedence: if the name is that of a component class, the answer is
    // final, even when the object has no such component, and scripts are not searched.
    const int32_t classID = Object::StringToClassID(className);
    if (classID != ClassID::NoClass && IsDerivedFrom(classID, ClassID::Component))
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentDerivedFrom(classID));
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    ScriptingClass* klass = hooks.findScriptClassByName ? hooks.findScriptClassByName(className) : nullptr;
    if (!klass && className.empty())
        return nullptr;
    // Second attempt, when the name lookup found no class: the name is compared with the full
    // class names of the scripts on this object. An empty name has already returned, so it cannot
    // match here.
    if (!klass && hooks.getFullClassName)
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::ScriptBehaviour))
                continue;
            Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i);
            ScriptingClass* scriptClass = component ? GetComponentScriptClass(*component) : nullptr;
            if (scriptClass && hooks.getFullClassName(scriptClass) == className)
                klass = scriptClass;
        }
    if (!klass)
        return nullptr;
    // Returns the script object itself, so no wrapper has to be made. Scripts derived from the
    // class count too, and the first in component order wins.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::ScriptBehaviour))
            continue;
        Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i);
        ScriptingObjectPtr instance = component ? GetComponentScriptInstance(*component) : nullptr;
        if (instance && ScriptingClassIsSubclassOf(GetScriptingObjectClass(instance), klass))
            return instance;
    }
    return nullptr;
}

bool SendScriptingMessage(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    return SendToScripts(gameObject, methodName, value);
}

bool SendScriptingMessageUpwards(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    bool called = false;
    // Held as a PPtr because the receivers may destroy the object; each step resolves it again and
    // the walk stops if it is gone.
    PPtr<Kelto::GameObject> current(&gameObject);
    while (Kelto::GameObject* target = current.Dereference())
    {
        // The call stands left of the || so that it runs at each level; the other way round, the
        // first receiver found would keep the message from reaching the parents above it.
        called = SendToScripts(*target, methodName, value) || called;
        // The parent is read after the receivers ran, so the walk follows the object to a new
        // parent if they moved it.
        target = current.Dereference();
        Transform* transform = target ? target->GetTransform() : nullptr;
        Transform* parent = transform ? transform->GetParent() : nullptr;
        current = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return called;
}

bool BroadcastScriptingMessage(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = SendToScripts(gameObject, methodName, value);
    // The object's own receivers ran first and may have destroyed it; in that case the broadcast
    // ends here and its children are not visited.
    Kelto::GameObject* target = ResolveGameObject(instanceID);
    Transform* transform = target ? target->GetTransform() : nullptr;
    if (!transform)
        return called;
    // The children are noted by ID before any of them is called. Receivers can then reorder, add
    // or destroy children without upsetting the loop: added ones are not reached, destroyed ones
    // resolve to null and are skipped.
    std::vector<int32_t> children;
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Kelto::GameObject* childObject = child->GetGameObjectPtr())
                children.push_back(childObject->GetInstanceID());
    for (int32_t childID : children)
        if (Kelto::GameObject* child = ResolveGameObject(childID))
            called = BroadcastScriptingMessage(*child, methodName, value) || called;
    return called;
}
