// Internal calls of KeltoEngine.MeshFilter, KeltoEngine.Mesh and
// KeltoEngine.Renderer. Receivers are unwrapped strictly; mesh data calls
// of an unreadable mesh log their refusal and answer empty arrays.
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Meshes/TriangleStripConversion.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/Objects/ClassIDs.h"

#include "Platform/Aotrun/Array.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
Mesh& SelfMesh(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Mesh>(self); }
// The class ID handed to the strict unwrapping is what the static_cast relies on; change one and
// the other must follow.
Renderer& SelfRenderer(ScriptingObjectPtr self)
{
    return *static_cast<Renderer*>(ScriptingWrapperToObjectStrict(self, ClassID::Renderer));
}

// The readable gate of the data calls: false (and the refusal logged) for a
// mesh whose data scripts may not touch.
bool MayAccess(const Mesh& mesh, const char* what)
{
    // Only logs, and raises nothing: the caller must itself return an empty array or leave the
    // mesh alone. The what text goes into the message, as in "Not allowed to access uv on mesh
    // 'Rock'".
    if (mesh.GetIsReadable())
        return true;
    ErrorString(FormatString("Not allowed to access %s on mesh '%s'", what, mesh.GetName()));
    return false;
}

// A channel as a new array of count floats-per-element values.
ScriptingArrayPtr ChannelArray(const Mesh& mesh, int channel, const char* className, int components)
{
    // A missing channel or missing vertex data both count as zero elements, so the script gets an
    // empty array and not null.
    const bool present = mesh.GetVertexData().HasChannel(channel) && mesh.GetVertexData().GetDataPointer();
    const int32_t count = present ? int32_t(mesh.GetVertexCount()) : 0;
    // In bytes: 3 components make 12, 4 make 16 and 2 make 8, the same sizes the getters pass to
    // EmptyArray on refusal.
    const int32_t elementSize = int32_t(components * sizeof(float));
    ScriptingArrayPtr array = NewEngineValueArray(className, elementSize, count);
    // Element 0 is addressed only when there is one. The read writes straight into the managed
    // array, so components must be the number the array was sized with.
    if (count > 0 && array)
        mesh.GetVertexData().ReadChannelAsFloats(channel, components,
                                                 static_cast<float*>(GetScriptingArrayElementAddress(array, 0, 0)));
    return array;
}

// Points into the managed array itself, with no copy made, so T must have the layout of the
// managed element. An empty array gives null, since it has no element 0 to point at.
template<class T>
const T* ArrayData(ScriptingArrayPtr array)
{
    return GetScriptingArrayLength(array) > 0 ? GetScriptingArrayElementPtr<T>(array, 0) : nullptr;
}

// Passed along with ArrayData by the setters, so a null pointer goes together with a count of 0.
uint32_t ArrayCount(ScriptingArrayPtr array) { return uint32_t(GetScriptingArrayLength(array)); }

// Creates the runtime's own int array type, so unlike NewEngineValueArray it needs no class lookup
// in the engine assembly.
ScriptingArrayPtr IntArray(const std::vector<int32_t>& values)
{
    Aotrun::ArrayOf<int32_t>* array = Aotrun::ArrayOf<int32_t>::New(int32_t(values.size())).Get();
    // An empty vector's data() may be null, which memcpy doesn't allow even for zero bytes.
    if (!values.empty())
        std::memcpy(array->Data(), values.data(), values.size() * 4);
    return array;
}

// What a getter returns when access is refused: scripts can read its length or loop over it
// without a null test.
ScriptingArrayPtr EmptyArray(const char* className, int32_t elementSize)
{
    return NewEngineValueArray(className, elementSize, 0);
}

// The filter is unwrapped strictly but the mesh leniently, so a script may assign null.
void MeshFilter_Set_Mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    ScriptingWrapperToStrict<MeshFilter>(self)->SetSharedMesh(ScriptingWrapperTo<Mesh>(mesh));
}

// The filter keeps a reference that has to be resolved; if it leads to no mesh, the script gets
// null.
ScriptingObjectPtr MeshFilter_Get_SharedMesh(ScriptingObjectPtr self)
{
    return WrapperOrNull(ScriptingWrapperToStrict<MeshFilter>(self)->GetSharedMesh().Dereference());
}

// Builds the native mesh behind a new script Mesh. The order counts: the object gets its instance
// ID and default state first, is then tied to the script object, and is awakened last, when its
// wrapper is already in place.
void Mesh_Internal_Create(ScriptingObjectPtr self)
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    ConnectScriptingWrapper(self, mesh);
    mesh->AwakeAfterLoad(kAwakeCloned);
}

