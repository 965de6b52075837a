// Camera capture on the kit's virtual cameras: the preset and frame-rate
// choices, the refused requests, frames into textures and the engine, and
// the last frame read to memory bottom row first.
#include "Classes/CameraCapture.h"

#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/Media/CaptureDevice.h"
#include "Platform/Media/CaptureSession.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Media/PixelBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Drives camera capture through the shell's own entry points: a controller is created for a device
// index, started, run on the fixture's clock, paused and destroyed. Frames come back in two ways,
// as textures handed to a callback that records them in file-level state, and as bytes copied out
// on request. The fixture clears that state and installs the callback before each test, then
// removes it and resets the shared device list. The checks lean on the synthetic camera's pattern,
// in which a pixel's colour tells its column, row and frame number.
struct FramesSeen
{
    int count = 0;
    intptr_t lastTexture = 0;
};
FramesSeen s_Frames;

// Keeps its results in s_Frames, as the callback has no object of its own. The check on userData
// shows that the pointer given to KeltoCameraCaptureCreate comes back unchanged, so a test that
// lets frames run has to pass &s_Frames there.
void CountFrame(intptr_t texture, void* userData)
{
    ++s_Frames.count;
    s_Frames.lastTexture = texture;
    EXPECT_EQ(userData, &s_Frames);
}

class CameraCaptureTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        s_Frames = FramesSeen();
        SetWebCamFrameCallback(&CountFrame);
    }
    void TearDown() override
    {
        // The callback is taken out while the shell is still up, so no frame of a later test can
        // reach it by accident.
        SetWebCamFrameCallback(nullptr);
        Media::CaptureDevice::ResetVideoDevices();
        ShellTest::TearDown();
    }
};

// Collects the enumerated devices in list order, which is also the index order that
// KeltoCameraCaptureCreate takes. The vector travels through userData because the lambda captures
// nothing, and the front flag becomes a suffix, as in "Back Camera back".
std::vector<std::string> DeviceNames()
{
    std::vector<std::string> names;
    KeltoEnumerateVideoDevices(&names, [](void* userData, const char* name, int front) {
        static_cast<std::vector<std::string>*>(userData)->push_back(std::string(name) + (front ? " front" : " back"));
    });
    return names;
}
} // namespace

TEST_F(CameraCaptureTest, PresetIsTheNearestWidthTheSessionTakes)
{
    struct Case
    {
        int device, width;
        const char* preset;
    };
    // Only the width decides, the height being 100 throughout. 496 lies 144 from both 352 and 640,
    // and the tie goes to the smaller preset; 500 is 148 from 352 but 140 from 640, so it moves
    // up. Widths beyond the list take the largest preset the device has, which is 1280x720 for
    // device 1.
    const Case cases[] = {
        {0, 496, Media::kCaptureSessionPreset352x288}, {0, 500, Media::kCaptureSessionPreset640x480},
        {0, 0, Media::kCaptureSessionPreset352x288},   {0, 4000, Media::kCaptureSessionPreset1920x1080},
        {0, 1300, Media::kCaptureSessionPreset1280x720}, {1, 4000, Media::kCaptureSessionPreset1280x720},
    };
    for (const Case& c : cases)
    {
        CameraCaptureController* controller = KeltoCameraCaptureCreate(c.device, c.width, 100, 30, nullptr);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetCaptureSession()->GetSessionPreset(), c.preset) << "device " << c.device << " width " << c.width;
        KeltoCameraCaptureDestroy(controller);
    }
}

TEST_F(CameraCaptureTest, FrameRateRangeIsTheNearestOne)
{
    struct Case
    {
        float rate;
        int rangeMax; // the chosen range's maximum rate; 0: none chosen
    };
    // A rate is matched to the nearest range maximum, not to a range that contains it: 24 lies in
    // both ranges but is closer to 30. 45 is 15 away from both 30 and 60, and here the tie goes to
    // 60. 0 and 120 fall to the nearer end.
    const Case cases[] = {{60, 60}, {24, 30}, {0, 30}, {45, 60}, {120, 60}, {30, 30}};
    Media::CaptureDeviceDescription camera{"Cam", Media::CapturePosition::Back, 1920, 1080, {}, true, true, true};
    camera.frameRateRanges = {Media::MakeFrameRateRange(2, 30), Media::MakeFrameRateRange(2, 60)};
    Media::CaptureDeviceDescription noFormat = camera;
    noFormat.hasActiveFormat = false;
    Media::CaptureDeviceDescription locked = camera;
    locked.lockable = false;
    // The order here fixes the indices used below: 0 has a format and can be locked, 1 has no
    // active format, 2 cannot be locked.
    Media::CaptureDevice::SetVideoDevices({camera, noFormat, locked});
    for (const Case& c : cases)
    {
        CameraCaptureController* controller = KeltoCameraCaptureCreate(0, 640, 480, c.rate, nullptr);
        ASSERT_NE(controller, nullptr);
        const Media::CaptureDevice& device = *controller->GetCaptureDevice();
        // Durations are the inverse of rates, so the bounds swap: the range's maximum rate gives
        // the shortest frame, 1/60 s for a request of 45, and its minimum rate of 2 gives the
        // longest, 1/2 s.
        EXPECT_EQ(device.activeMinFrameDuration, Media::MakeMediaTime(1, c.rangeMax)) << c.rate;
        EXPECT_EQ(device.activeMaxFrameDuration, Media::MakeMediaTime(1, 2)) << c.rate;
        KeltoCameraCaptureDestroy(controller);
    }
    // Without an active format the output's minimum frame duration takes the
    // whole rate; a device that cannot be locked keeps its own.
    for (int index : {1, 2})
    {
        CameraCaptureController* controller = KeltoCameraCaptureCreate(index, 640, 480, 24.9f, nullptr);
        ASSERT_NE(controller, nullptr);
        // An invalid time means that the device's own setting was never written, which holds for
        // both devices although for different reasons.
        EXPECT_FALSE(controller->GetCaptureDevice()->activeMinFrameDuration.IsValid()) << index;
        KeltoCameraCaptureDestroy(controller);
    }
}

