#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <vector>

namespace Kelto
{
namespace
{
const char kDefaultGameObjectName[] = "New Game Object";

bool Refuse(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool CanAddComponent(GameObject& gameObject, int32_t classID, std::string* error)
{
    const ClassInfo* info = FindClassInfo(classID);
    if (!info)
        return Refuse(error, FormatString("Can't add component because class %d doesn't exist!", classID));
    if (!IsDerivedFrom(classID, ClassID::Component))
        return Refuse(error, FormatString("Can't add component because '%s' is not a component!", info->name.c_str()));
    if (info->isAbstract || !info->factory)
        return Refuse(error,
                      FormatString("Can't add component '%s' because it is an abstract class!", info->name.c_str()));
    if (IsDerivedFrom(classID, ClassID::Transform) && gameObject.GetTransform())
    {
        return Refuse(error, FormatString("Can't add component '%s' to %s because it already has a transform!",
                                          info->name.c_str(), gameObject.GetName()));
    }
    if (Component* conflicting = gameObject.FindConflictingComponent(classID))
    {
        return Refuse(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                                          "derived component!",
                                          info->name.c_str(), gameObject.GetName(),
                                          conflicting->GetClassName().c_str()));
    }
    return true;
}

void CollectHierarchy(GameObject& gameObject, std::vector<int32_t>& gameObjectIDs)
{
    gameObjectIDs.push_back(gameObject.GetInstanceID());
    Transform* transform = gameObject.GetTransform();
    if (!transform)
        return;
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
        if (childObject)
            CollectHierarchy(*childObject, gameObjectIDs);
    }
}

GameObject* FindGameObject(int32_t instanceID)
{
    Object* object = Object::FindByInstanceID(instanceID);
    return object && object->GetClassID() == ClassID::GameObject ? static_cast<GameObject*>(object) : nullptr;
}

const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

bool IsAlive(const Object& object, int32_t instanceID) { return Object::FindByInstanceID(instanceID) == &object; }

void DestroyComponentChecked(Component& component, bool skipRemovalCheck)
{
    GameObject* gameObject = component.GetGameObjectPtr();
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
    const int32_t classID = component.GetClassID();
    if (!skipRemovalCheck && classID == ClassID::Transform)
    {
        ErrorStringObject(FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game "
                                       "object, please call 'Destroy' on the game object instead. Destroying the "
                                       "transform component is not allowed.",
                                       gameObject->GetName()),
                          component.GetInstanceID());
        return;
    }
    if (IsDerivedFrom(classID, ClassID::RectTransform))
    {
        ErrorStringObject(FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the "
                                       "game object, please call 'Destroy' on the game object instead. Destroying "
                                       "the RectTransform component is not allowed.",
                                       gameObject->GetName()),
                          component.GetInstanceID());
        return;
    }
    const int32_t instanceID = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(kDeactivateForComponentDestroy);
        if (!IsAlive(component, instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!IsAlive(component, instanceID))
        return;
    // The handlers may have moved it: ask its game object again.
    gameObject = component.GetGameObjectPtr();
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
    Transform* transform = gameObject.GetTransform();
    Transform* parent = transform ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
    if (gameObject.IsActivating() || (parentObject && parentObject->IsActivating()))
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

Component* AddComponent(GameObject& gameObject, int32_t classID, std::string* error)
{
    if (!CanAddComponent(gameObject, classID, error))
        return nullptr;
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kRegisterNow);
    if (!object)
    {
        Refuse(error, FormatString("Can't add component '%s'!", ClassIDToName(classID).c_str()));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    component->ResetToDefaults();
    gameObject.AddComponentInternal(*component);
    return component;
}

Component* AddComponent(GameObject& gameObject, const char* className, std::string* error)
{
    const int32_t classID = NameToClassID(className);
    if (classID < 0)
    {
        Refuse(error, FormatString("Can't add component because class %s doesn't exist!", className ? className : ""));
        return nullptr;
    }
    return AddComponent(gameObject, classID, error);
}

GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> componentClassNames)
{
    Object* object = Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kRegisterNow);
    if (!object)
        return nullptr;
    GameObject* gameObject = static_cast<GameObject*>(object);
    gameObject->SetName(name ? name : kDefaultGameObjectName);
    gameObject->ResetToDefaults();
    gameObject->AwakeAfterLoad(kAwakePlain);
    for (const char* className : componentClassNames)
    {
        std::string error;
        if (!AddComponent(*gameObject, className, &error))
        {
            ErrorString(error);
            DestroyGameObjectHierarchy(*gameObject);
            return nullptr;
        }
    }
    gameObject->Activate();
    return gameObject;
}

GameObject* CreateGameObjectWithName(const char* name) { return CreateGameObject(name, {"Transform"}); }

System::Object* AddComponentByName(GameObject& gameObject, const char* className)
{
    std::string error;
    Component* component = AddComponent(gameObject, className, &error);
    if (!component)
    {
        LogStringObject(error, gameObject.GetInstanceID());
        return nullptr;
    }
    const ScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    return bridge && bridge->getOrCreateWrapper ? bridge->getOrCreateWrapper(component) : nullptr;
}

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
    // Behaviours leave their managers here, before anything is taken apart.
    const int32_t rootID = gameObject.GetInstanceID();
    gameObject.Deactivate(kDeactivateForGameObjectDestroy);
    if (!IsAlive(gameObject, rootID) || gameObject.IsDestroying())
        return;
    // Marked first, so that handlers of the detach messages cannot start a
    // second destruction of the same objects.
    std::vector<int32_t> gameObjectIDs;
    CollectHierarchy(gameObject, gameObjectIDs);
    for (int32_t instanceID : gameObjectIDs)
    {
        if (GameObject* member = FindGameObject(instanceID))
            member->WillDestroyGameObject();
    }
    if (GameObject* root = FindGameObject(gameObjectIDs.front()))
    {
        if (Transform* transform = root->GetTransform())
            transform->RemoveFromParent();
    }
    for (int32_t instanceID : gameObjectIDs)
    {
        GameObject* member = FindGameObject(instanceID);
        if (!member)
            continue;
        while (member->GetComponentCount() > 0)
        {
            const int32_t last = member->GetComponentCount() - 1;
            Component* component = member->GetComponentPtrAtIndex(last);
            member->RemoveComponentAtIndex(last);
            DestroySingleObject(component);
        }
        DestroySingleObject(member);
    }
}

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
