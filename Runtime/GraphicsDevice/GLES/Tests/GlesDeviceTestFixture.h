#pragma once
// The fixture both GL ES device test suites stand on: a current Mesa context
// of the device's API, display surfaces made as the shell makes them (a
// framebuffer with a colour and a depth-stencil renderbuffer, handed over
// through the display-surface functions the device registers), the device
// created on it, recorded GL calls, and globals put back afterwards. A test
// may stop one device and start the other (StopDevice, StartDevice).

#include "Platform/Gles/Tests/GlesTestFixture.h"
#include "Platform/ShellKit/FrameOutput.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class GfxDevice;
class GfxThreadableDevice;

// The argument texts of every recorded call of the GL function name.
std::vector<std::string> RecordedArgumentsOf(const char* name);

class GlesDeviceTest : public GlesTest
{
protected:
    static constexpr int kDisplaySize = 16;

    void SetUp() override;
    void TearDown() override;

    // The device of api (2 or 3) on a fresh context with its display
    // current; null after a skip or failure (the test returns then). The
    // 3.0 device becomes the process's device, as in the player.
    GfxDevice* StartDevice(int api);
    // The device, its display and its context go.
    void StopDevice();
    // Makes the device StartDevice sets up, on the current context (freed
    // with KELTO_DELETE under kMemGfxDevice). Default: the back end itself.
    virtual GfxDevice* CreateTestDevice(int api);

    // Every GL call of fn, "name(arguments)", queries (glGet*, glIs*,
    // glCheckFramebufferStatus) left out.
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
    // "name(a, b, ...)" with integer arguments.
    static std::string Call(const char* name, std::initializer_list<long long> arguments = {});
    // The RGBA bytes of one pixel of the bound framebuffer.
    static std::vector<int> ReadPixel(int x, int y);
    // The bound target's size × size pixels read through the device, top
    // row first; then the back buffer is bound again.
    static ShellKit::FrameImage ReadTargetAndBindBackBuffer(GfxDevice& device, int size);
    // A linked program of the two ES 3.0 sources; a compile or link error
    // fails the test with the driver's log.
    static unsigned LinkTestProgram(const char* vertexSource, const char* fragmentSource);
    // The first count floats of the GL buffer named buffer (3.0 contexts).
    static std::vector<float> ReadBufferFloats(unsigned buffer, size_t count);
    // No programs or texture stages, no lighting, identity matrices.
    static void UseFixedFunctionOn(GfxThreadableDevice& device);

    std::unique_ptr<GlesContext> m_Context;
    GfxDevice* m_GfxDevice = nullptr;
    int m_Api = 0;
    unsigned m_DisplayFramebuffer = 0;
    unsigned m_DisplayRenderbuffers[2] = {0, 0};
    RenderSurfaceHandle m_DisplayColour;
    RenderSurfaceHandle m_DisplayDepth;
};
