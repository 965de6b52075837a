#pragma once
// The fixture of the OpenGL ES 2.0 device tests: a current Mesa context of
// API 2, display surfaces made as the shell makes them (a framebuffer with a
// colour and a depth-stencil renderbuffer, handed over through the
// display-surface functions the device registers for the shell), and a
// device created on it. Globals are put back afterwards.

#include "GlesSupportTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"

#include <initializer_list>
#include <string>
#include <vector>

class GfxDeviceGLES20Test : public GlesTest
{
protected:
    static constexpr int kDisplaySize = 16;

    void SetUp() override;
    void TearDown() override;

    // The device on a fresh context with its display bound (its pending
    // clear done); false after a skip or failure (the test returns then).
    bool MakeDevice();
    GfxDeviceGLES20& Device() { return *m_Device; }
    // The device's fixed-function path as a pass without textures sets it:
    // no program, no texture stages, unlit, identity transforms (clip space
    // is the target).
    void UseFixedFunction();

    // Every GL call since recording started, "name(arguments)", queries
    // (glGet*, glIs*, glCheckFramebufferStatus) left out.
    static std::vector<std::string> Calls();
    // Records what fn issues.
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
    // "name(a, b, ...)" with integer arguments.
    static std::string Call(const char* name, std::initializer_list<long long> arguments = {});
    // A program linked from two sources with the attributes bound to
    // locations 0, 1, ... in order; 0 after a failure (reported).
    static unsigned LinkProgram(const char* vertexSource, const char* fragmentSource,
                                std::initializer_list<const char*> attributes);
    // The RGBA bytes of one pixel of the bound framebuffer.
    static std::vector<int> ReadPixel(int x, int y);

    std::unique_ptr<GlesContext> m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
    unsigned m_DisplayFramebuffer = 0;
    unsigned m_DisplayRenderbuffers[2] = {0, 0};
    RenderSurfaceHandle m_DisplayColour;
    RenderSurfaceHandle m_DisplayDepth;
};
