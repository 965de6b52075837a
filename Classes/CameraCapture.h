#pragma once
// Camera capture for the engine's web-camera texture: the video capture
// devices, one capture session per texture with the preset and frame-rate
// range closest to the request, every frame turned into a texture
// (CMVideoSampling) and handed to the engine, the last frame copied to
// memory on request, the picture's rotation for the screen orientation and
// the user's permission for camera and microphone.
//
// A controller returned by KeltoCameraCaptureCreate belongs to the caller
// until KeltoCameraCaptureDestroy.
//
// Threads: main thread only; frames arrive on the main queue.

#include "Classes/VideoSampling.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Media
{
class CaptureDevice;
class CaptureSession;
struct CaptureVideoDataOutput;
struct FrameRateRange;
struct SampleBuffer;
} // namespace Media

// The engine's side: one call per delivered frame with its native texture.
using WebCamFrameCallback = void (*)(intptr_t texture, void* userData);
void SetWebCamFrameCallback(WebCamFrameCallback callback);

class CameraCaptureController
{
public:
    CameraCaptureController() = default;
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    bool InitCapture(const std::shared_ptr<Media::CaptureDevice>& device, int width, int height, float fps);
    void Start();
    void Pause();
    void Stop();
    // The preset of the row nearest to width; "Cannot pick capture preset"
    // and the High preset when the session takes none.
    std::string PickPresetFromWidth(int width, int height) const;
    // The range nearest to the rate; null without an active format;
    // "Cannot pick frame rate range" and the first range when none fits.
    const Media::FrameRateRange* PickFrameRateRange(float rate) const;
    void CaptureOutput(const Media::SampleBuffer& sample);

    const std::shared_ptr<Media::CaptureDevice>& GetCaptureDevice() const { return m_CaptureDevice; }
    Media::CaptureSession* GetCaptureSession() const { return m_CaptureSession.get(); }
    const CMVideoSampling& GetVideoSampling() const { return m_VideoSampling; }
    uint64_t GetWidth() const { return m_Width; }
    uint64_t GetHeight() const { return m_Height; }
    void* userData = nullptr;

private:
    std::shared_ptr<Media::CaptureDevice> m_CaptureDevice;
    std::unique_ptr<Media::CaptureSession> m_CaptureSession;
    bool m_HasInput = false;
    std::shared_ptr<Media::CaptureVideoDataOutput> m_CaptureOutput;
    CMVideoSampling m_VideoSampling;
    uint64_t m_Width = 0, m_Height = 0;
};

// Hands the calls below and the frame callback to the engine's web-camera
// texture (at shell start-up).
void InstallWebCamCapture();

// The engine's entries.
using VideoDeviceCallback = void (*)(void* userData, const char* name, int frontFacing);
void KeltoEnumerateVideoDevices(void* userData, VideoDeviceCallback callback);
// Null for an index that names no device, a refused camera or a device that
// cannot be opened.
CameraCaptureController* KeltoCameraCaptureCreate(int deviceIndex, int width, int height, float frameRate, void* userData);
void KeltoCameraCaptureStartRunning(CameraCaptureController* controller);
void KeltoCameraCapturePause(CameraCaptureController* controller);
void KeltoCameraCaptureDestroy(CameraCaptureController* controller);
void KeltoCameraCaptureFrameSize(const CameraCaptureController* controller, unsigned* width, unsigned* height);
// Copies the last frame, bottom row first, into width * height * 4 bytes.
// Refused (false, destination untouched) when the size is not the last
// frame's or there is no frame.
bool KeltoCameraCaptureReadToMemory(const CameraCaptureController* controller, void* destination, int width, int height);
int KeltoCameraCaptureVideoRotationDeg(const CameraCaptureController* controller);
// The rotation for a screen orientation (1-4; others 0) and camera side.
int CameraRotationForOrientation(int orientation, bool front);
bool KeltoCameraCaptureFrameIsFlipped(const CameraCaptureController* controller);
// 0 not determined, 1 authorized, 2 denied or restricted; kind 1 camera,
// 2 microphone, others 2.
int KeltoMediaAuthorizationStatus(int kind);
