#pragma once
// KeltoEngine.Mesh: vertex channels and submesh index lists. Arrays cross by
// copy: getters return new arrays, setters copy (null arrives as length 0).
// Refused access (an unreadable mesh, wrong lengths, bad indices) is logged
// by the engine and changes nothing; getters then return empty arrays.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector4.h"

namespace KeltoEngine
{
class Mesh : public Object
{
    KELTO_MANAGED_CLASS(Mesh, Object)

    // An empty mesh with a runtime instance ID; it lives until destroyed.
    void ctor();

    KELTO_METHOD(public, Ref<Aotrun::Array<Vector3>>, get_vertices, ());
    KELTO_METHOD(public, void, set_vertices, (Ref<Aotrun::Array<Vector3>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<Vector3>>, get_normals, ());
    // An empty array removes the channel.
    KELTO_METHOD(public, void, set_normals, (Ref<Aotrun::Array<Vector3>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<Vector4>>, get_tangents, ());
    KELTO_METHOD(public, void, set_tangents, (Ref<Aotrun::Array<Vector4>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<Vector2>>, get_uv, ());
    KELTO_METHOD(public, void, set_uv, (Ref<Aotrun::Array<Vector2>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<Vector2>>, get_uv2, ());
    KELTO_METHOD(public, void, set_uv2, (Ref<Aotrun::Array<Vector2>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<Vector2>>, get_secondaryUv, ());
    KELTO_METHOD(public, void, set_secondaryUv, (Ref<Aotrun::Array<Vector2>> value));
    // Stored as 8 bits per channel.
    KELTO_METHOD(public, Ref<Aotrun::Array<Color>>, get_colors, ());
    KELTO_METHOD(public, void, set_colors, (Ref<Aotrun::Array<Color>> value));
    // Every submesh's triangles, one after another.
    KELTO_METHOD(public, Ref<Aotrun::Array<int32_t>>, get_triangles, ());
    // Makes the mesh one submesh holding the list.
    KELTO_METHOD(public, void, set_triangles, (Ref<Aotrun::Array<int32_t>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<int32_t>>, GetTriangles, (int32_t submesh));
    KELTO_METHOD(public, void, SetTriangleStrip, (Ref<Aotrun::Array<int32_t>> triangles, int32_t submesh));
    // Empty unless the triangles make exactly one strip.
    KELTO_METHOD(public, Ref<Aotrun::Array<int32_t>>, GetTriangleStrip, (int32_t submesh));
    KELTO_METHOD(public, int32_t, get_vertexCount, ());
    KELTO_METHOD(public, int32_t, get_subMeshCount, ());
};
} // namespace KeltoEngine
