#pragma once
// Reads of an argument table shared by the tween kinds: exact type tests
// (a derived type does not match, as the kinds' rules say), typed values,
// and the per-axis keys. Values of a wrong type raise the cast errors of
// Unbox, which end the entry point or the start step that read them.

#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game::TweenTable
{
using System::Collections::Hashtable;

inline bool Has(Hashtable* table, const Ref<System::String>& key) { return table->ContainsKey(key.Get()); }

inline Ref<System::Object> Get(Hashtable* table, const Ref<System::String>& key) { return table->get_Item(key.Get()); }

inline void Set(Hashtable* table, const Ref<System::String>& key, const Ref<System::Object>& value)
{
    table->set_Item(key.Get(), value.Get());
}

template<class T>
void SetValue(Hashtable* table, const Ref<System::String>& key, const T& value)
{
    table->set_Item(key.Get(), BoxValue(value).Get());
}

// The value's run-time type is exactly T.
template<class T>
bool IsExactly(const Ref<System::Object>& value)
{
    return value && value->GetRtClass() == ClassOf<T>();
}

inline float ReadFloat(Hashtable* table, const Ref<System::String>& key) { return Unbox<float>(Get(table, key).Get()); }

inline bool ReadBool(Hashtable* table, const Ref<System::String>& key) { return Unbox<bool>(Get(table, key).Get()); }

inline KeltoEngine::Vector3 ReadVector3(Hashtable* table, const Ref<System::String>& key)
{
    return Unbox<KeltoEngine::Vector3>(Get(table, key).Get());
}

// The key is present and holds true.
inline bool IsTrue(Hashtable* table, const Ref<System::String>& key) { return Has(table, key) && ReadBool(table, key); }

// `localspace` as the table gives it, else the library's default.
inline bool LocalSpaceOf(Hashtable* table)
{
    return Has(table, "localspace"_s) ? ReadBool(table, "localspace"_s) : TweenDefaults::Statics().localSpace;
}

// What every entry point ends with: its kind and mode over the caller's,
// then the launch.
inline void LaunchAs(const Ref<KeltoEngine::GameObject>& target, const Ref<Hashtable>& table,
                     const Ref<System::String>& kind, const Ref<System::String>& mode)
{
    Set(table.Get(), "kind"_s, kind);
    Set(table.Get(), "mode"_s, mode);
    Tweener::Launch(target, table);
}

// Each of `x`, `y`, `z` present gives combine(component, value) for its
// component of `value`.
template<class Combine>
KeltoEngine::Vector3 WithAxes(Hashtable* table, KeltoEngine::Vector3 value, Combine combine)
{
    if (Has(table, "x"_s))
        value.x = combine(value.x, ReadFloat(table, "x"_s));
    if (Has(table, "y"_s))
        value.y = combine(value.y, ReadFloat(table, "y"_s));
    if (Has(table, "z"_s))
        value.z = combine(value.z, ReadFloat(table, "z"_s));
    return value;
}

inline KeltoEngine::Vector3 ReplaceAxes(Hashtable* table, KeltoEngine::Vector3 value)
{
    return WithAxes(table, value, [](float, float given) { return given; });
}

inline KeltoEngine::Vector3 AddAxes(Hashtable* table, KeltoEngine::Vector3 value)
{
    return WithAxes(table, value, [](float own, float given) { return own + given; });
}

// The vector under key: a Transform (exactly) gives what read takes from
// it, a Vector3 itself; a value of another type gives base. Without the
// key, `x`, `y`, `z` replace components of base.
template<class Read>
KeltoEngine::Vector3 GivenVector(Hashtable* table, const Ref<System::String>& key, KeltoEngine::Vector3 base,
                                 Read read)
{
    if (!Has(table, key))
        return ReplaceAxes(table, base);
    Ref<System::Object> given = Get(table, key);
    if (IsExactly<KeltoEngine::Transform>(given))
        return read(Cast<KeltoEngine::Transform>(given));
    if (IsExactly<KeltoEngine::Vector3>(given))
        return Unbox<KeltoEngine::Vector3>(given.Get());
    return base;
}

inline KeltoEngine::Vector3 WorldPositionOf(const Ref<KeltoEngine::Transform>& transform)
{
    return transform->get_position();
}
inline KeltoEngine::Vector3 LocalScaleOf(const Ref<KeltoEngine::Transform>& transform)
{
    return transform->get_localScale();
}
inline KeltoEngine::Vector3 WorldAnglesOf(const Ref<KeltoEngine::Transform>& transform)
{
    return transform->get_eulerAngles();
}

// The followers' smoothing time: `duration` x updateTimeFactor, else
// updateTime.
inline float FollowSmoothTime(Hashtable* table)
{
    const TweenDefaults::StaticFields& defaults = TweenDefaults::Statics();
    return Has(table, "duration"_s) ? ReadFloat(table, "duration"_s) * defaults.updateTimeFactor : defaults.updateTime;
}

// Stores a Transform's world position, world Euler angles and local scale
// under `position`, `rotation` and `scale`, so the table records it as it
// stands now.
inline void StoreTransformSnapshot(Hashtable* table, const Ref<KeltoEngine::Transform>& transform)
{
    const KeltoEngine::Vector3 position = transform->get_position();
    const KeltoEngine::Vector3 angles = transform->get_eulerAngles();
    const KeltoEngine::Vector3 scale = transform->get_localScale();
    SetValue(table, "position"_s, position);
    SetValue(table, "rotation"_s, angles);
    SetValue(table, "scale"_s, scale);
}
// The world positions of path nodes, read once, in order.
inline Ref<Array<KeltoEngine::Vector3>> NodePositions(const Ref<Array<KeltoEngine::Transform>>& nodes)
{
    Ref<Array<KeltoEngine::Vector3>> positions = Array<KeltoEngine::Vector3>::New(nodes->Length());
    for (int32_t i = 0; i < nodes->Length(); ++i)
        positions[i] = nodes[i]->get_position();
    return positions;
}

// The followers' damping of one value from rest: no speed carries over
// between calls.
inline float DampFromRest(float current, float target, float smoothTime)
{
    float velocity = 0;
    return KeltoEngine::Mathf::DampTowards(current, target, velocity, smoothTime);
}

// The same the short way across 360.
inline float DampAngleFromRest(float current, float target, float smoothTime)
{
    float velocity = 0;
    return KeltoEngine::Mathf::DampAngleTowards(current, target, velocity, smoothTime);
}

// A fresh array of a path's points: a copy of a Vector3 array, or the
// world positions of a Transform array read now; any other value raises
// InvalidCastException.
inline Ref<Array<KeltoEngine::Vector3>> ReadPathPoints(const Ref<System::Object>& value)
{
    if (Ref<Array<KeltoEngine::Vector3>> points = As<Array<KeltoEngine::Vector3>>(value))
    {
        Ref<Array<KeltoEngine::Vector3>> copy = Array<KeltoEngine::Vector3>::New(points->Length());
        for (int32_t i = 0; i < points->Length(); ++i)
            copy[i] = points[i];
        return copy;
    }
    return NodePositions(Cast<Array<KeltoEngine::Transform>>(value));
}
} // namespace Game::TweenTable
