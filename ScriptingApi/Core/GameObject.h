#pragma once
// KeltoEngine.GameObject: the wrapper of a scene object - an ordered list of
// components (its transform first), a layer, a tag and an active switch.
// `New<GameObject>()` creates the native object ("New Game Object", with a
// Transform) and links it; the name constructors name it.
//
// Look-ups visit components in list order. Objects that are not active in
// the hierarchy are skipped by FindComponentInChildren, by the search forms
// without includeInactive, by Find, by the tag look-ups and by messages.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"

namespace KeltoEngine
{
class GameObject : public Object
{
    KELTO_MANAGED_CLASS(GameObject, Object)

    // Creates and links a native game object named "New Game Object".
    void ctor();
    // Names it (null keeps the default name).
    KELTO_CTOR(public, (Ref<System::String> name));
    // Names it, then adds a component of each type in order; a null array
    // raises NullReferenceException once the object exists.
    KELTO_CTOR(public, (Ref<System::String> name, Ref<Aotrun::Array<System::Type>> components));

    // Adds a script class or an engine component class; null for a null type
    // and (logged) when the component rules refuse it.
    KELTO_METHOD(public, Ref<Component>, AddComponent, (Ref<System::Type> componentType));
    // By class name; a leading "KeltoEngine." is dropped.
    KELTO_METHOD(public, Ref<Component>, AddComponent, (Ref<System::String> className));
    KELTO_METHOD(public, Ref<Component>, GetComponent, (Ref<System::Type> type));
    KELTO_METHOD(public, Ref<Component>, GetComponent, (Ref<System::String> type));
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Component>>>, GetComponents, (Ref<System::Type> type));
    KELTO_METHOD(public, Ref<Component>, FindComponentInChildren, (Ref<System::Type> type));
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Component>>>, FindComponentsInChildren, (Ref<System::Type> type));
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Component>>>, FindComponentsInChildren,
                 (Ref<System::Type> type, bool includeInactive));
    // Fills resultList (a List of listElementType) with what the search finds.
    KELTO_METHOD(public, void, GetComponentsForListInternal,
                 (Ref<System::Type> searchType, Ref<System::Type> listElementType, bool recursive,
                  bool includeInactive, bool reverse, Ref<System::Object> resultList));
    KELTO_METHOD(public, Ref<Transform>, get_transform, ());
    KELTO_METHOD(public, Ref<GameObject>, get_gameObject, ());
    // 0..31; other values log an error and keep the layer.
    KELTO_METHOD(public, int32_t, get_layer, ());
    KELTO_METHOD(public, void, set_layer, (int32_t value));
    // Active in the hierarchy.
    KELTO_METHOD(public, bool, get_active, ());
    KELTO_METHOD(public, void, set_active, (bool value));
    KELTO_METHOD(public, bool, get_activeSelf, ());
    KELTO_METHOD(public, bool, get_activeInHierarchy, ());
    KELTO_METHOD(public, void, SetActive, (bool value));
    // Sets the switch of the whole subtree, then runs one activation pass.
    KELTO_METHOD(public, void, SetActiveRecursively, (bool state));
    KELTO_METHOD(public, void, set_isStatic, (bool value));
    // Raises KeltoException "GameObject has undefined tag!" for a tag without name.
    KELTO_METHOD(public, Ref<System::String>, get_tag, ());
    // A name or "/"-separated path of active objects ("/" first: from a root).
    KELTO_METHOD(public_static, Ref<GameObject>, Find, (Ref<System::String> name));
    // An undefined tag raises KeltoException "Tag: <tag> is not defined!";
    // the default tag finds nothing.
    KELTO_METHOD(public_static, Ref<GameObject>, FindGameObjectWithTag, (Ref<System::String> tag));
    KELTO_METHOD(public_static, Ref<GameObject>, FindWithTag, (Ref<System::String> tag));
    KELTO_METHOD(public_static, Ref<Aotrun::ArrayOf<Ref<GameObject>>>, FindGameObjectsWithTag, (Ref<System::String> tag));
    KELTO_METHOD(public, void, SendMessage,
                 (Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options));
    KELTO_METHOD(public, void, SendMessage, (Ref<System::String> methodName, SendMessageOptions options));
    KELTO_METHOD(public, void, BroadcastMessage,
                 (Ref<System::String> methodName, Ref<System::Object> parameter, SendMessageOptions options));
    KELTO_METHOD(public, void, BroadcastMessage, (Ref<System::String> methodName));

    template<class T>
    Ref<T> AddComponent()
    {
        return Aotrun::As<T>(AddComponent(Aotrun::TypeObjectOf<T>()));
    }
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
    template<class T>
    Ref<Aotrun::Array<T>> FindComponentsInChildren(bool includeInactive)
    {
        return Ref<Aotrun::Array<T>>(static_cast<Aotrun::Array<T>*>(
            GetComponentsInternal(Aotrun::TypeObjectOf<T>(), true, true, includeInactive, false).Get()));
    }

private:
    KELTO_METHOD(private_static, void, Internal_CreateGameObject, (Ref<GameObject> mono, Ref<System::String> name));
    KELTO_METHOD(private, Ref<Component>, Internal_AddComponentWithType, (Ref<System::Type> componentType));
    KELTO_METHOD(private, Ref<Component>, GetComponentByName, (Ref<System::String> type));
    KELTO_METHOD(private, Ref<System::Array>, GetComponentsInternal,
                 (Ref<System::Type> type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                  bool reverse));

public:
};
} // namespace KeltoEngine
