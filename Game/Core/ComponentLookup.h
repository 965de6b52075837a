#pragma once
// Game.ComponentLookup: the engine's component and object look-ups over a
// class type T, with results already typed as T. Inactive game objects are
// left out of every search. Thread: main thread only.

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Object.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ComponentLookup : public System::Object
{
    KELTO_MANAGED_CLASS(ComponentLookup, System::Object)

    // Every loaded T on an active game object.
    template<class T>
    static Ref<Array<T>> FindAll()
    {
        return Typed<T>(KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<T>()));
    }
    // The first T on the component's game object, or null.
    template<class T>
    static Ref<T> GetComponent(Ref<KeltoEngine::Component> component)
    {
        return As<T>(component->GetComponent(TypeObjectOf<T>()));
    }
    template<class T>
    static Ref<T> AddComponent(Ref<KeltoEngine::GameObject> gameObject)
    {
        return As<T>(gameObject->AddComponent(TypeObjectOf<T>()));
    }
    // The T components on the object and all its descendants.
    template<class T>
    static Ref<Array<T>> GetComponentsInChildren(Ref<KeltoEngine::Component> component)
    {
        return Typed<T>(component->FindComponentsInChildren(TypeObjectOf<T>()));
    }
    template<class T>
    static Ref<Array<T>> GetComponentsInChildren(Ref<KeltoEngine::GameObject> gameObject)
    {
        return Typed<T>(gameObject->FindComponentsInChildren(TypeObjectOf<T>()));
    }
    // The object as a T, or null when it is not one.
    template<class T>
    static Ref<T> CastTo(Ref<System::Object> object)
    {
        return As<T>(object);
    }

private:
    // A new array of T, element by element (a found array may be typed as
    // its base class).
    template<class T, class Found>
    static Ref<Array<T>> Typed(Ref<Found> found)
    {
        const int32_t length = found ? found->Length() : 0;
        Ref<Array<T>> typed = Array<T>::New(length);
        for (int32_t i = 0; i < length; ++i)
            typed[i] = CastTo<T>(found[i]);
        return typed;
    }
};
} // namespace Game
