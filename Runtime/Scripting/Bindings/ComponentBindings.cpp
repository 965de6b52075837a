// Internal calls of KeltoEngine.Component. Each works on the component's game
// object; a component without one raises KeltoException, except
// InternalGetGameObject, which answers null.
#include "Runtime/Scripting/Bindings/ComponentSearch.h"
#include "Runtime/Scripting/Bindings/GameObjectBindings_Local.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <string>

namespace
{
// The shared entry step of these calls: it first unwraps the receiver strictly, then asks for its
// game object. Both failures leave by exception, so callers can use the reference without a test
// of their own.
Kelto::GameObject& OwnerOf(ScriptingObjectPtr self)
{
    auto* component = static_cast<Kelto::Component*>(ScriptingWrapperToObjectStrict(self, ClassID::Component));
    Kelto::GameObject* gameObject = component->GetGameObjectPtr();
    if (!gameObject)
        RaiseKeltoException("The component is not attached to any game object!");
    return *gameObject;
}

// The class and the exact flag are template parameters because an internal call is registered as a
// plain function pointer, which cannot carry extra data. Each pair therefore becomes a function of
// its own, with the receiver as its one argument.
template<int32_t kClassID, bool kExact>
ScriptingObjectPtr Component_Get_Custom_PropAccessor(ScriptingObjectPtr self)
{
    return ComponentAccessor(OwnerOf(self), kClassID, kExact);
}

ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(OwnerOf(self).GetTransform());
}

ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ScriptingObjectPtr self)
{
    auto* component = static_cast<Kelto::Component*>(ScriptingWrapperToObjectStrict(self, ClassID::Component));
    return GetOrCreateScriptingWrapper(component->GetGameObjectPtr());
}

ScriptingObjectPtr Component_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfType(OwnerOf(self), type);
}

ScriptingArrayPtr Component_CUSTOM_GetComponents(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // The flags are, in order, typedArray, recursive, includeInactive and upwards. Inactive
    // objects are included so that components on a switched-off object are still listed; with
    // false there, such an object would give an empty array. With typedArray false the elements
    // are typed as Component whatever was searched for.
    return GetComponentsOfType(OwnerOf(self), type, false, false, true, false);
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
                                                   ScriptingObjectPtr listElementType, bool recursive,
                                                   bool includeInactive, ScriptingObjectPtr resultList)
{
    // The search direction is fixed to downwards. With recursive and includeInactive both false, a
    // component on an inactive object leaves the list empty, unlike GetComponents, which includes
    // inactive objects.
    GetComponentsOfTypeIntoList(OwnerOf(self), searchType, listElementType, recursive, includeInactive, false,
                                resultList);
}

// Switches the whole game object, not just this component, so its other components are affected as
// well.
void Component_Set_Custom_PropActive(ScriptingObjectPtr self, bool value) { SetGameObjectActive(OwnerOf(self), value); }

ScriptingStringPtr Component_Get_Custom_PropTag(ScriptingObjectPtr self) { return GameObjectTagName(OwnerOf(self)); }

// The last parameter is part of the managed signature and has to stay, but its value is not used.
// Whether a receiver was found is known to SendScriptingMessage and dropped here, so a message
// without a receiver passes silently. The converted name is a temporary that lives until the call
// has returned.
void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                  int32_t)
{
    SendScriptingMessage(OwnerOf(self), ScriptingStringToCppString(methodName).c_str(), value);
}

void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                         ScriptingObjectPtr value, int32_t)
{
    // Starts at the component's own game object and then climbs through its parents, so receivers
    // beside this component are called first.
    SendScriptingMessageUpwards(OwnerOf(self), ScriptingStringToCppString(methodName).c_str(), value);
}
} // namespace

// The accessor entries below stand in parentheses because the comma between their template
// arguments would otherwise split the macro argument in two. Their flag asks for the exact class:
// it is true for camera, light and animation, and false for the others, such as Collider and
// Renderer, which are looked up as base classes.
KELTO_REGISTER_ICALL(Component, InternalGetTransform, Component_CUSTOM_InternalGetTransform)
KELTO_REGISTER_ICALL(Component, InternalGetGameObject, Component_CUSTOM_InternalGetGameObject)
KELTO_REGISTER_ICALL(Component, get_rigidbody, (Component_Get_Custom_PropAccessor<ClassID::Rigidbody, false>))
KELTO_REGISTER_ICALL(Component, get_camera, (Component_Get_Custom_PropAccessor<ClassID::Camera, true>))
KELTO_REGISTER_ICALL(Component, get_light, (Component_Get_Custom_PropAccessor<ClassID::Light, true>))
KELTO_REGISTER_ICALL(Component, get_animation, (Component_Get_Custom_PropAccessor<ClassID::Animation, true>))
KELTO_REGISTER_ICALL(Component, get_renderer, (Component_Get_Custom_PropAccessor<ClassID::Renderer, false>))
KELTO_REGISTER_ICALL(Component, get_audio, (Component_Get_Custom_PropAccessor<ClassID::AudioSource, false>))
KELTO_REGISTER_ICALL(Component, get_guiText, (Component_Get_Custom_PropAccessor<ClassID::GUIText, false>))
KELTO_REGISTER_ICALL(Component, get_guiTexture, (Component_Get_Custom_PropAccessor<ClassID::GUITexture, false>))
KELTO_REGISTER_ICALL(Component, get_collider, (Component_Get_Custom_PropAccessor<ClassID::Collider, false>))
KELTO_REGISTER_ICALL(Component, GetComponent, Component_CUSTOM_GetComponent)
KELTO_REGISTER_ICALL(Component, GetComponents, Component_CUSTOM_GetComponents)
KELTO_REGISTER_ICALL(Component, GetComponentsForListInternal, Component_CUSTOM_GetComponentsForListInternal)
KELTO_REGISTER_ICALL(Component, set_active, Component_Set_Custom_PropActive)
KELTO_REGISTER_ICALL(Component, get_tag, Component_Get_Custom_PropTag)
KELTO_REGISTER_ICALL(Component, SendMessage, Component_CUSTOM_SendMessage)
KELTO_REGISTER_ICALL(Component, SendMessageUpwards, Component_CUSTOM_SendMessageUpwards)
