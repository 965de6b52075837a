#pragma once
// Shadewright::SubProgram: one compiled variant of a pass stage's program: the
// GPU program the device made from its source text, the uniform parameter
// lists the device filled in (one per fog mode on devices that keep separate
// lists, else one list in all four slots) and the vertex channels the program
// reads. Owned by its Shadewright::Program.
//
// Main thread (creation asks the current device).

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;
class SortedIntSet;

namespace Shadewright
{
class SubProgram
{
public:
    // Makes the GPU program from source through the current device (the
    // renderer-4 maker without a device). usedProperties (may be null)
    // receives the properties the parameters read. When the device reports
    // messages they replace the contents of errors (may be null).
    SubProgram(const char* source, ShaderErrors* errors, SortedIntSet* usedProperties);
    // Hands the GPU program and the parameter lists to the real device to
    // destroy (deleted directly without a device).
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Null when the device could not make one.
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // The list used while the device's fog mode is fogMode (0..3).
    GpuProgramParameters& GetParams(int fogMode = 0) const;
    bool HasSeparateFogParams() const { return m_Params[1] != m_Params[0]; }
    ChannelBindings& GetChannels() { return m_Channels; }
    const ChannelBindings& GetChannels() const { return m_Channels; }
    uint32_t GetChannelMask() const { return m_Channels.sourceMask; }

private:
    GpuProgramParameters* m_Params[kFogModeCount] = {};
    ChannelBindings m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
};
} // namespace Shadewright
