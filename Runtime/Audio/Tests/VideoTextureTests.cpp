// Video textures on a recording device: the base texture's sizes, padding,
// UV scale and overflow, the list the audio module drives, and the
// web-camera texture against a scripted shell capture.
#include "Runtime/Audio/BaseVideoTexture.h"
#include "Runtime/Audio/WebCamCapture.h"
#include "Runtime/Audio/WebCamTexture.h"

#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A video source whose frame updates are counted.
class CountingVideoTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
    void UpdateVideoFrame() override { ++updates; }
    int updates = 0;
};

// Records the native textures the device is given and the sub-image uploads.
class VideoDevice : public RecordingNullGfxDevice
{
public:
    // The overrides note their arguments and pass the call on to the base, so the recording device
    // works as before. The handle is kept as an integer, since the tests just compare it.
    void RegisterNativeTexture(TextureID texture, NativeTextureHandle handle) override
    {
        registered.emplace_back(texture.m_ID, intptr_t(handle));
        RecordingNullGfxDevice::RegisterNativeTexture(texture, handle);
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override
    {
        subUploads.push_back({width, height, format, dataSize});
        RecordingNullGfxDevice::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                       colorSpace);
    }
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t flags, int skip, int usage,
                         int colorSpace) override
    {
        fullUploads.push_back({width, height, format, dataSize});
        // The address alone is kept, to tell whether a texture was uploaded straight from its
        // image buffer; the memory behind it may be gone after the call.
        lastFullUpload = data;
        RecordingNullGfxDevice::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, flags,
                                                skip, usage, colorSpace);
    }
    struct Upload
    {
        int width, height, format, size;
    };
    std::vector<std::pair<uint32_t, intptr_t>> registered;
    std::vector<Upload> subUploads, fullUploads;
    const uint8_t* lastFullUpload = nullptr;
};

// The shell's capture as a script: its cameras, its controllers and their
// frames, and a log of the calls.
struct FakeShell
{
    // A camera's place in the list is the device index handed to create; the number beside the
    // name is 1 for a front-facing one.
    std::vector<std::pair<std::string, int>> cameras;
    bool refuse = false;
    bool textureCache = false;
    unsigned width = 320, height = 240;
    std::vector<std::string> log;
    int reads = 0;
    int liveControllers = 0;
};
// The calls below are lambdas without captures, so they reach the running test's script through
// this pointer. The shell must outlive them.
FakeShell* s_Shell = nullptr;
// Its address is the controller that create hands out: not null, which tells success from a
// refusal.
int s_ControllerTag = 0;

void InstallFakeShell(FakeShell& shell)
{
    s_Shell = &shell;
    WebCamCaptureCalls calls;
    calls.enumerateDevices = [](void* userData, WebCamDeviceVisitor visit) {
        s_Shell->log.push_back("enumerate");
        for (const auto& camera : s_Shell->cameras)
            visit(userData, camera.first.c_str(), camera.second);
    };
    // The rate is logged in tenths as a whole number: 29.97 passed on unchanged would read @299,
    // so the @290 expected in the lifecycle test means the texture asks for 29 frames per second.
    calls.create = [](int index, int width, int height, float fps, void*) -> void* {
        s_Shell->log.push_back("create " + std::to_string(index) + " " + std::to_string(width) + "x" +
                               std::to_string(height) + " @" + std::to_string(int(fps * 10)));
        if (s_Shell->refuse)
            return nullptr;
        ++s_Shell->liveControllers;
        return &s_ControllerTag;
    };
    calls.startRunning = [](void*) { s_Shell->log.push_back("start"); };
    calls.pause = [](void*) { s_Shell->log.push_back("pause"); };
    calls.destroy = [](void*) {
        s_Shell->log.push_back("destroy");
        --s_Shell->liveControllers;
    };
    calls.frameSize = [](const void*, unsigned* width, unsigned* height) {
        *width = s_Shell->width;
        *height = s_Shell->height;
    };
    // Fills width * height pixels of 4 bytes with no gaps between rows and counts the call, so a
    // test can see that the last pixel was written and how often a copy was made.
    calls.readToMemory = [](const void*, void* destination, int width, int height) {
        ++s_Shell->reads;
        std::fill_n(static_cast<uint32_t*>(destination), size_t(width) * size_t(height), 0x11223344u);
        return true;
    };
    calls.rotationDegrees = [](const void*) { return 90; };
    calls.frameIsFlipped = [](const void*) { return true; };
    calls.textureCacheSupported = [] { return s_Shell->textureCache; };
    SetWebCamCaptureCalls(calls);
}

class VideoTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartTextureTestObjectModel();
        WebCamTexture::RegisterClass();
        InitGraphicsCaps();
        m_Device = std::make_unique<VideoDevice>();
        SetGfxDevice(m_Device.get());
        InstallFakeShell(m_Shell);
    }
    // Textures are destroyed while the device and the fake shell are still installed, so their
    // captures end through destroy and are counted. The device is taken out of use before it is
    // freed. The second InitGraphicsCaps replaces the npotSupport values the tests write.
    void TearDown() override
    {
        DestroyAllTestObjects();
        SetWebCamCaptureCalls(WebCamCaptureCalls{});
        SetGfxDevice(nullptr);
        m_Device.reset();
        StopTextureTestObjectModel();
        InitGraphicsCaps();
        EXPECT_EQ(m_Shell.liveControllers, 0) << "a capture outlived its texture";
    }
    CountingVideoTexture* NewCounting()
    {
        auto* texture = KELTO_NEW(CountingVideoTexture, kMemTexture)(kMemTexture, kRegisterNow);
        Object::AssignRuntimeInstanceID(texture);
        return texture;
    }
    WebCamTexture* NewWebCam()
    {
        return static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemTexture, kRegisterNow));
    }
    std::unique_ptr<VideoDevice> m_Device;
    FakeShell m_Shell;
};
} // namespace