// The pattern of the channel getters: on refusal an empty array of the same element type,
// otherwise the channel as floats. The two branches must name the same class and size, here three
// floats or 12 bytes.
ScriptingArrayPtr Mesh_Get_Vertices(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    return MayAccess(mesh, "vertices") ? ChannelArray(mesh, kShaderChannelVertex, "Vector3", 3) : EmptyArray("Vector3", 12);
}
// The pattern of the channel setters: a refused write is logged and leaves the mesh unchanged. An
// empty array arrives at the mesh as a null pointer with count 0.
void Mesh_Set_Vertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MayAccess(mesh, "vertices"))
        mesh.SetVertices(ArrayData<Vector3f>(values), ArrayCount(values));
}
ScriptingArrayPtr Mesh_Get_Normals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    return MayAccess(mesh, "normals") ? ChannelArray(mesh, kShaderChannelNormal, "Vector3", 3) : EmptyArray("Vector3", 12);
}
void Mesh_Set_Normals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MayAccess(mesh, "normals"))
        mesh.SetNormals(ArrayData<Vector3f>(values), ArrayCount(values));
}
// Tangents have four components, so the elements are Vector4 of 16 bytes, unlike the three of
// vertices and normals.
ScriptingArrayPtr Mesh_Get_Tangents(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    return MayAccess(mesh, "tangents") ? ChannelArray(mesh, kShaderChannelTangent, "Vector4", 4)
                                       : EmptyArray("Vector4", 16);
}
void Mesh_Set_Tangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MayAccess(mesh, "tangents"))
        mesh.SetTangents(ArrayData<Vector4f>(values), ArrayCount(values));
}
// The script's uv is texture coordinate channel 0, and Mesh_Set_Uv writes set 0 to match.
ScriptingArrayPtr Mesh_Get_Uv(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    return MayAccess(mesh, "uv") ? ChannelArray(mesh, kShaderChannelTexCoord0, "Vector2", 2) : EmptyArray("Vector2", 8);
}
void Mesh_Set_Uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MayAccess(mesh, "uv"))
        mesh.SetUv(0, ArrayData<Vector2f>(values), ArrayCount(values));
}
// Script names count from one and channels from zero: uv2 is texture coordinate channel 1, written
// as set 1 by Mesh_Set_Uv2.
ScriptingArrayPtr Mesh_Get_Uv2(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    return MayAccess(mesh, "uv2") ? ChannelArray(mesh, kShaderChannelTexCoord1, "Vector2", 2) : EmptyArray("Vector2", 8);
}
void Mesh_Set_Uv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MayAccess(mesh, "uv2"))
        mesh.SetUv(1, ArrayData<Vector2f>(values), ArrayCount(values));
}
// Doesn't use ChannelArray: the mesh's own GetColors fills the array with ColorRGBA values.
ScriptingArrayPtr Mesh_Get_Colors(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MayAccess(mesh, "colors"))
        return EmptyArray("Color", 16);
    const bool present = mesh.GetVertexData().HasChannel(kShaderChannelColor);
    const int32_t count = present ? int32_t(mesh.GetVertexCount()) : 0;
    // 16 bytes are the four floats of one ColorRGBA, the type the array is filled through below.
    ScriptingArrayPtr array = NewEngineValueArray("Color", 16, count);
    if (count > 0 && array)
        mesh.GetColors(GetScriptingArrayElementPtr<ColorRGBA>(array, 0));
    return array;
}
void Mesh_Set_Colors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MayAccess(mesh, "colors"))
        mesh.SetColors(ArrayData<ColorRGBA>(values), ArrayCount(values));
}
// Asks for triangles without naming a submesh, where Mesh_GetTriangles asks for one. After a
// refusal the vector is still empty, so the script gets an empty array.
ScriptingArrayPtr Mesh_Get_Triangles(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> triangles;
    if (MayAccess(mesh, "triangles"))
        mesh.GetTriangles(triangles);
    return IntArray(triangles);
}
void Mesh_Set_Triangles(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (!MayAccess(mesh, "triangles"))
        return;
    // Leaves the mesh with one submesh before the indices go to submesh 0: a mesh that had three
    // submeshes has one afterwards, holding all the given triangles.
    mesh.SetSubMeshCount(1, false);
    mesh.SetTriangles(ArrayData<int32_t>(values), ArrayCount(values), 0, kPrimitiveTriangles);
}
// Each failure is logged and ends in an empty array. The readable test is written out instead of
// using MayAccess because its message names the method called.
ScriptingArrayPtr Mesh_GetTriangles(ScriptingObjectPtr self, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> triangles;
    if (!mesh.GetIsReadable())
        ErrorString(FormatString("Not allowed to call GetTriangles() on mesh '%s'", mesh.GetName()));
    else if (submesh < 0)
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
    else
        mesh.GetTriangles(triangles, uint32_t(submesh));
    return IntArray(triangles);
}
void Mesh_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr strip, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    // The script's indices are copied into an unsigned vector, the type the strip converter reads;
    // 4 is the size of one index in bytes.
    std::vector<uint32_t> indices(ArrayCount(strip));
    if (!indices.empty())
        std::memcpy(indices.data(), GetScriptingArrayElementAddress(strip, 0, 4), indices.size() * 4);
    // A strip shares two indices between neighbouring triangles, so 4 strip indices describe 2
    // triangles, which take 6 indices as a list.
    std::vector<int32_t> triangles;
    ConvertStripToTriangles(indices.data(), uint32_t(indices.size()), triangles);
    // Tested before the cast to unsigned, where -1 would turn into 4294967295.
    if (submesh < 0)
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return;
    }
    // The mesh stores a plain triangle list and not the strip, so Mesh_GetTriangleStrip has to
    // build a strip anew, and its index order may differ from what was set.
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), uint32_t(submesh), kPrimitiveTriangles);
}
// Reads the submesh as a triangle list and converts that to a strip. A negative index is logged
// and leaves the list empty, which leads to an empty result.
ScriptingArrayPtr Mesh_GetTriangleStrip(ScriptingObjectPtr self, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> triangles;
    if (submesh >= 0)
        mesh.GetTriangles(triangles, uint32_t(submesh));
    else
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
    // The mesh hands out signed indices and the converter takes unsigned ones, hence a copy on the
    // way in and another on the way out.
    std::vector<uint32_t> source(triangles.begin(), triangles.end());
    std::vector<uint32_t> strip;
    std::vector<int32_t> result;
    // With no triangles the converter isn't called, and if it reports failure its output is
    // ignored; either way the script gets an empty array.
    if (!source.empty() && ConvertTrianglesToStrip(source.data(), uint32_t(source.size()), strip))
        result.assign(strip.begin(), strip.end());
    return IntArray(result);
}
int32_t Mesh_Get_VertexCount(ScriptingObjectPtr self) { return int32_t(SelfMesh(self).GetVertexCount()); }
int32_t Mesh_Get_SubMeshCount(ScriptingObjectPtr self) { return int32_t(SelfMesh(self).GetSubMeshCount()); }

