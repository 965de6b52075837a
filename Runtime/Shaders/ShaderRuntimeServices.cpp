/*
 * Keeps one table of callbacks by value and answers two queries through it, with a default when
 * the entry is null. The scoped form copies the whole table on entry and puts that copy back on
 * exit, so nested scopes must end in reverse order.
 */
#include "Runtime/Shaders/ShaderRuntimeServices.h"

namespace
{
ShaderRuntimeServices s_Services;
} // namespace

const ShaderRuntimeServices& GetShaderRuntimeServices()
{
    return s_Services;
}

void SetShaderRuntimeServices(const ShaderRuntimeServices& services)
{
    s_Services = services;
}

ScopedShaderRuntimeServices::ScopedShaderRuntimeServices(const ShaderRuntimeServices& services)
    : m_Previous(s_Services)
{
    s_Services = services;
}

ScopedShaderRuntimeServices::~ScopedShaderRuntimeServices()
{
    s_Services = m_Previous;
}

ShaderTextureInfo DescribeTexture(const Texture* texture)
{
    ShaderTextureInfo info;
    if (texture && s_Services.describeTexture)
        s_Services.describeTexture(texture, info);
    return info;
}

int GetShaderActiveColorSpace()
{
    return s_Services.getActiveColorSpace ? s_Services.getActiveColorSpace() : -1;
}
