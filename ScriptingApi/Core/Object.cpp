// Each bound member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Object.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Math/EngineMath_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

// Both references go to the engine, nulls included, so equality is the engine's decision and not a
// comparison of managed pointers.
bool Object::CompareBaseObjects(Ref<Object> lhs, Ref<Object> rhs) { return CompareBaseObjectsInternal(lhs, rhs); }

bool Object::CompareBaseObjectsInternal(Ref<Object> lhs, Ref<Object> rhs)
{
    return KELTO_ICALL(bool (*)(System::Object*, System::Object*),
                       "KeltoEngine.Object::CompareBaseObjectsInternal(KeltoEngine.Object,KeltoEngine.Object)")(
        lhs.Get(), rhs.Get());
}

// Read from the wrapper's own field without an engine call.
int32_t Object::GetInstanceID() { return m_InstanceID; }

// Hashes by instance ID, so the hash of a wrapper changes if its ID does.
int32_t Object::GetHashCode() { return GetInstanceID(); }

// As gives null for an object of an unrelated class, so such an argument is compared as if null
// had been passed.
bool Object::Equals(Ref<System::Object> obj) { return CompareBaseObjects(this, As<Object>(obj)); }

Ref<System::String> Object::ToString()
{
    return KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.Object::ToString()")(this);
}

Ref<System::String> Object::get_name()
{
    return KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.Object::get_name()")(this);
}

// A null value is passed on as a null pointer; no test is made here.
void Object::set_name(Ref<System::String> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*), "KeltoEngine.Object::set_name(System.String)")(
        this, value.Get());
}

void Object::set_hideFlags(HideFlags value)
{
    KELTO_ICALL(void (*)(System::Object*, int32_t), "KeltoEngine.Object::set_hideFlags(KeltoEngine.HideFlags)")(
        this, static_cast<int32_t>(value));
}

// Takes no position or rotation. Instantiate has already turned away a null reference before this
// runs.
Ref<Object> Object::Internal_CloneSingle(Ref<Object> data)
{
    return EngineResult<Object>(KELTO_ICALL(System::Object * (*)(System::Object*),
                                            "KeltoEngine.Object::Internal_CloneSingle(KeltoEngine.Object)")(data.Get()));
}

// Position and rotation go by address as the engine's math types. They point at this method's own
// parameters, so the engine may use them just during the call.
Ref<Object> Object::Internal_InstantiateSingle(Ref<Object> data, Vector3 pos, Quaternion rot)
{
    return EngineResult<Object>(
        KELTO_ICALL(System::Object * (*)(System::Object*, const Vector3f*, const Quaternionf*),
                    "KeltoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(KeltoEngine.Object,"
                    "KeltoEngine.Vector3&,KeltoEngine.Quaternion&)")(data.Get(), AsEngine<Vector3f>(&pos),
                                                                      AsEngine<Quaternionf>(&rot)));
}

// A reference test, not the engine's equality: a destroyed source passes and
// the engine raises the null-reference exception for it.
Ref<Object> Object::Instantiate(Ref<Object> original)
{
    if (original.Get() == nullptr)
        Raise<System::ArgumentException>("The thing you want to instantiate is null.");
    return Internal_CloneSingle(original);
}

Ref<Object> Object::Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation)
{
    // The same reference test as in the one-argument form. It must come before the engine call so
    // that a null original raises ArgumentException with this text.
    if (original.Get() == nullptr)
        Raise<System::ArgumentException>("The thing you want to instantiate is null.");
    return Internal_InstantiateSingle(original, position, rotation);
}

// The time goes to the engine unchanged, negative values included.
void Object::Destroy(Ref<Object> obj, float t)
{
    KELTO_ICALL(void (*)(System::Object*, float), "KeltoEngine.Object::Destroy(KeltoEngine.Object,System.Single)")(
        obj.Get(), t);
}

// Same as a time of zero.
void Object::Destroy(Ref<Object> obj) { Destroy(obj, 0.0f); }

// Bound to its own internal call instead of forwarding to Destroy, so a change made in Destroy
// does not carry over.
void Object::DestroyObject(Ref<Object> obj, float t)
{
    KELTO_ICALL(void (*)(System::Object*, float),
                "KeltoEngine.Object::DestroyObject(KeltoEngine.Object,System.Single)")(obj.Get(), t);
}

void Object::DestroyObject(Ref<Object> obj) { DestroyObject(obj, 0.0f); }

void Object::DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets)
{
    KELTO_ICALL(void (*)(System::Object*, bool),
                "KeltoEngine.Object::DestroyImmediate(KeltoEngine.Object,System.Boolean)")(obj.Get(),
                                                                                          allowDestroyingAssets);
}

// Assets are protected by default: a caller must pass true explicitly to allow destroying them.
void Object::DestroyImmediate(Ref<Object> obj) { DestroyImmediate(obj, false); }

// The result is typed as an array of Object whatever type was searched, so callers must cast the
// elements to the class they asked for.
Ref<Array<Object>> Object::FindObjectsOfType(Ref<System::Type> type)
{
    return EngineArrayResult<Object>(KELTO_ICALL(System::Array * (*)(System::Object*),
                                                 "KeltoEngine.Object::FindObjectsOfType(System.Type)")(
        type.Get()));
}

// Runs the full search and keeps just the first element, so it costs as much as FindObjectsOfType.
// Which object comes first is up to the order of the engine's array.
Ref<Object> Object::FindObjectOfType(Ref<System::Type> type)
{
    Ref<Array<Object>> found = FindObjectsOfType(type);
    // An empty array gives a null reference; testing the length first keeps element 0 from being
    // read out of range. Both branches build a Ref<Object> so that the conditional has a single
    // type.
    return found->get_Length() == 0 ? Ref<Object>() : Ref<Object>(found[0]);
}

void Object::DontDestroyOnLoad(Ref<Object> target)
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Object::DontDestroyOnLoad(KeltoEngine.Object)")(target.Get());
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::HideFlags, "KeltoEngine", "KeltoEngine", "HideFlags") {}
// Not sealed, unlike GameObject, because the engine's object classes derive from it.
KELTO_REGISTER_CLASS(KeltoEngine::Object, "KeltoEngine", "KeltoEngine", "Object") {}
