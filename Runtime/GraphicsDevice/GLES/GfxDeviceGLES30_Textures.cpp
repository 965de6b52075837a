// Texture slots of the OpenGL ES 3.0 device: binding with a per-unit cache,
// sampler state, uploads (TextureUploadGLES30.h) and deletion.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/TextureUploadGLES20.h"
#include "Runtime/GraphicsDevice/GLES/TextureUploadGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <limits>

namespace
{
// Keeps a record of what each texture unit has bound, so that SetTexture can skip binds GL does
// not need. Texture IDs are turned into GL names through the native texture map. SetTextureParams
// relies on SetTexture to make its texture the bound one on the active unit, because GL edits
// whatever is bound there. DeleteTexture has to clear the records along with the GL object, or a
// later bind could be skipped wrongly.
GLenum TextureTargetGLES30(TextureDimension dim)
{
    switch (dim)
    {
    case kTexDim2D: return GL_TEXTURE_2D;
    case kTexDim3D: return GL_TEXTURE_3D;
    case kTexDimCube: return GL_TEXTURE_CUBE_MAP;
    default: return 0;
    }
}

// Copies the unit's two flags into one bit each of the device-wide masks: unit 3 owns bit 8. It
// must run after each change to the record's texture generation, or the masks go stale.
void UpdateTexGenMasksGLES30(DeviceStateGLES30& state, int unit)
{
    const TextureUnitStateGLES& record = state.textureUnits[unit];
    const uint32_t bit = 1u << unit;
    state.texGenPositionMask = record.texGenNeedsPosition ? state.texGenPositionMask | bit
                                                          : state.texGenPositionMask & ~bit;
    state.texGenNormalMask = record.texGenNeedsNormal ? state.texGenNormalMask | bit : state.texGenNormalMask & ~bit;
}
} // namespace

void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float mipBias)
{
    DeviceStateGLES30& state = *m_State;
    const GLenum target = TextureTargetGLES30(dim);
    if (unit < 0 || unit >= kTextureUnitsGLES20 || !target)
        return;
    // An ID without a GL name binds name 0: leaving the unit alone would let
    // a draw whose texture is missing sample whatever was bound before.
    const int32_t name = int32_t(FindNativeTexture(texture));
    // The unit becomes active even when the texture is already bound there:
    // callers edit the bound texture next (parameters, uploads, storage).
    GlesFunctions& gl = Gl();
    if (state.activeTextureUnit != unit)
    {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        state.activeTextureUnit = unit;
    }
    TextureUnitStateGLES& record = state.textureUnits[unit];
    int32_t& bound = record.boundTextures[TextureSlotGLES(dim)];
    // Units at or above activeUnitCount are bound even if the record matches, since this method
    // has not used them since the count was last set.
    if (unit < state.activeUnitCount && bound == name)
        return;
    gl.glBindTexture(target, GLuint(name));
    // The count is the highest used unit plus one: binding unit 3 first makes it 4, although units
    // 0 to 2 were not touched.
    state.activeUnitCount = std::max(state.activeUnitCount, unit + 1);
    bound = name;
    record.dimension = dim;
    // A negative combiner marks one that is not set; binding a texture moves it to 0 and leaves
    // other values alone.
    if (record.colorCombiner < 0)
        record.colorCombiner = 0;
    if (record.alphaCombiner < 0)
        record.alphaCombiner = 0;
    UpdateTexGenMasksGLES30(state, unit);
    // Infinity is the caller's way to say that the unit's bias should stay as it is, as
    // SetTextureParams does.
    if (mipBias != std::numeric_limits<float>::infinity())
        record.lodBias = mipBias;
}

