/*
 * Creates game objects in a fixed order of steps and adds components on behalf of scripts. The
 * creation functions all end in one builder, which has the object reset, named and awake before
 * the first component goes on. Adding is left to the component rules; the script forms hand their
 * result to a shared helper that returns a wrapper or logs the error text.
 */
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"

#include "Runtime/Core/Log/Log.h"

#include <vector>

namespace Kelto
{
namespace
{
const char kDefaultGameObjectName[] = "New Game Object";

// hideFlags is a pointer so that null (leave the flags alone) differs from a given 0.
GameObject* MakeGameObject(const char* name, bool activate, const int32_t* hideFlags,
                           std::initializer_list<const char*> componentClassNames)
{
    Object* object = Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kRegisterNow);
    if (!object)
        return nullptr;
    GameObject* gameObject = static_cast<GameObject*>(object);
    if (hideFlags)
        gameObject->SetHideFlags(*hideFlags);
    gameObject->ResetToDefaults();
    gameObject->SetName(name ? name : kDefaultGameObjectName);
    gameObject->AwakeAfterLoad(kAwakeCloned);
    // No component exists yet, so this pass only settles the active state and links the object
    // into an active list. Components added below then find the object already active and are
    // woken one by one as they are added.
    if (activate)
        gameObject->Activate();
    AddComponentsByNames(*gameObject, std::vector<const char*>(componentClassNames));
    return gameObject;
}

System::Object* WrapAddedComponent(GameObject& gameObject, Component* component, const std::string& error)
{
    if (!component)
    {
        LogStringObject(error, gameObject.GetInstanceID());
        return nullptr;
    }
    // Null from here does not mean that adding failed: without a bridge the component is on the
    // game object all the same, and nothing is logged.
    const ScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    return bridge && bridge->getOrCreateWrapper ? bridge->getOrCreateWrapper(component) : nullptr;
}
} // namespace

Component* AddComponent(GameObject& gameObject, const char* className, std::string* error)
{
    return AddComponentByName(gameObject, className, error);
}

GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> componentClassNames)
{
    return MakeGameObject(name, true, nullptr, componentClassNames);
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int32_t hideFlags,
                                          std::initializer_list<const char*> componentClassNames)
{
    return MakeGameObject(name, activate, &hideFlags, componentClassNames);
}

GameObject* CreateGameObjectWithName(const char* name) { return CreateGameObject(name, {"Transform"}); }

System::Object* AddComponentByName(GameObject& gameObject, const char* className)
{
    std::string error;
    // The third argument selects the overload of the component rules, so this is not a recursive
    // call.
    Component* component = AddComponentByName(gameObject, className, &error);
    return WrapAddedComponent(gameObject, component, error);
}

System::Object* AddComponentWithScriptClass(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass)
{
    std::string error;
    Component* component = AddComponent(gameObject, classID, scriptClass, &error);
    return WrapAddedComponent(gameObject, component, error);
}
} // namespace Kelto