TEST_F(VideoTextureTest, SizesPaddingAndUVScale)
{
    // With npotSupport 0 the texture takes the next powers of two, 512x256 for 320x240. One column
    // and one row of padding make 321x241, and the UV scale is picture over texture: 320 / 512 =
    // 0.625 and 240 / 256 = 0.9375. The sizes that are powers of two already, 1x1 included, and
    // the row with npotSupport 1 need neither rounding nor padding.
    struct Case
    {
        int npot, width, height;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    } const cases[] = {
        {0, 320, 240, 512, 256, 321, 241, 0.625f, 0.9375f},
        {0, 256, 256, 256, 256, 256, 256, 1.0f, 1.0f},
        {1, 320, 240, 320, 240, 320, 240, 1.0f, 1.0f},
        {0, 1, 1, 1, 1, 1, 1, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " npot " + std::to_string(c.npot));
        g_GraphicsCaps.npotSupport = c.npot;
        m_Device->fullUploads.clear();
        CountingVideoTexture* texture = NewCounting();
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(texture->GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture->GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(texture->GetPaddedHeight(), c.paddedHeight);
        EXPECT_EQ(texture->GetUVScaleX(), c.uvX);
        EXPECT_EQ(texture->GetUVScaleY(), c.uvY);
        ASSERT_NE(texture->GetImageBuffer(), nullptr);
        EXPECT_EQ(texture->GetImageBuffer()[0], 255u) << "opaque black, alpha first";
        ASSERT_EQ(m_Device->fullUploads.size(), 1u);
        // The upload covers the whole texture, 512x256 in the first row, and not the padded
        // picture. The 321x241 buffer is too small for that, so the address differs there.
        EXPECT_EQ(m_Device->fullUploads[0].width, c.textureWidth);
        EXPECT_EQ(m_Device->fullUploads[0].height, c.textureHeight);
        EXPECT_EQ(m_Device->fullUploads[0].format, 5);
        // A picture that fills its texture is uploaded from the buffer itself.
        const bool filled = c.textureWidth == c.paddedWidth && c.textureHeight == c.paddedHeight;
        EXPECT_EQ(m_Device->lastFullUpload == reinterpret_cast<const uint8_t*>(texture->GetImageBuffer()), filled);
        EXPECT_TRUE(texture->IsUpdatedThisFrame());
        DestroySingleObject(texture);
    }
}

// When a picture is smaller than its texture, filtering at the right and bottom edge would blend
// in texels from outside it. The repeated column and row put the edge's own colour there.
TEST_F(VideoTextureTest, UploadFrameRepeatsTheLastRowAndColumnIntoThePadding)
{
    g_GraphicsCaps.npotSupport = 0;
    CountingVideoTexture* texture = NewCounting();
    texture->InitVideoMemory(320, 240);
    uint32_t* pixels = texture->GetImageBuffer();
    const int pitch = texture->GetPaddedWidth();
    // x stays below 1000, so y * 1000 + x is different for each pixel and a copy from the wrong
    // place is seen.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[y * pitch + x] = uint32_t(y * 1000 + x);
    texture->UploadFrame();
    for (int y = 0; y < 240; ++y)
        ASSERT_EQ(pixels[y * pitch + 320], uint32_t(y * 1000 + 319)) << "row " << y;
    // The corner is included: column 320 of row 240 must hold 239 * 1000 + 319 = 239319, the value
    // already repeated into the padding of row 239.
    for (int x = 0; x < 321; ++x)
        ASSERT_EQ(pixels[240 * pitch + x], pixels[239 * pitch + x]) << "column " << x;
    // The padded picture is uploaded, 321 * 241 * 4 = 309444 bytes, and the rest of the 512x256
    // texture is left alone.
    ASSERT_EQ(m_Device->subUploads.size(), 1u);
    EXPECT_EQ(m_Device->subUploads[0].width, 321);
    EXPECT_EQ(m_Device->subUploads[0].height, 241);
    EXPECT_EQ(m_Device->subUploads[0].size, 321 * 241 * 4);
}

TEST_F(VideoTextureTest, OverflowingSizesLogAndMakeNoBuffer)
{
    // 70000 * 70000 is 4900000000, more than the 4294967295 that 32 bits hold. A size of 0
    // overflows nothing but ends with the same message; both leave the texture without a buffer
    // and the device without an upload.
    struct Case
    {
        int width, height;
        const char* message;
    } const cases[] = {
        {0, 0, "integer overflow in multiplication"},
        {70000, 70000, "integer overflow in multiplication"},
    };
    g_GraphicsCaps.npotSupport = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        CountingVideoTexture* texture = NewCounting();
        ConsoleCapture capture;
        m_Device->fullUploads.clear();
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(capture.Count(c.message), 1);
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
        EXPECT_TRUE(m_Device->fullUploads.empty());
        DestroySingleObject(texture);
    }
}

TEST_F(VideoTextureTest, ListKeepsCreationOrderThroughRemovalAndDrivesPlayingTextures)
{
    CountingVideoTexture* a = NewCounting();
    CountingVideoTexture* b = NewCounting();
    CountingVideoTexture* c = NewCounting();
    EXPECT_EQ(BaseVideoTexture::GetVideoTextureList(), (std::vector<BaseVideoTexture*>{a, b, c}));
    // The middle entry goes, and its neighbours must keep their order. A destroyed texture left in
    // the list would be called by the next update.
    DestroySingleObject(b);
    EXPECT_EQ(BaseVideoTexture::GetVideoTextureList(), (std::vector<BaseVideoTexture*>{a, c}));

    a->Play();
    c->InitVideoMemory(4, 4); // sets its updated flag
    // The update does two things: it clears the updated flag, even of a texture that is not
    // playing, and calls UpdateVideoFrame on the playing ones. c shows the first, a the second.
    BaseVideoTexture::UpdateAllVideoTextures();
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(c->updates, 0) << "not playing";
    EXPECT_FALSE(c->IsUpdatedThisFrame());
    c->Play();
    BaseVideoTexture::PauseAllVideoTextures();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(c->IsPlaying());
    a->Play();
    BaseVideoTexture::StopAllVideoTextures();
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(VideoTextureTest, WebCamDeviceNames)
{
    // A name that is taken gets a number added: the second Cam becomes Cam 1 and the third Cam 1
    // 2, so the three can be told apart. A name that is found gives its index without a message;
    // an unknown name or a lack of cameras gives -1 and one message.
    struct Case
    {
        std::vector<std::pair<std::string, int>> cameras;
        std::string asked;
        int index;
        const char* error;
    } const cases[] = {
        {{{"Back Camera", 0}, {"Front Camera", 1}}, "", 0, nullptr},
        {{{"Back Camera", 0}, {"Front Camera", 1}}, "Front Camera", 1, nullptr},
        {{{"Cam", 0}, {"Cam", 1}, {"Cam", 0}}, "Cam 1", 1, nullptr},
        {{{"Cam", 0}, {"Cam", 1}, {"Cam", 0}}, "Cam 1 2", 2, nullptr},
        {{{"Cam", 0}}, "Other", -1, "Cannot find webcam device Other."},
        {{}, "", -1, "No available webcams are found. Either there is no webcam connected, or they are all in use "
                     "by other applications (like Skype)."},
    };
    WebCamTexture* texture = NewWebCam();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        m_Shell.cameras = c.cameras;
        ConsoleCapture capture;
        EXPECT_EQ(texture->FindDeviceIndex(c.asked), c.index);
        if (c.error)
            EXPECT_EQ(capture.Count(c.error), 1) << capture.Text();
        else
            EXPECT_EQ(capture.WriteCount(), 0u);
    }
    m_Shell.cameras = {{"Cam", 0}, {"Cam", 1}, {"Cam", 0}};
    // The listing uses the same numbered names as the search, so a name taken from it finds its
    // camera.
    const auto devices = WebCamTexture::GetDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[1].first, "Cam 1");
    EXPECT_TRUE(devices[1].second) << "front facing";
    EXPECT_EQ(devices[2].first, "Cam 1 2");
}

