/*
 * Lets the math types cross into engine calls and back without converting any field. AsEngine
 * views an argument in place, and FromEngine copies a returned value. The assertions stop the
 * build if the two sides drift apart in size or in the offsets they check.
 */
#pragma once
// The managed math records and the engine's math types share their layout;
// internal calls take the engine types, so call sites pass the same bytes.

#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Ray.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Ray.h"

#include <bit>
#include <cstddef>

namespace KeltoEngine
{
// The result points into the argument and is valid only as long as that lives.
template<class Engine, class Managed>
const Engine* AsEngine(const Managed* value)
{
    static_assert(sizeof(Engine) == sizeof(Managed) && alignof(Engine) == alignof(Managed));
    return reinterpret_cast<const Engine*>(value);
}

// For output arguments: what the engine writes lands directly in the managed value.
template<class Engine, class Managed>
Engine* AsEngine(Managed* value)
{
    static_assert(sizeof(Engine) == sizeof(Managed) && alignof(Engine) == alignof(Managed));
    return reinterpret_cast<Engine*>(value);
}

static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) && offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
// Inside this namespace plain Ray is the managed type, so the engine's needs the leading colons.
static_assert(sizeof(Ray) == sizeof(::Ray) && offsetof(Ray, m_Direction) == offsetof(::Ray, m_Direction));

// bit_cast copies the bytes and compiles only for trivially copyable types of equal size.
inline Quaternion FromEngine(const Quaternionf& q) { return std::bit_cast<Quaternion>(q); }
inline Vector3 FromEngine(const Vector3f& v) { return std::bit_cast<Vector3>(v); }
inline Matrix4x4 FromEngine(const Matrix4x4f& m) { return std::bit_cast<Matrix4x4>(m); }
} // namespace KeltoEngine
