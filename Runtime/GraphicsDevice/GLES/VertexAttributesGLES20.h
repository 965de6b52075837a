#pragma once
// The vertex-attribute set-up every OpenGL ES 2.0 draw goes through, with a
// module mask of enabled arrays so that arrays change only when needed.
// Attributes: 0 position, 1 colour, 2 normal, 3..10 texture coordinate sets
// 0..7; mask bit layout as ChannelBindings' targets (bits 1..3, 5..12).
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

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
uint32_t GetVertexAttribMaskGLES20();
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
