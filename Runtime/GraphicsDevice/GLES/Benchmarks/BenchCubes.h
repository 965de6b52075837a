/*
 * Builds cube vertices and indices on the CPU, then copies their layout and pointers into a new
 * device buffer's descriptions.
 */
#pragma once
// The coloured cubes the GLES benchmarks draw: 24 vertices each (position and
// colour), one index list for all, one device buffer per cube.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <cstdint>
#include <vector>

struct BenchCubeVertex
{
    float position[3];
    uint8_t colour[4];
};

// Bits 0, 1 and 2 of i choose the x, y and z side, so i = 5 gives (0.5, -0.5, 0.5) and the corners
// repeat every eight vertices.
inline std::vector<BenchCubeVertex> BenchCubeVertices(int seed)
{
    std::vector<BenchCubeVertex> vertices;
    for (int i = 0; i < 24; ++i)
        vertices.push_back({{float(i % 2) - 0.5f, float(i / 2 % 2) - 0.5f, float(i / 4 % 2) - 0.5f},
                            {uint8_t(seed * 13), uint8_t(i * 10), 200, 255}});
    return vertices;
}

inline std::vector<uint16_t> BenchCubeIndices()
{
    std::vector<uint16_t> indices;
    // Each face uses its own four vertices: face 5 gives 20, 21, 22, 20, 22, 23, which makes 36
    // indices in all.
    for (uint16_t face = 0; face < 6; ++face)
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(face * 4 + i));
    return indices;
}

inline VBO* MakeBenchCubeVBO(GfxDevice& device, const std::vector<BenchCubeVertex>& vertices,
                             const std::vector<uint16_t>& indices)
{
    VertexBufferData data;
    // The literal offsets must follow BenchCubeVertex: colour starts at byte 12, after three
    // 4-byte floats.
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(BenchCubeVertex);
    data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    data.bufferSize = uint32_t(vertices.size() * sizeof(BenchCubeVertex));
    data.vertexCount = uint32_t(vertices.size());
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexData(data);
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = uint32_t(indices.size());
    vbo->SetIndexData(indexData);
    return vbo;
}