bool Renderer_Get_Enabled(ScriptingObjectPtr self) { return SelfRenderer(self).GetEnabled(); }
void Renderer_Set_Enabled(ScriptingObjectPtr self, bool value) { SelfRenderer(self).SetEnabled(value); }

// Goes through GetInstantiatedMaterial for slot 0, as Renderer_Get_Materials does for each slot,
// and not through the plain GetMaterial that sharedMaterials uses.
ScriptingObjectPtr Renderer_Get_Material(ScriptingObjectPtr self)
{
    return WrapperOrNull(SelfRenderer(self).GetInstantiatedMaterial(0));
}

void Renderer_Set_Material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = SelfRenderer(self);
    // Makes sure slot 0 exists on a renderer that has no slots yet. One with several keeps them
    // all: with three slots, only the first changes.
    if (renderer.GetMaterialCount() <= 1)
        renderer.SetMaterialCount(1);
    // The material is stored as a reference by instance ID, so it isn't unwrapped to a native
    // pointer here.
    renderer.SetMaterial(PPtr<Kelto::Material>(GetInstanceIDFromScriptingObject(material)), 0);
}

// Shared by both material getters; instances selects the renderer's instantiated materials instead
// of those its slots refer to.
ScriptingArrayPtr MaterialArray(Renderer& renderer, bool instances)
{
    const int32_t count = renderer.GetMaterialCount();
    // Material is a managed class, so the elements are references of pointer size and not values
    // as in the mesh arrays.
    ScriptingArrayPtr array = CreateScriptingArray(RenderingEngineClass("Material"), sizeof(void*), count);
    for (int32_t i = 0; i < count && array; ++i)
    {
        Kelto::Material* material =
            instances ? renderer.GetInstantiatedMaterial(i) : renderer.GetMaterial(i).Dereference();
        // A slot without a material becomes a null element, so array indices still match the
        // renderer's slots.
        SetScriptingArrayElement(array, i, WrapperOrNull(material));
    }
    return array;
}

