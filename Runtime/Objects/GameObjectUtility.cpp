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
        ErrorStringObject("Cannot destroy GameObject while it is being activated or deactivated.",
                          gameObject.GetInstanceID());
        return;
    }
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
} // namespace Kelto
