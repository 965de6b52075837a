// Internal calls of KeltoEngine.GameObject: creation, adding and finding
// components, layer, tag and active state, look-ups by name and tag, and
// messages. The receiver is unwrapped strictly, except by the creation call,
// which links the wrapper under construction.
#include "Runtime/Scripting/Bindings/ComponentSearch.h"
#include "Runtime/Scripting/Bindings/GameObjectBindings_Local.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
const char kEngineNamespacePrefix[] = "KeltoEngine.";

Kelto::GameObject& SelfObject(ScriptingObjectPtr self)
{
    return *static_cast<Kelto::GameObject*>(ScriptingWrapperToObjectStrict(self, ClassID::GameObject));
}

// An engine component class by name; null (logged) for names that are no
// engine class or no component class.
ScriptingObjectPtr AddEngineComponent(Kelto::GameObject& gameObject, const std::string& className)
{
    const int32_t classID = Object::StringToClassID(className);
    if (classID == ClassID::NoClass || !FindClassInfo(classID))
    {
        ErrorStringObject(FormatString("Can't add component because class '%s' doesn't exist!", className.c_str()),
                          gameObject.GetInstanceID());
        return nullptr;
    }
    if (!IsDerivedFrom(classID, ClassID::Component))
    {
        ErrorStringObject(
            FormatString("Can't add component because '%s' is not derived from Component.", className.c_str()),
            gameObject.GetInstanceID());
        return nullptr;
    }
    return Kelto::AddComponentByName(gameObject, className.c_str());
}

int32_t TagOrRaise(ScriptingStringPtr tagName)
{
    const std::string name = ScriptingStringToCppString(tagName);
    const int32_t tag = StringToTag(name);
    if (tag == -1)
        RaiseKeltoException("Tag: %s is not defined!", name.c_str());
    return tag;
}

// Active game objects with that tag, tagged list order; tag 0 finds nothing.
void CollectWithTag(int32_t tag, bool firstOnly, std::vector<Kelto::GameObject*>& found)
{
    ActiveGameObjectLists* lists = Kelto::GameObject::GetActiveGameObjectLists();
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

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfType(SelfObject(self), type);
}

// An engine component class first, then the script components by the full
// name of their script class.
ScriptingObjectPtr GameObject_CUSTOM_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr typeName)
{
    Kelto::GameObject& gameObject = SelfObject(self);
    const std::string name = ScriptingStringToCppString(typeName);
    const int32_t classID = Object::StringToClassID(name);
    if (classID != ClassID::NoClass && IsDerivedFrom(classID, ClassID::Component))
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentDerivedFrom(classID));
    if (name.empty())
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i);
        ScriptingObjectPtr instance = component ? component->GetCachedScriptingObject() : nullptr;
        if (!instance || !IsDerivedFrom(component->GetClassID(), ClassID::ScriptBehaviour))
            continue;
        for (ScriptingClass* klass = GetScriptingObjectClass(instance); klass; klass = GetScriptingClassParent(klass))
        {
            const std::string nameSpace = GetScriptingClassNamespace(klass);
            const std::string fullName =
                nameSpace.empty() ? std::string(GetScriptingClassName(klass)) : nameSpace + "." + GetScriptingClassName(klass);
            if (fullName == name || GetScriptingClassName(klass) == name)
                return instance;
        }
    }
    return nullptr;
}

void GameObject_CUSTOM_SetIsStatic(ScriptingObjectPtr self, bool) { SelfObject(self); }

void GameObject_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
                                                    ScriptingObjectPtr listElementType, bool recursive,
                                                    bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    GetComponentsOfTypeIntoList(SelfObject(self), searchType, listElementType, recursive, includeInactive, reverse,
                                resultList);
}

ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                          bool typedArray, bool recursive, bool includeInactive,
                                                          bool reverse)
{
    return GetComponentsOfType(SelfObject(self), type, typedArray, recursive, includeInactive, reverse);
}

ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfObject(self).GetTransform());
}

