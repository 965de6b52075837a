#pragma once
// ImmediateGeometryGLES20: the vertices of the OpenGL ES 2.0 device's
// immediate mode (ImmediateBegin .. ImmediateEnd), stored in the layout GL
// reads them in, and the index list that turns quads into triangles.
//
// GL thread only; one per device.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

// One vertex, also the GL vertex layout (124 bytes).
struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    uint32_t color; // r | g << 8 | b << 16 | a << 24
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124, "GL reads the vertices with a stride of 124");

struct ImmediateGeometryGLES20
{
    static constexpr int kMaxQuads = 2048;
    // A batch is drawn and a new one started when it reaches this many
    // vertices (rounded up to whole primitives).
    static constexpr int kFlushVertices = 2044;

    ImmediateGeometryGLES20();

    std::vector<ImmediateVertexGLES20> vertices;
    ImmediateVertexGLES20 current = {};
    int32_t mode = 0;             // GfxPrimitiveType: 0 triangles, 1 strip, 2 quads, 3 lines
    uint32_t quadIndexBuffer = 0; // GL name, made on the first quad batch
    // Quad q (vertices 4q..4q+3) as triangles 4q+1, 4q+2, 4q and 4q+2, 4q+3, 4q.
    alignas(16) uint16_t quadIndices[kMaxQuads * 6];
};

// A colour component as immediate mode stores it: below 0 (or not a
// number) 0, above 1 255, else truncated c * 255.
uint8_t ImmediateColorByteGLES20(float c);
// Quad q (vertices 4q..4q+3) as triangles 4q+1, 4q+2, 4q and 4q+2, 4q+3,
// 4q: six indices per quad into out.
void FillQuadIndicesGLES(uint16_t* out, int quads);
// The four colour bytes packed as the vertices hold them.
uint32_t ImmediateColorGLES(float r, float g, float b, float a);

// Whether a batch of pending vertices of mode (GfxPrimitiveType) is drawn
// before the next vertex: at kFlushVertices or more, on a whole primitive.
bool IsImmediateBatchFullGLES(size_t pending, int mode);
// Draws the full batch of immediate and starts the next one of the same
// mode. A triangle strip goes on from its last two vertices, so the
// triangles joining the batches are drawn as well (a full strip batch holds
// a multiple of 4 vertices: the winding carries on unchanged).
template<class Device, class Geometry>
void FlushFullImmediateBatchGLES(Device& device, Geometry& immediate)
{
    const int mode = immediate.mode;
    const bool strip = mode == kPrimitiveTriangleStrip && immediate.vertices.size() >= 2;
    const auto joint = strip ? immediate.vertices[immediate.vertices.size() - 2] : immediate.current;
    const auto last = strip ? immediate.vertices.back() : immediate.current;
    device.ImmediateEnd();
    device.ImmediateBegin(GfxPrimitiveType(mode));
    if (strip)
    {
        immediate.vertices.push_back(joint);
        immediate.vertices.push_back(last);
    }
}
// Points attributes 0 (position), 1 (colour), 2 (normal) and 3 + k (texture
// coordinate set k, for every set below texCoordSets and every attribute the
// GPU has) at immediate vertices of stride bytes laid out as position,
// normal, colour, coordinates; base is an address or null for offsets into
// the bound array buffer.
void SetImmediateAttributesGLES(const uint8_t* base, int stride, int texCoordSets);
// Draws n immediate vertices of mode (quads from the bound quad index
// buffer) and returns the primitives drawn, -1 for an unknown mode (nothing
// drawn).
int DrawImmediateGLES(int mode, int n);
