#pragma once
// CaptureDevice: a virtual camera. The kit has a list of them (by default a
// back camera up to 1920 x 1080 and a front camera up to 1280 x 720, each
// with frame-rate ranges [2, 30] and [2, 60]); tests replace the list. The
// user's permission per media kind is the kit's answer too.
//
// Threads: main thread only.

#include "Platform/Media/MediaTime.h"

#include <memory>
#include <string>
#include <vector>

namespace Media
{
enum class CapturePosition
{
    Unspecified = 0,
    Back = 1,
    Front = 2,
};

struct FrameRateRange
{
    double minFrameRate, maxFrameRate;
    MediaTime minFrameDuration, maxFrameDuration; // 1 / max, 1 / min
};
FrameRateRange MakeFrameRateRange(int minRate, int maxRate);

enum class MediaKind
{
    Video = 1,
    Audio = 2,
};

enum class AuthorizationStatus
{
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

struct CaptureDeviceDescription
{
    std::string name;
    CapturePosition position = CapturePosition::Back;
    int maxWidth = 1920, maxHeight = 1080; // largest preset it takes
    std::vector<FrameRateRange> frameRateRanges;
    bool hasActiveFormat = true;
    bool lockable = true; // can be locked for configuration
    bool opens = true;    // a device input can be made
};

class CaptureDevice
{
public:
    explicit CaptureDevice(CaptureDeviceDescription description);

    // The video capture devices, in the platform's order.
    static const std::vector<std::shared_ptr<CaptureDevice>>& VideoDevices();
    // Replaces the list (tests); an empty list means no camera.
    static void SetVideoDevices(std::vector<CaptureDeviceDescription> devices);
    // Back to the default two cameras.
    static void ResetVideoDevices();

    static AuthorizationStatus GetAuthorizationStatus(MediaKind kind);
    static void SetAuthorizationStatus(MediaKind kind, AuthorizationStatus status);

    const CaptureDeviceDescription& GetDescription() const { return m_Description; }
    const std::string& GetName() const { return m_Description.name; }
    CapturePosition GetPosition() const { return m_Description.position; }
    bool HasActiveFormat() const { return m_Description.hasActiveFormat; }
    const std::vector<FrameRateRange>& GetSupportedFrameRateRanges() const { return m_Description.frameRateRanges; }

    bool LockForConfiguration();
    void UnlockForConfiguration() { m_Locked = false; }
    bool IsLocked() const { return m_Locked; }
    // Invalid (not set) until configured.
    MediaTime activeMinFrameDuration;
    MediaTime activeMaxFrameDuration;

private:
    CaptureDeviceDescription m_Description;
    bool m_Locked = false;
};
} // namespace Media
