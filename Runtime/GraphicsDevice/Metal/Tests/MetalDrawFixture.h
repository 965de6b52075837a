#pragma once
// A Metal device inside a frame, with translated programs and their
// parameter lists, for the draw-path tests; checks for leaked fake objects.

#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class MetalDrawTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GfxDeviceMetal& Device() { return *m_Shell->Device(); }
    Mtl::RenderCommandEncoder* Encoder() const;
    // Binds the translated programs: the vertex list places the MVP matrix at
    // 0 and "_Offset" (a float) at 64; the fragment list "_Color" at 0.
    void BindPrograms(const ChannelBindings* bindings, const uint8_t* vertexValues, const uint8_t* fragmentValues);
    // The bytes of a uniform block bound at index 0 of a stage.
    std::vector<uint8_t> BoundUniforms(int stage, size_t bytes) const;
    size_t BoundUniformOffset(int stage) const;

    std::unique_ptr<MetalTestShell> m_Shell;
    std::unique_ptr<GpuProgramMetal> m_Vertex;
    std::unique_ptr<GpuProgramMetal> m_Fragment;
    GpuProgramParameters m_VertexParams;
    GpuProgramParameters m_FragmentParams;

private:
    size_t m_LiveBefore = 0;
};
