// A downloaded image as a texture, against a loopback server.
#include "ScriptingApi/Rendering/Tests/RenderingApiTestFixture.h"

#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Web/WWW.h"

#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Platform/Net/Tests/LoopbackServer.h"

#include <string>
#include <vector>

using namespace Aotrun;

namespace
{
// A 3 x 2 PNG: the bottom-left pixel red, the rest blue.
std::string SmallPng()
{
    // The buffer starts zeroed, and the loop sets only blue and alpha, so each pixel becomes
    // opaque blue (0, 0, 255, 255).
    std::vector<uint8_t> pixels(3 * 2 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i + 2] = 255;
        pixels[i + 3] = 255;
    }
    // Pixel 0 is the first one of row 0. Swapping its blue byte for red gives (255, 0, 0, 255),
    // with the alpha from the loop kept.
    pixels[0] = 255;
    pixels[2] = 0;
    std::vector<uint8_t> file;
    // The stride of 12 is 3 pixels of 4 bytes each, with no padding between rows.
    WritePNGToMemory(PixelImage(3, 2, 12, kTexFormatRGBA32, pixels.data()), file);
    return std::string(file.begin(), file.end());
}
} // namespace

TEST_F(RenderingApiTest, DownloadedImageBecomesATexture)
{
    NetTest::LoopbackServer server;
    const std::string png = SmallPng();
    server.Routes().Get("/image.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    server.Routes().Get("/text", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("not an image", "text/plain");
    });
    server.Start();

    Ref<KeltoEngine::WWW> request = New<KeltoEngine::WWW>(System::String::New(server.Url("/image.png")));
    // Not done yet: the error picture.
    Ref<KeltoEngine::Texture2D> early = request->get_texture();
    // A width of 8 can't be mistaken for the served image, which is 3 wide.
    EXPECT_EQ(early->get_width(), 8);
    // ASSERT rather than EXPECT, because everything below depends on a finished request.
    ASSERT_TRUE(NetTest::PumpUntil([&] { return request->get_isDone(); })) << "the request never ended";

    Ref<KeltoEngine::Texture2D> texture = request->get_texture();
    EXPECT_FALSE(texture == early) << "a new texture per call";
    EXPECT_EQ(texture->get_width(), 3);
    EXPECT_EQ(texture->get_height(), 2);
    // Row 0 is the picture's bottom row.
    const KeltoEngine::Color blue = texture->GetPixelBilinear(1.0f / 3, 0);
    EXPECT_EQ(blue, KeltoEngine::Color(0, 0, 1, 1));
    EXPECT_TRUE(static_cast<::Texture2D*>(NativeOf(texture.Get()))->IsReadable());

    // Passing true asks for a texture without a CPU copy, while get_texture above leaves it
    // readable.
    Ref<KeltoEngine::Texture2D> sealed = request->GetTexture(true);
    EXPECT_EQ(sealed->get_width(), 3);
    EXPECT_FALSE(static_cast<::Texture2D*>(NativeOf(sealed.Get()))->IsReadable());

    // This request ends normally, but its body is no image, so the test covers decoding failure
    // rather than a failed transfer.
    Ref<KeltoEngine::WWW> text = New<KeltoEngine::WWW>(System::String::New(server.Url("/text")));
    ASSERT_TRUE(NetTest::PumpUntil([&] { return text->get_isDone(); })) << "the request never ended";
    EXPECT_EQ(text->get_texture()->get_width(), 8) << "other bytes give the error picture";

    request->Dispose();
    // Dispose must come last for this request, since reading its texture afterwards raises.
    EXPECT_EQ(Raised([&] { request->get_texture(); }), "NullReferenceException: WWW class has already been disposed.");
    text->Dispose();
}