TEST_F(CameraCaptureTest, RefusedRequestsGiveNoController)
{
    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"Back Camera back", "Front Camera front"}));
    EXPECT_EQ(KeltoCameraCaptureCreate(2, 640, 480, 30, nullptr), nullptr) << "one past the list";
    EXPECT_EQ(KeltoCameraCaptureCreate(-1, 640, 480, 30, nullptr), nullptr);
    // Denial is set only after the index checks, so those fail for their index alone, and this
    // request uses the valid index 0 so that the denial is the only cause.
    Media::CaptureDevice::SetAuthorizationStatus(Media::MediaKind::Video, Media::AuthorizationStatus::Denied);
    EXPECT_EQ(KeltoCameraCaptureCreate(0, 640, 480, 30, nullptr), nullptr) << "camera denied";

    struct Case
    {
        int kind;
        Media::AuthorizationStatus status;
        int expected;
    };
    // Restricted and Denied both answer 2, so a caller cannot tell them apart. A kind other than 1
    // or 2 also answers 2, even though the last case leaves video authorized.
    const Case cases[] = {
        {1, Media::AuthorizationStatus::NotDetermined, 0}, {1, Media::AuthorizationStatus::Authorized, 1},
        {1, Media::AuthorizationStatus::Restricted, 2},    {2, Media::AuthorizationStatus::Denied, 2},
        {2, Media::AuthorizationStatus::Authorized, 1},    {3, Media::AuthorizationStatus::Authorized, 2},
    };
    for (const Case& c : cases)
    {
        Media::CaptureDevice::SetAuthorizationStatus(c.kind == 2 ? Media::MediaKind::Audio : Media::MediaKind::Video, c.status);
        EXPECT_EQ(KeltoMediaAuthorizationStatus(c.kind), c.expected) << "kind " << c.kind;
    }
    Media::CaptureDeviceDescription broken{"Broken", Media::CapturePosition::Back, 640, 480, {}, true, true, false};
    Media::CaptureDevice::SetVideoDevices({broken});
    // Video has to be authorized here, or the null below could come from the refusal and not from
    // the device that fails to open.
    Media::CaptureDevice::SetAuthorizationStatus(Media::MediaKind::Video, Media::AuthorizationStatus::Authorized);
    EXPECT_EQ(KeltoCameraCaptureCreate(0, 640, 480, 30, nullptr), nullptr) << "a device that cannot be opened";
}

