/*
 * Keeps one table of service callbacks for the whole program and answers queries through it. The
 * getters that use the table test their entry first and return a fixed fallback when it is null,
 * so they work before a table has been installed. The colour space alone comes from the shader
 * runtime instead.
 */
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Shaders/ShaderRuntimeServices.h"

namespace
{
RenderingServices s_RenderingServices;
} // namespace

const RenderingServices& GetRenderingServices()
{
    return s_RenderingServices;
}

// Overwrites every entry. To change a few, copy the current table, edit the copy and set that, or
// the others fall back to null.
void SetRenderingServices(const RenderingServices& services)
{
    s_RenderingServices = services;
}

// The initializer saves the old table before the body replaces it. Nested scopes must end in
// reverse order.
ScopedRenderingServices::ScopedRenderingServices(const RenderingServices& services) : m_Previous(s_RenderingServices)
{
    s_RenderingServices = services;
}

ScopedRenderingServices::~ScopedRenderingServices()
{
    s_RenderingServices = m_Previous;
}

Rectf GetRenderWindowRect()
{
    return s_RenderingServices.getWindowRect ? s_RenderingServices.getWindowRect() : Rectf(0, 0, 128, 128);
}

int32_t GetQualityAntiAliasing()
{
    return s_RenderingServices.getAntiAliasing ? s_RenderingServices.getAntiAliasing() : 0;
}

int32_t GetQualityShadows()
{
    return s_RenderingServices.getShadows ? s_RenderingServices.getShadows() : 0;
}

float GetQualityShadowDistance()
{
    return s_RenderingServices.getShadowDistance ? s_RenderingServices.getShadowDistance() : 15.0f;
}

int32_t GetQualityShadowResolution()
{
    return s_RenderingServices.getShadowResolution ? s_RenderingServices.getShadowResolution() : 0;
}

int32_t GetQualityPixelLightCount()
{
    return s_RenderingServices.getPixelLightCount ? s_RenderingServices.getPixelLightCount() : 0;
}

int32_t GetQualityShadowProjection()
{
    return s_RenderingServices.getShadowProjection ? s_RenderingServices.getShadowProjection() : 1;
}

int32_t GetQualityShadowCascades()
{
    return s_RenderingServices.getShadowCascades ? s_RenderingServices.getShadowCascades() : 1;
}

int32_t GetDisplayCount()
{
    return s_RenderingServices.getDisplayCount ? s_RenderingServices.getDisplayCount() : 1;
}

int GetRenderingActiveColorSpace()
{
    // Any value other than 1 is reported as 0.
    return GetShaderActiveColorSpace() == 1 ? 1 : 0;
}
