#pragma once
// CaptureSession: one camera input and one video data output. While
// running, the main run loop delivers a frame of the preset's size to the
// output's delegate every frame duration (the device's active minimum frame
// duration, else the output's minimum, else 1/30 s). Frames are
// FillSyntheticFrame's, numbered from 0 per session.
//
// Threads: main thread only; the delegate is called on the main queue.

#include "Platform/Media/MediaTime.h"
#include "Platform/Media/PixelBuffer.h"

#include <functional>
#include <memory>
#include <string>

namespace Media
{
class CaptureDevice;

// Preset names; each but High names its frame size.
extern const char kCaptureSessionPreset352x288[];
extern const char kCaptureSessionPreset640x480[];
extern const char kCaptureSessionPreset1280x720[];
extern const char kCaptureSessionPreset1920x1080[];
extern const char kCaptureSessionPresetHigh[];

struct CaptureVideoDataOutput
{
    bool alwaysDiscardsLateVideoFrames = false;
    MediaTime minFrameDuration; // invalid: not set
    uint32_t pixelFormat = 0;   // four-character code; "BGRA" only
    std::function<void(const SampleBuffer&)> delegate;
};

class CaptureSession
{
public:
    CaptureSession() = default;
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void AddInput(std::shared_ptr<CaptureDevice> device) { m_Device = std::move(device); }
    void RemoveInput() { m_Device.reset(); }
    void AddOutput(std::shared_ptr<CaptureVideoDataOutput> output) { m_Output = std::move(output); }
    void RemoveOutput() { m_Output.reset(); }

    // Whether the input's camera takes the preset (every preset without an
    // input: the session's own list).
    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& GetSessionPreset() const { return m_Preset; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Timer != 0; }

private:
    void Deliver();

    std::shared_ptr<CaptureDevice> m_Device;
    std::shared_ptr<CaptureVideoDataOutput> m_Output;
    std::string m_Preset = kCaptureSessionPresetHigh;
    uint64_t m_Timer = 0;
    int64_t m_Frame = 0;
};

// The four-character code of 32-bit BGRA.
constexpr uint32_t kPixelFormat32BGRA = ('B' << 24) | ('G' << 16) | ('R' << 8) | 'A';
} // namespace Media
