// Screenshot capture on a null device whose readback paints each pass with
// its number: one readback at factor 1, four interleaved passes at factor 2,
// the mip bias during and after a factor-4 capture, consecutive requests,
// and the failure messages.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/RenderLoops/ScreenshotCapture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Readback k paints pixel (c, r) as (k, c, r, 255) and notes a texture's bias.
class PassPaintingDevice : public RecordingNullGfxDevice
{
public:
    // The base class runs first so that the call is still recorded. A failed readback returns
    // before painting, before noting a bias and before counting, so the number of passes only
    // grows with readbacks that succeed.
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* destination) override
    {
        RecordingNullGfxDevice::ReadbackPixels(x, y, width, height, destination);
        if (!readbackWorks)
            return false;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                // Four bytes per pixel, rows tightly packed from row 0. In a 6 wide window pixel
                // (5, 3) starts at byte (3 * 6 + 5) * 4 = 92.
                uint8_t* p = destination + (size_t(r) * size_t(width) + size_t(c)) * 4;
                p[0] = uint8_t(readbacks);
                p[1] = uint8_t(c);
                p[2] = uint8_t(r);
                p[3] = 255;
            }
        // The bias is sampled while the capture is still running, which is the only moment a
        // temporary change can be seen. The default id 0 refers to no object, so tests that watch
        // nothing collect no values.
        if (const Texture* texture = PPtr<Texture>(watchedTexture).Dereference())
            biasesSeen.push_back(texture->GetMipBias());
        // Counting after painting gives the first readback the number 0. The number is stored in
        // one byte, so it would repeat after 256 readbacks on the same device.
        ++readbacks;
        return true;
    }

    bool readbackWorks = true;
    int readbacks = 0;
    int32_t watchedTexture = 0;
    std::vector<float> biasesSeen;
};

class ScreenshotTest : public FrameRenderTest
{
protected:
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        SetGfxDevice(&m_Device);
        // Width and height differ so that swapping them would change the decoded sizes: factor 1
        // gives 6 x 4, factor 2 gives 12 x 8.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 6, 4));
    }
    void TearDown() override
    {
        // The writer may still be busy with a file in m_Folder, so it has to finish before the
        // fixture goes. The fixture's own device is then put back, because m_Device dies with this
        // object and the base TearDown must not find it current.
        WaitForScreenshotWriter();
        SetGfxDevice(&Device());
        FrameRenderTest::TearDown();
    }

    // The PNG at path decoded: width, height and RGB of every pixel, bottom row first.
    struct Decoded
    {
        // A width of 0 stands for a file that was missing, empty or not decodable. Tests assert
        // the width before calling At, which does no bounds check.
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        const uint8_t* At(int c, int r) const { return &rgb[(size_t(r) * size_t(width) + size_t(c)) * 3]; }
    };
    Decoded Decode(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Decoded out;
        Texture2D* texture = KELTO_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(texture);
        texture->ResetToDefaults();
        // A file that was never written arrives here as an empty byte vector and gives the
        // zero-sized result instead of an error.
        if (bytes.empty() || !texture->LoadImage(bytes.data(), bytes.size(), false, false))
            return out;
        out.width = texture->GetImageWidth();
        out.height = texture->GetImageHeight();
        // LoadImage picks the texture format, so both the pixel stride and the position of red are
        // taken from the loaded texture rather than assumed.
        const int bytesPerPixel = GetBytesPerPixel(texture->GetTextureFormat());
        const uint8_t* data = texture->GetRawImageData();
        for (int i = 0; i < out.width * out.height; ++i)
        {
            // ARGB keeps alpha first; RGB24 and RGBA32 start with red.
            const int red = texture->GetTextureFormat() == kTexFormatARGB32 ? 1 : 0;
            for (int k = 0; k < 3; ++k)
                out.rgb.push_back(data[i * bytesPerPixel + red + k]);
        }
        DestroySingleObject(texture);
        return out;
    }

    // It is the current device from SetUp to TearDown. Each test gets a new fixture object, so the
    // counters start at zero.
    PassPaintingDevice m_Device;
    FileTestFolder m_Folder;
};
} // namespace

TEST_F(ScreenshotTest, FactorOneReadsTheWindowOnceAndEachRequestGivesAFile)
{
    EXPECT_FALSE(IsScreenshotRequested());
    CaptureRequestedScreenshot();
    EXPECT_EQ(m_Device.readbacks, 0) << "no request: nothing";

    const std::string first = m_Folder.Path() + "/first.png";
    const std::string second = m_Folder.Path() + "/second.png";
    RequestScreenshot(first, 1);
    ASSERT_TRUE(IsScreenshotRequested());
    CaptureRequestedScreenshot();
    EXPECT_FALSE(IsScreenshotRequested());
    // Factor 0 is expected to act like factor 1: one readback and an image 6 pixels wide.
    RequestScreenshot(second, 0);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();
    // One readback for each request; the capture without a request added none.
    EXPECT_EQ(m_Device.readbacks, 2);
    const Decoded a = Decode(first);
    ASSERT_EQ(a.width, 6);
    ASSERT_EQ(a.height, 4);
    // The last column of the top row: readback 0, column 5, row 3. A vertical flip would put row 0
    // here.
    EXPECT_EQ(std::vector<int>(a.At(5, 3), a.At(5, 3) + 3), (std::vector<int>{0, 5, 3})) << "rows keep their order";
    const Decoded b = Decode(second);
    ASSERT_EQ(b.width, 6);
    EXPECT_EQ(b.At(0, 0)[0], 1) << "the second readback";
}

