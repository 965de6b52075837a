#pragma once
// A fake app shell for the Metal device's tests: installs a fake MTLDevice
// and queue, the shell hooks (screen 64 x 32, display manager, present), a
// drawable texture per frame, and creates the device. Everything is torn
// down and checked for leaks at the end.

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/RenderSurfaceMetal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

class MetalTestShell
{
public:
    static const int kWidth = 64;
    static const int kHeight = 32;

    // withDevice false: no MTLDevice (creation must fail).
    explicit MetalTestShell(bool withDevice = true);
    ~MetalTestShell();

    GfxDeviceMetal* Device() const { return m_Gfx; }
    Mtl::Device* MetalDevice() const { return m_Device.get(); }

    // The shell's frame: MetalBeginFrame with a new frame number, then the
    // device's BeginFrame (which takes the drawable).
    void BeginFrame();
    // MetalBeginFrame again with the same number (the buffer not taken yet).
    void BeginFrameAgain();
    // Present, take the buffer, add the completion handler, commit.
    void EndFrame();
    uint32_t FrameNumber() const { return m_Frame; }
    Mtl::Texture* Drawable() const { return m_DrawableTexture.get(); }

    int startFrameCalls = 0;
    int presentCalls = 0;
    std::vector<std::pair<uint32_t, int>> clearQuads; // (flags, count)

private:
    static void ScreenSize(int& w, int& h);
    static Mtl::Device* GetDevice();
    static Mtl::CommandQueue* GetQueue();
    static void StartFrameRendering();
    static void Present();
    static void ClearQuad(uint32_t flags, const ColorRGBA& color);

    Mtl::Strong<Mtl::Device> m_Device;
    Mtl::Strong<Mtl::CommandQueue> m_Queue;
    Mtl::Strong<Mtl::Texture> m_DrawableTexture;
    RenderSurfaceMetal m_ColorRecord;
    RenderSurfaceMetal m_DepthRecord;
    GfxDeviceMetal* m_Gfx = nullptr;
    uint32_t m_Frame = 0;
    GfxDeviceServices m_PreviousServices;
};
