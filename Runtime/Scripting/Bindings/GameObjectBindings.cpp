// Internal calls of KeltoEngine.GameObject: creation, adding and finding
// components, layer, tag and active state, look-ups by name and tag, and
// messages. The receiver is unwrapped strictly, except by the creation call,
// which links the wrapper under construction.
#include "Runtime/Scripting/Bindings/ComponentSearch.h"
#include "Runtime/Scripting/Bindings/GameObjectBindings_Local.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectLookups.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <string>
#include <vector>

namespace
{
// Neither the cast nor the dereference checks anything here: both rest on the strict unwrapping,
// which is told to expect a GameObject. Calls that need the native object should come through here
// and not cast for themselves.
Kelto::GameObject& SelfObject(ScriptingObjectPtr self)
{
    return *static_cast<Kelto::GameObject*>(ScriptingWrapperToObjectStrict(self, ClassID::GameObject));
}

// Both tag searches go through here, so an undefined tag raises before the search starts and is
// not mistaken for a tag that no object carries.
uint16_t TagOrRaise(ScriptingStringPtr tagName) { return StringToTagChecked(tagName); }

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfType(SelfObject(self), type);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr typeName)
{
    return GetComponentByName(SelfObject(self), ScriptingStringToCppString(typeName));
}

// The value is dropped; no static state is changed. The receiver is still unwrapped, so the call
// checks it as every other setter does.
void GameObject_CUSTOM_SetIsStatic(ScriptingObjectPtr self, bool) { SelfObject(self); }

// The managed flag "reverse" arrives as the search's "upwards" argument: it selects the walk
// through the parents and does not turn the result order round.
void GameObject_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
                                                    ScriptingObjectPtr listElementType, bool recursive,
                                                    bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    GetComponentsOfTypeIntoList(SelfObject(self), searchType, listElementType, recursive, includeInactive, reverse,
                                resultList);
}

// "reverse" means "upwards" here too. A null type gives an array without matches, whereas
// GetComponent raises for it.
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

// The registered function receives nothing but the receiver, so the class ID and the kind of match
// are template arguments, and each accessor property gets an instance of its own.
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

// Serves both get_active and get_activeInHierarchy, while set_active writes through SetActive. The
// two need not agree: after setting active to true under an inactive parent, reading active still
// gives false.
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
    return GetOrCreateScriptingWrapper(Kelto::FindGameObjectWithTag(TagOrRaise(tag)));
}

ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    std::vector<Kelto::GameObject*> found;
    Kelto::FindGameObjectsWithTag(TagOrRaise(tag), found);
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* elementClass = manager ? manager->ClassIDToScriptingClass(ClassID::GameObject) : nullptr;
    // Elements are references to wrappers, hence the pointer size. The matches are collected first
    // because the array's length is fixed at creation: three matches give indices 0 to 2, no match
    // gives an array of length zero. Without a manager the element class passed is null.
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, sizeof(void*), static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElement(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(found[i]));
    return array;
}

// The trailing integer is ignored, so no value passed there changes the delivery. The result is
// dropped as well: the script is not told whether any receiver was called.
void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                   int32_t)
{
    // The temporary string lives until the end of the full expression, so the name stays valid
    // while the receivers run. Storing the c_str() pointer in a variable first would leave it
    // dangling.
    SendScriptingMessage(SelfObject(self), ScriptingStringToCppString(methodName).c_str(), value);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                        ScriptingObjectPtr value, int32_t)
{
    BroadcastScriptingMessage(SelfObject(self), ScriptingStringToCppString(methodName).c_str(), value);
}

ScriptingObjectPtr GameObject_CUSTOM_AddComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    return Kelto::AddComponentByName(SelfObject(self), ScriptingStringToCppString(className).c_str());
}

ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self,
                                                                  ScriptingObjectPtr componentType)
{
    return AddComponentWithType(SelfObject(self), componentType);
}

