/*
 * Keeps one process-wide list of virtual cameras and one permission per media kind. The list is
 * built from the defaults on first use unless SetVideoDevices has filled it, and ResetVideoDevices
 * returns to that unbuilt state.
 */
#include "Platform/Media/CaptureDevice.h"

namespace Media
{
namespace
{
std::vector<std::shared_ptr<CaptureDevice>> s_Devices;
// Separate from s_Devices being empty, so that a list deliberately set to empty is not refilled
// with the default cameras.
bool s_DevicesMade = false;
// Index 0 is video and index 1 is audio.
AuthorizationStatus s_Authorization[2] = {AuthorizationStatus::Authorized, AuthorizationStatus::Authorized};

std::vector<CaptureDeviceDescription> DefaultCameras()
{
    CaptureDeviceDescription back{"Back Camera", CapturePosition::Back, 1920, 1080, {}, true, true, true};
    back.frameRateRanges = {MakeFrameRateRange(2, 30), MakeFrameRateRange(2, 60)};
    CaptureDeviceDescription front{"Front Camera", CapturePosition::Front, 1280, 720, {}, true, true, true};
    front.frameRateRanges = {MakeFrameRateRange(2, 30)};
    return {back, front};
}
} // namespace

FrameRateRange MakeFrameRateRange(int minRate, int maxRate)
{
    // Rates and durations run opposite ways: for 2 to 30 the shortest frame lasts 1/30 s and the
    // longest 1/2 s.
    return FrameRateRange{double(minRate), double(maxRate), MakeMediaTime(1, maxRate), MakeMediaTime(1, minRate)};
}

CaptureDevice::CaptureDevice(CaptureDeviceDescription description) : m_Description(std::move(description)) {}

const std::vector<std::shared_ptr<CaptureDevice>>& CaptureDevice::VideoDevices()
{
    if (!s_DevicesMade)
        SetVideoDevices(DefaultCameras());
    return s_Devices;
}

void CaptureDevice::SetVideoDevices(std::vector<CaptureDeviceDescription> devices)
{
    // The vector is refilled in place, so a reference from VideoDevices() sees the new list, but
    // iterators into it become invalid.
    s_Devices.clear();
    for (auto& description : devices)
        s_Devices.push_back(std::make_shared<CaptureDevice>(std::move(description)));
    s_DevicesMade = true;
}

void CaptureDevice::ResetVideoDevices()
{
    s_Devices.clear();
    s_DevicesMade = false;
    s_Authorization[0] = s_Authorization[1] = AuthorizationStatus::Authorized;
}

AuthorizationStatus CaptureDevice::GetAuthorizationStatus(MediaKind kind)
{
    return s_Authorization[kind == MediaKind::Audio ? 1 : 0];
}

void CaptureDevice::SetAuthorizationStatus(MediaKind kind, AuthorizationStatus status)
{
    s_Authorization[kind == MediaKind::Audio ? 1 : 0] = status;
}

bool CaptureDevice::LockForConfiguration()
{
    // The lock is a flag and not a count: locking twice succeeds, and a single unlock releases it.
    if (!m_Description.lockable)
        return false;
    m_Locked = true;
    return true;
}
} // namespace Media