TEST_F(CameraCaptureTest, FramesBecomeTexturesAndReadToMemoryBottomRowFirst)
{
    StartGame();
    CameraCaptureController* controller = KeltoCameraCaptureCreate(0, 300, 200, 30, &s_Frames);
    ASSERT_NE(controller, nullptr);
    // Width 300 selects the 352x288 preset, so a full frame is 352 * 288 * 4 = 405504 bytes. The
    // 0xEE filling makes a write by a refused read visible.
    std::vector<uint8_t> pixels(352 * 288 * 4, 0xEE);
    EXPECT_FALSE(KeltoCameraCaptureReadToMemory(controller, pixels.data(), 352, 288)) << "no frame yet";
    KeltoCameraCaptureStartRunning(controller);
    RunFor(0.1);
    // Pausing before the checks keeps the frame count and the last frame in step; the marker check
    // below works out the frame's index from the count.
    KeltoCameraCapturePause(controller);
    ASSERT_GE(s_Frames.count, 1);
    EXPECT_NE(s_Frames.lastTexture, 0) << "each frame arrives as a texture";
    EXPECT_TRUE(KeltoCameraCaptureFrameIsFlipped(controller));
    unsigned width = 0, height = 0;
    KeltoCameraCaptureFrameSize(controller, &width, &height);
    EXPECT_EQ(width, 352u);
    EXPECT_EQ(height, 288u);

    EXPECT_FALSE(KeltoCameraCaptureReadToMemory(controller, pixels.data(), 352, 289)) << "a size mismatch is refused";
    EXPECT_FALSE(KeltoCameraCaptureReadToMemory(controller, pixels.data(), 640, 480));
    EXPECT_EQ(pixels[0], 0xEE) << "and nothing is written";
    ASSERT_TRUE(KeltoCameraCaptureReadToMemory(controller, pixels.data(), 352, 288));
    const size_t row = 352 * 4;
    // The row number is stored in one byte, so row 287 reads as 287 - 256 = 31 and row 286 as 30.
    EXPECT_EQ(pixels[1], uint8_t(287)) << "first the frame's last row (green carries the row)";
    EXPECT_EQ(pixels[row + 1], uint8_t(286));
    const uint8_t* last = pixels.data() + 287 * row;
    EXPECT_EQ(last[1], 0) << "last the frame's first row";
    // Memory holds blue, green, red, alpha, so byte 0 is blue, which carries the marker on the
    // frame's first row. Frames are numbered from 0, hence count - 1 for the last one.
    EXPECT_EQ(last[0], Media::SyntheticFrameMarker(s_Frames.count - 1));
    EXPECT_EQ(last[2 + 4 * 5], 5) << "red carries the column, no padding between rows";

    const int framesBefore = s_Frames.count;
    RunFor(0.1);
    EXPECT_EQ(s_Frames.count, framesBefore) << "paused";
    KeltoCameraCaptureDestroy(controller);
}

// On an OpenGL ES 2.0 context a frame's texture holds the frame: read back
// through a framebuffer, every pixel is the camera's (red the column, green
// the row, blue the frame's marker on its first row and index plus column
// below), whether the context took the BGRA pixels as they are or swizzled.
TEST_F(CameraCaptureTest, AFrameReadsBackFromItsTextureOnGLES2)
{
    // Set before StartGame, since the rendering API is chosen while the game starts; the assertion
    // below confirms the choice.
    Engine().highestSupportedApi = kKeltoApiOpenGLES2;
    StartGame();
    ASSERT_EQ(KeltoSelectedRenderingAPI(), kKeltoApiOpenGLES2);
    CameraCaptureController* controller = KeltoCameraCaptureCreate(0, 300, 200, 30, &s_Frames);
    ASSERT_NE(controller, nullptr);
    KeltoCameraCaptureStartRunning(controller);
    RunFor(0.1);
    KeltoCameraCapturePause(controller);
    ASSERT_GE(s_Frames.count, 1);
    const GLuint texture = GLuint(s_Frames.lastTexture);
    ASSERT_TRUE(Gl().glIsTexture(texture));

    constexpr int kWidth = 352, kHeight = 288;
    GLuint framebuffer = 0;
    Gl().glGenFramebuffers(1, &framebuffer);
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
    // The index arithmetic below expects rows without padding. A row is 352 * 4 = 1408 bytes, and
    // alignment 1 keeps it tight at other widths too.
    Gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Gl().glDeleteFramebuffers(1, &framebuffer);
    // GL keeps an error until it is asked for, so this one check covers the calls since the last
    // query.
    ASSERT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));

    const int64_t index = s_Frames.count - 1;
    // Mismatches are counted and only the first is described, because a broken upload could
    // otherwise report 101376 pixels one by one.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            // Row 0 read from the framebuffer is the frame's first row, as the texture keeps the
            // camera's order. Values wrap at 256: with index 2, the pixel at x 300, y 5 must be
            // red 44, green 5, blue 46.
            const uint8_t blue = y == 0 ? Media::SyntheticFrameMarker(index) : uint8_t(index + x);
            if (p[0] == uint8_t(x) && p[1] == uint8_t(y) && p[2] == blue && p[3] == 255)
                continue;
            if (wrong++ == 0)
                first = std::to_string(x) + ", " + std::to_string(y) + " is " + std::to_string(p[0]) + " " +
                        std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
        }
    EXPECT_EQ(wrong, 0) << "pixels unlike the frame; the first at " << first;
    KeltoCameraCaptureDestroy(controller);
}

TEST(CameraRotation, FollowsOrientationAndCameraSide)
{
    struct Case
    {
        int orientation, back, front;
    };
    // Orientations 1 and 2 give both cameras the same angle, while 3 and 4 differ by 180 degrees
    // between back and front, so the two sides swap their values there.
    const Case cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CameraRotationForOrientation(c.orientation, false), c.back) << c.orientation;
        EXPECT_EQ(CameraRotationForOrientation(c.orientation, true), c.front) << c.orientation;
    }
}
