/*
 * Points GL's vertex attributes at mesh channel arrays and draws dynamic geometry chunks. A target
 * mask from the channel bindings is compared with a mask of enabled attributes, so that enable and
 * disable calls are made mainly on changes, while pointers are set on every call. The shared mask
 * serves callers that bring none of their own, and it must match GL's real state or a stale array
 * stays enabled. MakeAttributePointsGLES20 records the same pointer choices without calling GL.
 */
#include "VertexAttributesGLES20.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include "Platform/Gles/GlesFunctions.h"

uint32_t g_EnabledVertexAttribsGLES20 = 0;

namespace
{
uint32_t& s_EnabledMask = g_EnabledVertexAttribsGLES20;

// Attribute a's bit in the target mask.
uint32_t BitOf(int attribute)
{
    // Bit 4 belongs to no attribute, hence the jump: attribute 2 has bit 3, attribute 3 has bit 5
    // and attribute 10 has bit 12.
    return attribute < 3 ? 1u << (attribute + 1) : 1u << (attribute + 2);
}

// Bits of attributes 0..10 in the target mask (components 1..3 and 5..12).
constexpr uint32_t kAttributeBits = 0x1FEEu;

// The channel whose absence removes each of attributes 0..5.
constexpr int kChannelOfAttribute[6] = {0, 2, 1, 3, 4, 5};

void Point(int attribute, int channel, const ChannelArraysGLES20& arrays, bool normalized)
{
    Gl().glVertexAttribPointer(GLuint(attribute), arrays.counts[channel], arrays.types[channel],
                               normalized ? GL_TRUE : GL_FALSE, arrays.strides[channel], arrays.pointers[channel]);
}
} // namespace

// Goes through every attribute the hardware has, whatever the mask says, so it also brings GL and
// the shared mask back in step. A mask owned by a caller isn't reset here.
void DisableAllVertexAttribsGLES20()
{
    for (int i = 0; i < g_GraphicsCaps.maxVertexAttribs; ++i)
        Gl().glDisableVertexAttribArray(GLuint(i));
    s_EnabledMask = 0;
}

void SetVertexAttributesGLES20(GfxDevice& device, const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               uint32_t missingChannels)
{
    SetVertexAttributesGLES20(device, bindings, arrays, missingChannels, s_EnabledMask);
}

void SetVertexAttributesGLES20(GfxDevice& device, const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               uint32_t missingChannels, uint32_t& enabledMask)
{
    // The units asked one by one, as the device answers them.
    uint32_t position = 0, normal = 0;
    // Unit i feeds attribute 3 + i, and the mask ends at attribute 10, so at most 8 units count.
    const int units = g_GraphicsCaps.maxTextureImageUnits < 8 ? g_GraphicsCaps.maxTextureImageUnits : 8;
    const bool anyPosition = device.IsPositionRequiredForAnyTexGen();
    const bool anyNormal = device.IsNormalRequiredForAnyTexGen();
    // The two general questions spare the per-unit calls when no texgen needs positions or
    // normals.
    for (int i = 0; i < units && (anyPosition || anyNormal); ++i)
    {
        if (anyPosition && device.IsPositionRequiredForTexGen(i))
            position |= 1u << i;
        if (anyNormal && device.IsNormalRequiredForTexGen(i))
            normal |= 1u << i;
    }
    SetVertexAttributesGLES20(bindings, arrays, missingChannels, &enabledMask, position, normal);
}

