/*
 * Builds one program variant from source and later gives back what it owns. The constructor
 * collects the device's results in a GpuProgramCreateOutput and copies them into its own members,
 * so nothing points into that temporary. The four fog slots own either four lists or one shared
 * list, and the destructor tells the cases apart by comparing pointers.
 */
#include "Runtime/GraphicsDevice/SubProgram.h"

#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/ShaderErrors.h"

namespace Shadewright
{
SubProgram::SubProgram(const char* source, ShaderErrors* errors, SortedIntSet* usedProperties)
{
    GpuProgramCreateOutput output(usedProperties);
    GfxDevice* device = GetGfxDeviceNoCheck();
    m_GpuProgram = device ? device->CreateGpuProgram(source, output) : ::CreateGpuProgram(source, output);

    if (output.perFogParams)
    {
        for (GpuProgramParameters*& params : m_Params)
            params = new GpuProgramParameters();
    }
    else
    {
        GpuProgramParameters* shared = new GpuProgramParameters();
        for (GpuProgramParameters*& params : m_Params)
            params = shared;
    }
    // Slot 0 alone receives the reported parameters; with a shared list, that makes them visible
    // through every slot.
    if (output.GetParams())
        *m_Params[0] = *output.GetParams();
    if (output.GetChannels())
        m_Channels = *output.GetChannels();
    // An empty report leaves the caller's earlier messages in place.
    if (errors && output.GetErrors() && !output.GetErrors()->IsEmpty())
        *errors = *output.GetErrors();
}

SubProgram::~SubProgram()
{
    // The current device: with a client in front, deletion waits for the
    // commands already recorded that still name the program.
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (m_GpuProgram)
    {
        if (device)
            device->DestroyGpuProgram(m_GpuProgram);
        else
            delete m_GpuProgram;
    }
    for (int i = 0; i < kFogModeCount; ++i)
    {
        // A slot equal to slot 0 is the shared list, already destroyed at i = 0; without this test
        // it would be destroyed four times.
        if (i != 0 && m_Params[i] == m_Params[0])
            continue;
        if (device)
            device->DestroyGpuProgramParameters(m_Params[i]);
        else
            delete m_Params[i];
    }
}

GpuProgramParameters& SubProgram::GetParams(int fogMode) const
{
    // Fog modes out of range fall back to slot 0.
    return *m_Params[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0];
}
} // namespace Shadewright
