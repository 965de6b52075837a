#pragma once
// The fixture of the OpenGL ES 2.0 device tests (GlesDeviceTestFixture.h on
// API 2), with the fixed-function set-up and program linking they share.

#include "GlesDeviceTestFixture.h"
#include "GlesSupportTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"

class GfxDeviceGLES20Test : public GlesDeviceTest
{
protected:
    void TearDown() override
    {
        m_Device = nullptr;
        GlesDeviceTest::TearDown();
    }
    // The device on a fresh context with its display bound (its pending
    // clear done); false after a skip or failure (the test returns then).
    bool MakeDevice()
    {
        m_Device = static_cast<GfxDeviceGLES20*>(StartDevice(2));
        return m_Device != nullptr;
    }
    GfxDeviceGLES20& Device() { return *m_Device; }
    // The device's fixed-function path as a pass without textures sets it:
    // no program, no texture stages, unlit, identity transforms (clip space
    // is the target).
    void UseFixedFunction();
    // A program linked from two sources with the attributes bound to
    // locations 0, 1, ... in order; 0 after a failure (reported).
    static unsigned LinkProgram(const char* vertexSource, const char* fragmentSource,
                                std::initializer_list<const char*> attributes);

    GfxDeviceGLES20* m_Device = nullptr;
};
