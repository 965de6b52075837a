// The OpenGL ES 2.0 device's texture slots: binding with a per-unit cache,
// sampler state, texture transforms, uploads, deletion and image readback.

#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/TextureUploadGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Fills the bias argument of SetTexture, which this device leaves unnamed and does not read.
constexpr float kNoBias = std::numeric_limits<float>::infinity();

// Rewrites one unit's bit in both masks and keeps the others. For unit 3 the bit is 8, so a
// position mask of 9 becomes 1 when the unit no longer needs positions. It must run after any
// change to the unit's texgen fields.
void RefreshTexGenBits(DeviceStateGLES20& state, int unit)
{
    const TextureUnitStateGLES& record = state.textureUnits[unit];
    const uint32_t bit = 1u << unit;
    state.texGenPositionMask = (state.texGenPositionMask & ~bit) | (record.texGenNeedsPosition ? bit : 0);
    state.texGenNormalMask = (state.texGenNormalMask & ~bit) | (record.texGenNeedsNormal ? bit : 0);
}

// Returns 0 for dimensions other than 2D and cube, which callers take as nothing to bind or set.
GLenum TargetOf(TextureDimension dim)
{
    return dim == kTexDimCube ? GL_TEXTURE_CUBE_MAP : dim == kTexDim2D ? GL_TEXTURE_2D : 0;
}
} // namespace

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    DeviceStateGLES20& state = *m_State;
    if (unit < 0 || unit >= kTextureUnitsGLES20)
        return;
    GlesFunctions& gl = Gl();
    // A texture without a GL name gives 0, and binding 0 unbinds the target.
    const int32_t name = int32_t(FindNativeTexture(texture));
    // The unit is made active even when the bind below turns out to be unnecessary.
    // SetTextureParams depends on this, since glTexParameteri acts on the active unit.
    if (state.activeTextureUnit != unit)
    {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        state.activeTextureUnit = unit;
    }
    // A type ES 2.0 cannot bind (3D) binds nothing, so nothing is recorded.
    const GLenum target = TargetOf(dim);
    if (!target)
        return;
    TextureUnitStateGLES& record = state.textureUnits[unit];
    int32_t& bound = record.boundTextures[TextureSlotGLES(dim)];
    // A cached name counts only for units below activeUnitCount. With a count of 2, a call for
    // unit 4 binds whatever its record says and raises the count to 5.
    if (unit < state.activeUnitCount && bound == name)
        return;
    gl.glBindTexture(target, GLuint(name));
    if (unit >= state.activeUnitCount)
        state.activeUnitCount = unit + 1;
    bound = name;
    record.dimension = dim;
    // A mode of -1 means none has been set yet; binding a texture turns it into 0, and a mode set
    // earlier is kept.
    if (record.texGenMode == -1)
        record.texGenMode = 0;
    RefreshTexGenBits(state, unit);
}

// GL sets parameters on the bound texture, so the texture is given a name if it has none, bound to
// unit 0, configured and then replaced there by the empty TextureID. Whatever 2D texture unit 0
// held before is lost, and a caller that needs it must bind it again.
void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    if (FindNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        Gl().glGenTextures(1, &name);
        SetNativeTexture(texture, name);
    }
    const GLenum target = TargetOf(dim);
    SetTexture(kShaderFragment, 0, 0, texture, dim, kNoBias);
    GlesFunctions& gl = Gl();
    if (target)
    {
        if (g_GraphicsCaps.hasAnisotropicFilter)
            gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, g_GraphicsCaps.maxAnisotropy));
        const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
        // Trilinear filtering needs mip levels, so without them 2 drops to 1 and both filters
        // become GL_LINEAR. With mips, 2 gives GL_LINEAR_MIPMAP_LINEAR for minification and
        // GL_LINEAR for magnification. A mipmapped minification filter on a texture without its
        // mip chain would make it incomplete in GL.
        const int f = filter == 2 && !hasMipMap ? 1 : filter;
        static constexpr GLint kMipmapped[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                                GL_LINEAR_MIPMAP_LINEAR};
        const GLint magnification = f != 0 ? GL_LINEAR : GL_NEAREST;
        // The clamp keeps the table index within 0 to 2 for filter values outside that range.
        const GLint minification = hasMipMap ? kMipmapped[std::clamp(f, 0, 2)] : magnification;
        gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
        gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
    }
    SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, kNoBias);
}

