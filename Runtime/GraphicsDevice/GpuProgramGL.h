#pragma once
// GpuProgramGL: the base of the GLES devices' programs; it keeps the
// program's source text (without its header).

#include "Runtime/GraphicsDevice/GpuProgram.h"

#include <string>

class GpuProgramGL : public GpuProgram
{
public:
    GpuProgramGL() = default;
    ~GpuProgramGL() override;

    const std::string& GetSourceText() const { return m_SourceText; }

protected:
    std::string m_SourceText;
    uint32_t m_ReservedWords[2] = {0, 0};
};
