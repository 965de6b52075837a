#pragma once
// The render-state conformance suite every device back end runs: equal
// descriptions share one state object, any single field makes another, a
// depth function of 0 switches the depth test off, and setting the current
// object again applies nothing until InvalidateState.
//
// A back end's test program links kelto_gfxdevice_conformance and adds
//   INSTANTIATE_TEST_SUITE_P(MyBackEnd, RenderStateConformance,
//                            ::testing::Values(GfxDeviceTestTarget{"MyBackEnd", &MakeMyHost}),
//                            RenderStateConformanceName);
// When the host cannot be made the tests skip with its reason, and fail
// instead when the environment has CI=true.

#include "Runtime/GraphicsDevice/Testing/GfxDeviceTestHost.h"

#include <gtest/gtest.h>

class RenderStateConformance : public ::testing::TestWithParam<GfxDeviceTestTarget>
{
protected:
    void SetUp() override;
    void TearDown() override;

    GfxDevice& Device() { return m_Host->GetDevice(); }
    GfxDeviceTestHost& Host() { return *m_Host; }

private:
    std::unique_ptr<GfxDeviceTestHost> m_Host;
};

// Names the instantiated tests after the target.
std::string RenderStateConformanceName(const ::testing::TestParamInfo<GfxDeviceTestTarget>& info);
