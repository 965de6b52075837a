#pragma once
// KeltoEngine.Component: the wrapper of a component, attached to one game
// object. Every operation that concerns the game object goes to it; a
// component without one raises KeltoException ("The component is not
// attached to any game object!"), except get_gameObject, which gives null.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Core/SendMessageOptions.h"

namespace KeltoEngine
{
class GameObject;
class Transform;

class Component : public Object
{
    KELTO_MANAGED_CLASS(Component, Object)

    // The game object's first Transform or RectTransform.
    KELTO_METHOD(public, Ref<Transform>, get_transform, ());
    // Null when the component has no game object.
    KELTO_METHOD(public, Ref<GameObject>, get_gameObject, ());
    // The first component of the game object matching type (the type's
    // class or derived; Camera and Animation exactly), active or not. A null
    // type raises ArgumentException.
    KELTO_METHOD(public, Ref<Component>, GetComponent, (Ref<System::Type> type));
    // The game object's GetComponent(typeName).
    KELTO_METHOD(public, Ref<Component>, GetComponent, (Ref<System::String> type));
    // Every matching component of the game object, in component order.
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Component>>>, GetComponents, (Ref<System::Type> type));
    // The same into results (cleared first); a null list raises ArgumentException.
    KELTO_METHOD(public, void, GetComponents,
                 (Ref<System::Type> type, Ref<System::Collections::Generic::List<Component>> results));
    // Depth-first, pre-order search of the game object's hierarchy that skips
    // objects not active in the hierarchy (their subtrees are still walked).
    KELTO_METHOD(public, Ref<Component>, FindComponentInChildren, (Ref<System::Type> type));
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Component>>>, FindComponentsInChildren, (Ref<System::Type> type));
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Component>>>, FindComponentsInChildren,
                 (Ref<System::Type> type, bool includeInactive));
    KELTO_METHOD(public, void, set_active, (bool value));
    // The game object's tag name.
    KELTO_METHOD(public, Ref<System::String>, get_tag, ());
    // Calls the method of that name on the game object's script components.
    KELTO_METHOD(public, void, SendMessage,
                 (Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options));
    KELTO_METHOD(public, void, SendMessageUpwards,
                 (Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options));
    KELTO_METHOD(public, void, SendMessageUpwards, (Ref<System::String> methodName, SendMessageOptions options));

    template<class T>
    Ref<T> GetComponent()
    {
        return Aotrun::As<T>(GetComponent(Aotrun::TypeObjectOf<T>()));
    }
    template<class T>
    Ref<T> FindComponentInChildren()
    {
        return Aotrun::As<T>(FindComponentInChildren(Aotrun::TypeObjectOf<T>()));
    }

private:
    KELTO_METHOD(private, Ref<Transform>, InternalGetTransform, ());
    KELTO_METHOD(private, Ref<GameObject>, InternalGetGameObject, ());
    KELTO_METHOD(private, void, GetComponentsForListInternal,
                 (Ref<System::Type> searchType, Ref<System::Type> listElementType, bool recursive,
                  bool includeInactive, Ref<System::Object> resultList));

public:
};
} // namespace KeltoEngine
