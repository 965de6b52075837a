// Immediate geometry of the OpenGL ES 2.0 device: vertices collected between
// ImmediateBegin and ImmediateEnd are streamed through the dynamic buffer's
// scratch and drawn with the same preparation as every other draw. Long
// batches are drawn in pieces of whole primitives.

#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES20.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
// The quads the index buffer covers (12288 bytes); longer quad batches are
// flushed before they reach it.
constexpr int kQuadBufferQuadsGLES20 = 1024;

void SetCoordinate(float (&to)[3], float x, float y, float z)
{
    to[0] = x, to[1] = y, to[2] = z;
}
} // namespace

ImmediateGeometryGLES20::ImmediateGeometryGLES20()
{
    // Filled once on the CPU and kept, so that the GL index buffer can be made from it on first
    // use and again after a context loss.
    FillQuadIndicesGLES(quadIndices, kMaxQuads);
}

// Splits each quad into two triangles that share its first and third corner. Quad 1 starts at
// vertex 4 and gives 5, 6, 4 and 6, 7, 4. The output needs room for 6 indices per quad, and 16-bit
// indices reach at most 16384 quads.
void FillQuadIndicesGLES(uint16_t* out, int quads)
{
    for (int q = 0; q < quads; ++q, out += 6)
    {
        const uint16_t b = uint16_t(q * 4);
        out[0] = uint16_t(b + 1), out[1] = uint16_t(b + 2), out[2] = b;
        out[3] = uint16_t(b + 2), out[4] = uint16_t(b + 3), out[5] = b;
    }
}

uint8_t ImmediateColorByteGLES20(float c)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0
    // instead of reaching the conversion below.
    if (!(c >= 0.0f))
        return 0;
    if (c > 1.0f)
        return 255;
    // Truncates instead of rounding: 0.5 becomes 127.5 and is stored as 127.
    return uint8_t(c * 255.0f);
}

// Red goes into the lowest byte, so on a little-endian machine memory holds red, green, blue,
// alpha, the order in which the colour attribute reads its four bytes. For example (1, 0.5, 0, 1)
// gives 0xFF007FFF.
uint32_t ImmediateColorGLES(float r, float g, float b, float a)
{
    return uint32_t(ImmediateColorByteGLES20(r)) | uint32_t(ImmediateColorByteGLES20(g)) << 8 |
           uint32_t(ImmediateColorByteGLES20(b)) << 16 | uint32_t(ImmediateColorByteGLES20(a)) << 24;
}

// A batch past the threshold is cut only at a primitive boundary. Triangles wait for a multiple of
// 3, other modes for a multiple of 4, which suits quads and also keeps line pairs whole.
bool IsImmediateBatchFullGLES(size_t pending, int mode)
{
    if (pending < size_t(ImmediateGeometryGLES20::kFlushVertices))
        return false;
    return mode == kPrimitiveTriangles ? pending % 3 == 0 : pending % 4 == 0;
}

// The base is null when a vertex buffer is bound, which turns the pointers into offsets, or the
// address of the vertices in memory. The caller must have bound the matching array buffer, as
// glVertexAttribPointer captures that binding.
void SetImmediateAttributesGLES(const uint8_t* base, int stride, int texCoordSets)
{
    // Position 0, normal 12, colour 24, coordinate sets from 28.
    GlesFunctions& gl = Gl();
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base);
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + 12);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24);
    // Coordinate sets use attributes from 3 upwards and stop at the device's limit: with 8
    // attributes, sets 0 to 4 fit and the rest are left out.
    for (int i = 0; i < texCoordSets && 3 + i < g_GraphicsCaps.maxVertexAttribs; ++i)
    {
        gl.glEnableVertexAttribArray(GLuint(3 + i));
        gl.glVertexAttribPointer(GLuint(3 + i), 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * i);
    }
}

// Returns the number of primitives for the statistics, or -1 for a mode it does not draw.
int DrawImmediateGLES(int mode, int n)
{
    GlesFunctions& gl = Gl();
    switch (mode)
    {
    case kPrimitiveTriangles:
        gl.glDrawArrays(GL_TRIANGLES, 0, n);
        return n / 3;
    case kPrimitiveTriangleStrip:
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        // A strip of 5 vertices makes 3 triangles; the clamp keeps strips of fewer than 2 vertices
        // from giving a negative count.
        return std::max(n - 2, 0);
    case kPrimitiveQuads:
        // Needs the quad index buffer bound, since null is an offset into it. Eight vertices use
        // 12 indices and count as 4 triangles.
        gl.glDrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        return n / 2;
    case kPrimitiveLines:
        gl.glDrawArrays(GL_LINES, 0, n);
        return n / 2;
    default:
        return -1;
    }
}

