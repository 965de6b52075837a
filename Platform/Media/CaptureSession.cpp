/*
 * Turns a repeating timer on the main run loop into camera frames. StartRunning picks the interval
 * and adds the timer, and each firing calls Deliver, which sizes, draws and numbers one frame and
 * passes it to the output's delegate. The timer id doubles as the running flag, so 0 means
 * stopped.
 */
#include "Platform/Media/CaptureSession.h"

#include "Platform/Media/CaptureDevice.h"

#include "Platform/ShellKit/RunLoop.h"

#include <cstring>

namespace Media
{
const char kCaptureSessionPreset352x288[] = "AVCaptureSessionPreset352x288";
const char kCaptureSessionPreset640x480[] = "AVCaptureSessionPreset640x480";
const char kCaptureSessionPreset1280x720[] = "AVCaptureSessionPreset1280x720";
const char kCaptureSessionPreset1920x1080[] = "AVCaptureSessionPreset1920x1080";
const char kCaptureSessionPresetHigh[] = "AVCaptureSessionPresetHigh";

namespace
{
struct PresetSize
{
    const char* name;
    int width, height;
};
const PresetSize kPresetSizes[] = {
    {kCaptureSessionPreset352x288, 352, 288},
    {kCaptureSessionPreset640x480, 640, 480},
    {kCaptureSessionPreset1280x720, 1280, 720},
    {kCaptureSessionPreset1920x1080, 1920, 1080},
};

// Null for unknown names and for High, which has no fixed size; callers handle High themselves.
const PresetSize* FindPreset(const std::string& name)
{
    for (const PresetSize& preset : kPresetSizes)
        if (name == preset.name)
            return &preset;
    return nullptr;
}
} // namespace

// The timer's callback holds a plain pointer to this session, so it has to be cancelled before the
// object goes away.
CaptureSession::~CaptureSession() { StopRunning(); }

bool CaptureSession::CanSetSessionPreset(const std::string& preset) const
{
    if (preset == kCaptureSessionPresetHigh)
        return true;
    const PresetSize* size = FindPreset(preset);
    if (!size)
        return false;
    if (!m_Device)
        return true;
    const CaptureDeviceDescription& d = m_Device->GetDescription();
    return size->width <= d.maxWidth && size->height <= d.maxHeight;
}

void CaptureSession::StartRunning()
{
    // Does nothing when already running or when the input or output is missing; IsRunning() tells
    // the caller which state resulted.
    if (m_Timer || !m_Device || !m_Output)
        return;
    // The interval is chosen once here, so a frame duration changed while running takes effect
    // only after a stop and a new start.
    double interval = 1.0 / 30;
    if (m_Device->activeMinFrameDuration.IsValid())
        interval = m_Device->activeMinFrameDuration.Seconds();
    else if (m_Output->minFrameDuration.IsValid())
        interval = m_Output->minFrameDuration.Seconds();
    ShellKit::RunLoop& loop = ShellKit::RunLoop::Main();
    // The first frame comes one interval after the start, not at once.
    m_Timer = loop.AddTimer(loop.Now() + interval, interval, [this] { Deliver(); });
}

void CaptureSession::StopRunning()
{
    if (m_Timer)
        ShellKit::RunLoop::Main().CancelTimer(m_Timer);
    m_Timer = 0;
}

void CaptureSession::Deliver()
{
    // Input and output can be removed while the timer runs; such ticks are dropped without using
    // up a frame number.
    if (!m_Device || !m_Output || !m_Output->delegate)
        return;
    // The camera's largest size serves High and any name not in the table: 1920 x 1080 for the
    // default back camera.
    int width = m_Device->GetDescription().maxWidth, height = m_Device->GetDescription().maxHeight;
    if (const PresetSize* size = FindPreset(m_Preset))
        width = size->width, height = size->height;
    SampleBuffer sample;
    sample.image = PixelBuffer::Create(width, height);
    if (sample.image)
        FillSyntheticFrame(*sample.image, m_Frame);
    sample.presentationTime = MakeMediaTime(m_Frame, 600);
    // Stopping does not reset the counter, so a restarted session carries on with the next number.
    ++m_Frame;
    // The delegate may stop the session: keep the output alive for the call.
    const std::shared_ptr<CaptureVideoDataOutput> output = m_Output;
    output->delegate(sample);
}
} // namespace Media
