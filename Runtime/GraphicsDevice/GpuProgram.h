#pragma once
// Base of every compiled GPU program a device makes (GfxDevice::CreateGpuProgram)
// and destroys (GfxDevice::DestroyGpuProgram, through the virtual destructor).

#include <cstdint>

class GpuProgram
{
public:
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // The back end's program kind (6: a GLSL program on OpenGL ES).
    int32_t GetKind() const { return m_Kind; }
    // False once the program was found unusable on this device.
    bool IsSupported() const { return !m_NotSupported; }
    void SetNotSupported() { m_NotSupported = true; }

protected:
    explicit GpuProgram(int32_t kind) : m_Kind(kind) {}

private:
    int32_t m_Kind;
    bool m_NotSupported = false;
};
