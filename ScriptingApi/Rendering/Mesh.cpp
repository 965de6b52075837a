/*
 * Forwards the script-side mesh members to engine internal calls, passing the wrapper itself as
 * the first argument; nothing is cached in these methods. Getters receive a raw System::Array and
 * give it its element type through EngineArrayResult, while setters strip the typed Ref to a raw
 * pointer with AsArray. The call is made through the function-pointer type written beside each
 * signature string, so the two must agree in argument count, order and kind and have to be changed
 * together.
 */
#include "ScriptingApi/Rendering/Mesh.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
void Mesh::ctor()
{
    // The call returns nothing, so the wrapper passed in is the only link through which the engine
    // can tie a native mesh to this object.
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Mesh::Internal_Create(KeltoEngine.Mesh)")(this);
}

Ref<Aotrun::Array<Vector3>> Mesh::get_vertices()
{
    // The raw result says nothing about its elements in C++; the template argument names them and
    // has to match the array the engine makes.
    return EngineArrayResult<Vector3>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_vertices()")(this));
}
void Mesh::set_vertices(Ref<Aotrun::Array<Vector3>> value)
{
    // AsArray is a reinterpret_cast and ArraySetter takes any array, so the compiler cannot notice
    // a signature that names another element type. The type in the brackets must be kept equal to
    // the parameter's by hand.
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_vertices(KeltoEngine.Vector3[])")(this, AsArray(value));
}
Ref<Aotrun::Array<Vector3>> Mesh::get_normals()
{
    return EngineArrayResult<Vector3>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_normals()")(this));
}
void Mesh::set_normals(Ref<Aotrun::Array<Vector3>> value)
{
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_normals(KeltoEngine.Vector3[])")(this, AsArray(value));
}
Ref<Aotrun::Array<Vector4>> Mesh::get_tangents()
{
    return EngineArrayResult<Vector4>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_tangents()")(this));
}
void Mesh::set_tangents(Ref<Aotrun::Array<Vector4>> value)
{
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_tangents(KeltoEngine.Vector4[])")(this, AsArray(value));
}
Ref<Aotrun::Array<Vector2>> Mesh::get_uv()
{
    return EngineArrayResult<Vector2>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_uv()")(this));
}
void Mesh::set_uv(Ref<Aotrun::Array<Vector2>> value)
{
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_uv(KeltoEngine.Vector2[])")(this, AsArray(value));
}
Ref<Aotrun::Array<Vector2>> Mesh::get_uv2()
{
    return EngineArrayResult<Vector2>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_uv2()")(this));
}
void Mesh::set_uv2(Ref<Aotrun::Array<Vector2>> value)
{
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_uv2(KeltoEngine.Vector2[])")(this, AsArray(value));
}
// Both secondaryUv members go through uv2 and have no internal call of their own, so the two names
// share one channel and a write through either shows in the other.
Ref<Aotrun::Array<Vector2>> Mesh::get_secondaryUv() { return get_uv2(); }
void Mesh::set_secondaryUv(Ref<Aotrun::Array<Vector2>> value) { set_uv2(value); }
Ref<Aotrun::Array<Color>> Mesh::get_colors()
{
    return EngineArrayResult<Color>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_colors()")(this));
}
void Mesh::set_colors(Ref<Aotrun::Array<Color>> value)
{
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_colors(KeltoEngine.Color[])")(this, AsArray(value));
}
Ref<Aotrun::Array<int32_t>> Mesh::get_triangles()
{
    // Submesh boundaries are lost in this flat list: submeshes of two and one triangles give 6 + 3
    // = 9 indices with no mark after the sixth. Use GetTriangles to read one submesh.
    return EngineArrayResult<int32_t>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Mesh::get_triangles()")(this));
}
void Mesh::set_triangles(Ref<Aotrun::Array<int32_t>> value)
{
    KELTO_ICALL(ArraySetter, "KeltoEngine.Mesh::set_triangles(System.Int32[])")(this, AsArray(value));
}
Ref<Aotrun::Array<int32_t>> Mesh::GetTriangles(int32_t submesh)
{
    // ArrayGetter has no room for an index, so the pointer type is spelled out. The submesh number
    // is passed on as given and its range is left to the engine.
    return EngineArrayResult<int32_t>(KELTO_ICALL(System::Array * (*)(System::Object*, int32_t),
                                                  "KeltoEngine.Mesh::GetTriangles(System.Int32)")(this, submesh));
}
void Mesh::SetTriangleStrip(Ref<Aotrun::Array<int32_t>> triangles, int32_t submesh)
{
    KELTO_ICALL(void (*)(System::Object*, System::Array*, int32_t),
                "KeltoEngine.Mesh::SetTriangleStrip(System.Int32[],System.Int32)")(this, AsArray(triangles), submesh);
}
Ref<Aotrun::Array<int32_t>> Mesh::GetTriangleStrip(int32_t submesh)
{
    return EngineArrayResult<int32_t>(KELTO_ICALL(System::Array * (*)(System::Object*, int32_t),
                                                  "KeltoEngine.Mesh::GetTriangleStrip(System.Int32)")(this, submesh));
}
// Both counts are asked of the engine on each call, so they need no refresh after the vertices or
// triangles are set.
int32_t Mesh::get_vertexCount() { return KELTO_ICALL(IntGetter, "KeltoEngine.Mesh::get_vertexCount()")(this); }
int32_t Mesh::get_subMeshCount() { return KELTO_ICALL(IntGetter, "KeltoEngine.Mesh::get_subMeshCount()")(this); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Mesh, "KeltoEngine", "KeltoEngine", "Mesh") {}