TEST_F(ScreenshotTest, FactorTwoInterleavesFourShiftedPasses)
{
    Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
    std::string error;
    Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
    ASSERT_NE(camera, nullptr) << error;
    Matrix4x4f explicitProjection;
    explicitProjection.SetScale(Vector3f(2, 2, 2));
    // A projection set by hand makes it visible at the end that the capture has replaced it with
    // the automatic one.
    camera->SetProjectionMatrix(explicitProjection);

    // Each pass draws the GUI repaint, then the screen-space canvases, over
    // the cameras before it is read.
    static std::vector<std::string> s_Overlays;
    // The list is static because the hooks are lambdas without captures, and it is cleared because
    // a static keeps its entries if the test runs again in the same process.
    s_Overlays.clear();
    PlayerServices services;
    services.repaintGUI = [] { s_Overlays.push_back("repaint"); };
    ScopedPlayerServices scopedServices(services);
    const PlayerLoopCallbacks::Hook savedCanvases = GetPlayerLoopCallbacks().CanvasRenderOverlays;
    GetPlayerLoopCallbacks().CanvasRenderOverlays = [] { s_Overlays.push_back("canvases"); };

    const std::string path = m_Folder.Path() + "/big.png";
    RequestScreenshot(path, 2);
    CaptureRequestedScreenshot();
    // The hook goes back before the first assertion after the capture, since a failing ASSERT
    // leaves the function and would keep the test's hook installed.
    GetPlayerLoopCallbacks().CanvasRenderOverlays = savedCanvases;
    WaitForScreenshotWriter();
    EXPECT_EQ(m_Device.readbacks, 4);
    EXPECT_EQ(s_Overlays, (std::vector<std::string>{"repaint", "canvases", "repaint", "canvases", "repaint", "canvases",
                                                    "repaint", "canvases"}));
    const Decoded image = Decode(path);
    ASSERT_EQ(image.width, 12);
    ASSERT_EQ(image.height, 8);
    const struct
    {
        // Pass p supplies the pixels at column 2 * c + p % 2 and row 2 * r + p / 2. The last case
        // reads column 9, row 6, which is pass 1 at its own pixel (4, 3).
        int column, row, pass, c, r;
    } kCases[] = {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 2, 0, 0}, {1, 1, 3, 0, 0}, {2 * 4 + 1, 2 * 3, 1, 4, 3}};
    for (const auto& c : kCases)
        EXPECT_EQ(std::vector<int>(image.At(c.column, c.row), image.At(c.column, c.row) + 3),
                  (std::vector<int>{c.pass, c.c, c.r}))
            << c.column << ", " << c.row;
    EXPECT_NE(camera->GetProjectionMatrix(), explicitProjection) << "automatic projection afterwards";
}

TEST_F(ScreenshotTest, FactorFourLowersTheMipBiasOfMipmappedTexturesOnlyDuringThePasses)
{
    Texture2D* mipmapped = KELTO_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mipmapped);
    mipmapped->ResetToDefaults();
    ASSERT_TRUE(mipmapped->InitStorage(4, 4, kTexFormatRGBA32, Texture2D::kStorageMipMap, 1, nullptr));
    Texture2D* plain = KELTO_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(plain);
    plain->ResetToDefaults();
    // The same texture as the first but without the mip map flag, so the flag alone explains a
    // different bias.
    ASSERT_TRUE(plain->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));

    m_Device.watchedTexture = mipmapped->GetInstanceID();
    RequestScreenshot(m_Folder.Path() + "/four.png", 4);
    CaptureRequestedScreenshot();
    // Factor 4 takes 4 * 4 = 16 passes, and the device notes one bias for each.
    ASSERT_EQ(m_Device.biasesSeen.size(), 16u);
    for (float bias : m_Device.biasesSeen)
        EXPECT_FLOAT_EQ(bias, -3.0f);
    EXPECT_FLOAT_EQ(mipmapped->GetMipBias(), 0.0f);

    // Without clearing, entry 0 would still be the -3 of the first capture.
    m_Device.biasesSeen.clear();
    m_Device.watchedTexture = plain->GetInstanceID();
    RequestScreenshot(m_Folder.Path() + "/four-again.png", 4);
    CaptureRequestedScreenshot();
    ASSERT_FALSE(m_Device.biasesSeen.empty());
    EXPECT_FLOAT_EQ(m_Device.biasesSeen[0], 0.0f) << "no mip maps: the bias stays";
}

TEST_F(ScreenshotTest, FailuresAreReportedAndTheNextRequestWorks)
{
    ConsoleCapture console;
    m_Device.readbackWorks = false;
    RequestScreenshot(m_Folder.Path() + "/never.png", 1);
    CaptureRequestedScreenshot();
    // No wait for the writer is needed here: a failed readback is reported by the time the capture
    // returns.
    EXPECT_TRUE(console.Contains("Failed to capture screen shot"));
    EXPECT_FALSE(IsScreenshotRequested()) << "a failed capture consumes the request";

    m_Device.readbackWorks = true;
    // The pixels are read without trouble this time; it is the storing that fails, because the
    // folder does not exist. That message comes from the writer, so the test waits before looking
    // for it.
    RequestScreenshot(m_Folder.Path() + "/missing-folder/shot.png", 1);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();
    EXPECT_TRUE(console.Contains("Failed to store screen shot"));

    // Neither kind of failure may block later work, so an ordinary request has to produce a
    // readable file after both.
    const std::string path = m_Folder.Path() + "/after.png";
    RequestScreenshot(path, 1);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();
    EXPECT_EQ(Decode(path).width, 6);
}
