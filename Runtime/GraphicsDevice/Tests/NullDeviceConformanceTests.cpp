// The render-state conformance suite on the recording null device.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/Testing/RenderStateConformance.h"

namespace
{
// Answers the suite's state questions from the same device the suite drives, so they reflect the
// calls it has just made.
class NullDeviceHost : public GfxDeviceTestHost
{
public:
    GfxDevice& GetDevice() override { return m_Device; }
    bool IsDepthTestEnabled() override { return m_Device.IsDepthTestEnabled(); }
    uint64_t GetStateApplyCount() override { return m_Device.GetStateApplyCount(); }

private:
    // Held by value, so the reference from GetDevice is valid only while the host lives.
    RecordingNullGfxDevice m_Device;
};

// Makes a new host on each call, with no state carried over.
std::unique_ptr<GfxDeviceTestHost> MakeNullDeviceHost(std::string&)
{
    return std::make_unique<NullDeviceHost>();
}
} // namespace

INSTANTIATE_TEST_SUITE_P(NullDevice, RenderStateConformance,
                         ::testing::Values(GfxDeviceTestTarget{"RecordingNullGfxDevice", &MakeNullDeviceHost}),
                         RenderStateConformanceName);
