/*
 * Ranks an object's lights and packs the chosen ones into a byte buffer as a header followed by
 * light pointers. Both builders score and sort the lights first; the forward one then walks them
 * from most to least important, handing out the main, pixel and vertex places and adding what
 * remains to the SH coefficients. The results are offsets, because a later append can move the
 * buffer. The stored pointers refer to entries of the ActiveLights passed in, which must stay in
 * place while the blocks are used.
 */
#include "Runtime/Rendering/ForwardLightsBlock.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kAmbientToSH = 3.5449077f; // 2 sqrt(pi)
constexpr float kLightToSH = 2.956793f;     // 16 pi / 17

// The bias sorts Important lights ahead of automatic ones and NotImportant lights behind them, as
// long as unbiased importances stay well below 1000. The cross-fades use the same 1000 to tell
// that two neighbours belong to different modes.
float RenderModeBias(int32_t mode)
{
    return mode == kLightRenderImportant ? 1000.0f : mode == kLightRenderNotImportant ? -1000.0f : 0.0f;
}

// The renderer takes its lighting from light probes (and a probe set with cells exists).
LightProbes* GetProbesFor(const BaseRenderer& renderer)
{
    // Intermediate renderers are turned away first, before the cast to Renderer is made.
    if (renderer.GetRendererType() == kRendererIntermediate ||
        !static_cast<const Renderer&>(renderer).GetUseLightProbes())
        return nullptr;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings ? settings->GetLightProbesPtr() : nullptr;
    return probes && probes->GetTetrahedraCount() > 0 ? probes : nullptr;
}

int MaxFixedFunctionLights(int limit)
{
    return std::min(limit, int(g_GraphicsCaps.maxLights));
}
} // namespace

// Intensity times the colour's luminance, then weighted. A white directional light of intensity 1
// with shadows scores 16, or 1016 when marked Important; other types are scaled by their
// approximate attenuation at the centre.
float GetLightImportance(const Light& light, const Vector3f& center)
{
    const ColorRGBA& c = light.GetColor();
    float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    if (light.GetType() == kLightDirectional)
    {
        if (light.HasShadows())
            importance *= 16.0f;
    }
    else
        importance *= LightAttenuateApprox(light, SqrMagnitude(center - light.GetWorldPosition()));
    return importance + RenderModeBias(light.GetRenderMode());
}

