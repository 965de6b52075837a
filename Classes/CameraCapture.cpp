/*
 * Connects the engine's web camera calls to the platform's capture session. InstallWebCamCapture
 * hands the engine a table of functions that pass each controller around as an untyped pointer;
 * creating one picks a device by index, sets its frame rate and preset, and leaves the session
 * stopped until it is started. Each sample then reaches CaptureOutput, which turns it into a
 * texture, notes the frame's size and tells the engine through one callback shared by all
 * controllers, the controller's userData telling them apart. Pixels are copied out only on
 * request, from the image held by the sampling state.
 */
#include "Classes/CameraCapture.h"

#include "Classes/KeltoAppController.h"
#include "Classes/ShellConsole.h"

#include "Runtime/Audio/WebCamCapture.h"

#include "Platform/Media/CaptureDevice.h"
#include "Platform/Media/CaptureSession.h"
#include "Platform/Media/PixelBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
WebCamFrameCallback s_WebCamFrameCallback = nullptr;

// A preset and the frame width it stands for; the width alone decides the choice, the height asked
// for is ignored.
struct PresetRow
{
    int width;
    const char* preset;
};
const PresetRow kPresetRows[] = {
    {352, Media::kCaptureSessionPreset352x288},
    {640, Media::kCaptureSessionPreset640x480},
    {1280, Media::kCaptureSessionPreset1280x720},
    {1920, Media::kCaptureSessionPreset1920x1080},
};
} // namespace

// Frames that arrive while the callback is null still update the texture and size, but nobody is
// told of them.
void SetWebCamFrameCallback(WebCamFrameCallback callback) { s_WebCamFrameCallback = callback; }

CameraCaptureController::~CameraCaptureController() { Stop(); }

bool CameraCaptureController::InitCapture(const std::shared_ptr<Media::CaptureDevice>& device, int width, int height, float fps)
{
    // Only a refusal (2) stops here: a permission not yet decided (0) goes on to set up the
    // session.
    if (KeltoMediaAuthorizationStatus(1) == 2 || !device)
        return false;
    m_CaptureDevice = device;
    m_HasInput = device->GetDescription().opens;
    m_CaptureOutput = std::make_shared<Media::CaptureVideoDataOutput>();
    if (!m_CaptureOutput || !m_HasInput)
        return false;
    m_CaptureOutput->alwaysDiscardsLateVideoFrames = true;
    // A device that cannot be locked is not a failure: the capture goes on without any frame rate
    // set here.
    if (device->LockForConfiguration())
    {
        // The chosen range's own limits are set, not the exact rate asked for. Without a range the
        // output is limited instead, by whole frames per second: 30 gives 1/30, and a rate below 1
        // truncates to 0 and sets no limit.
        if (const Media::FrameRateRange* range = PickFrameRateRange(fps))
        {
            device->activeMinFrameDuration = range->minFrameDuration;
            device->activeMaxFrameDuration = range->maxFrameDuration;
        }
        else if (static_cast<int32_t>(fps) > 0)
            m_CaptureOutput->minFrameDuration = Media::MakeMediaTime(1, static_cast<int32_t>(fps));
        device->UnlockForConfiguration();
    }
    // The delegate holds a bare this, so the session has to be stopped and the output dropped
    // before the controller goes; Stop, called by the destructor, does both.
    m_CaptureOutput->delegate = [this](const Media::SampleBuffer& sample) { CaptureOutput(sample); };
    m_CaptureOutput->pixelFormat = Media::kPixelFormat32BGRA;
    m_CaptureSession = std::make_unique<Media::CaptureSession>();
    m_CaptureSession->AddInput(device);
    m_CaptureSession->AddOutput(m_CaptureOutput);
    // The session must exist by now, since PickPresetFromWidth asks it which presets it accepts;
    // with no session it would take the nearest width unasked.
    m_CaptureSession->SetSessionPreset(PickPresetFromWidth(width, height));
    CMVideoSampling_Initialize(&m_VideoSampling);
    m_Width = m_Height = 0;
    return true;
}

void CameraCaptureController::Start()
{
    if (m_CaptureSession)
        m_CaptureSession->StartRunning();
}

// Keeps the session with its input and output, so Start can resume it; after Stop, Start does
// nothing until InitCapture has run again.
void CameraCaptureController::Pause()
{
    if (m_CaptureSession)
        m_CaptureSession->StopRunning();
}

// Stops the session before its input and output are removed. KeltoCameraCaptureDestroy gets here
// twice, by its own call and through the destructor; the second pass finds no session.
void CameraCaptureController::Stop()
{
    if (m_CaptureSession)
    {
        m_CaptureSession->StopRunning();
        m_CaptureSession->RemoveInput();
        m_CaptureSession->RemoveOutput();
    }
    m_CaptureDevice.reset();
    m_HasInput = false;
    m_CaptureOutput.reset();
    m_CaptureSession.reset();
    CMVideoSampling_Uninitialize(&m_VideoSampling);
}

