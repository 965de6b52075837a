// Each bound member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Core/Transform.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using TypeCall = System::Object* (*)(System::Object*, System::Object*);
using StringCall = System::Object* (*)(System::Object*, System::String*);
using BoolGetter = bool (*)(System::Object*);
using BoolSetter = void (*)(System::Object*, bool);
using MessageCall = void (*)(System::Object*, System::String*, System::Object*, int32_t);
} // namespace

// Passes this object as the wrapper to link and a null name, so the engine uses its default name.
// The constructors with parameters don't call this one: they count on New having run it first, and
// calling it again there would create a second native object.
void GameObject::ctor() { Internal_CreateGameObject(this, nullptr); }

// The parameterless constructor has made the object: a name only renames it.
void GameObject::ctor(Ref<System::String> name)
{
    // The null test is on the managed pointer, so an empty string is not null and still goes to
    // set_name.
    if (name.Get() != nullptr)
        set_name(name);
}

// Naming comes first, so the object has its final name by the time the first component is added.
// The result of each AddComponent is dropped, so a type that is refused with null does not stop
// the types after it.
void GameObject::ctor(Ref<System::String> name, Ref<Array<System::Type>> components)
{
    ctor(name);
    const int32_t count = components->get_Length();
    for (int32_t i = 0; i < count; ++i)
        AddComponent(components[i]);
}

// A static call: the wrapper travels as an ordinary argument, and nothing comes back because the
// engine links the native object to the wrapper it was given.
void GameObject::Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*),
                "KeltoEngine.GameObject::Internal_CreateGameObject(KeltoEngine.GameObject,System.String)")(
        mono.Get(), name.Get());
}

// Overload for a type object. The type is passed on without a check, so a null type reaches the
// engine as a null pointer and the null result comes back from there.
Ref<Component> GameObject::AddComponent(Ref<System::Type> componentType)
{
    return Internal_AddComponentWithType(componentType);
}

// EngineResult is an unchecked static_cast. It holds because the engine answers this call with a
// Component or a class derived from it; a call that could return something else must not be
// wrapped this way.
Ref<Component> GameObject::Internal_AddComponentWithType(Ref<System::Type> componentType)
{
    return EngineResult<Component>(KELTO_ICALL(
        TypeCall, "KeltoEngine.GameObject::Internal_AddComponentWithType(System.Type)")(this, componentType.Get()));
}

// Binds its own internal call by class name and does not go through Internal_AddComponentWithType,
// so a change to one path does not reach the other.
Ref<Component> GameObject::AddComponent(Ref<System::String> className)
{
    return EngineResult<Component>(
        KELTO_ICALL(StringCall, "KeltoEngine.GameObject::AddComponent(System.String)")(this, className.Get()));
}

Ref<Component> GameObject::GetComponent(Ref<System::Type> type)
{
    return EngineResult<Component>(
        KELTO_ICALL(TypeCall, "KeltoEngine.GameObject::GetComponent(System.Type)")(this, type.Get()));
}

// The string overload has no internal call of its own name; it goes through the private
// GetComponentByName, whose signature is the one the engine binds.
Ref<Component> GameObject::GetComponent(Ref<System::String> type) { return GetComponentByName(type); }

Ref<Component> GameObject::GetComponentByName(Ref<System::String> type)
{
    return EngineResult<Component>(
        KELTO_ICALL(StringCall, "KeltoEngine.GameObject::GetComponentByName(System.String)")(this, type.Get()));
}

// Shared search behind the array look-ups, which differ just in the flags they pass. With
// useSearchTypeAsArrayReturnType true the array is made of the searched type, which the
// FindComponentsInChildren template needs because it casts the result to Array<T>. The callers in
// this file pass false and read the result as an array of Component. Four bools in a row are easy
// to swap, so keep them in the order of the signature string.
Ref<System::Array> GameObject::GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType,
                                                     bool recursive, bool includeInactive, bool reverse)
{
    return KELTO_ICALL(System::Array * (*)(System::Object*, System::Object*, bool, bool, bool, bool),
                       "KeltoEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,"
                       "System.Boolean,System.Boolean)")(this, type.Get(), useSearchTypeAsArrayReturnType, recursive,
                                                         includeInactive, reverse);
}

// Not recursive, so the search stays on this object. includeInactive is true so that an inactive
// object still reports its own components.
Ref<Array<Component>> GameObject::GetComponents(Ref<System::Type> type)
{
    // The cast reinterprets the same array; no element is copied or checked.
    return EngineArrayResult<Component>(GetComponentsInternal(type, false, false, true, false).Get());
}

// Leaves out inactive objects; pass true to the two-argument form to include them.
Ref<Array<Component>> GameObject::FindComponentsInChildren(Ref<System::Type> type)
{
    return FindComponentsInChildren(type, false);
}

// The recursive flag is what separates this from GetComponents: the search covers this object and
// those below it.
Ref<Array<Component>> GameObject::FindComponentsInChildren(Ref<System::Type> type, bool includeInactive)
{
    return EngineArrayResult<Component>(GetComponentsInternal(type, false, true, includeInactive, false).Get());
}

