/*
 * Fades lens flares in and out for each registered camera and draws them as textured quads. Light
 * code obtains a handle, pushes the flare's state through it, and the current camera's render then
 * advances the fades and draws what is still visible. A handle is an index both into the records
 * and into each camera's visibility array, so these arrays must keep the same length. Records hold
 * a flare asset by instance ID and resolve it at draw time.
 */
#include "Runtime/Rendering/FlareManager.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/IRaycast.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<FlareManager> s_FlareManager;
FlareManager::RayCaster s_FlareRayCaster = nullptr;
int32_t s_FlareMaterial = 0;
constexpr float kDirectionalFlareRayLength = 10000.0f;

using FlareVertex = PositionColorUVVertex;

Kelto::Material* GetFlareMaterial() { return GetBuiltinShaderMaterial(s_FlareMaterial, "Hidden/Internal-Flare"); }

// Null when there is no render manager or no camera is current; both callers then leave without
// touching the fades.
Camera* CurrentFlareCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager ? manager->GetCurrentCamera() : nullptr;
}

uint8_t FlareChannel(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
} // namespace

// A caster set here takes precedence over the ray-cast service; null hands the test back to the
// service.
void FlareManager::SetRayCaster(RayCaster caster) { s_FlareRayCaster = caster; }

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i].used)
            continue;
        m_Records[i].used = true;
        // The slot's last flare may have left a value behind, so it is cleared for each camera and
        // the new flare fades in from 0.
        for (auto& entry : m_Visibility)
            entry.second[i] = 0.0f;
        return int(i);
    }
    // Both arrays grow together, because Update and RenderFlares index the visibility array by
    // record index without a bounds check.
    m_Records.push_back(Record());
    for (auto& entry : m_Visibility)
        entry.second.push_back(0.0f);
    return int(m_Records.size() - 1);
}

// Overwrites the whole state of a record; a handle out of range is ignored. For a directional
// flare, position carries a direction instead of a point. Writing to a deleted record does not
// bring it back into use.
void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional,
                               const ColorRGBA& color, float brightness, uint32_t layers, uint32_t ignoredLayers,
                               float fadeSpeed)
{
    if (handle < 0 || size_t(handle) >= m_Records.size())
        return;
    Record& record = m_Records[size_t(handle)];
    record.flare = flare ? flare->GetInstanceID() : 0;
    record.position = position;
    record.directional = directional;
    record.color = color;
    record.brightness = brightness;
    record.layers = layers;
    record.ignoredLayers = ignoredLayers;
    record.fadeSpeed = fadeSpeed;
}

// The slot stays in the array, so the other handles keep their meaning, and AddFlare can hand this
// index out again.
void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Records.size())
        m_Records[size_t(handle)].used = false;
}

// Sizes the array to the records that exist now. Adding a camera that is already registered
// restarts its fades from 0.
void FlareManager::AddCamera(Camera& camera) { m_Visibility[&camera].assign(m_Records.size(), 0.0f); }

void FlareManager::RemoveCamera(Camera& camera) { m_Visibility.erase(&camera); }

float FlareManager::GetVisibility(const Camera& camera, int handle) const
{
    auto it = m_Visibility.find(&camera);
    if (it == m_Visibility.end() || handle < 0 || size_t(handle) >= it->second.size())
        return 0.0f;
    return it->second[size_t(handle)];
}