// The wrapper has no native object yet, so SelfObject cannot be used on it; the link made at the
// end is what lets later calls unwrap it.
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    const std::string text = ScriptingStringToCppString(name);
    // A null name is passed on as null, apart from an empty one. The converted text alone could
    // not carry that difference, so the managed reference is tested.
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(name ? text.c_str() : nullptr);
    ConnectScriptingWrapper(mono, gameObject);
}

ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name)
{
    const std::string path = ScriptingStringToCppString(name);
    // An empty path ends here with null and is never handed to the path search.
    if (path.empty())
        return nullptr;
    Transform* transform = FindActiveTransformWithPath(path.c_str());
    return transform ? GetOrCreateScriptingWrapper(transform->GetGameObjectPtr()) : nullptr;
}
} // namespace

// With exact false a component of a derived class also answers, as get_renderer needs: scripts ask
// for Renderer, and the object may carry a class derived from it. With exact true, as for
// get_camera, only the class itself counts.
ScriptingObjectPtr ComponentAccessor(Kelto::GameObject& gameObject, int32_t classID, bool exact)
{
    return GetOrCreateScriptingWrapper(exact ? gameObject.QueryComponentExactClass(classID)
                                             : gameObject.QueryComponentDerivedFrom(classID));
}

ScriptingStringPtr GameObjectTagName(Kelto::GameObject& gameObject)
{
    const std::string name = TagToString(gameObject.GetTag());
    // An empty name is how a tag without a definition shows up, so it is raised as an error and a
    // script never receives an empty tag.
    if (name.empty())
        RaiseKeltoException("GameObject has undefined tag!");
    return CreateScriptingString(name);
}

// Calls Activate or Deactivate directly. The SetActive internal call does not come through here;
// it uses the game object's own SetActive.
void SetGameObjectActive(Kelto::GameObject& gameObject, bool active)
{
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(0);
}

uint16_t StringToTagChecked(ScriptingStringPtr tagName)
{
    const std::string name = ScriptingStringToCppString(tagName);
    const int32_t tag = StringToTag(name);
    // The test has to come before the narrowing: cast to uint16_t, -1 would become 65535 and pass
    // for an ordinary tag.
    if (tag == -1)
        RaiseKeltoException("Tag: %s is not defined!", name.c_str());
    return static_cast<uint16_t>(tag);
}

// Two routes: a class with an engine class ID is added by its name, the same way as the
// AddComponent call that takes a string; any other class becomes a ScriptBehaviour component bound
// to the managed class. The caller gets whatever the chosen route returns.
ScriptingObjectPtr AddComponentWithType(Kelto::GameObject& gameObject, ScriptingObjectPtr componentType)
{
    ScriptingClass* klass = componentType ? ScriptingClassFromSystemType(componentType) : nullptr;
    // Covers a null type as well as a type that yields no class; both return null without raising.
    if (!klass)
        return nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    // Without a manager no class can be recognised as an engine class, so the code goes on along
    // the script route.
    const int32_t classID = manager ? manager->ScriptingClassToClassID(klass) : ClassID::NoClass;
    if (classID != ClassID::NoClass)
        return Kelto::AddComponentByName(gameObject, GetScriptingClassName(klass));
    // A script class is added through its script, made on first use.
    if (ScriptingManager* scripting = GetScriptingManager(); scripting && !FindScriptAssetForClass(scripting->GetScripts(), klass))
        CreateScriptAssetForClass(klass);
    // Comes after the script look-up above, so that with a manager present the script has been
    // found or its creation requested before the component is added. The class ID is the same for
    // all script classes; klass tells them apart.
    return Kelto::AddComponentWithScriptClass(gameObject, ClassID::ScriptBehaviour, klass);
}

// The first two arguments name the managed class and method, the third the native function.
// Template instances stand in extra parentheses because the preprocessor would otherwise split
// them at the comma between their arguments.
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