// Stores filtering, wrapping and anisotropy in the texture object itself, so they hold on
// whichever unit it is bound to later.
void GfxDeviceGLES30::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    const GLenum target = TextureTargetGLES30(dim);
    if (!target)
        return;
    // The name must exist before the bind. Without one, SetTexture would bind name 0 and the
    // parameters would go to GL's default texture.
    EnsureTextureNameGLES30(texture);
    SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
    GlesFunctions& gl = Gl();
    if (g_GraphicsCaps.hasAnisotropicFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, g_GraphicsCaps.maxAnisotropy));
    // Only 1 clamps; every other value repeats.
    const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    // The third coordinate exists only for 3D textures among the targets used here.
    if (target == GL_TEXTURE_3D)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapMode);
    // Filter 2 blends between mip levels, so without mipmaps it falls back to 1, plain linear.
    // Values outside 0 to 2 are clamped.
    const int f = filter == 2 && !hasMipMap ? 1 : std::clamp(filter, 0, 2);
    static constexpr GLint kMipmappedFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                                   GL_LINEAR_MIPMAP_LINEAR};
    const GLint magnification = f != 0 ? GL_LINEAR : GL_NEAREST;
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
    // A texture without mipmaps must not get a mipmapped minification filter: GL would treat it as
    // incomplete and sample black.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? kMipmappedFilters[f] : magnification);
}

// Only records the matrix and texture generation mode; no GL call is made here.
void GfxDeviceGLES30::SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                                          const float matrix[16])
{
    DeviceStateGLES30& state = *m_State;
    if (unit < 0 || unit >= kTextureUnitsGLES20)
        return;
    TextureUnitStateGLES& record = state.textureUnits[unit];
    SetTexGenGLES(record, texGenMode);
    // A null matrix counts as identity even when the flag is false, so the record holds a usable
    // matrix either way.
    if (identity || !matrix)
    {
        Matrix4x4f unit4;
        unit4.SetIdentity();
        std::copy(unit4.GetPtr(), unit4.GetPtr() + 16, record.textureMatrix);
    }
    else
        std::copy(matrix, matrix + 16, record.textureMatrix);
    record.matrixIsIdentity = identity || !matrix;
    // Column-major: the last row is elements 3, 7, 11 and 15.
    const float* m = record.textureMatrix;
    // With a last row of 0, 0, 0, 1 the fourth coordinate stays 1 and no division is needed. Any
    // other last row, for instance m[11] = 1, marks a 2D texture as projected.
    record.projectedTexCoords = dim == kTexDim2D && !identity &&
                                (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
    UpdateTexGenMasksGLES30(state, unit);
}

// The upload methods pass the device along with the data and drop the parameters left unnamed in
// their signatures, which have no effect here.
void GfxDeviceGLES30::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                      int width, int height, int format, int mipCount, uint32_t, int skipMipLevels,
                                      int, int colorSpace)
{
    UploadTexture2DGLES30(*this, texture, dim, data, dataSize, width, height, format, mipCount, skipMipLevels,
                          colorSpace);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    UploadTextureSubData2DGLES30(*this, texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTextureCubeGLES30(*this, texture, data, dataSize, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t)
{
    UploadTexture3DGLES30(*this, texture, data, dataSize, width, height, depth, format, mipCount);
}

// Deletes the GL texture and everything kept about it. An ID without a GL name has nothing to free
// and returns early.
void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    const GLuint name = GLuint(FindNativeTexture(texture));
    if (name == 0)
        return;
    UnregisterExternalAllocation(TextureMemoryKeyGLES20(texture), __FILE__, __LINE__);
    Gl().glDeleteTextures(1, &name);
    if (g_GraphicsCaps.flushBeforeTransformFeedback)
    {
        // The emulator renderer only lets go of the deleted name once
        // another one is made; that one is never used.
        GLuint spare = 0;
        Gl().glGenTextures(1, &spare);
    }
    // GL unbinds a deleted texture from every unit.
    const int units = std::min(int(g_GraphicsCaps.maxTexUnits), int(kTextureUnitsGLES20));
    for (int i = 0; i < units; ++i)
    {
        // GL may hand the same name to a new texture. If a record still held it, SetTexture would
        // find a match and skip the bind, leaving the unit without the new texture.
        if (HoldsTextureGLES(m_State->textureUnits[i], int32_t(name)))
            InitTextureUnitStateGLES(m_State->textureUnits[i]);
    }
    // Removed last, so that the ID no longer leads to a name that GL has freed.
    RemoveNativeTexture(texture);
}
