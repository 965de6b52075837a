#pragma once
// How a shared device test suite reaches a back end: each back end's test
// program gives a factory that makes a fresh device with whatever it needs
// (a GL context, a fake Metal device), kept alive by the host, and answers
// the few questions the suite cannot ask through the device interface.

#include <cstdint>
#include <memory>
#include <string>

class GfxDevice;

class GfxDeviceTestHost
{
public:
    virtual ~GfxDeviceTestHost() = default;

    virtual GfxDevice& GetDevice() = 0;
    // Whether the GPU (or its stand-in) has depth testing on, as the device
    // last applied it.
    virtual bool IsDepthTestEnabled() = 0;
    // A count that grows with every piece of state the device sends to the
    // GPU (recorded GL calls, encoder calls); equal before and after a call
    // that applied nothing.
    virtual uint64_t GetStateApplyCount() = 0;
};

// One back end under test. make returns null, with skipReason set, when the
// environment cannot host the device (no EGL display, say).
struct GfxDeviceTestTarget
{
    const char* name;
    std::unique_ptr<GfxDeviceTestHost> (*make)(std::string& skipReason);
};
