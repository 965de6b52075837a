#pragma once
// Game.DecalFacet: one convex polygon of a decal, in the target's local
// space: corners (position, normal, tangent) in the winding of the source
// triangle. Room for 9 corners (a triangle plus one per clip plane); a
// polygon that rounding makes longer grows its arrays.
//
// Thread: main thread only.

#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Math/Vector4.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class DecalFacet : public System::Object
{
    KELTO_MANAGED_CLASS(DecalFacet, System::Object)

    static constexpr int32_t kCapacity = 9;

    // Corners in use.
    KELTO_FIELD(public, int32_t, vertexCount);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector3>>, normals);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector3>>, positions);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector4>>, tangents);

    void ctor();

    // One Sutherland-Hodgman step: the part of polygon on the inside of
    // plane (x, y, z its unit normal pointing in, w its offset: p is inside
    // when Dot(normal, p) + w >= 0). Null when no corner is inside; polygon
    // itself when none is outside; else a new polygon. An edge of 1e-5 or
    // less across the plane adds no crossing (its inside corner stands for
    // it). Leaves polygon unchanged.
    KELTO_METHOD(public_static, Ref<DecalFacet>, ClipByPlane, (KeltoEngine::Vector4 plane, Ref<DecalFacet> polygon));

    // Appends a corner, growing the arrays when they are full.
    void AddCorner(KeltoEngine::Vector3 position, KeltoEngine::Vector3 normal, KeltoEngine::Vector4 tangent);
};
} // namespace Game
