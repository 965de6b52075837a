#pragma once
// The fixture of the OpenGL ES 3.0 device tests: a current Mesa context of
// API 3, display surfaces made as the shell makes them (a framebuffer with a
// colour and a depth-stencil renderbuffer, handed over through the
// display-surface functions the device registers for API 3), and a device
// created on it. Globals are put back afterwards.

#include "Platform/Gles/Tests/GlesTestFixture.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <string>
#include <vector>

// The argument texts of every recorded call of the GL function name.
std::vector<std::string> RecordedArgumentsOf(const char* name);

class GfxDeviceGLES30Test : public GlesTest
{
protected:
    static constexpr int kDisplaySize = 16;

    void SetUp() override;
    void TearDown() override;

    // The device on a fresh context with its display current; false after a
    // skip or failure (the test returns then).
    bool MakeDevice();
    GfxDeviceGLES30& Device() { return *m_Device; }

    // Every GL call of fn, "name(arguments)", queries left out.
    template<class Fn>
    static std::vector<std::string> Record(Fn fn)
    {
        ClearGlesCalls();
        StartGlesRecording();
        fn();
        std::vector<std::string> calls = Calls();
        StopGlesRecording();
        return calls;
    }
    static std::vector<std::string> Calls();
    static size_t CountStartingWith(const std::vector<std::string>& calls, const std::string& prefix);
    // The RGBA bytes of one pixel of the bound framebuffer.
    static std::vector<int> ReadPixel(int x, int y);

    std::unique_ptr<GlesContext> m_Context;
    GfxDeviceGLES30* m_Device = nullptr;
    unsigned m_DisplayFramebuffer = 0;
    unsigned m_DisplayRenderbuffers[2] = {0, 0};
    RenderSurfaceHandle m_DisplayColour;
    RenderSurfaceHandle m_DisplayDepth;
};
