/*
 * Keeps a list of glow records and turns them into one triangle strip for each camera that
 * renders. An owner takes a handle from AddHalo, pushes new values through UpdateHalo and gives
 * the record back with DeleteHalo. Once AwakeAfterLoad has registered the object, RenderRenderable
 * moves the centres into camera space, skips what the camera can't show, dims near halos with
 * FadeHaloColor and draws the strip.
 */
#include "Runtime/Rendering/HaloManager.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(HaloManager)

namespace
{
int32_t s_HaloMaterial = 0;

using HaloVertex = PositionColorUVVertex;

Kelto::Material* GetHaloMaterial() { return GetBuiltinShaderMaterial(s_HaloMaterial, "Hidden/Internal-Halo"); }
} // namespace

HaloManager::HaloManager(MemLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

HaloManager::~HaloManager()
{
    if (m_Registered)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveRenderable(this);
}

void HaloManager::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Awake can run again on the same object, and the flag keeps it from being listed and drawn
    // twice. Without a render manager it stays false, so a later awake tries again.
    if (m_Registered)
        return;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->AddRenderable(kRenderQueue, this);
        m_Registered = true;
    }
}

int32_t HaloManager::AddHalo()
{
    Halo halo;
    // Handles rise along the list and erasing keeps the order, so the last record holds the
    // highest one. Numbers do return: with 1, 2, 3 listed, deleting 3 makes the next halo 3 again,
    // so an owner must forget its handle on deletion. Starting at 1 leaves 0 free to mean no halo.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int32_t handle, Color32 color, uint32_t layers, const Vector3f& position, float size)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.color = color;
        halo.layers = layers;
        halo.position = position;
        halo.size = size;
        return;
    }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [&](const Halo& halo) { return halo.handle == handle; });
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

Color32 HaloManager::FadeHaloColor(Color32 color, float z, float radius)
{
    if (!(z > -2 * radius))
        return color;
    // k falls from 255 at z = -2 * radius to 0 at z = -radius. For z = -1.5 * radius it is
    // floor(382.5 - 255 + 0.5) = 128, and a channel of 255 becomes 255 * 129 / 256 = 128.
    const int k = int(std::floor(-255.0f * z / radius - 255.0f + 0.5f));
    const auto scale = [k](uint8_t c) { return uint8_t(std::clamp((int(c) * (k + 1)) / 256, 0, 255)); };
    return Color32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

void HaloManager::RenderRenderable(const CullResults& results)
{
    if (m_Halos.empty() || results.replacementShader)
        return;
    Kelto::Material* material = GetHaloMaterial();
    if (!material)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    const RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    if (!vbo || !camera)
        return;
    // The cap counts records, not visible halos: space is reserved before culling, and records
    // past the first 3120 are not looked at.
    const int count = std::min(int(m_Halos.size()), kMaxHalos);
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    if (!vbo->GetChunk(channels, uint32_t(kVerticesPerHalo * count), 0, DynamicVBO::kDrawTriangleStrip, &vertexData,
                       &indexData) ||
        !vertexData)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    HaloVertex* out = static_cast<HaloVertex*>(vertexData);
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[size_t(i)];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float r = halo.size;
        // The camera looks along negative z, so this drops halos that are behind it or nearer than
        // r. FadeHaloColor has reached 0 at that depth, so they vanish without a jump.
        if (p.z > -r || (cullingMask & halo.layers) == 0)
            continue;
        const Color32 color = FadeHaloColor(halo.color, p.z, r);
        const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * r), color, 0.5f, 0.5f};
        const struct
        {
            float dx, dy, u, v;
        } kRim[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0}, {1, 0, 1, 0.5f},
                     {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},  {-1, 0, 0, 0.5f}};
        *out++ = centre;
        *out++ = centre;
        // Each new rim point forms a triangle with the centre and the rim point before it. The
        // doubled centres at both ends give only zero-area triangles, which join one halo to the
        // next unseen. 2 + 9 * 2 + 1 makes the 21 vertices.
        for (int k = 0; k < 9; ++k)
        {
            *out++ = HaloVertex{Vector3f(p.x + kRim[k].dx * r, p.y + kRim[k].dy * r, p.z), color, kRim[k].u, kRim[k].v};
            *out++ = centre;
        }
        *out++ = centre;
        ++written;
    }
    vbo->ReleaseChunk(uint32_t(kVerticesPerHalo * written), 0);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    // The vertices are already in camera space, so neither matrix may move them again. Both are
    // put back below even when SetPass gives no bindings.
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    if (const ChannelBindings* bindings = material->SetPass(0))
        vbo->DrawChunk(*bindings);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(HaloManager)

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(GetManagerPtrFromContext(ManagerContext::kHaloManager));
}
