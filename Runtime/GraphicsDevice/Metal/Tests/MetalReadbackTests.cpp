// Readback and grabbing on the Metal device: orientation, the back buffer
// as source, multisampled sources, clipping, and when the GPU is waited for.

#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalDrawFixture.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Surfaces made through MakeColor are collected in m_Surfaces and destroyed in TearDown. The tests
// read from the shell's 64 x 32 back buffer or from one of these surfaces, holding known values to
// compare with.
class MetalReadbackTest : public MetalDrawTest
{
protected:
    void TearDown() override
    {
        // Destroying a surface needs the device, so this runs ahead of the base class teardown.
        for (RenderSurfaceHandle& s : m_Surfaces)
            Device().DestroyRenderSurface(s);
        MetalDrawTest::TearDown();
    }
    RenderSurfaceHandle MakeColor(int width, int height, int samples = 1, int format = 0)
    {
        // emplace_back returns a reference into the vector; the handle is returned by value, so
        // later calls that grow the vector leave it valid.
        return m_Surfaces.emplace_back(
            Device().CreateRenderColorSurface(TextureID(), width, height, samples, 1, kTexDim2D, format, 0));
    }
    static Mtl::Texture* TextureOf(RenderSurfaceHandle h)
    {
        return static_cast<RenderSurfaceMetal*>(h.object)->texture.get();
    }
    // Fills row r (top-down in texture memory) of a BGRA texture with the
    // grey value r, alpha 255 - column.
    static void FillRows(Mtl::Texture* texture)
    {
        std::vector<uint8_t> pixels(size_t(texture->GetWidth()) * texture->GetHeight() * 4);
        for (int y = 0; y < texture->GetHeight(); ++y)
            for (int x = 0; x < texture->GetWidth(); ++x)
            {
                uint8_t* p = &pixels[(size_t(y) * texture->GetWidth() + x) * 4];
                // Grey makes the checks independent of whether red or blue comes first. On the 64
                // x 32 back buffer, row 30, column 5 holds 30, 30, 30, 250, and no value wraps.
                p[0] = p[1] = p[2] = uint8_t(y);
                p[3] = uint8_t(255 - x);
            }
        texture->ReplaceRegion(Mtl::Region{{0, 0, 0}, {texture->GetWidth(), texture->GetHeight(), 1}}, 0, 0,
                               pixels.data(), 0, 0);
    }
    std::vector<RenderSurfaceHandle> m_Surfaces;
};

TEST_F(MetalReadbackTest, PixelsComeBottomRowFirstFromTheBackBufferEvenWithATextureBound)
{
    FillRows(m_Shell->Drawable());
    // The rectangle read below would fit into this 8 x 8 target too, so it is the pixel values
    // that show which surface was the source.
    RenderSurfaceHandle target = MakeColor(8, 8);
    Device().SetRenderTargets(1, &target, RenderSurfaceHandle(), 0, CubemapFace(0));
    // Opens an encoder, which the readback has to end before its own copy can be encoded;
    // MetalIsEncoding below checks that.
    MetalEnsureRenderPass();
    Mtl::CommandBuffer* before = MetalCurrentCommandBuffer();

    uint8_t rgba[2 * 3 * 4] = {};
    ASSERT_TRUE(Device().ReadbackPixels(5, 1, 2, 3, rgba));
    // y = 1 from the bottom of 32 rows: texture rows 28..30, bottom (30) first.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const uint8_t* p = &rgba[(row * 2 + column) * 4];
            EXPECT_EQ(p[0], 30 - row) << row;
            EXPECT_EQ(p[3], 255 - (5 + column)) << column;
        }
    EXPECT_EQ(Mtl::CountCalls("waitUntilCompleted"), 1);
    EXPECT_NE(MetalCurrentCommandBuffer(), before) << "a new command buffer replaces the waited one";
    EXPECT_FALSE(MetalIsEncoding());
    EXPECT_EQ(GetMetalModule().pass.color[0], static_cast<RenderSurfaceMetal*>(target.object))
        << "the targets stay for the next pass";
}