TEST_F(VideoTextureTest, WebCamCaptureLifecycle)
{
    m_Shell.cameras = {{"Back Camera", 0}, {"Front Camera", 1}};
    WebCamTexture* texture = NewWebCam();
    texture->SetDevice("Front Camera");
    texture->SetRequestedWidth(640);
    texture->SetRequestedHeight(480);
    texture->SetRequestedFPS(29.97f);
    texture->Play();
    EXPECT_TRUE(texture->IsCaptureCreated());
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsReadable());
    // The search comes first, since create needs the index: Front Camera is second in the list, so
    // 1. The capture is started once there is a controller.
    EXPECT_EQ(m_Shell.log, (std::vector<std::string>{"enumerate", "create 1 640x480 @290", "start"}));
    EXPECT_EQ(texture->GetVideoRotationAngle(), 90);
    EXPECT_TRUE(texture->IsVideoVerticallyMirrored());

    // Paused and played again: the same controller, no new search.
    m_Shell.log.clear();
    texture->Pause();
    EXPECT_TRUE(texture->IsCaptureCreated());
    texture->Play();
    EXPECT_EQ(m_Shell.log, (std::vector<std::string>{"pause", "start"}));

    m_Shell.log.clear();
    // Stop gives up the controller and its record, where Pause kept them.
    texture->Stop();
    EXPECT_FALSE(texture->IsCaptureCreated());
    EXPECT_EQ(texture->GetCaptureRecord(), nullptr);
    EXPECT_EQ(m_Shell.log, (std::vector<std::string>{"destroy"}));

    // A controller the shell cannot make leaves the texture playing without
    // a capture; its updates do nothing.
    m_Shell.refuse = true;
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCaptureCreated());
    texture->UpdateVideoFrame();
    EXPECT_FALSE(texture->IsUpdatedThisFrame());
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
}

