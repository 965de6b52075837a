// Destroying objects at once under the engine's rules (GameObjectUtility.h).
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PersistentObjectLoader.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <vector>

namespace Kelto
{
namespace
{
const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// Compares addresses only and does not read the object, so it can be asked after handlers may have
// deleted it. The caller must have read the instance ID beforehand.
bool StillResolves(const Object& object, int32_t instanceID) { return Object::FindByInstanceID(instanceID) == &object; }

GameObject* GameObjectOfTransform(Transform* transform) { return transform ? transform->GetGameObjectPtr() : nullptr; }

// Gives null both when the ID no longer resolves and when it now names something other than a game
// object.
GameObject* FindLiveGameObject(int32_t instanceID)
{
    Object* object = Object::FindByInstanceID(instanceID);
    return object && IsDerivedFrom(object->GetClassID(), ClassID::GameObject) ? static_cast<GameObject*>(object)
                                                                               : nullptr;
}

// False for anything but a script behaviour, and also when the hook is not set.
bool ScriptComponentIsBeingDestroyed(Component& component)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    return component.GetClassID() == ClassID::ScriptBehaviour && hooks.isBeingDestroyed &&
           hooks.isBeingDestroyed(component);
}

// Makes all its refusals before the first handler runs, so a refused component is left as it was.
// skipRemovalCheck bypasses only CanRemoveComponent; the other refusals still apply.
void DestroyComponentChecked(Component& component, bool skipRemovalCheck)
{
    if (ScriptComponentIsBeingDestroyed(component))
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without a game object there is no component list to leave and no activation state to
    // respect, so the checks below do not apply.
    if (!gameObject)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (IsImmediateDestroyForbidden())
    {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          component.GetInstanceID());
        return;
    }
    if (gameObject->IsDestroying())
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    if (!skipRemovalCheck)
    {
        std::string text;
        if (!CanRemoveComponent(component, &text))
        {
            ErrorStringObject(text, component.GetInstanceID());
            return;
        }
    }
    if (IsDerivedFrom(component.GetClassID(), ClassID::RectTransform))
    {
        ErrorStringObject(FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the "
                                       "game object, please call 'Destroy' on the game object instead. Destroying "
                                       "the RectTransform component is not allowed.",
                                       gameObject->GetName()),
                          component.GetInstanceID());
        return;
    }
    // Taken now because the component may be gone once Deactivate or WillDestroyComponent has run.
    const int32_t instanceID = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(kDeactivateForComponentDestroy);
        // A handler has already destroyed the component, so touching it again would be a use after
        // free.
        if (!StillResolves(component, instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!StillResolves(component, instanceID))
        return;
    // The handlers may have moved it: ask its game object again.
    gameObject = component.GetGameObjectPtr();
    // The index is looked up only after the handlers, which may have changed the list. If the
    // component is no longer listed, the error is logged and the component is still destroyed.
    const int32_t index = gameObject ? gameObject->GetComponentIndex(&component) : -1;
    if (index < 0)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (IsImmediateDestroyForbidden())
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    // Only the direct parent is checked for a running activation pass, not the ancestors above it.
    Transform* transform = gameObject.GetTransform();
    GameObject* parentObject = GameObjectOfTransform(transform ? transform->GetParent() : nullptr);
    if (gameObject.IsActivating() || (parentObject && parentObject->IsActivating()))
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// Marks and prepares depth first, parents before children; handlers run
// here, so children are taken by instance ID and looked up again.
size_t CountHierarchyForDestroy(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return 0;
    }
    const int32_t instanceID = gameObject.GetInstanceID();
    // A game object already marked is not told a second time, but it and its children are still
    // counted.
    if (!gameObject.IsDestroying())
        gameObject.WillDestroyGameObject();
    if (!StillResolves(gameObject, instanceID))
        return 0;
    // The extra one is the game object itself. A root with 3 components and one child with 2 gives
    // (3 + 1) + (2 + 1) = 7.
    size_t count = static_cast<size_t>(gameObject.GetComponentCount()) + 1;
    std::vector<int32_t> children;
    if (Transform* transform = gameObject.GetTransform())
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = GameObjectOfTransform(transform->GetChild(i)))
                children.push_back(child->GetInstanceID());
    // A child destroyed by a sibling's handler no longer resolves and is passed over.
    for (int32_t childID : children)
        if (GameObject* child = FindLiveGameObject(childID))
            count += CountHierarchyForDestroy(*child);
    return count;
}

void AddToDestroyList(Object& object, std::vector<Object*>& list)
{
    // The loader has to forget a persistent object while its instance ID can still be read, before
    // the list is deleted.
    if (object.IsPersistent())
        if (PersistentObjectLoader* loader = GetPersistentObjectLoader())
            loader->ForgetObject(object.GetInstanceID(), true);
    list.push_back(&object);
}

