/*
 * Finds game objects and components by walking the active-object lists, one game object's
 * component list, or the transform tree. Tag and camera searches share one collector over the
 * tagged list; hierarchy searches step from a game object to its transform, along the tree, and
 * back to a game object. Nothing is kept between calls, and results are raw pointers, valid only
 * as long as the objects live. The broadcast runs message handlers between its steps, so it holds
 * its receivers as instance IDs instead.
 */
#include "Runtime/Objects/GameObjectLookups.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <set>

namespace Kelto
{
namespace
{
GameObject* ParentGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    Transform* parent = transform ? transform->GetParent() : nullptr;
    return parent ? parent->GetGameObjectPtr() : nullptr;
}

// The child list is read live, not from a copy, so visit must not add, remove or reorder children.
// A child transform without a game object is passed over together with everything below it.
template<class Visit>
void ForEachChildGameObject(GameObject& gameObject, Visit&& visit)
{
    Transform* transform = gameObject.GetTransform();
    if (!transform)
        return;
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObjectPtr())
                visit(*childObject);
}

void CollectTagged(uint16_t tag, bool firstOnly, std::vector<GameObject*>& found)
{
    ActiveGameObjectLists* lists = GameObject::GetActiveGameObjectLists();
    // Outside InitializeClass..CleanupClass there are no lists and the search finds nothing. Tag 0
    // is turned away because untagged objects are linked in the other list.
    if (!lists || tag == 0)
        return;
    for (GameObjectListNode* node = lists->tagged.First(); node != lists->tagged.End(); node = node->next)
        if (node->owner->GetTag() == tag)
        {
            found.push_back(node->owner);
            if (firstOnly)
                return;
        }
}
} // namespace

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID::GameObject, &objects, false);
    // Handlers may create, destroy or switch off game objects, so the receivers are fixed before
    // the first delivery. The set also gives the order: IDs 12, -4 and 7 are reached as -4, 7, 12.
    // A game object that a handler creates is not among them.
    std::set<int32_t> active;
    for (Object* object : objects)
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            active.insert(object->GetInstanceID());
    for (int32_t instanceID : active)
    {
        Object* object = Object::FindByInstanceID(instanceID);
        // An ID alone does not prove what it names by now, so both existence and class are checked
        // before the cast.
        if (!object || !IsDerivedFrom(object->GetClassID(), ClassID::GameObject))
            continue;
        GameObject& gameObject = *static_cast<GameObject*>(object);
        // The state is asked again because an earlier receiver may have switched off this object
        // or one of its parents, or begun destroying it.
        if (!gameObject.IsActiveInHierarchy() || gameObject.IsDestroying())
            continue;
        // Each receiver gets the argument as the sender gave it.
        MessageData copy = data;
        gameObject.SendMessageAny(message, copy);
    }
}

GameObject* FindGameObjectWithTag(uint16_t tag)
{
    std::vector<GameObject*> found;
    CollectTagged(tag, true, found);
    return found.empty() ? nullptr : found.front();
}

void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& found) { CollectTagged(tag, false, found); }

Component* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    CollectTagged(kMainCameraTag, false, tagged);
    for (GameObject* gameObject : tagged)
    {
        // A missing or disabled camera does not end the search: if the first tagged object has no
        // camera, the second a disabled one and the third an enabled one, the third's is returned.
        Component* camera = gameObject->QueryComponentExactClass(ClassID::Camera);
        if (camera && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

Component* GetComponentInParents(GameObject& gameObject, int32_t classID)
{
    // Without a transform the answer is null even if the game object itself holds a matching
    // component.
    if (!gameObject.GetTransform())
        return nullptr;
    for (GameObject* current = &gameObject; current; current = ParentGameObject(*current))
        if (Component* component = current->QueryComponentExactClass(classID))
            return component;
    return nullptr;
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                             std::vector<Component*>& found)
{
    // The active test covers this object's own components only; each child is tested again in its
    // own call. The class ID stored in the entry is compared first, so components of other classes
    // are not loaded just to be rejected.
    if (includeInactive || gameObject.IsActiveInHierarchy())
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    found.push_back(component);
    ForEachChildGameObject(gameObject, [&](GameObject& child) {
        GetComponentsInChildren(child, includeInactive, classID, found);
    });
}

void CollectComponentsOfExactClassInHierarchy(GameObject& gameObject, int32_t classID, std::vector<Component*>& found)
{
    // The count is read on each step because resolving an entry may load the component, and
    // loading can change the list.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == classID)
            if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                found.push_back(component);
    ForEachChildGameObject(gameObject, [&](GameObject& child) {
        CollectComponentsOfExactClassInHierarchy(child, classID, found);
    });
}

Component* GetComponentOfClassOrScript(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass)
{
    // Class ID 114 cannot tell one script from another, so only that exact ID goes on to compare
    // script classes.
    if (classID != ClassID::ScriptBehaviour)
        return gameObject.QueryComponentDerivedFrom(classID);
    if (!scriptClass)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::ScriptBehaviour))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // A script component without an instance is passed over even if its class would match, and
        // the search goes on to later entries.
        if (!component || !GetComponentScriptInstance(*component))
            continue;
        if (ScriptClassIsSubclassOf(GetComponentScriptClass(*component), scriptClass))
            return component;
    }
    return nullptr;
}

Object* CastToScriptBehaviour(Object* object)
{
    return object && IsDerivedFrom(object->GetClassID(), ClassID::ScriptBehaviour) ? object : nullptr;
}

std::string ObjectToString(Object* object)
{
    if (!object)
        return "null";
    std::string type;
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    // The test is for exactly 114: a class derived from it prints its registered name. Without a
    // script class or the name hook the type stays empty, giving "Door ()" for an object named
    // Door.
    if (object->GetClassID() == ClassID::ScriptBehaviour)
    {
        ScriptingClass* scriptClass = GetComponentScriptClass(*static_cast<Component*>(object));
        type = scriptClass && hooks.getFullClassName ? hooks.getFullClassName(scriptClass) : std::string();
    }
    else
        type = "KeltoEngine." + object->GetClassName();
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}
} // namespace Kelto