void SortLightsByImportance(const int32_t* indices, int count, const ActiveLights& lights, const Vector3f& center,
                            std::vector<LightImportance>& out)
{
    out.resize(size_t(count));
    // The stored index refers to lights.lights, not to a place in indices, so it remains usable
    // after the sort.
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = {indices[i], GetLightImportance(*lights.lights[size_t(indices[i])].light, center)};
    std::sort(out.begin(), out.end(),
              [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

// Treats the light as coming from one direction as seen from the centre of the bounds. It adds to
// sh, so the caller must have initialised the array.
void AddLightToSH(const VisibleNode& node, const Light& light, float* sh, float weight)
{
    const Vector3f center = node.transformInfo.worldAABB.m_Center;
    Vector3f d;
    float e = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        d = -light.GetDirection();
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - center;
        const float length = Magnitude(toLight);
        // A light at the centre has no direction. The zero vector leaves just the constant term
        // and the -0.315 of basis[6].
        d = length > 1e-5f ? toLight / length : Vector3f(0, 0, 0);
        // A stored scale of 0 counts as 1, to avoid dividing by zero.
        const float invScale = node.transformInfo.invScale != 0 ? node.transformInfo.invScale : 1.0f;
        // Squared half-diagonal of the bounds after scaling, so it compares directly with squared
        // ranges and distances.
        const float size = SqrMagnitude(node.transformInfo.localAABB.m_Extent / invScale);
        const float range2 = light.GetRange() * light.GetRange();
        // A light smaller than the object reaches just part of it, so its energy is reduced. With
        // a squared size of 16 and a range of 2 it keeps 4 / 16, a quarter.
        if (size > range2)
            e *= range2 / size;
        // The distance is never taken as less than the object's own radius, which keeps a light
        // inside the bounds from becoming extremely bright.
        e *= LightAttenuateApprox(light, std::max(size, SqrMagnitude(toLight)));
    }
    ColorRGBA color = light.GetColor();
    // In linear space the colour is converted to match the ambient term, which is linear there
    // too. The intensity in e is applied unconverted.
    if (GetRenderingActiveColorSpace() == 1)
        color = GammaToLinearSpace(color);
    const float basis[9] = {0.2820948f,
                            -0.48860252f * d.y,
                            0.48860252f * d.z,
                            -0.48860252f * d.x,
                            1.0925485f * d.x * d.y,
                            -1.0925485f * d.y * d.z,
                            0.9461747f * (d.z * d.z - 0.33333334f),
                            -1.0925485f * d.x * d.z,
                            0.54627424f * (d.x * d.x - d.y * d.y)};
    const float channels[3] = {color.r, color.g, color.b};
    for (int channel = 0; channel < 3; ++channel)
    {
        // For white, intensity 1 and weight 1 without attenuation, k is about 5.91 and the
        // constant coefficient grows by about 1.67.
        const float k = 2.0f * weight * e * channels[channel] * kLightToSH;
        for (int i = 0; i < 9; ++i)
            sh[i * 3 + channel] += k * basis[i];
    }
}

size_t BuildVertexLightsBlock(std::vector<uint8_t>& buffer, const int32_t* lightIndices, int count,
                              const ActiveLights& lights, const VisibleNode& node)
{
    std::vector<LightImportance> sorted;
    SortLightsByImportance(lightIndices, count, lights, node.transformInfo.worldAABB.m_Center, sorted);
    const int used = std::min(count, MaxFixedFunctionLights(kMaxVertexLitLights));
    const size_t offset = buffer.size();
    // The count occupies a whole pointer-sized slot, matching where VertexLightsBlock::GetLights
    // starts reading. With 8-byte pointers, 3 lights take 8 + 24 = 32 bytes.
    buffer.resize(offset + sizeof(void*) * size_t(1 + used));
    const int32_t header = used;
    std::memcpy(buffer.data() + offset, &header, sizeof(header));
    for (int i = 0; i < used; ++i)
    {
        const ActiveLight* light = &lights.lights[size_t(sorted[size_t(i)].index)];
        std::memcpy(buffer.data() + offset + sizeof(void*) * size_t(1 + i), &light, sizeof(light));
    }
    return offset;
}

size_t BuildForwardLightsBlock(std::vector<uint8_t>& buffer, const int32_t* lightIndices, int count,
                               const ActiveLights& lights, const VisibleNode& node,
                               const ForwardLightsSettings& settings)
{
    // Outside vertex-lit selection the list ends at the first light flagged as an offscreen vertex
    // light. What follows it is not considered either, so a light that should count must come
    // before it.
    int n = count;
    if (!settings.vertexLitSelection)
    {
        for (int i = 0; i < count; ++i)
        {
            if (lights.lights[size_t(lightIndices[i])].isOffscreenVertexLight)
            {
                n = i;
                break;
            }
        }
    }
    std::vector<LightImportance> sorted;
    const Vector3f center = node.transformInfo.worldAABB.m_Center;
    SortLightsByImportance(lightIndices, n, lights, center, sorted);

    ForwardLightsBlock block;
    std::fill(block.sh, block.sh + 27, 0.0f);
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    // A blend of 1 means no fading and stays that way unless a cross-fade is worked out below.
    block.lastAddLightBlend = 1;
    block.lastVertexLightBlend = 1;
    std::vector<const ActiveLight*> pixelLights, vertexLights;
    auto importance = [&](int i) { return sorted[size_t(i)].importance; };

    // Vertex-lit objects get just the strongest lights, limited by the hardware; their main light
    // stays null and their SH stays zero.
    if (settings.vertexLitSelection)
    {
        const int used = std::min(n, MaxFixedFunctionLights(kMaxVertexLitLights));
        for (int i = 0; i < used; ++i)
            vertexLights.push_back(&lights.lights[size_t(sorted[size_t(i)].index)]);
    }
    else
    {
        BaseRenderer& renderer = *node.renderer;
        LightProbes* probes = GetProbesFor(renderer);
        const uint32_t layerMask = 1u << (renderer.GetLayer() & 31);
        // The main light is read from slot 0 without looking for it in lightIndices, hence the
        // culling mask test here. A cookie rules it out, as does automatic lightmapping on a
        // probe-lit object without dual lightmaps.
        if (lights.hasMainLight)
        {
            const ActiveLight& main = lights.lights[0];
            if ((main.cullingMask & layerMask) && !main.hasCookie &&
                !(probes && !settings.dualLightmaps && main.lightmappingForRender == kLightmappingAuto))
                block.mainLight = &main;
        }
        // Ambient light has no direction, so it fills just the three constant coefficients. The
        // factor cancels the constant basis value: 3.5449 x 0.2821 = 1.
        block.sh[0] = settings.ambient.r * kAmbientToSH;
        block.sh[1] = settings.ambient.g * kAmbientToSH;
        block.sh[2] = settings.ambient.b * kAmbientToSH;

        int lastAutoPixel = -1;
        for (int i = 0; i < n; ++i)
        {
            const ActiveLight& entry = lights.lights[size_t(sorted[size_t(i)].index)];
            // On a lightmapped object a realtime-only light is neither skipped as the main light
            // nor promoted to it; it goes on to the additional-light choice.
            const bool realtimeOnLightmapped =
                settings.lightmapped && entry.lightmappingForRender == kLightmappingRealtimeOnly;
            if (block.mainLight && &entry == block.mainLight && !realtimeOnLightmapped)
                continue;
            // Because the walk is in order of importance, the first directional light that
            // qualifies is also the strongest one that does.
            if (!block.mainLight && entry.lightType == kLightDirectional &&
                entry.lightRenderMode != kLightRenderNotImportant && !realtimeOnLightmapped && !entry.hasCookie)
            {
                block.mainLight = &entry;
                continue;
            }
            // Important lights ignore the limit yet count towards it. With a limit of 2 and three
            // Important lights, all three are per-pixel and no automatic light is.
            const bool pixel = entry.lightRenderMode == kLightRenderImportant ||
                               (entry.lightRenderMode == kLightRenderAuto &&
                                int(pixelLights.size()) < settings.pixelLightLimit);
            if (pixel && !settings.noAdditionalLights)
            {
                pixelLights.push_back(&entry);
                // Remembers the automatic light that exactly fills the limit, the one that would
                // swap places with the next. It stays -1 when Important lights fill the limit, and
                // no fade follows.
                if (entry.lightRenderMode != kLightRenderImportant &&
                    int(pixelLights.size()) == settings.pixelLightLimit)
                    lastAutoPixel = i;
                continue;
            }
            // Lightmapped objects drop the lights left at this point; they reach neither the
            // vertex list nor SH.
            if (settings.lightmapped)
                continue;
            if (entry.lightType == kLightDirectional || int(vertexLights.size()) >= kMaxForwardVertexLights)
                AddLightToSH(node, *entry.light, block.sh, 1.0f);
            else
                vertexLights.push_back(&entry);
        }

        const int vertexBeforeInsert = int(vertexLights.size());
        bool droppedOne = false;
        // The fade compares the light with a neighbour on each side, so it cannot be the first or
        // last in the order.
        if (lastAutoPixel > 0 && lastAutoPixel < n - 1)
        {
            const float gap = importance(lastAutoPixel - 1) - importance(lastAutoPixel + 1);
            if (gap < 1000.0f)
            {
                // With importances 10, 6 and 5 the blend is (6 - 5) / 5.001, about 0.2. It falls
                // to 0 as the light nears the next one, so the two can change places without a
                // visible jump. The 0.001 avoids dividing by zero when all three are equal.
                block.lastAddLightBlend = std::clamp(
                    (importance(lastAutoPixel) - importance(lastAutoPixel + 1)) / (gap + 0.001f), 0.0f, 1.0f);
                if (!settings.lightmapped)
                {
                    const ActiveLight& entry = lights.lights[size_t(sorted[size_t(lastAutoPixel)].index)];
                    // A directional light gives the remaining share, 0.8 in that example, to SH.
                    // Other types also enter the vertex list, at the front because they outrank
                    // those already there; a fifth entry pushes out the weakest.
                    if (entry.lightType == kLightDirectional)
                        AddLightToSH(node, *entry.light, block.sh, 1.0f - block.lastAddLightBlend);
                    else
                    {
                        vertexLights.insert(vertexLights.begin(), &entry);
                        if (int(vertexLights.size()) > kMaxForwardVertexLights)
                        {
                            vertexLights.pop_back();
                            droppedOne = true;
                        }
                    }
                }
            }
        }
        if (!vertexLights.empty())
        {
            const int c = int(pixelLights.size()) + vertexBeforeInsert - (droppedOne ? 2 : 1);
            // Same ratio and same 1000 limit as for the pixel lights. Without a neighbour on both
            // sides the blend keeps its 1.
            if (c > 0 && c < n - 1 && importance(c - 1) - importance(c + 1) < 1000.0f)
                block.lastVertexLightBlend =
                    std::clamp((importance(c) - importance(c + 1)) / (importance(c - 1) - importance(c + 1) + 0.001f),
                               0.0f, 1.0f);
        }

        // A non-null probe set implies a renderer that is not intermediate, which makes this cast
        // valid. The coefficients are added index by index, so their count must not exceed the 27
        // in sh.
        if (probes)
        {
            Renderer& sceneRenderer = static_cast<Renderer&>(renderer);
            float coefficients[kLightProbeCoefficientCount];
            int cell = -1;
            probes->GetInterpolatedLightProbe(sceneRenderer.GetLightProbeAnchorPosition(center), &sceneRenderer,
                                              coefficients, &cell, nullptr);
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                block.sh[i] += coefficients[i];
        }
    }

    // Both counts must be set before GetByteSize, which derives the block's size from them. With
    // 8-byte pointers the struct takes 136 bytes, so three lights make 160.
    block.addLightCount = int32_t(pixelLights.size());
    block.vertexLightCount = int32_t(vertexLights.size());
    const size_t offset = buffer.size();
    buffer.resize(offset + block.GetByteSize());
    std::memcpy(buffer.data() + offset, &block, sizeof(block));
    uint8_t* cursor = buffer.data() + offset + sizeof(block);
    for (const ActiveLight* light : pixelLights)
    {
        std::memcpy(cursor, &light, sizeof(light));
        cursor += sizeof(light);
    }
    for (const ActiveLight* light : vertexLights)
    {
        std::memcpy(cursor, &light, sizeof(light));
        cursor += sizeof(light);
    }
    return offset;
}