// Deepest first; scripts do not run here, so the walk is direct. The list
// grows past the count: handlers of the counting pass may have added
// components or children after their game object was counted. A game object
// in an activation pass stays, with its subtree (deleting the children under
// a surviving parent would leave it pointing at them).
void CollectHierarchyForDestroy(GameObject& gameObject, std::vector<Object*>& list)
{
    Transform* transform = gameObject.GetTransform();
    if (gameObject.IsActivating())
    {
        // Detaching keeps this surviving object from pointing at a parent that is about to be
        // deleted.
        if (transform)
            transform->RemoveFromParent();
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    // A child left out below detaches itself, so the children are listed first.
    std::vector<GameObject*> children;
    if (transform)
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = GameObjectOfTransform(transform->GetChild(i)))
                children.push_back(child);
    for (GameObject* child : children)
        CollectHierarchyForDestroy(*child, list);
    // Components go in after all the children's objects and before their own game object. For a
    // root with one child the order is child's components, child, root's components, root.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            AddToDestroyList(*component, list);
    AddToDestroyList(gameObject, list);
}
} // namespace

// Refuses a component that is not in a game object's list, a plain Transform, and the last of its
// kind while another component requires it. The first refusal leaves text untouched, the other two
// fill it, and success clears it. text may be null.
bool CanRemoveComponent(Component& component, std::string* text)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (!gameObject || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassID() == ClassID::Transform)
    {
        if (text)
            *text = FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                                 "please call 'Destroy' on the game object instead. Destroying the transform "
                                 "component is not allowed.",
                                 gameObject->GetName());
        return false;
    }
    const int32_t classID = component.GetClassID();
    ScriptingClass* scriptClass =
        classID == ClassID::ScriptBehaviour ? GetComponentScriptClass(component) : nullptr;
    std::string dependents;
    int32_t sameKind = 0;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int32_t otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        const std::vector<int32_t>& required = GetRequiredComponentClasses(otherClassID);
        // The binary search relies on the required classes being sorted in ascending order. The
        // match is on the exact class ID.
        if (std::binary_search(required.begin(), required.end(), classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += ClassIDToName(otherClassID);
        }
        // The count includes the component itself. Script behaviours share one class ID, so they
        // count as the same kind only when their script class is the same and not null.
        if (otherClassID != ClassID::ScriptBehaviour)
            sameKind += otherClassID == classID ? 1 : 0;
        else if (Component* other = gameObject->GetComponentPtrAtIndex(i))
        {
            ScriptingClass* otherScript = GetComponentScriptClass(*other);
            sameKind += otherScript && otherScript == scriptClass ? 1 : 0;
        }
    }
    // Two or more of a kind means one remains after the removal. If D requires C and there are two
    // Cs, sameKind is 2 and either may go; with one C left it is 1 and the removal is refused,
    // naming D.
    if (!dependents.empty() && sameKind < 2)
    {
        if (text)
            *text = FormatString("Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(),
                                 dependents.c_str());
        return false;
    }
    if (text)
        text->clear();
    return true;
}

std::string GetComponentDisplayName(Component& component)
{
    if (component.GetClassID() == ClassID::ScriptBehaviour)
    {
        const ScriptComponentHooks& hooks = GetScriptComponentHooks();
        ScriptingClass* scriptClass = GetComponentScriptClass(component);
        // With no script class or no hook the name is empty, and the result is just " (Script)".
        const std::string name = scriptClass && hooks.getClassName ? hooks.getClassName(scriptClass) : std::string();
        return name + " (Script)";
    }
    return ClassIDToName(component.GetClassID());
}

// Runs everything that can call handlers first (deactivation, then the counting pass that marks
// the hierarchy), and only then detaches, collects and deletes. The root is looked up again after
// each handler stage, since a handler may have destroyed it.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // A handler of the destruction's own messages may ask again.
    if (gameObject.IsDestroying())
        return;
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    const int32_t rootID = gameObject.GetInstanceID();
    gameObject.Deactivate(kDeactivateForGameObjectDestroy);
    // A handler run by the deactivation may have started this same destruction; going on would
    // repeat it.
    if (!StillResolves(gameObject, rootID) || gameObject.IsDestroying())
        return;
    const size_t counted = CountHierarchyForDestroy(gameObject);
    if (!StillResolves(gameObject, rootID))
        return;
    // The root leaves its parent before deletion, so that a parent outside the hierarchy keeps no
    // pointer to it.
    if (Transform* transform = gameObject.GetTransform())
        transform->RemoveFromParent();

    std::vector<Object*> list;
    // The count only sizes the reservation; the list collected next decides what is deleted.
    list.reserve(counted);
    CollectHierarchyForDestroy(gameObject, list);
    // The registry stays locked across the whole batch. The list is complete by now, so the loop
    // does nothing but delete.
    LockObjectRegistry();
    for (Object* object : list)
        Object::DeleteObject(object);
    UnlockObjectRegistry();
}

// Chooses the path by class: components and game objects go through their checks, asset bundles
// are refused with an error, and other objects are destroyed directly. Null is ignored, and
// skipRemovalCheck matters only for components.
void DestroyObjectChecked(Object* object, bool skipRemovalCheck)
{
    if (!object)
        return;
    const int32_t classID = object->GetClassID();
    if (IsDerivedFrom(classID, ClassID::Component))
        DestroyComponentChecked(*static_cast<Component*>(object), skipRemovalCheck);
    else if (IsDerivedFrom(classID, ClassID::GameObject))
        DestroyGameObjectChecked(*static_cast<GameObject*>(object));
    else if (IsDerivedFrom(classID, ClassID::AssetBundle))
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy "
                          "an asset bundle.",
                          object->GetInstanceID());
    else
        DestroySingleObject(object);
}
} // namespace Kelto
