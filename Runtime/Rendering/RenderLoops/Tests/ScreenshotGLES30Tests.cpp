// Screenshot capture on the OpenGL ES 3.0 device (Mesa): the PNG written for
// a frame holds exactly the pixels the display shows, top row first.
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/Rendering/RenderLoops/ScreenshotCapture.h"

#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include "Platform/ShellKit/FrameOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ScreenshotGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        StartTextureTestObjectModel();
        InitializeRenderManager();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kDisplaySize, kDisplaySize));
    }
    void TearDown() override
    {
        WaitForScreenshotWriter();
        CleanupRenderManager();
        DestroyAllTestObjects();
        StopTextureTestObjectModel();
        GfxDeviceGLES30Test::TearDown();
    }

    FileTestFolder m_Folder;
};
} // namespace

TEST_F(ScreenshotGLES30Test, ACaptureHoldsThePresentedPixels)
{
    if (!MakeDevice())
        return;
    // A frame that tells rows and columns apart: a dark field with a bright
    // block off the centre and a green bottom row.
    Device().DisableScissor();
    Device().Clear(kGfxClearAll, ColorRGBA(0.1f, 0.2f, 0.3f, 1), 1.0f, 0);
    Device().SetScissorRect(3, 9, 5, 4);
    Device().Clear(kGfxClearColor, ColorRGBA(0.9f, 0.6f, 0.1f, 1), 1.0f, 0);
    Device().SetScissorRect(0, 0, kDisplaySize, 1);
    Device().Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    Device().DisableScissor();
    std::vector<uint8_t> shown(kDisplaySize * kDisplaySize * 4);
    ASSERT_TRUE(Device().ReadbackPixels(0, 0, kDisplaySize, kDisplaySize, shown.data()));

    const std::string path = m_Folder.Path() + "/frame.png";
    RequestScreenshot(path, 1);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();

    ShellKit::FrameImage file;
    std::string error;
    ASSERT_TRUE(ShellKit::ReadPngFile(path, file, error)) << error;
    ASSERT_EQ(file.width, kDisplaySize);
    ASSERT_EQ(file.height, kDisplaySize);
    for (int row = 0; row < kDisplaySize; ++row)
    {
        // The display's row 0 is its bottom row; the file starts at the top.
        const uint8_t* displayed = &shown[size_t(row) * kDisplaySize * 4];
        const uint8_t* stored = &file.rgba[size_t(kDisplaySize - 1 - row) * kDisplaySize * 4];
        for (int x = 0; x < kDisplaySize; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(int(stored[x * 4 + k]), int(displayed[x * 4 + k])) << "pixel " << x << ", " << row;
    }
    EXPECT_EQ(int(file.rgba[size_t(kDisplaySize - 1) * kDisplaySize * 4 + 1]), 255) << "the bottom row is green";
}
