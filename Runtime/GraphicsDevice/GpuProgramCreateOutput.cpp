/*
 * Creates the parameter list, error list and channel bindings on first request and returns the
 * same object afterwards, so a getter that still gives null means nobody asked for that part.
 */
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/ShaderErrors.h"

GpuProgramCreateOutput::GpuProgramCreateOutput(SortedIntSet* usedProperties) : m_UsedProperties(usedProperties)
{
}

// Defaulted here, where the three owned types are complete, as unique_ptr needs to delete them.
GpuProgramCreateOutput::~GpuProgramCreateOutput() = default;

GpuProgramParameters& GpuProgramCreateOutput::GetOrCreateParams()
{
    if (!m_Params)
        m_Params = std::make_unique<GpuProgramParameters>();
    return *m_Params;
}

ShaderErrors& GpuProgramCreateOutput::GetOrCreateErrors()
{
    if (!m_Errors)
        m_Errors = std::make_unique<ShaderErrors>();
    return *m_Errors;
}

ChannelBindings& GpuProgramCreateOutput::GetOrCreateChannels()
{
    if (!m_Channels)
        m_Channels = std::make_unique<ChannelBindings>();
    return *m_Channels;
}
