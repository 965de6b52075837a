#pragma once
// The vertex-attribute set-up every OpenGL ES 2.0 draw goes through, with a
// module mask of enabled arrays so that arrays change only when needed.
// Attributes: 0 position, 1 colour, 2 normal, 3..10 texture coordinate sets
// 0..7; mask bit layout as ChannelBindings' targets (bits 1..3, 5..12).
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstdint>

class GfxDevice;
struct ChannelBindings;

// Per channel: where its first component is (an address, or a byte offset
// into the bound array buffer), the stride, component count and GL type.
struct ChannelArraysGLES20
{
    const uint8_t* pointers[kShaderChannelCount] = {};
    int strides[kShaderChannelCount] = {};
    int counts[kShaderChannelCount] = {};
    uint32_t types[kShaderChannelCount] = {};
};

void DisableAllVertexAttribsGLES20();
// The module's mask of enabled arrays, read inline by every prepared draw.
extern uint32_t g_EnabledVertexAttribsGLES20;
inline uint32_t GetVertexAttribMaskGLES20()
{
    return g_EnabledVertexAttribsGLES20;
}
// Enables exactly the bound attributes whose channel is not in
// missingChannels, plus the texgen inputs the device's texture units need.
void SetVertexAttributesGLES20(GfxDevice& device, const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               uint32_t missingChannels);
// The same for a vertex array object of the caller's, whose enabled arrays
// enabledMask tracks (all clear for a new object).
void SetVertexAttributesGLES20(GfxDevice& device, const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               uint32_t missingChannels, uint32_t& enabledMask);
// The same with the texgen inputs given as masks of the units (0..7) that
// take the position or the normal (TexGenUnitsGLES20), for the devices'
// own draws; enabledMask null: the module mask.
void SetVertexAttributesGLES20(const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               uint32_t missingChannels, uint32_t* enabledMask, uint32_t texGenPositionUnits,
                               uint32_t texGenNormalUnits);
// The glVertexAttribPointer calls of one mesh layout under one set of
// bindings, made once: a prepared draw whose enabled arrays are already
// targets only points them again at the bound buffer.
struct AttributePointsGLES20
{
    static constexpr int kMaxPoints = 11;
    struct Point
    {
        const uint8_t* pointer;
        int32_t stride;
        uint32_t type;
        uint8_t attribute;
        uint8_t count;
        uint8_t normalized;
    };
    uint32_t targets = 0; // the enabled-array mask these points leave
    int32_t pointCount = 0;
    Point points[kMaxPoints];
};
// What SetVertexAttributesGLES20 would enable and point for bindings over
// arrays when no channel is missing and no texgen input is wanted.
void MakeAttributePointsGLES20(const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               AttributePointsGLES20& out);
// Points the attributes; false (nothing called) unless the module's enabled
// arrays are exactly points.targets. Inline: it runs once per prepared draw.
inline bool PointAttributesGLES20(const AttributePointsGLES20& points)
{
    if (GetVertexAttribMaskGLES20() != points.targets)
        return false;
    GlesFunctions& gl = Gl();
    for (int i = 0; i < points.pointCount; ++i)
    {
        const AttributePointsGLES20::Point& p = points.points[i];
        gl.glVertexAttribPointer(p.attribute, p.count, p.type, p.normalized ? GL_TRUE : GL_FALSE, p.stride, p.pointer);
    }
    return true;
}

// The GL mode of each topology (quads are drawn as converted triangles).
inline constexpr GLenum kDrawModesGLES[kPrimitiveTypeCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                                               GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

// Triangles a draw of count indices (or vertices) of topology makes; quads
// are counted after their conversion (count is then the converted count).
inline int CountTrianglesGLES20(GfxPrimitiveType topology, int count)
{
    switch (topology)
    {
    case kPrimitiveTriangles: case kPrimitiveQuads: return count / 3;
    case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
    case kPrimitivePoints: return count;
    default: return 0;
    }
}
// Issues the draw of a streamed-geometry chunk of mode (DynamicVBO's render
// modes) with its vertex and index counts; quads draw quadCount quads as
// triangles from the bound element buffer, the indexed modes read
// indexPointer. Returns the primitives drawn.
int DrawDynamicChunkGLES(uint32_t mode, uint32_t vertexCount, uint32_t indexCount, uint32_t quadCount,
                         const void* indexPointer);
