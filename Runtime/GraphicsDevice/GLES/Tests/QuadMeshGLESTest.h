#pragma once
// The quads the GLES device tests draw: 0.5 x 0.5 around the origin, their
// channels in one stream at the offsets of a layout, in one vertex colour.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr float kQuadCornersGLESTest[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
inline constexpr uint16_t kQuadIndicesGLESTest[6] = {0, 1, 2, 0, 2, 3};

// Where a quad's channels lie in its one stream; colour -1: none (drawn in
// the device's current colour).
struct QuadLayoutGLESTest
{
    int stride;
    int position;
    int colour;
};

// The layouts and colours the quad tests share.
inline constexpr QuadLayoutGLESTest kPositionColourGLESTest = {16, 0, 12};
inline constexpr QuadLayoutGLESTest kColourFirstGLESTest = {24, 8, 0}; // another stride and offsets
inline constexpr QuadLayoutGLESTest kPositionOnlyGLESTest = {12, 0, -1};
inline constexpr uint8_t kRedGLESTest[4] = {255, 0, 0, 255};
inline constexpr uint8_t kBlueGLESTest[4] = {0, 0, 255, 255};

// The quad's vertices of colour rgba in layout, as the vbo's vertex data.
inline void FillQuadGLESTest(VBO& vbo, const QuadLayoutGLESTest& layout, const uint8_t (&rgba)[4])
{
    std::vector<uint8_t> bytes(size_t(layout.stride) * 4);
    for (int i = 0; i < 4; ++i)
    {
        uint8_t* vertex = bytes.data() + i * layout.stride;
        const float position[3] = {kQuadCornersGLESTest[i][0], kQuadCornersGLESTest[i][1], 0};
        std::memcpy(vertex + layout.position, position, sizeof(position));
        if (layout.colour >= 0)
            std::memcpy(vertex + layout.colour, rgba, 4);
    }
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, uint8_t(layout.position), kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    if (layout.colour >= 0)
    {
        data.channels[kShaderChannelColor] = {0, uint8_t(layout.colour), kChannelFormatColor, 4};
        data.streams[0].channelMask |= 1u << kShaderChannelColor;
    }
    data.streams[0].stride = uint32_t(layout.stride);
    data.buffer = bytes.data();
    data.bufferSize = uint32_t(bytes.size());
    data.vertexCount = 4;
    vbo.SetVertexData(data);
}

// A device buffer of the quad with its six triangle indices; dynamic: its
// stream is written through maps.
inline VBO* MakeQuadGLESTest(GfxDevice& device, const QuadLayoutGLESTest& layout, const uint8_t (&rgba)[4],
                             bool dynamic = false)
{
    VBO* vbo = device.CreateVBO();
    if (dynamic)
        vbo->SetStreamMode(0, kStreamModeDynamic);
    FillQuadGLESTest(*vbo, layout, rgba);
    IndexBufferData index;
    index.indices = kQuadIndicesGLESTest;
    index.count = 6;
    vbo->SetIndexData(index);
    return vbo;
}

inline Matrix4x4f TranslationGLESTest(float x, float y)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, 0));
    return m;
}