// Only the unit's record changes here; no GL call is made. The texgen mode is set first because
// the mask refresh at the end reads the needs that follow from it.
void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= kTextureUnitsGLES20)
        return;
    TextureUnitStateGLES& record = m_State->textureUnits[unit];
    SetTexGenGLES(record, texGenMode);
    if (identity || !matrix)
    {
        const Matrix4x4f unitMatrix = Matrix4x4f::Identity();
        std::memcpy(record.textureMatrix, unitMatrix.GetPtr(), sizeof(record.textureMatrix));
    }
    else
        std::memcpy(record.textureMatrix, matrix, sizeof(record.textureMatrix));
    record.matrixIsIdentity = identity;
    const float* m = record.textureMatrix;
    // In column-major order, entries 3, 7, 11 and 15 produce the fourth texture coordinate. With
    // 0, 0, 0, 1 it stays 1 for an input of 1 and no divide is needed; an entry 15 of 2 makes it
    // 2, so the unit is marked as projected.
    record.projectedTexCoords = dim == kTexDim2D && !identity && (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1);
    RefreshTexGenBits(*m_State, unit);
}

// Waits for the GPU at most once until m_FinishedBeforeTextureUpdate is cleared again, since a
// full glFinish is expensive. A texture that has no GL name yet is skipped, as no earlier draw can
// be using it.
void GfxDeviceGLES20::FinishBeforeTextureUpdate(TextureID texture)
{
    if (g_GraphicsCaps.finishBeforeTextureUpdate && !m_FinishedBeforeTextureUpdate && FindNativeTexture(texture) != 0)
    {
        Gl().glFinish();
        m_FinishedBeforeTextureUpdate = true;
    }
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                      int width, int height, int format, int mipCount, uint32_t, int skipMipLevels,
                                      int, int colorSpace)
{
    // The wait comes before the upload, so that draws already queued are done with the old
    // contents when the new ones arrive.
    FinishBeforeTextureUpdate(texture);
    UploadTexture2DGLES20(*this, texture, dim, data, dataSize, width, height, format, mipCount, skipMipLevels,
                          colorSpace);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    FinishBeforeTextureUpdate(texture);
    UploadTextureSubData2DGLES20(*this, texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t, int colorSpace)
{
    FinishBeforeTextureUpdate(texture);
    UploadTextureCubeGLES20(*this, texture, data, dataSize, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    // The name is read first because both the GL deletion and the search through the units need
    // it, and the mapping is removed at the end. A texture that was never given a name returns
    // here with nothing to undo.
    const GLuint name = GLuint(FindNativeTexture(texture));
    if (name == 0)
        return;
    UnregisterExternalAllocation(TextureMemoryKeyGLES20(texture), __FILE__, __LINE__);
    Gl().glDeleteTextures(1, &name);
    // GL unbinds a deleted texture from every unit.
    for (TextureUnitStateGLES& unit : m_State->textureUnits)
    {
        // GL may hand the deleted name out again. A unit still recording it would then make
        // SetTexture skip the bind for a new texture with the same number, so the record is reset.
        if (HoldsTextureGLES(unit, int32_t(name)))
            InitTextureUnitStateGLES(unit);
    }
    RemoveNativeTexture(texture);
}

// The destination must hold width * height * 4 bytes. Returns false for an empty rectangle, a null
// destination, an incomplete framebuffer or a GL error during the read.
bool GfxDeviceGLES20::ReadbackPixels(int x, int y, int width, int height, uint8_t* destination)
{
    if (!destination || width <= 0 || height <= 0)
        return false;
    BindPendingTargetsGLES20();
    GlesFunctions& gl = Gl();
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // Errors left by earlier calls are drained, so that the check at the end reports on this read
    // alone.
    while (gl.glGetError() != GL_NO_ERROR)
    {
    }
    // Rows are packed without padding. At an alignment of 8, a row of 3 pixels, 12 bytes, would be
    // padded to 16 and the next would start too late.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    return gl.glGetError() == GL_NO_ERROR;
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                                    int destinationY)
{
    return ReadbackImageGLES20(image, x, y, width, height, destinationX, destinationY);
}
