#include "Game/SceneUtilities/Decals/DecalFacet.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/ArrayGeneric.h"

namespace Game
{
using KeltoEngine::Vector3;
using KeltoEngine::Vector4;

void DecalFacet::ctor()
{
    vertexCount = 0;
    normals = Array<Vector3>::New(kCapacity);
    positions = Array<Vector3>::New(kCapacity);
    tangents = Array<Vector4>::New(kCapacity);
}

void DecalFacet::AddCorner(Vector3 position, Vector3 normal, Vector4 tangent)
{
    if (vertexCount == positions->Length())
    {
        const int32_t grown = vertexCount + kCapacity;
        System::Array::Resize(normals, grown);
        System::Array::Resize(positions, grown);
        System::Array::Resize(tangents, grown);
    }
    tangents[vertexCount] = tangent;
    positions[vertexCount] = position;
    normals[vertexCount] = normal;
    ++vertexCount;
}

namespace
{
// The crossing of the edge from its outside corner o to its inside corner i,
// measured from o; normals and tangents move by the same distance along the
// unit direction of their difference. False for an edge too short to have
// a direction.
bool AddCrossing(const Ref<DecalFacet>& from, int32_t o, int32_t i, Vector3 n, float w, const Ref<DecalFacet>& into)
{
    const Vector3 start = from->positions[o];
    const Vector3 direction = (from->positions[i] - start).get_normalized();
    if (direction == Vector3::get_zero())
        return false;
    const float d = -(Vector3::Dot(n, start) + w) / Vector3::Dot(n, direction);
    const Vector3 normal = from->normals[o] + (from->normals[i] - from->normals[o]).get_normalized() * d;
    const Vector4 tangent = from->tangents[o] + (from->tangents[i] - from->tangents[o]).get_normalized() * d;
    into->AddCorner(start + direction * d, normal, tangent);
    return true;
}
} // namespace

Ref<DecalFacet> DecalFacet::ClipByPlane(Vector4 plane, Ref<DecalFacet> polygon)
{
    const Vector3 n(plane.x, plane.y, plane.z);
    const int32_t count = polygon->vertexCount;
    // Every facing triangle meets all six planes: its flags stay off the
    // managed heap unless the polygon has grown unusually long.
    constexpr int32_t kInlineFlags = 16;
    bool inlineFlags[kInlineFlags] = {};
    Ref<Array<bool>> grownFlags = count > kInlineFlags ? Array<bool>::New(count) : nullptr;
    bool* outside = grownFlags ? grownFlags->Data() : inlineFlags;
    int32_t outsideCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        outside[i] = Vector3::Dot(polygon->positions[i], n) + plane.w < 0;
        if (outside[i])
            ++outsideCount;
    }
    if (outsideCount == count)
        return nullptr;
    if (outsideCount == 0)
        return polygon;

    Ref<DecalFacet> clipped = New<DecalFacet>();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t previous = i == 0 ? count - 1 : i - 1;
        if (!outside[i])
        {
            if (outside[previous])
                AddCrossing(polygon, previous, i, n, plane.w, clipped);
            clipped->AddCorner(polygon->positions[i], polygon->normals[i], polygon->tangents[i]);
        }
        else if (!outside[previous])
            AddCrossing(polygon, i, previous, n, plane.w, clipped);
    }
    return clipped;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DecalFacet, "Assembly-CSharp", "Game", "DecalFacet") {}
