/*
 * Issues single draws and viewport clears straight to the graphics device, outside any batching.
 * Mesh draws funnel down to one sub-mesh draw from the mesh's shared buffer, and they use whatever
 * pass is already applied, so the caller must apply one first. Clears either go to the device or
 * draw a quad with the built-in clear shader, under a scope that swaps the device matrices and
 * puts them back. Pass filtering by quality reads its options through a replaceable function
 * pointer, the one piece of state kept here.
 */
#include "Runtime/Rendering/DrawUtil.h"

#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/ApplyPass.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <algorithm>

namespace
{
// Null until a source is set, in which case the options read as 0 and only passes that require
// nothing are allowed.
int (*s_QualityPassOptions)() = nullptr;

// One pass for each combination of the three low clear flag bits, 2 * 2 * 2 = 8.
constexpr int kClearShaderPassCount = 8;
} // namespace

void SetObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

void DrawMeshSubset(Mesh& mesh, const ChannelBindings& channels, int subsetIndex)
{
    const int count = int(mesh.GetSubMeshCount());
    if (count == 0)
        return;
    // The source mask names the vertex channels the pass reads, so the buffer is requested for
    // those. Without a buffer nothing is drawn.
    VBO* vbo = mesh.GetSharedVBO(channels.sourceMask);
    if (!vbo)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(uint32_t(std::clamp(subsetIndex, 0, count - 1)));
    vbo->Draw(channels, subMesh.firstByte, subMesh.indexCount, GfxPrimitiveType(subMesh.topology),
              subMesh.firstVertex, subMesh.vertexCount);
}

void DrawMeshRaw(const ChannelBindings& channels, Mesh& mesh, int subsetIndex)
{
    DrawMeshSubset(mesh, channels, subsetIndex);
}

// Only -1 means every sub-mesh. Another negative index reaches DrawMeshSubset and is clamped to 0,
// so -2 draws just the first.
void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex,
                 int transformType)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    SetObjectMatrix(matrix, transformType);
    if (subsetIndex == -1)
    {
        for (int i = 0, count = int(mesh.GetSubMeshCount()); i < count; ++i)
            DrawMeshRaw(channels, mesh, i);
    }
    else
        DrawMeshRaw(channels, mesh, subsetIndex);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// The matrix has unit scale, so it goes with transform type 0.
void DrawMeshNowTRS(const ChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                    const Quaternionf& rotation, int subsetIndex)
{
    Matrix4x4f matrix;
    matrix.SetTRS(position, rotation, Vector3f(1, 1, 1));
    DrawMeshNow(channels, mesh, matrix, subsetIndex, 0);
}

void GetCurrentTargetSize(int& width, int& height)
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    if (services.getActiveRenderTexture && services.getActiveRenderTexture(width, height))
        return;
    const RenderManager* manager = GetRenderManagerPtr();
    // Without a render manager a 128 by 128 window is assumed, so the size is still defined.
    const Rectf window = manager ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
    width = int(window.width + 0.5f);
    height = int(window.height + 0.5f);
}

// The depth and stencil values reach only the device clear; the shader path takes just the flags
// and the colour.
void ClearCurrentViewport(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    GfxDevice& device = GetGfxDevice();
    RectInt viewport;
    device.GetViewport(viewport);
    int width = 0, height = 0;
    GetCurrentTargetSize(width, height);
    // Position and size must all match. A 640 by 720 viewport at the origin of a 1280 by 720
    // target is not whole, so it is cleared with a quad that stays inside it.
    const bool whole = viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
    if (g_GraphicsCaps.forceClearEveryViewport || whole)
        device.Clear(clearFlags, color, depth, stencil);
    else
        ClearWithShader(clearFlags, color);
}

void ClearWithShader(uint32_t clearFlags, const ColorRGBA& color)
{
    Shader* shader = Shader::GetClearShader();
    if (!shader || !shader->GetRuntimeShader())
        return;
    Shadewright::SubShader& subShader = shader->GetRuntimeShader()->GetActiveSubShader();
    // The pass index below can be anything from 0 to 7, so a subshader with another pass count is
    // refused before indexing.
    if (subShader.GetPassCount() != kClearShaderPassCount)
        return;
    // Bits above the low three are dropped: flags 5 select pass 5, and flags 9 select pass 1.
    Shadewright::ApplyPass(*subShader.GetPass(int(clearFlags & 7)), 0, nullptr);

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // In wireframe mode only the quad's outline would be filled, so the mode is switched off for
    // the draw and restored afterwards.
    device.SetWireframe(false);
    {
        // The inner block ends this scope right after the draw, which restores the matrices before
        // the function goes on.
        const ScopedFullScreenOrtho ortho(device);
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        // The corners span the unit square of the projection and so fill the viewport. z -100 puts
        // the quad at the projection's far distance of 100.
        device.ImmediateVertex(0, 0, -100);
        device.ImmediateVertex(0, 1, -100);
        device.ImmediateVertex(1, 1, -100);
        device.ImmediateVertex(1, 0, -100);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
}

int GetQualityPassOptions() { return s_QualityPassOptions ? s_QualityPassOptions() : 0; }

void SetQualityPassOptionsSource(int (*source)()) { s_QualityPassOptions = source; }

// A material without a usable shader and an index outside the active subshader both count as not
// allowed. A pass needing bits 1 and 2 with only bit 1 on offer leaves bit 2 over and is refused.
bool IsPassAllowedByQuality(int passIndex, Kelto::Material& material)
{
    Shader* shader = material.GetShader();
    if (!shader || !shader->GetRuntimeShader())
        return false;
    Shadewright::SubShader& subShader = shader->GetRuntimeShader()->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return false;
    return ArePassOptionsSatisfied(subShader.GetPass(passIndex)->GetLightModeWord(), GetQualityPassOptions());
}

// The initializers read the old matrices before the body overwrites them. Scopes may nest, as each
// one restores what it found.
ScopedFullScreenOrtho::ScopedFullScreenOrtho(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
}

// Uses the stored device reference, so the device must outlive the scope.
ScopedFullScreenOrtho::~ScopedFullScreenOrtho()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
}

// The cache holds an instance ID rather than a pointer, so an ID that no longer resolves leads to
// a new material instead of a dangling one. The caller keeps the cache variable between calls, one
// for each shader name.
Kelto::Material* GetBuiltinShaderMaterial(int32_t& cache, const char* shaderName)
{
    if (Kelto::Material* material = PPtr<Kelto::Material>(cache).Dereference())
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
    // The cache is left as it was, so a later call tries again once the shader can be found.
    if (!shader)
        return nullptr;
    // Hidden, not saved, not unloaded.
    constexpr int kBuiltinMaterialHideFlags = 13;
    Kelto::Material* material = Kelto::Material::CreateMaterial(*shader, kBuiltinMaterialHideFlags);
    cache = material ? material->GetInstanceID() : 0;
    return material;
}