TEST_F(VideoTextureTest, WebCamFramesAndTheirCpuCopy)
{
    m_Shell.cameras = {{"Back Camera", 0}};
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    const CaptureRecord* record = texture->GetCaptureRecord();
    ASSERT_NE(record, nullptr);
    // Two frames before one update: the newest stays, one update.
    WebCamFrameArrived(0x1000, const_cast<CaptureRecord*>(record));
    WebCamFrameArrived(0x2000, const_cast<CaptureRecord*>(record));
    // Both frames are registered with the device under the texture's one ID, so the later replaces
    // the earlier and frames do not queue up: one update takes the newest, the next finds nothing
    // new.
    EXPECT_EQ(record->nativeTexture, 0x2000);
    ASSERT_EQ(m_Device->registered.size(), 2u);
    EXPECT_EQ(m_Device->registered[1].first, texture->GetTextureID().m_ID);
    BaseVideoTexture::UpdateAllVideoTextures();
    EXPECT_TRUE(texture->IsUpdatedThisFrame());
    EXPECT_EQ(texture->GetVideoWidth(), 320);
    EXPECT_EQ(texture->GetTextureWidth(), 320);
    BaseVideoTexture::UpdateAllVideoTextures();
    EXPECT_FALSE(texture->IsUpdatedThisFrame()) << "no new frame";

    // The CPU copy is made once per frame.
    uint32_t* first = texture->GetImageBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[320 * 240 - 1], 0x11223344u);
    EXPECT_EQ(texture->GetImageBuffer(), first);
    EXPECT_EQ(m_Shell.reads, 1);
    // The arrival alone makes the CPU copy stale, with no update in between: the next
    // GetImageBuffer reads again, into the same buffer because 320x240 has not changed.
    WebCamFrameArrived(0x3000, const_cast<CaptureRecord*>(record));
    EXPECT_EQ(texture->GetImageBuffer(), first) << "same size: the same buffer";
    EXPECT_EQ(m_Shell.reads, 2);
    // A frame of another size gets a buffer of its own; the old one is freed
    // from where it was allocated (ASan checks).
    m_Shell.width = 64;
    m_Shell.height = 48;
    WebCamFrameArrived(0x4000, const_cast<CaptureRecord*>(record));
    EXPECT_NE(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(texture->GetPaddedWidth(), 64);
    // Destroyed while capturing: the capture stops first (the teardown
    // checks no controller is left).
    DestroySingleObject(texture);
    EXPECT_EQ(m_Shell.log.back(), "destroy");
}

TEST_F(VideoTextureTest, WebCamReadableState)
{
    m_Shell.cameras = {{"Back Camera", 0}};
    WebCamTexture* texture = NewWebCam();
    // A playing texture refuses even with the cache there. A stopped one can be made readable
    // without the cache, while the value false needs it.
    struct Case
    {
        bool playing, cache, value, result;
        const char* message;
    } const cases[] = {
        {true, true, true, false, "Can't change readable state while already playing."},
        {false, false, true, true, nullptr},
        {false, true, false, true, nullptr},
        {false, false, false, false, "Can't change readable state because CVOpenGLESTextureCache is not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        m_Shell.textureCache = c.cache;
        if (c.playing)
            texture->Play();
        ConsoleCapture capture;
        EXPECT_EQ(texture->CanSetReadable(c.value), c.result);
        if (c.message)
            EXPECT_EQ(capture.Count(c.message), 1);
        else
            EXPECT_EQ(capture.WriteCount(), 0u);
        // Stop runs for the rows that did not play too, so the next row starts from a texture that
        // is not playing.
        texture->Stop();
    }
}

TEST_F(VideoTextureTest, WebCamOnMetalSamplesAPlaceholderUntilTheFirstFrame)
{
    // The test gives up its own reference right after handing the device over;
    // SetMetalDevice(nullptr) at the end takes it out of use. The renderer is switched before
    // Play, which registers the placeholder.
    auto* metal = new Mtl::Device();
    Mtl::SetMetalDevice(metal);
    metal->Release();
    m_Device->SetRenderer(kGfxRendererMetal);
    m_Shell.cameras = {{"Back Camera", 0}};
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    // No frame has arrived, yet the texture's ID already has a native texture that is not 0, so
    // sampling before the first frame finds something.
    ASSERT_EQ(m_Device->registered.size(), 1u);
    EXPECT_EQ(m_Device->registered[0].first, texture->GetTextureID().m_ID);
    EXPECT_NE(m_Device->registered[0].second, 0);
    // A second texture shares the one placeholder.
    WebCamTexture* other = NewWebCam();
    other->Play();
    ASSERT_EQ(m_Device->registered.size(), 2u);
    EXPECT_EQ(m_Device->registered[1].second, m_Device->registered[0].second);
    Mtl::SetMetalDevice(nullptr);
}
