#pragma once
// KeltoEngine.Object: the script-side wrapper of every engine object (game
// objects, components, assets, script instances). It holds the native
// object's instance ID and a pointer to it; only the engine writes the two
// (it links a wrapper once, and clears the pointer when the native object is
// destroyed, keeping the ID). A wrapper that is unlinked or whose object is
// gone is null-like: it equals null and its truth test is false.
//
// Every operation but the equality and the instance ID is an internal call,
// resolved by its full managed signature on first use.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"

#include <cstdint>

namespace KeltoEngine
{
using Aotrun::Ref;

// A 4-bit mask kept on the native object; DontSave (4) keeps the object out
// of FindObjectsOfType.
KELTO_ENUM(HideFlags, int32_t, None = 0, HideInHierarchy = 1, HideInInspector = 2, DontSave = 4, NotEditable = 8,
           HideAndDontSave = 13)

class Object : public System::Object
{
    KELTO_MANAGED_CLASS(Object, System::Object)
    KELTO_ENGINE_OBJECT_ROOT

    // Written by the engine only: 0 / null while unlinked; the pointer is
    // cleared again when the native object is destroyed.
    KELTO_FIELD(private, int32_t, m_InstanceID);
    KELTO_FIELD(private, void*, m_CachedPtr);

    // The engine's equality: both null-like, or both alive with equal IDs.
    KELTO_METHOD(public_static, bool, CompareBaseObjects, (Ref<Object> lhs, Ref<Object> rhs));
    // The ID the wrapper was linked with; still answers after destruction.
    KELTO_METHOD(public, int32_t, GetInstanceID, ());
    KELTO_METHOD(public, Ref<System::String>, get_name, ());
    // Null is stored as "".
    KELTO_METHOD(public, void, set_name, (Ref<System::String> value));
    KELTO_METHOD(public, void, set_hideFlags, (HideFlags value));

    // A copy of original (a game object or component: with its whole game
    // object hierarchy) named original's name + "(Clone)". A null reference
    // raises ArgumentException, a destroyed object NullReferenceException.
    KELTO_METHOD(public_static, Ref<Object>, Instantiate, (Ref<Object> original));
    // The same, the clone's transform placed at the world position, then
    // turned to the world rotation.
    KELTO_METHOD(public_static, Ref<Object>, Instantiate, (Ref<Object> original, Vector3 position, Quaternion rotation));
    // Typed, as C#'s Instantiate<T>(T original): the clone as original's type
    // (`Ref<Enemy> enemy = Instantiate(prefab);`).
    template<class T>
        requires(!std::is_same_v<T, Object>)
    static Ref<T> Instantiate(Ref<T> original)
    {
        return Aotrun::Cast<T>(Instantiate(Ref<Object>(original)));
    }
    template<class T>
        requires(!std::is_same_v<T, Object>)
    static Ref<T> Instantiate(Ref<T> original, Vector3 position, Quaternion rotation)
    {
        return Aotrun::Cast<T>(Instantiate(Ref<Object>(original), position, rotation));
    }
    // Destroys obj after t seconds (t <= 0: behaviours are switched off at
    // once, the object goes at the next delayed-call pass). Null or destroyed:
    // nothing.
    KELTO_METHOD(public_static, void, Destroy, (Ref<Object> obj, float t));
    KELTO_METHOD(public_static, void, Destroy, (Ref<Object> obj));
    KELTO_METHOD(public_static, void, DestroyObject, (Ref<Object> obj, float t));
    KELTO_METHOD(public_static, void, DestroyObject, (Ref<Object> obj));
    // Destroys at once under the engine's destruction rules (refusals are
    // logged); the flag has no effect.
    KELTO_METHOD(public_static, void, DestroyImmediate, (Ref<Object> obj, bool allowDestroyingAssets));
    KELTO_METHOD(public_static, void, DestroyImmediate, (Ref<Object> obj));
    // Live, shown objects whose wrapper is an instance of type, by ascending
    // instance ID; objects on inactive game objects are left out. A null or
    // non-engine type logs an error and gives null.
    KELTO_METHOD(public_static, Ref<Aotrun::ArrayOf<Ref<Object>>>, FindObjectsOfType, (Ref<System::Type> type));
    // The first of FindObjectsOfType, or null.
    KELTO_METHOD(public_static, Ref<Object>, FindObjectOfType, (Ref<System::Type> type));
    // The object survives the loading of the next levels.
    KELTO_METHOD(public_static, void, DontDestroyOnLoad, (Ref<Object> target));

    // "name (KeltoEngine.Class)", or "null" once destroyed.
    Ref<System::String> ToString() override;
    // obj taken as an engine object when it is one, as null otherwise.
    bool Equals(Ref<System::Object> obj) override;
    int32_t GetHashCode() override;

private:
    KELTO_METHOD(private_static, bool, CompareBaseObjectsInternal, (Ref<Object> lhs, Ref<Object> rhs));
    KELTO_METHOD(private_static, Ref<Object>, Internal_CloneSingle, (Ref<Object> data));
    KELTO_METHOD(private_static, Ref<Object>, Internal_InstantiateSingle,
                 (Ref<Object> data, Vector3 pos, Quaternion rot));

public:
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::HideFlags)