void FlareManager::Update()
{
    Camera* camera = CurrentFlareCamera();
    if (!camera)
        return;
    auto it = m_Visibility.find(camera);
    if (it == m_Visibility.end())
        return;
    std::vector<float>& visibility = it->second;
    const TimeManager* time = GetTimeManager();
    // Outside play mode a step of one full second applies: with fadeSpeed 3 a flare reaches full
    // visibility in a single update. In play at 0.02 s a frame the step is 0.06, so fading in
    // takes 17 frames and fading out, at half the step, 34.
    const float frameTime = GetIsPlaying() && time ? time->GetDeltaTime() : 1.0f;
    const Vector3f cameraPosition = camera->GetPosition();
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const Record& record = m_Records[i];
        // A record whose layers are all ignored keeps its present value. A new record is in this
        // state by default, since both masks start with all bits set, so it waits for its first
        // UpdateFlare.
        if (!record.used || (record.layers & ~record.ignoredLayers) == 0)
            continue;
        const float step = record.fadeSpeed * frameTime;
        float target = 0.0f;
        const Vector3f viewport = camera->WorldToViewportPoint(
            record.directional ? cameraPosition + record.position : record.position);
        // Directional flares have no distance, so the far plane does not apply to them. The
        // negated comparison also counts a NaN depth as beyond the far plane.
        const bool beyondFar = !record.directional && !(viewport.z < camera->GetFar());
        if (!beyondFar && viewport.x > 0 && viewport.x < 1 && viewport.y > 0 && viewport.y < 1)
        {
            target = 1.0f;
            IRaycast* service = s_FlareRayCaster ? nullptr : GetRaycastInterface();
            if (s_FlareRayCaster || service)
            {
                // The ray starts at the camera and runs against the stored direction, or towards
                // the flare's point.
                Vector3f direction = record.directional ? record.position * -1.0f : record.position - cameraPosition;
                float length = kDirectionalFlareRayLength;
                if (!record.directional)
                {
                    length = Magnitude(direction);
                    // A flare exactly at the camera has no direction; the fixed axis avoids a
                    // division by zero.
                    direction = length > 0 ? direction * (1.0f / length) : Vector3f(0, 0, 1);
                }
                const uint32_t mask = ~record.ignoredLayers;
                HitInfo hit;
                if (s_FlareRayCaster ? s_FlareRayCaster(cameraPosition, direction, length, mask)
                                     : service->Raycast(Ray(cameraPosition, direction), int32_t(mask), hit, length))
                    target = 0.0f;
            }
        }
        float& value = visibility[i];
        if (target > value)
            value = std::min(value + step, 1.0f);
        else if (target < value)
            value = std::max(value - step * 0.5f, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Kelto::Material* material = GetFlareMaterial();
    Camera* camera = CurrentFlareCamera();
    if (!material || !material->GetShader() || !camera)
        return;
    // The fades must advance before the loop reads them, so a flare that has just come into view
    // can be drawn in this same frame.
    Update();
    auto it = m_Visibility.find(camera);
    if (it == m_Visibility.end())
        return;
    GfxDevice& device = GetGfxDevice();
    // Copies of both matrices are kept because the quads are built in camera space and need
    // identity transforms; the originals go back once the loop is done.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    static const FastPropertyName kFlareTexture("_FlareTexture");
    const Texture* previous = nullptr;
    const ChannelBindings* bindings = nullptr;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const Record& record = m_Records[i];
        const float visibility = it->second[i];
        Flare* flare = PPtr<Flare>(record.flare).Dereference();
        if (!record.used || !(visibility > 0) || !flare)
            continue;
        // A directional flare is placed at twice the near distance, 0.6 for a near plane of 0.3
        // and a unit direction, so that it clears the near plane when looked at directly. It is
        // transformed as a vector, which leaves out the camera's translation.
        const Vector3f position =
            record.directional ? worldToCamera.MultiplyVector3(record.position * (-2.0f * camera->GetNear()))
                               : worldToCamera.MultiplyPoint3(record.position);
        Texture* texture = flare->GetTexture();
        // The pass is set again only when the texture changes, so consecutive flares with the same
        // texture share it. The texture goes into the global sheet before SetPass.
        if (texture && texture != previous)
        {
            if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
                global->SetTexture(kFlareTexture.index, texture);
            bindings = material->SetPass(0);
            previous = texture;
        }
        // Covers a first flare without a texture, for which the block above has set no pass.
        if (!bindings)
            bindings = material->SetPass(0);
        if (bindings)
            DrawFlare(record, *flare, position, visibility * record.brightness, *bindings);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Writes one quad per element into a single chunk. Here p is the flare's position in camera space,
// so x = y = 0 lies on the view axis.
void FlareManager::DrawFlare(const Record& record, Flare& flare, const Vector3f& p, float intensity,
                             const ChannelBindings& bindings)
{
    const std::vector<FlareElement>& elements = flare.GetElements();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (elements.empty() || !vbo)
        return;
    float ix = 0, iy = 0;
    flare.GetInsets(ix, iy);
    // The unit direction from the view axis to the flare turns the rotating elements. Close to the
    // axis it stays (1, 0), which avoids dividing by a length near zero.
    float dx = 1, dy = 0;
    if (p.x * p.x + p.y * p.y > 0.00001f)
    {
        const float length = std::sqrt(p.x * p.x + p.y * p.y);
        dx = p.x / length;
        dy = p.y / length;
    }
    // Fog is applied before the loop, so it also shrinks the zooming elements. A fog factor of
    // 0.25 leaves three quarters of the intensity.
    if (flare.GetUseFog())
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            intensity *= 1.0f - settings->CalcFogFactor(p.z);

    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    if (!vbo->GetChunk(channels, uint32_t(elements.size() * 4), 0, DynamicVBO::kDrawQuads, &vertexData, &indexData) ||
        !vertexData)
        return;
    FlareVertex* out = static_cast<FlareVertex*>(vertexData);
    const float z = p.z;
    for (const FlareElement& element : elements)
    {
        const FlareImageRect rect =
            GetFlareImageRect(std::max(flare.GetTextureLayout(), 0), std::max(element.m_ImageIndex, 0), ix, iy);
        // Scaling by depth cancels the perspective division, so an element's size on screen does
        // not depend on how far away the flare is.
        float s = element.m_Size * z * 0.01f;
        if (element.m_Zoom)
            s *= intensity;
        // Equal a and b give an upright square of side 2s. A rotating element has its corners 1.4s
        // from the centre, close to the square's s times root 2, so turning barely changes its
        // size.
        const float a = element.m_Rotate ? dx * 1.4f * s : s;
        const float b = element.m_Rotate ? dy * 1.4f * s : s;
        ColorRGBA color = element.m_Color;
        // An element tinted by the light takes the intensity into its colour only when m_Fade is
        // set; an untinted one always does.
        if (element.m_UseLightColor)
        {
            color = ColorRGBA(color.r * record.color.r, color.g * record.color.g, color.b * record.color.b,
                              color.a * record.color.a);
            if (element.m_Fade)
                color = ColorRGBA(color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
        }
        else
        {
            color = ColorRGBA(color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
        }
        const Color32 c(FlareChannel(color.r), FlareChannel(color.g), FlareChannel(color.b), FlareChannel(color.a));
        // Elements lie on the line through the flare and the view axis: position 0 is at the
        // flare, 1 on the axis and 2 mirrored beyond it. With p.x = 2 and position 1.5, cx is -1.
        const float cx = (1 - element.m_Position) * p.x;
        const float cy = (1 - element.m_Position) * p.y;
        *out++ = FlareVertex{Vector3f(cx - a, cy - b, z), c, rect.uMax, 1 - rect.vMin};
        *out++ = FlareVertex{Vector3f(cx + b, cy - a, z), c, rect.uMin, 1 - rect.vMin};
        *out++ = FlareVertex{Vector3f(cx + a, cy + b, z), c, rect.uMin, 1 - rect.vMax};
        *out++ = FlareVertex{Vector3f(cx - b, cy + a, z), c, rect.uMax, 1 - rect.vMax};
    }
    // The vertex count released matches the count requested, and the release comes before the
    // draw.
    vbo->ReleaseChunk(uint32_t(elements.size() * 4), 0);
    vbo->DrawChunk(bindings);
}

FlareManager& GetFlareManager()
{
    if (!s_FlareManager)
        s_FlareManager = std::make_unique<FlareManager>();
    return *s_FlareManager;
}

// Records, handles and camera registrations go with the manager, and references from
// GetFlareManager become invalid. The ray caster is kept outside it and survives; the next
// GetFlareManager call starts an empty manager.
void CleanupFlareManager() { s_FlareManager.reset(); }