// Depth-first, pre-order; an inactive object contributes nothing but its
// subtree is still walked.
Ref<Component> GameObject::FindComponentInChildren(Ref<System::Type> type)
{
    // The activity test guards just this object's own components. GetComponent makes no such test
    // here, so without the guard an inactive object's component could be returned.
    if (get_activeInHierarchy())
        if (Ref<Component> found = GetComponent(type))
            return found;
    // The children are reached through the transform, so without one there is no subtree to walk
    // and the answer is null.
    Ref<Transform> transform = get_transform();
    if (!transform)
        return nullptr;
    // For a root A with children B and C, where B has a child D, the objects are tried in the
    // order A, B, D, C. A match on D therefore wins over one on C, although C is nearer to the
    // root.
    Ref<System::Collections::IEnumerator> children = transform->GetEnumerator();
    while (children->MoveNext())
    {
        // The enumerator hands out plain objects, so each one is cast back to Transform before its
        // game object can be asked.
        Ref<Transform> child = Cast<Transform>(children->get_Current());
        // The recursion repeats the activity test for each child, and the first match ends the
        // walk at every level above it.
        if (Ref<Component> found = child->get_gameObject()->FindComponentInChildren(type))
            return found;
    }
    return nullptr;
}

// Same search flags as GetComponentsInternal, but the results go into the caller's list instead of
// a new array. The element type is passed apart from the searched type, so a list of a base class
// can take the results; it must match the type the list was made with.
void GameObject::GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Type> listElementType,
                                              bool recursive, bool includeInactive, bool reverse,
                                              Ref<System::Object> resultList)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*, System::Object*, bool, bool, bool, System::Object*),
                "KeltoEngine.GameObject::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,"
                "System.Boolean,System.Boolean,System.Object)")(this, searchType.Get(), listElementType.Get(),
                                                                recursive, includeInactive, reverse, resultList.Get());
}

Ref<Transform> GameObject::get_transform()
{
    return EngineResult<Transform>(
        KELTO_ICALL(System::Object * (*)(System::Object*), "KeltoEngine.GameObject::get_transform()")(this));
}

// Lets code that holds a game object ask for its gameObject just as it would on a component.
Ref<GameObject> GameObject::get_gameObject() { return this; }

int32_t GameObject::get_layer()
{
    return KELTO_ICALL(int32_t (*)(System::Object*), "KeltoEngine.GameObject::get_layer()")(this);
}

// No range test is made on this side; the value goes to the engine as it is, and the engine
// applies the layer limits.
void GameObject::set_layer(int32_t value)
{
    KELTO_ICALL(void (*)(System::Object*, int32_t), "KeltoEngine.GameObject::set_layer(System.Int32)")(this, value);
}

bool GameObject::get_active() { return KELTO_ICALL(BoolGetter, "KeltoEngine.GameObject::get_active()")(this); }

void GameObject::set_active(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.GameObject::set_active(System.Boolean)")(this, value);
}

// The object's own switch, which can be true while get_activeInHierarchy is false because an
// ancestor is switched off.
bool GameObject::get_activeSelf() { return KELTO_ICALL(BoolGetter, "KeltoEngine.GameObject::get_activeSelf()")(this); }

bool GameObject::get_activeInHierarchy()
{
    return KELTO_ICALL(BoolGetter, "KeltoEngine.GameObject::get_activeInHierarchy()")(this);
}

void GameObject::SetActive(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.GameObject::SetActive(System.Boolean)")(this, value);
}

void GameObject::SetActiveRecursively(bool state)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.GameObject::SetActiveRecursively(System.Boolean)")(this, state);
}

void GameObject::set_isStatic(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.GameObject::set_isStatic(System.Boolean)")(this, value);
}

// The call already returns a String pointer, so it converts to the reference directly and needs no
// EngineResult cast.
Ref<System::String> GameObject::get_tag()
{
    return KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.GameObject::get_tag()")(this);
}

Ref<GameObject> GameObject::Find(Ref<System::String> name)
{
    return EngineResult<GameObject>(
        KELTO_ICALL(System::Object * (*)(System::String*), "KeltoEngine.GameObject::Find(System.String)")(name.Get()));
}

Ref<GameObject> GameObject::FindGameObjectWithTag(Ref<System::String> tag)
{
    return EngineResult<GameObject>(KELTO_ICALL(System::Object * (*)(System::String*),
                                                "KeltoEngine.GameObject::FindGameObjectWithTag(System.String)")(
        tag.Get()));
}

// A second name for FindGameObjectWithTag, with the same result and the same exceptions.
Ref<GameObject> GameObject::FindWithTag(Ref<System::String> tag) { return FindGameObjectWithTag(tag); }

Ref<Array<GameObject>> GameObject::FindGameObjectsWithTag(Ref<System::String> tag)
{
    return EngineArrayResult<GameObject>(KELTO_ICALL(System::Array * (*)(System::String*),
                                                     "KeltoEngine.GameObject::FindGameObjectsWithTag(System.String)")(
        tag.Get()));
}

// The options enum is passed as a 32-bit integer, as MessageCall declares it; the signature string
// still has to name the enum type.
void GameObject::SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options)
{
    KELTO_ICALL(MessageCall, "KeltoEngine.GameObject::SendMessage(System.String,System.Object,"
                             "KeltoEngine.SendMessageOptions)")(this, methodName.Get(), value.Get(),
                                                                static_cast<int32_t>(options));
}

// Passes null as the value. The three arguments select the overload above, so this does not call
// itself.
void GameObject::SendMessage(Ref<System::String> methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

void GameObject::BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> parameter,
                                  SendMessageOptions options)
{
    KELTO_ICALL(MessageCall, "KeltoEngine.GameObject::BroadcastMessage(System.String,System.Object,"
                             "KeltoEngine.SendMessageOptions)")(this, methodName.Get(), parameter.Get(),
                                                                static_cast<int32_t>(options));
}

// The short form asks for RequireReceiver; a caller that wants other options must use the full
// form.
void GameObject::BroadcastMessage(Ref<System::String> methodName)
{
    BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GameObject, "KeltoEngine", "KeltoEngine", "GameObject") { c.Sealed(); }
