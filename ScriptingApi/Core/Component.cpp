// Each bound member resolves its internal call once, by full signature. The
// forwarding forms read gameObject first: a component without one raises
// NullReferenceException there.
#include "ScriptingApi/Core/Component.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

namespace KeltoEngine
{
using namespace Aotrun;
using System::Collections::Generic::List;

namespace
{
using ComponentGetter = System::Object* (*)(System::Object*);
using MessageCall = void (*)(System::Object*, System::String*, System::Object*, int32_t);
} // namespace

// The public getters only forward; the engine calls live in the private InternalGet pair below,
// whose names are part of the signatures looked up.
Ref<Transform> Component::get_transform() { return InternalGetTransform(); }

Ref<GameObject> Component::get_gameObject() { return InternalGetGameObject(); }

Ref<Transform> Component::InternalGetTransform()
{
    return EngineResult<Transform>(
        KELTO_ICALL(ComponentGetter, "KeltoEngine.Component::InternalGetTransform()")(this));
}

// This is what the forwarding members dereference. It returns null for a component without a game
// object, and they don't test for it.
Ref<GameObject> Component::InternalGetGameObject()
{
    return EngineResult<GameObject>(
        KELTO_ICALL(ComponentGetter, "KeltoEngine.Component::InternalGetGameObject()")(this));
}

// Asks the engine directly with the component as receiver, while the overload taking a type name
// goes through the game object.
Ref<Component> Component::GetComponent(Ref<System::Type> type)
{
    return EngineResult<Component>(KELTO_ICALL(System::Object * (*)(System::Object*, System::Object*),
                                               "KeltoEngine.Component::GetComponent(System.Type)")(this, type.Get()));
}

Ref<Component> Component::GetComponent(Ref<System::String> type) { return get_gameObject()->GetComponent(type); }

// EngineArrayResult does for the returned array what EngineResult does for one object: the untyped
// engine array becomes an array of Component.
Ref<Array<Component>> Component::GetComponents(Ref<System::Type> type)
{
    return EngineArrayResult<Component>(KELTO_ICALL(System::Array * (*)(System::Object*, System::Object*),
                                                    "KeltoEngine.Component::GetComponents(System.Type)")(
        this, type.Get()));
}

void Component::GetComponents(Ref<System::Type> type, Ref<List<Component>> results)
{
    // The list's element type is passed as Component because the shared entry takes the list as a
    // plain object. With recursive false and includeInactive true, the search stays on this game
    // object and takes inactive components too. The result goes into the caller's list, so nothing
    // is returned.
    GetComponentsForListInternal(type, TypeObjectOf<Component>(), false, true, results);
}

// The boolean order matters: recursive comes before includeInactive, both here and in the
// signature, and swapping them would still compile.
void Component::GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Type> listElementType,
                                             bool recursive, bool includeInactive, Ref<System::Object> resultList)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*, System::Object*, bool, bool, System::Object*),
                "KeltoEngine.Component::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,"
                "System.Boolean,System.Object)")(this, searchType.Get(), listElementType.Get(), recursive,
                                                 includeInactive, resultList.Get());
}

Ref<Component> Component::FindComponentInChildren(Ref<System::Type> type)
{
    return get_gameObject()->FindComponentInChildren(type);
}

Ref<Array<Component>> Component::FindComponentsInChildren(Ref<System::Type> type)
{
    // Passes false for includeInactive, so this gives the same result as calling the overload
    // below with false.
    return get_gameObject()->FindComponentsInChildren(type, false);
}

Ref<Array<Component>> Component::FindComponentsInChildren(Ref<System::Type> type, bool includeInactive)
{
    return get_gameObject()->FindComponentsInChildren(type, includeInactive);
}

void Component::set_active(bool value)
{
    KELTO_ICALL(void (*)(System::Object*, bool), "KeltoEngine.Component::set_active(System.Boolean)")(this, value);
}

Ref<System::String> Component::get_tag()
{
    // The string pointer becomes the Ref directly; EngineResult is used in this file only for
    // members that return engine objects.
    return KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.Component::get_tag()")(this);
}

// The signature names the SendMessageOptions enum, but MessageCall takes an int32_t, so the value
// is cast explicitly. SendMessageUpwards shares the same function pointer type and does the same.
void Component::SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options)
{
    KELTO_ICALL(MessageCall, "KeltoEngine.Component::SendMessage(System.String,System.Object,"
                             "KeltoEngine.SendMessageOptions)")(this, methodName.Get(), value.Get(),
                                                                static_cast<int32_t>(options));
}

void Component::SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value,
                                   SendMessageOptions options)
{
    KELTO_ICALL(MessageCall, "KeltoEngine.Component::SendMessageUpwards(System.String,System.Object,"
                             "KeltoEngine.SendMessageOptions)")(this, methodName.Get(), value.Get(),
                                                                static_cast<int32_t>(options));
}

// Supplies null as the value and forwards, so a message without an argument takes the same path as
// one whose argument is null.
void Component::SendMessageUpwards(Ref<System::String> methodName, SendMessageOptions options)
{
    SendMessageUpwards(methodName, nullptr, options);
}
} // namespace KeltoEngine

// The enum is registered beside Component, whose message signatures refer to it by its full name.
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::SendMessageOptions, "KeltoEngine", "KeltoEngine", "SendMessageOptions") {}
KELTO_REGISTER_CLASS(KeltoEngine::Component, "KeltoEngine", "KeltoEngine", "Component") {}
