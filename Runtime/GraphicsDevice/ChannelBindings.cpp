/*
 * Maintains the table from vertex component to source channel, along with two bit masks and a flag
 * telling whether the pairs are the standard ones. Bind updates the flag step by step, while
 * Unbind has to scan the table again. Name lookup is separate and touches no bindings.
 */
#include "Runtime/GraphicsDevice/ChannelBindings.h"

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <cstring>

namespace
{
const int kDefaultComponents[kShaderChannelCount] = {
    kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0, kVertexCompTexCoord0 + 1,
    kVertexCompTangent,
};

const char* const kShaderChannelNames[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                              "TEXCOORD", "TEXCOORD1", "TANGENT"};

bool IsValidComponent(int component)
{
    return component >= 0 && component < kVertexComponentCount;
}
} // namespace

void ChannelBindings::Reset()
{
    targetMask = 0;
    sourceMask = 0;
    // Filling with 0xFF bytes makes each signed 8-bit entry -1, meaning unbound.
    std::memset(sourceOf, -1, sizeof(sourceOf));
    isDefault = true;
}

void ChannelBindings::Bind(int channel, int component)
{
    if (channel < 0 || channel >= 32 || !IsValidComponent(component))
        return;
    if (component != kVertexCompNone)
    {
        // The last binding of a component wins. Tangent and the coordinates of stage 2 are both
        // component 7, so binding one replaces the other.
        sourceOf[component] = int8_t(channel);
        targetMask |= 1u << component;
    }
    sourceMask |= 1u << channel;
    // Once false, the flag stays false through further binds: channel 1 to component 3 keeps it,
    // channel 1 to component 2 clears it.
    if (isDefault)
        isDefault = GetDefaultComponent(channel) == component && component != kVertexCompNone;
}

void ChannelBindings::Unbind(int component)
{
    if (!IsValidComponent(component))
        return;
    targetMask &= ~(1u << component);
    sourceOf[component] = -1;
    // The removed pair may have been the only unusual one, so the flag starts true and the
    // remaining pairs decide. Channels above 5 have no default component and clear it.
    isDefault = true;
    for (int t = 0; t < kVertexComponentCount; ++t)
    {
        if (sourceOf[t] >= 0 && GetDefaultComponent(sourceOf[t]) != t)
            isDefault = false;
    }
}

int ChannelBindings::GetSourceChannel(int component) const
{
    return IsValidComponent(component) ? sourceOf[component] : -1;
}

int ChannelBindings::GetDefaultComponent(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kDefaultComponents[channel] : kVertexCompNone;
}

int ShaderChannelFromName(const char* name)
{
    if (!name)
        return kShaderChannelNone;
    // ASCII-only case folding on both sides is the same as upper-casing name.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // The position in the name table is the channel number, so its order must follow the
        // channel numbering.
        if (CompareIgnoreCase(name, kShaderChannelNames[channel]) == 0)
            return channel;
    }
    return kShaderChannelNone;
}