void SetVertexAttributesGLES20(const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               uint32_t missingChannels, uint32_t* enabledMaskOrNull, uint32_t texGenPositionUnits,
                               uint32_t texGenNormalUnits)
{
    // The reference lets the updates below land in the caller's mask or the shared one alike.
    uint32_t& enabledMask = enabledMaskOrNull ? *enabledMaskOrNull : s_EnabledMask;
    GlesFunctions& gl = Gl();
    uint32_t targets = bindings.targetMask;
    if (missingChannels)
    {
        for (int a = 0; a < 6; ++a)
        {
            // Dropping the bit here sends an attribute that is still enabled to the disabling
            // branch below. Attributes 6 to 10 aren't affected by missing channels.
            if (missingChannels & (1u << kChannelOfAttribute[a]))
                targets &= ~BitOf(a);
        }
    }
    // Only the attributes to point or to switch off are visited, in
    // attribute order; a bit's attribute is its component less one below
    // bit 4, less two above.
    for (uint32_t visit = (targets | enabledMask) & kAttributeBits; visit != 0; visit &= visit - 1)
    {
        const int component = __builtin_ctz(visit);
        const uint32_t bit = 1u << component;
        const int a = component < 4 ? component - 1 : component - 2;
        const int channel = bindings.sourceOf[component];
        if ((targets & bit) && channel >= 0 && channel < kShaderChannelCount)
        {
            if (!(enabledMask & bit))
                gl.glEnableVertexAttribArray(GLuint(a));
            // Attribute 1 is normalized whatever its type, attribute 0 never, and the others only
            // when they hold signed bytes.
            Point(a, channel, arrays, a == 1 || (a != 0 && arrays.types[channel] == GL_BYTE));
        }
        else
        {
            // A target without a valid source channel must leave the mask too, or it would be
            // recorded as enabled.
            targets &= ~bit;
            if (enabledMask & bit)
                gl.glDisableVertexAttribArray(GLuint(a));
        }
    }
    // Stored before the texgen step, which adds its own bits to it.
    enabledMask = targets;
    if ((texGenPositionUnits | texGenNormalUnits) == 0)
        return;
    // Texgen inputs: every position unit first, then the normal ones.
    const bool usesPosition = bindings.sourceMask & (1u << kShaderChannelVertex);
    const bool usesNormal = bindings.sourceMask & (1u << kShaderChannelNormal);
    for (int pass = 0; pass < 2; ++pass)
    {
        // Where a unit asks for both inputs, the normal pass comes last and its pointer stays. A
        // unit is skipped if the bindings don't source the channel it needs.
        uint32_t units = (pass == 0 ? (usesPosition ? texGenPositionUnits : 0) : (usesNormal ? texGenNormalUnits : 0)) &
                         0xFFu;
        for (; units != 0; units &= units - 1)
        {
            const int i = __builtin_ctz(units);
            gl.glEnableVertexAttribArray(GLuint(3 + i));
            // Replaces any pointer the loop above gave this attribute: unit 2 takes over attribute
            // 5.
            Point(3 + i, pass == 0 ? kShaderChannelVertex : kShaderChannelNormal, arrays, false);
            // Recording the bit lets a later call disable the array once neither bindings nor
            // texgen use it.
            enabledMask |= BitOf(3 + i);
        }
    }
}

// Leaves out missing channels and texgen, and neither reads nor changes an enabled mask. The
// pointers are copied as they are, so the record holds only while the arrays stay in place.
void MakeAttributePointsGLES20(const ChannelBindings& bindings, const ChannelArraysGLES20& arrays,
                               AttributePointsGLES20& out)
{
    out.targets = 0;
    out.pointCount = 0;
    // The visit of SetVertexAttributesGLES20, recorded instead of called.
    for (uint32_t visit = bindings.targetMask & kAttributeBits; visit != 0; visit &= visit - 1)
    {
        const int component = __builtin_ctz(visit);
        const int a = component < 4 ? component - 1 : component - 2;
        const int channel = bindings.sourceOf[component];
        if (channel < 0 || channel >= kShaderChannelCount)
            continue;
        // Set only for attributes with a valid channel, so targets has exactly one bit per
        // recorded point, at most 11.
        out.targets |= 1u << component;
        AttributePointsGLES20::Point& point = out.points[out.pointCount++];
        point.pointer = arrays.pointers[channel];
        point.stride = arrays.strides[channel];
        point.type = arrays.types[channel];
        point.attribute = uint8_t(a);
        point.count = uint8_t(arrays.counts[channel]);
        point.normalized = a == 1 || (a != 0 && arrays.types[channel] == GL_BYTE);
    }
}

// Returns the number of primitives drawn: triangles, lines or points by mode. Only the unindexed
// strip uses v, and only quads use the quad count.
int DrawDynamicChunkGLES(uint32_t mode, uint32_t v, uint32_t i, uint32_t quads, const void* indexPointer)
{
    GlesFunctions& gl = Gl();
    switch (mode)
    {
    case DynamicVBO::kDrawTriangleStrip:
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(v));
        // A strip's first triangle takes three vertices and each further vertex adds one, so 10
        // vertices give 8; the test keeps shorter strips from giving a negative count.
        return v > 2 ? int(v - 2) : 0;
    case DynamicVBO::kDrawQuads:
        // The null pointer means offset 0 in the bound index buffer, which must hold six indices
        // per quad; indexPointer is ignored. Ten quads draw 60 indices and return 20 triangles.
        gl.glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        return int(quads * 2);
    case DynamicVBO::kDrawIndexedTriangleStrip:
        gl.glDrawElements(GL_TRIANGLE_STRIP, GLsizei(i), GL_UNSIGNED_SHORT, indexPointer);
        return i > 2 ? int(i - 2) : 0;
    case DynamicVBO::kDrawIndexedLines:
        gl.glDrawElements(GL_LINES, GLsizei(i), GL_UNSIGNED_SHORT, indexPointer);
        return int(i / 2);
    case DynamicVBO::kDrawIndexedPoints:
        gl.glDrawElements(GL_POINTS, GLsizei(i), GL_UNSIGNED_SHORT, indexPointer);
        return int(i);
    default:
        gl.glDrawElements(GL_TRIANGLES, GLsizei(i), GL_UNSIGNED_SHORT, indexPointer);
        return int(i / 3);
    }
}