std::string CameraCaptureController::PickPresetFromWidth(int width, int) const
{
    const PresetRow* best = nullptr;
    // Far below any real width, so the first accepted row wins: for 640 the starting distance is
    // 10640.
    int bestWidth = -10000;
    for (const PresetRow& row : kPresetRows)
    {
        // Strictly nearer, so a tie keeps the earlier, smaller row: 960 is 320 away from both 640
        // and 1280 and gets 640.
        const bool nearer = std::abs(width - row.width) < std::abs(width - bestWidth);
        if (nearer && (!m_CaptureSession || m_CaptureSession->CanSetSessionPreset(row.preset)))
        {
            best = &row;
            bestWidth = row.width;
        }
    }
    KELTO_SHELL_ASSERT(best, "Cannot pick capture preset");
    return best ? best->preset : Media::kCaptureSessionPresetHigh;
}

// Returns a pointer into the device's own list, or null when there is no active format or the list
// is empty.
const Media::FrameRateRange* CameraCaptureController::PickFrameRateRange(float rate) const
{
    if (!m_CaptureDevice || !m_CaptureDevice->HasActiveFormat())
        return nullptr;
    const std::vector<Media::FrameRateRange>& ranges = m_CaptureDevice->GetSupportedFrameRateRanges();
    const Media::FrameRateRange* best = nullptr;
    double bestDistance = 0;
    for (const Media::FrameRateRange& range : ranges)
    {
        // The rate clamped to this range, so a range that contains it has distance 0. For 30, a
        // range of 5 to 20 yields 20 and distance 10, while 15 to 60 yields 30 and wins; among
        // equals the first stays.
        double candidate = range.minFrameRate;
        if (rate > range.maxFrameRate)
            candidate = range.maxFrameRate;
        else if (rate > range.minFrameRate)
            candidate = rate;
        const double distance = std::fabs(rate - candidate);
        if (!best || distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    KELTO_SHELL_ASSERT(best, "Cannot pick frame rate range");
    return best ? best : (ranges.empty() ? nullptr : &ranges.front());
}

void CameraCaptureController::CaptureOutput(const Media::SampleBuffer& sample)
{
    size_t width = 0, height = 0;
    const intptr_t texture = CMVideoSampling_SampleBuffer(&m_VideoSampling, &sample, &width, &height);
    // A sample without an image keeps the last known size. The size is stored before the callback,
    // which may ask for it.
    if (sample.image)
        m_Width = width, m_Height = height;
    if (s_WebCamFrameCallback)
        s_WebCamFrameCallback(texture, userData);
}

// The order of the calls matters: a device's position here is the index KeltoCameraCaptureCreate
// expects. The visitor should copy the name, counting on the pointer only during the call.
void KeltoEnumerateVideoDevices(void* userData, VideoDeviceCallback callback)
{
    if (!callback)
        return;
    for (const auto& device : Media::CaptureDevice::VideoDevices())
        callback(userData, device->GetName().c_str(), device->GetPosition() == Media::CapturePosition::Front ? 1 : 0);
}

// The caller owns the result and gives it back through KeltoCameraCaptureDestroy; null means a bad
// index or a failed set-up.
CameraCaptureController* KeltoCameraCaptureCreate(int deviceIndex, int width, int height, float frameRate, void* userData)
{
    const auto& devices = Media::CaptureDevice::VideoDevices();
    // The engine's index comes from a script: one past the list is refused.
    if (deviceIndex < 0 || static_cast<size_t>(deviceIndex) >= devices.size())
        return nullptr;
    auto controller = std::make_unique<CameraCaptureController>();
    if (!controller->InitCapture(devices[deviceIndex], width, height, frameRate))
        return nullptr;
    // Set before the caller can start the session, so the first frame already carries it.
    controller->userData = userData;
    return controller.release();
}

void KeltoCameraCaptureStartRunning(CameraCaptureController* controller)
{
    if (controller)
        controller->Start();
}

void KeltoCameraCapturePause(CameraCaptureController* controller)
{
    if (controller)
        controller->Pause();
}

void KeltoCameraCaptureDestroy(CameraCaptureController* controller)
{
    if (!controller)
        return;
    controller->Stop();
    delete controller;
}

// Gives 0 by 0 for a null controller and until the first image arrives; both output pointers must
// be valid.
void KeltoCameraCaptureFrameSize(const CameraCaptureController* controller, unsigned* width, unsigned* height)
{
    *width = controller ? static_cast<unsigned>(controller->GetWidth()) : 0;
    *height = controller ? static_cast<unsigned>(controller->GetHeight()) : 0;
}

// Writes width * height * 4 bytes, tightly packed and bottom row first, and returns false without
// touching the destination when there is no matching frame.
bool KeltoCameraCaptureReadToMemory(const CameraCaptureController* controller, void* destination, int width, int height)
{
    // The copy is sized by the caller's numbers: any other size than the
    // frame's would read or write past one of the two buffers.
    if (!controller || !destination || width <= 0 || height <= 0 || uint64_t(width) != controller->GetWidth() ||
        uint64_t(height) != controller->GetHeight())
        return false;
    // The held image is checked too, since the copy reads from it and not from the recorded size.
    const std::shared_ptr<Media::PixelBuffer>& image = controller->GetVideoSampling().cvImageBuffer;
    if (!image || image->GetWidth() != size_t(width) || image->GetHeight() != size_t(height))
        return false;
    image->LockReadOnly();
    const size_t rowBytes = image->GetBytesPerRow();
    // One plain copy, padding included, keeps the lock short; the rows are reordered after it is
    // released.
    std::vector<uint8_t> copy(rowBytes * size_t(height));
    std::memcpy(copy.data(), image->GetBaseAddress(), copy.size());
    image->Unlock();
    // Four bytes a pixel, matching the BGRA format set in InitCapture. Source rows may be longer,
    // so each is copied alone: at height 480, output row 0 comes from source row 479.
    const size_t packed = size_t(width) * 4;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int i = 0; i < height; ++i)
        std::memcpy(out + size_t(i) * packed, copy.data() + size_t(height - 1 - i) * rowBytes, packed);
    return true;
}

int KeltoCameraCaptureVideoRotationDeg(const CameraCaptureController* controller)
{
    const bool front = controller && controller->GetCaptureDevice() &&
                       controller->GetCaptureDevice()->GetPosition() == Media::CapturePosition::Front;
    return CameraRotationForOrientation(KeltoCurrentOrientation(), front);
}

// Facing matters only for orientations 3 and 4, where front and back differ by half a turn: 3
// gives 180 for a front camera and 0 for a back one. Unlisted orientations give 0.
int CameraRotationForOrientation(int orientation, bool front)
{
    switch (orientation)
    {
    case 1: return 90;
    case 2: return 270;
    case 3: return front ? 180 : 0;
    case 4: return front ? 0 : 180;
    default: return 0;
    }
}

bool KeltoCameraCaptureFrameIsFlipped(const CameraCaptureController* controller)
{
    return controller && IsCVTextureFlipped(controller->GetVideoSampling().cvTextureCacheTexture);
}

// Takes 1 for video and 2 for audio; any other kind counts as refused without asking the platform.
// Returns 0 for undecided, 1 for granted and 2 for every other status.
int KeltoMediaAuthorizationStatus(int kind)
{
    if (kind != 1 && kind != 2)
        return 2;
    switch (Media::CaptureDevice::GetAuthorizationStatus(kind == 1 ? Media::MediaKind::Video : Media::MediaKind::Audio))
    {
    case Media::AuthorizationStatus::NotDetermined: return 0;
    case Media::AuthorizationStatus::Authorized: return 1;
    default: return 2;
    }
}

void InstallWebCamCapture()
{
    WebCamCaptureCalls calls;
    calls.enumerateDevices = [](void* userData, WebCamDeviceVisitor visit) {
        KeltoEnumerateVideoDevices(userData, visit);
    };
    // The pointer leaves here as a CameraCaptureController, the type the other entries cast it
    // back to; both sides must change together.
    calls.create = [](int deviceIndex, int width, int height, float frameRate, void* userData) -> void* {
        return KeltoCameraCaptureCreate(deviceIndex, width, height, frameRate, userData);
    };
    calls.startRunning = [](void* controller) {
        KeltoCameraCaptureStartRunning(static_cast<CameraCaptureController*>(controller));
    };
    calls.pause = [](void* controller) { KeltoCameraCapturePause(static_cast<CameraCaptureController*>(controller)); };
    calls.destroy = [](void* controller) {
        KeltoCameraCaptureDestroy(static_cast<CameraCaptureController*>(controller));
    };
    calls.frameSize = [](const void* controller, unsigned* width, unsigned* height) {
        KeltoCameraCaptureFrameSize(static_cast<const CameraCaptureController*>(controller), width, height);
    };
    calls.readToMemory = [](const void* controller, void* destination, int width, int height) {
        return KeltoCameraCaptureReadToMemory(static_cast<const CameraCaptureController*>(controller), destination,
                                              width, height);
    };
    calls.rotationDegrees = [](const void* controller) {
        return KeltoCameraCaptureVideoRotationDeg(static_cast<const CameraCaptureController*>(controller));
    };
    calls.frameIsFlipped = [](const void* controller) {
        return KeltoCameraCaptureFrameIsFlipped(static_cast<const CameraCaptureController*>(controller));
    };
    calls.textureCacheSupported = [] { return CanUseCVTextureCache(); };
    SetWebCamCaptureCalls(calls);
    SetWebCamFrameCallback(&WebCamFrameArrived);
}