template<int32_t kClassID, bool kExact>
ScriptingObjectPtr GameObject_Get_Custom_PropAccessor(ScriptingObjectPtr self)
{
    return ComponentAccessor(SelfObject(self), kClassID, kExact);
}

int32_t GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfObject(self).GetLayer());
}

void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int32_t value) { SelfObject(self).SetLayer(value); }

bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self)
{
    return SelfObject(self).IsActiveInHierarchy();
}

void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, bool value) { SelfObject(self).SetActive(value); }

bool GameObject_Get_Custom_PropActiveSelf(ScriptingObjectPtr self) { return SelfObject(self).IsActive(); }

void GameObject_CUSTOM_SetActiveRecursively(ScriptingObjectPtr self, bool state)
{
    SelfObject(self).SetActiveRecursively(state);
}

ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self) { return GameObjectTagName(SelfObject(self)); }

ScriptingObjectPtr GameObject_CUSTOM_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    std::vector<Kelto::GameObject*> found;
    CollectWithTag(TagOrRaise(tag), true, found);
    return found.empty() ? nullptr : GetOrCreateScriptingWrapper(found.front());
}

ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    std::vector<Kelto::GameObject*> found;
    CollectWithTag(TagOrRaise(tag), false, found);
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* elementClass = manager ? manager->ClassIDToScriptingClass(ClassID::GameObject) : nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, sizeof(void*), static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElement(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(found[i]));
    return array;
}

void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                   int32_t)
{
    SendScriptingMessage(SelfObject(self), ScriptingStringToCppString(methodName).c_str(), value);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                        ScriptingObjectPtr value, int32_t)
{
    BroadcastScriptingMessage(SelfObject(self), ScriptingStringToCppString(methodName).c_str(), value);
}

ScriptingObjectPtr GameObject_CUSTOM_AddComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    Kelto::GameObject& gameObject = SelfObject(self);
    std::string name = ScriptingStringToCppString(className);
    if (name.compare(0, std::strlen(kEngineNamespacePrefix), kEngineNamespacePrefix) == 0)
        name.erase(0, std::strlen(kEngineNamespacePrefix));
    return AddEngineComponent(gameObject, name);
}

// Script classes need a script behaviour to live in; engine classes are
// added by the name of their managed class.
ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self,
                                                                  ScriptingObjectPtr componentType)
{
    Kelto::GameObject& gameObject = SelfObject(self);
    ScriptingClass* klass = componentType ? ScriptingClassFromSystemType(componentType) : nullptr;
    if (!klass)
        return nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager || manager->ScriptingClassToClassID(klass) == ClassID::NoClass)
    {
        ErrorStringObject(FormatString("Can't add component because class '%s' doesn't exist!",
                                       GetScriptingClassName(klass)),
                          gameObject.GetInstanceID());
        return nullptr;
    }
    return AddEngineComponent(gameObject, GetScriptingClassName(klass));
}

void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    const std::string text = ScriptingStringToCppString(name);
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(name ? text.c_str() : nullptr);
    ConnectScriptingWrapper(mono, gameObject);
}

ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name)
{
    const std::string path = ScriptingStringToCppString(name);
    if (path.empty())
        return nullptr;
    Transform* transform = FindActiveTransformWithPath(path.c_str());
    return transform ? GetOrCreateScriptingWrapper(transform->GetGameObjectPtr()) : nullptr;
}
} // namespace

ScriptingObjectPtr ComponentAccessor(Kelto::GameObject& gameObject, int32_t classID, bool exact)
{
    return GetOrCreateScriptingWrapper(exact ? gameObject.QueryComponentExactClass(classID)
                                             : gameObject.QueryComponentDerivedFrom(classID));
}

ScriptingStringPtr GameObjectTagName(Kelto::GameObject& gameObject)
{
    const std::string name = TagToString(gameObject.GetTag());
    if (name.empty())
        RaiseKeltoException("GameObject has undefined tag!");
    return CreateScriptingString(name);
}

void SetGameObjectActive(Kelto::GameObject& gameObject, bool active)
{
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(0);
}

