#pragma once
// ImmediateGeometryGLES30: the vertices of the OpenGL ES 3.0 device's
// immediate mode (ImmediateBegin .. ImmediateEnd) in the layout GL reads,
// with coordinates for all 32 texture units, and the pooled index buffer
// that turns quads into triangles.
//
// GL thread only; one per device.

#include <cstdint>
#include <vector>

class DataBufferGLES30;

// One vertex, also the GL vertex layout (412 bytes).
struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint32_t color; // r | g << 8 | b << 16 | a << 24
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES30) == 412, "GL reads the vertices with a stride of 412");

struct ImmediateGeometryGLES30
{
    // Batches of at least this many bytes go through a pooled buffer; smaller
    // ones are drawn from client memory.
    static constexpr uint32_t kClientMemoryLimit = 2048;
    // Quads the index buffer covers (3,072 indices); batches flush before.
    static constexpr int kQuadBufferQuads = 512;

    std::vector<ImmediateVertexGLES30> vertices;
    ImmediateVertexGLES30 current = {};
    int32_t mode = 0;                           // GfxPrimitiveType
    DataBufferGLES30* quadIndexBuffer = nullptr; // static index kind, made on the first quad batch
};
