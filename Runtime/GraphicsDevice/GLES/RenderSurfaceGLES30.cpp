/*
 * Creates GL storage for ES 3.0 render surfaces and attaches them to whichever framebuffer is
 * bound to GL_FRAMEBUFFER. Constructors allocate or adopt a texture or renderbuffer, the attach
 * methods plug it in as colour or depth, and destructors free it. Textures are handled by ID and
 * go through the device for binding and deletion, while renderbuffers are direct GL names. The
 * depth paths of textures and renderbuffers meet in one base helper, which decides from the
 * internal format whether stencil is attached too. The caller must bind the target framebuffer
 * before attaching.
 */
#include "RenderSurfaceGLES30.h"

#include "Runtime/GraphicsDevice/GLES/TextureUploadGLES30.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <limits>

namespace
{
// The value -1, meaning no face, becomes 0, so a cube attached without a face uses +X; 7 would
// become 5.
int ClampCubeFaceGLES30(int face)
{
    return std::clamp(face, 0, 5);
}

void BindSurfaceTextureGLES30(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

bool IsPackedDepthStencilGLES30(uint32_t internalFormat)
{
    return internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8;
}
} // namespace

RenderSurfaceGLES30::RenderSurfaceGLES30(int32_t surfaceKind, uint32_t format, int width, int height, int samples)
    : kind(surfaceKind), internalFormat(format)
{
    // The parameters hide the base members of the same name, so without this-> the assignments
    // would only write the parameters back to themselves.
    this->width = width;
    this->height = height;
    this->samples = samples < 1 ? 1 : samples;
}

void RenderSurfaceGLES30::AttachDepthName(uint32_t target, uint32_t name, bool renderbuffer) const
{
    GlesFunctions& gl = Gl();
    const bool stencil = IsPackedDepthStencilGLES30(internalFormat);
    // Depth comes first so that the break can skip stencil: GL_DEPTH24_STENCIL8 makes two attach
    // calls, GL_DEPTH_COMPONENT16 one. For a format without stencil, the framebuffer's stencil
    // attachment is left untouched.
    for (GLenum attachment : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
    {
        if (attachment == GL_STENCIL_ATTACHMENT && !stencil)
            break;
        if (renderbuffer)
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
        else
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, 0);
    }
}

// --- 2D texture.

RenderTexture2DGLES30::RenderTexture2DGLES30(GfxDevice& device, TextureID texture, uint32_t format, int width,
                                             int height, bool adoptOnly)
    : RenderSurfaceGLES30(kSurfaceTexture2DGLES30, format, width, height, 1), m_Device(&device)
{
    textureID = texture;
    // An adopted texture is neither bound nor given storage, yet the destructor still deletes it,
    // so adopting takes ownership.
    if (adoptOnly)
        return;
    // The order matters: the ID needs a GL name before it can be bound, and glTexImage2D fills
    // whatever is bound.
    EnsureTextureNameGLES30(texture);
    BindSurfaceTextureGLES30(device, texture, kTexDim2D);
    uint32_t pixelFormat = 0, pixelType = 0;
    // GL checks format and type against the internal format even when no pixels are passed, so a
    // matching pair is needed just to allocate.
    PixelFormatForInternalFormatGLES30(format, pixelFormat, pixelType);
    Gl().glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, pixelFormat, pixelType, nullptr);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    // The device pointer is kept for this call, so the device must outlive the surface.
    m_Device->DeleteTexture(textureID);
}

void RenderTexture2DGLES30::AttachAsColor(int index, int)
{
    // The GL name is looked up at each attach instead of being stored, so a changed mapping for
    // the ID is picked up.
    Gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D,
                                GLuint(FindNativeTexture(textureID)), 0);
}

void RenderTexture2DGLES30::AttachAsDepth(int)
{
    AttachDepthName(GL_TEXTURE_2D, GLuint(FindNativeTexture(textureID)), false);
}

// --- Cube texture.

RenderTextureCubeGLES30::RenderTextureCubeGLES30(GfxDevice& device, TextureID texture, uint32_t format, int width,
                                                 int height)
    : RenderSurfaceGLES30(kSurfaceTextureCubeGLES30, format, width, height, 1), m_Device(&device)
{
    textureID = texture;
    EnsureTextureNameGLES30(texture);
    BindSurfaceTextureGLES30(device, texture, kTexDimCube);
    uint32_t pixelFormat = 0, pixelType = 0;
    PixelFormatForInternalFormatGLES30(format, pixelFormat, pixelType);
    for (int face = 0; face < 6; ++face)
        Gl().glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(format), width, height, 0, pixelFormat,
                          pixelType, nullptr);
}

RenderTextureCubeGLES30::~RenderTextureCubeGLES30()
{
    m_Device->DeleteTexture(textureID);
}

void RenderTextureCubeGLES30::AttachAsColor(int index, int cubeFace)
{
    Gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFaceGLES30(cubeFace),
                                GLuint(FindNativeTexture(textureID)), 0);
}

void RenderTextureCubeGLES30::AttachAsDepth(int cubeFace)
{
    AttachDepthName(GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFaceGLES30(cubeFace), GLuint(FindNativeTexture(textureID)),
                    false);
}

// --- Renderbuffer.

RenderBufferGLES30::RenderBufferGLES30(uint32_t format, int width, int height, int samples,
                                       uint32_t existingRenderbuffer)
    : RenderSurfaceGLES30(kSurfaceRenderbufferGLES30, format, width, height, samples)
{
    // The adopted name is deleted by the destructor like one made here; format, size and samples
    // are only recorded and not checked against it.
    if (existingRenderbuffer != 0)
    {
        renderbuffer = existingRenderbuffer;
        return;
    }
    GlesFunctions& gl = Gl();
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples < 2)
        gl.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    else
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    if (renderbuffer != 0)
        Gl().glDeleteRenderbuffers(1, &renderbuffer);
}

void RenderBufferGLES30::AttachAsColor(int index, int)
{
    Gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_RENDERBUFFER, renderbuffer);
}

void RenderBufferGLES30::AttachAsDepth(int)
{
    // The target is used only for textures, so 0 is passed here.
    AttachDepthName(0, renderbuffer, true);
}

// --- Cube of renderbuffers.

RenderBufferCubeGLES30::RenderBufferCubeGLES30(uint32_t format, int width, int height, int samples)
    : RenderSurfaceGLES30(kSurfaceRenderbufferCubeGLES30, format, width, height, samples)
{
    // Passing 0 as the existing name makes each face allocate its own renderbuffer, which the face
    // then owns and frees when deleted.
    for (RenderBufferGLES30*& face : faces)
        face = new RenderBufferGLES30(format, width, height, samples, 0);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : faces)
        delete face;
}

void RenderBufferCubeGLES30::AttachAsColor(int index, int cubeFace)
{
    // The face is settled by picking the array element; the renderbuffer it reaches ignores the
    // cubeFace passed on.
    faces[ClampCubeFaceGLES30(cubeFace)]->AttachAsColor(index, cubeFace);
}

void RenderBufferCubeGLES30::AttachAsDepth(int cubeFace)
{
    faces[ClampCubeFaceGLES30(cubeFace)]->AttachAsDepth(cubeFace);
}

// --- Placeholder.

DummyRenderSurfaceGLES30::DummyRenderSurfaceGLES30(int width, int height)
    : RenderSurfaceGLES30(kSurfacePlaceholderGLES30, 0, width, height, 1)
{
}