KELTO_REGISTER_ICALL(GameObject, GetComponent, GameObject_CUSTOM_GetComponent)
KELTO_REGISTER_ICALL(GameObject, GetComponentByName, GameObject_CUSTOM_GetComponentByName)
KELTO_REGISTER_ICALL(GameObject, set_isStatic, GameObject_CUSTOM_SetIsStatic)
KELTO_REGISTER_ICALL(GameObject, GetComponentsForListInternal, GameObject_CUSTOM_GetComponentsForListInternal)
KELTO_REGISTER_ICALL(GameObject, GetComponentsInternal, GameObject_CUSTOM_GetComponentsInternal)
KELTO_REGISTER_ICALL(GameObject, get_transform, GameObject_Get_Custom_PropTransform)
KELTO_REGISTER_ICALL(GameObject, get_rigidbody, (GameObject_Get_Custom_PropAccessor<ClassID::Rigidbody, false>))
KELTO_REGISTER_ICALL(GameObject, get_camera, (GameObject_Get_Custom_PropAccessor<ClassID::Camera, true>))
KELTO_REGISTER_ICALL(GameObject, get_light, (GameObject_Get_Custom_PropAccessor<ClassID::Light, true>))
KELTO_REGISTER_ICALL(GameObject, get_animation, (GameObject_Get_Custom_PropAccessor<ClassID::Animation, true>))
KELTO_REGISTER_ICALL(GameObject, get_renderer, (GameObject_Get_Custom_PropAccessor<ClassID::Renderer, false>))
KELTO_REGISTER_ICALL(GameObject, get_audio, (GameObject_Get_Custom_PropAccessor<ClassID::AudioSource, false>))
KELTO_REGISTER_ICALL(GameObject, get_guiText, (GameObject_Get_Custom_PropAccessor<ClassID::GUIText, false>))
KELTO_REGISTER_ICALL(GameObject, get_guiTexture, (GameObject_Get_Custom_PropAccessor<ClassID::GUITexture, false>))
KELTO_REGISTER_ICALL(GameObject, get_layer, GameObject_Get_Custom_PropLayer)
KELTO_REGISTER_ICALL(GameObject, set_layer, GameObject_Set_Custom_PropLayer)
KELTO_REGISTER_ICALL(GameObject, get_active, GameObject_Get_Custom_PropActiveInHierarchy)
KELTO_REGISTER_ICALL(GameObject, set_active, GameObject_CUSTOM_SetActive)
KELTO_REGISTER_ICALL(GameObject, SetActive, GameObject_CUSTOM_SetActive)
KELTO_REGISTER_ICALL(GameObject, get_activeSelf, GameObject_Get_Custom_PropActiveSelf)
KELTO_REGISTER_ICALL(GameObject, get_activeInHierarchy, GameObject_Get_Custom_PropActiveInHierarchy)
KELTO_REGISTER_ICALL(GameObject, SetActiveRecursively, GameObject_CUSTOM_SetActiveRecursively)
KELTO_REGISTER_ICALL(GameObject, get_tag, GameObject_Get_Custom_PropTag)
KELTO_REGISTER_ICALL(GameObject, FindGameObjectWithTag, GameObject_CUSTOM_FindGameObjectWithTag)
KELTO_REGISTER_ICALL(GameObject, FindGameObjectsWithTag, GameObject_CUSTOM_FindGameObjectsWithTag)
KELTO_REGISTER_ICALL(GameObject, SendMessage, GameObject_CUSTOM_SendMessage)
KELTO_REGISTER_ICALL(GameObject, BroadcastMessage, GameObject_CUSTOM_BroadcastMessage)
KELTO_REGISTER_ICALL(GameObject, AddComponent, GameObject_CUSTOM_AddComponent)
KELTO_REGISTER_ICALL(GameObject, Internal_AddComponentWithType, GameObject_CUSTOM_Internal_AddComponentWithType)
KELTO_REGISTER_ICALL(GameObject, Internal_CreateGameObject, GameObject_CUSTOM_Internal_CreateGameObject)
KELTO_REGISTER_ICALL(GameObject, Find, GameObject_CUSTOM_Find)