TEST_F(MetalReadbackTest, RectanglesAreClippedToTheSurface)
{
    FillRows(m_Shell->Drawable());
    uint8_t rgba[4 * 4 * 4];
    // 0xAB is 171, above the grey values 0 to 31, so an untouched byte cannot pass for a copied
    // one.
    std::memset(rgba, 0xAB, sizeof(rgba));
    ASSERT_TRUE(Device().ReadbackPixels(-2, 30, 4, 4, rgba));
    // Only columns 0, 1 and rows 30, 31 (texture rows 1, 0) lie on the surface.
    EXPECT_EQ(rgba[0], 0xAB) << "outside: untouched";
    // The clipped part keeps its place in the full rectangle: x = -2 puts surface column 0 at
    // destination column 2, and y = 30 is texture row 32 - 1 - 30 = 1.
    const uint8_t* inside = &rgba[(0 * 4 + 2) * 4];
    EXPECT_EQ(inside[0], 1);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(rgba[(1 * 4 + 3) * 4], 0) << "row 31 is texture row 0";
    EXPECT_EQ(rgba[(2 * 4 + 2) * 4], 0xAB);

    // None of these covers a pixel: x = 64 and y = 32 start just past the last column and row, x =
    // -4 with width 4 ends before column 0, and the last has no width.
    const int outside[][4] = {{64, 0, 4, 4}, {0, 32, 4, 4}, {-4, 0, 4, 4}, {0, 0, 0, 4}};
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xCD);
    ImageReference image(4, 4, 16, GetPixelFormatForTextureFormat(4), pixels.data());
    for (const auto& r : outside)
    {
        EXPECT_FALSE(Device().ReadbackPixels(r[0], r[1], r[2], r[3], rgba)) << r[0] << " " << r[1];
        EXPECT_FALSE(Device().ReadbackImage(image, r[0], r[1], r[2], r[3], 0, 0)) << r[0] << " " << r[1];
    }
    EXPECT_EQ(pixels, std::vector<uint8_t>(4 * 4 * 4, 0xCD));
}

TEST_F(MetalReadbackTest, AMultisampledTargetIsReadFromItsResolveTexture)
{
    RenderSurfaceHandle msaa = MakeColor(4, 4, 4);
    RenderSurfaceMetal& record = *static_cast<RenderSurfaceMetal*>(msaa.object);
    ASSERT_TRUE(record.resolveTexture);
    Device().SetRenderTargets(1, &msaa, RenderSurfaceHandle(), 0, CubemapFace(0));
    // A single colour makes orientation irrelevant, so the checks concern the resolve, the channel
    // order and the destination offset.
    Device().Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    ImageReference image(4, 4, 16, GetPixelFormatForTextureFormat(4), pixels.data());
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 2, 2, 1, 1));
    EXPECT_EQ(pixels[0], 0) << "outside the destination rectangle";
    const uint8_t* p = &pixels[(1 * 4 + 1) * 4];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255) << "blue, resolved";
    EXPECT_EQ(p[3], 255);
}

TEST_F(MetalReadbackTest, GrabbingWaitsOnlyBetweenDifferentFormats)
{
    FillRows(m_Shell->Drawable());
    MetalEnsureRenderPass();
    RenderSurfaceHandle same = MakeColor(4, 4);
    Mtl::ClearCallLog();
    Device().GrabIntoRenderTexture(same, RenderSurfaceHandle(), 2, 3, 4, 4);
    EXPECT_EQ(Mtl::CountCalls("waitUntilCompleted"), 0);
    EXPECT_EQ(Mtl::CountCalls("copyFromTexture: 2 3 4x4"), 1);
    uint32_t pixel = 0;
    TextureOf(same)->GetBytes(&pixel, 4, Mtl::Region{{0, 0, 0}, {1, 1, 1}}, 0);
    EXPECT_EQ(pixel & 0xFF, 3u) << "copied from row 3";
    EXPECT_FALSE(MetalIsEncoding());

    Device().GrabIntoRenderTexture(same, RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_EQ(Mtl::CountCalls("copyFromTexture"), 1) << "no open encoder: nothing";

    // The first grab ended the encoder, and a grab without one does nothing, so a pass has to be
    // opened again.
    MetalEnsureRenderPass();
    RenderSurfaceHandle half = MakeColor(4, 4, 1, 2);
    ASSERT_EQ(TextureOf(half)->GetPixelFormat(), 115);
    Device().GrabIntoRenderTexture(half, RenderSurfaceHandle(), 0, 0, 4, 4);
    // The log was last cleared before the first grab, which added no wait, so this one belongs to
    // the grab into another format.
    EXPECT_EQ(Mtl::CountCalls("waitUntilCompleted"), 1);
    uint16_t halves[4] = {};
    TextureOf(half)->GetBytes(halves, 8, Mtl::Region{{0, 0, 0}, {1, 1, 1}}, 0);
    EXPECT_EQ(halves[3], FloatToHalf(1.0f)) << "alpha of column 0";
    // y = 0 with height 4 covers texture rows 28 to 31, since 32 - 0 - 4 = 28.
    EXPECT_EQ(halves[0], FloatToHalf(28.0f / 255.0f)) << "the rectangle's top row is texture row 28";
}
} // namespace