// Drops vertices left from an unfinished batch. The current normal, colour and coordinates are not
// reset, so they carry over from earlier batches.
void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate->mode = type;
    m_Immediate->vertices.clear();
}

// Completes a vertex: the position joins the normal, colour and coordinates set last, so those
// must be set before this call.
void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    ImmediateGeometryGLES20& immediate = *m_Immediate;
    // Checked before the new vertex is added, so that a flushed batch ends on a whole primitive
    // and this vertex starts the next one.
    if (IsImmediateBatchFullGLES(immediate.vertices.size(), immediate.mode))
        FlushFullImmediateBatchGLES(*this, immediate);
    SetCoordinate(immediate.current.position, x, y, z);
    immediate.vertices.push_back(immediate.current);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    SetCoordinate(m_Immediate->current.normal, x, y, z);
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->current.color = ImmediateColorGLES(r, g, b, a);
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float(&coordinate)[3] : m_Immediate->current.texCoords)
        SetCoordinate(coordinate, x, y, z);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // A bad unit is logged and leaves the current vertex unchanged.
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    SetCoordinate(m_Immediate->current.texCoords[unit], x, y, z);
}

// Copies the collected vertices into the dynamic buffer, sets the attributes, prepares the draw
// and issues it. An empty batch returns before any GL call.
void GfxDeviceGLES20::ImmediateEnd()
{
    ImmediateGeometryGLES20& immediate = *m_Immediate;
    const int n = int(immediate.vertices.size());
    if (n == 0)
        return;
    GlesFunctions& gl = Gl();
    // Switches off arrays left enabled by earlier draws, whose pointers do not belong to this
    // batch.
    DisableAllVertexAttribsGLES20();

    DynamicGLES2VBO& dynamic = static_cast<DynamicGLES2VBO&>(*GetDynamicVBO());
    const uint32_t bytes = uint32_t(n) * uint32_t(sizeof(ImmediateVertexGLES20));
    void* scratch = dynamic.AcquireScratch(GL_ARRAY_BUFFER, bytes, false);
    // Without scratch memory the batch is dropped undrawn.
    if (!scratch)
    {
        immediate.vertices.clear();
        return;
    }
    std::memcpy(scratch, immediate.vertices.data(), bytes);
    const int mode = immediate.mode;
    // Made on the first quad batch and kept for later ones; a context loss sets the name back to
    // 0.
    if (mode == kPrimitiveQuads && immediate.quadIndexBuffer == 0)
    {
        gl.glGenBuffers(1, &immediate.quadIndexBuffer);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, immediate.quadIndexBuffer);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadBufferQuadsGLES20 * 6 * sizeof(uint16_t), immediate.quadIndices,
                        GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The vertices must be fully written before this call. The returned name may be 0, and the
    // vertices are then read straight from the scratch memory.
    const uint32_t vertexBuffer = dynamic.ReleaseScratch(bytes, false);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mode == kPrimitiveQuads ? immediate.quadIndexBuffer : 0);

    // Offsets into the buffer, or addresses in the CPU copy.
    const uint8_t* base = vertexBuffer ? nullptr : static_cast<const uint8_t*>(scratch);
    static_assert(offsetof(ImmediateVertexGLES20, texCoords) == 28, "the shared attribute layout");
    SetImmediateAttributesGLES(base, int(sizeof(ImmediateVertexGLES20)), std::min(int(g_GraphicsCaps.maxTexUnits), 8));

    // The colour comes from the vertex array here. This and the primitive type are set before
    // BeforeDrawCall so that the preparation sees them.
    m_State->hasVertexColor = 1;
    // Quads are reported as triangles because they are drawn as indexed triangles.
    SetPrimitiveTypeGLES(mode == kPrimitiveQuads ? kPrimitiveTriangles : mode);
    BeforeDrawCall(true);
    const int primitives = DrawImmediateGLES(mode, n);
    if (primitives >= 0)
        GetFrameStats().AddDrawCall(primitives, n);

    // Leaves no buffer bound and no array enabled, so the next draw does not pick up this batch's
    // layout.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableAllVertexAttribsGLES20();
    immediate.vertices.clear();
}