ScriptingArrayPtr Renderer_Get_SharedMaterials(ScriptingObjectPtr self) { return MaterialArray(SelfRenderer(self), false); }
// Unlike sharedMaterials, this calls GetInstantiatedMaterial on every slot, even if the script
// only looks at one element.
ScriptingArrayPtr Renderer_Get_Materials(ScriptingObjectPtr self) { return MaterialArray(SelfRenderer(self), true); }
int32_t Renderer_Get_SortingLayerID(ScriptingObjectPtr self) { return int32_t(SelfRenderer(self).GetSortingLayerID()); }
int32_t Renderer_Get_SortingOrder(ScriptingObjectPtr self) { return SelfRenderer(self).GetSortingOrder(); }
} // namespace

// The get_ and set_ names are the accessors of managed properties. Mesh::get_triangles and
// Mesh::GetTriangles are therefore two different calls; only the second takes a submesh.
void RegisterMeshBindings()
{
    RegisterRenderingCall("KeltoEngine.MeshFilter::set_mesh", &MeshFilter_Set_Mesh);
    RegisterRenderingCall("KeltoEngine.MeshFilter::get_sharedMesh", &MeshFilter_Get_SharedMesh);
    RegisterRenderingCall("KeltoEngine.Mesh::Internal_Create", &Mesh_Internal_Create);
    RegisterRenderingCall("KeltoEngine.Mesh::get_vertices", &Mesh_Get_Vertices);
    RegisterRenderingCall("KeltoEngine.Mesh::set_vertices", &Mesh_Set_Vertices);
    RegisterRenderingCall("KeltoEngine.Mesh::get_normals", &Mesh_Get_Normals);
    RegisterRenderingCall("KeltoEngine.Mesh::set_normals", &Mesh_Set_Normals);
    RegisterRenderingCall("KeltoEngine.Mesh::get_tangents", &Mesh_Get_Tangents);
    RegisterRenderingCall("KeltoEngine.Mesh::set_tangents", &Mesh_Set_Tangents);
    RegisterRenderingCall("KeltoEngine.Mesh::get_uv", &Mesh_Get_Uv);
    RegisterRenderingCall("KeltoEngine.Mesh::set_uv", &Mesh_Set_Uv);
    RegisterRenderingCall("KeltoEngine.Mesh::get_uv2", &Mesh_Get_Uv2);
    RegisterRenderingCall("KeltoEngine.Mesh::set_uv2", &Mesh_Set_Uv2);
    RegisterRenderingCall("KeltoEngine.Mesh::get_colors", &Mesh_Get_Colors);
    RegisterRenderingCall("KeltoEngine.Mesh::set_colors", &Mesh_Set_Colors);
    RegisterRenderingCall("KeltoEngine.Mesh::get_triangles", &Mesh_Get_Triangles);
    RegisterRenderingCall("KeltoEngine.Mesh::set_triangles", &Mesh_Set_Triangles);
    RegisterRenderingCall("KeltoEngine.Mesh::GetTriangles", &Mesh_GetTriangles);
    RegisterRenderingCall("KeltoEngine.Mesh::SetTriangleStrip", &Mesh_SetTriangleStrip);
    RegisterRenderingCall("KeltoEngine.Mesh::GetTriangleStrip", &Mesh_GetTriangleStrip);
    RegisterRenderingCall("KeltoEngine.Mesh::get_vertexCount", &Mesh_Get_VertexCount);
    RegisterRenderingCall("KeltoEngine.Mesh::get_subMeshCount", &Mesh_Get_SubMeshCount);
    RegisterRenderingCall("KeltoEngine.Renderer::get_enabled", &Renderer_Get_Enabled);
    RegisterRenderingCall("KeltoEngine.Renderer::set_enabled", &Renderer_Set_Enabled);
    RegisterRenderingCall("KeltoEngine.Renderer::get_material", &Renderer_Get_Material);
    RegisterRenderingCall("KeltoEngine.Renderer::set_material", &Renderer_Set_Material);
    RegisterRenderingCall("KeltoEngine.Renderer::get_sharedMaterials", &Renderer_Get_SharedMaterials);
    RegisterRenderingCall("KeltoEngine.Renderer::get_materials", &Renderer_Get_Materials);
    RegisterRenderingCall("KeltoEngine.Renderer::get_sortingLayerID", &Renderer_Get_SortingLayerID);
    RegisterRenderingCall("KeltoEngine.Renderer::get_sortingOrder", &Renderer_Get_SortingOrder);
}
