#pragma once
// The fixture of the OpenGL ES 3.0 device tests (GlesDeviceTestFixture.h on
// API 3).

#include "GlesDeviceTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"

class GfxDeviceGLES30Test : public GlesDeviceTest
{
protected:
    void TearDown() override
    {
        m_Device = nullptr;
        GlesDeviceTest::TearDown();
    }
    // The device on a fresh context with its display current; false after a
    // skip or failure (the test returns then).
    bool MakeDevice()
    {
        m_Device = static_cast<GfxDeviceGLES30*>(StartDevice(3));
        return m_Device != nullptr;
    }
    GfxDeviceGLES30& Device() { return *m_Device; }

    GfxDeviceGLES30* m_Device = nullptr;
};
