// Copies between targets on the OpenGL ES 3.0 device: resolving colour and
// depth by blit, reading the current target back into memory, and grabbing
// it into a render texture (by glCopyTexSubImage2D where GL allows, else by
// blit, through a single-sample scratch framebuffer when needed).

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/TextureFormatsGLES20.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/Image/ImageReference.h"

#include "Platform/Gles/GlesFunctions.h"

#include <vector>

namespace
{
// Formats glReadPixels reads as RGBA bytes.
bool IsReadableFormatGLES30(uint32_t format)
{
    // These are all normalised formats, which GL converts to RGBA bytes on reading. Float and
    // integer formats such as GL_RGBA16F or GL_R32I fall to the default, and ReadbackPixels
    // refuses them.
    switch (format)
    {
    case GL_RGB8: case GL_RGBA4: case GL_RGB5_A1: case GL_RGBA8: case GL_RGB10_A2:
    case GL_RGB565: case GL_SRGB8: case GL_SRGB8_ALPHA8: case GL_R8: case GL_RG8:
        return true;
    default:
        return false;
    }
}

// GrabIntoRenderTexture compares this for source and destination, because GL rejects a colour blit
// between integer and non-integer formats.
bool IsIntegerFormatGLES30(uint32_t format)
{
    return format == GL_R32I || format == GL_RG32I || format == GL_RGBA32I;
}

// Channels of the formats glCopyTexSubImage2D may copy between; 0 for the
// rest (they are blitted).
int CopyChannelsGLES30(uint32_t format)
{
    // The counts are compared, not just tested: GL_RGBA8 (4) may be copied into GL_RGB565 (3), but
    // GL_R8 (1) not into GL_RGBA8 (4), as a copy cannot supply missing channels.
    switch (format)
    {
    case GL_R8: case GL_R16F: case GL_R32F: case GL_R32I:
        return 1;
    case GL_RG16F: case GL_RG32F: case GL_RG32I:
        return 2;
    case GL_RGB565: case GL_R11F_G11F_B10F:
        return 3;
    case GL_RGBA4: case GL_RGB5_A1: case GL_RGBA8: case GL_RGB10_A2: case GL_RGBA16F: case GL_RGBA32F:
    case GL_RGBA32I:
        return 4;
    default:
        return 0;
    }
}

// The value starts at 0, so a query that GL rejects reads as 0 and not as garbage.
GLint GetIntegerGLES30(GLenum name)
{
    GLint value = 0;
    Gl().glGetIntegerv(name, &value);
    return value;
}

// Both values describe the framebuffer bound at the time of the call, so the answer is about the
// display only while the display is bound. The callers ask only when there is no current
// framebuffer.
bool IsDisplayMultisampledGLES30()
{
    return GetIntegerGLES30(GL_SAMPLE_BUFFERS) > 0 || GetIntegerGLES30(GL_SAMPLES) > 1;
}

// The framebuffer holding surface alone as colour 0.
FramebufferGLES30* SurfaceFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceGLES30* surface)
{
    RenderTargetSetGLES30 description;
    description.colourCount = 1;
    description.colour[0] = surface;
    return GetFramebufferGLES30(cache, description);
}

// Blits width x height from the bound read framebuffer (its read buffer
// set) into a fresh scratch framebuffer of format, which stays bound to
// GL_FRAMEBUFFER for reading with GL_COLOR_ATTACHMENT0.
void BlitIntoScratchGLES30(FramebufferCacheGLES30& cache, uint32_t format, int width, int height)
{
    GlesFunctions& gl = Gl();
    FramebufferGLES30* scratch = GetScratchFramebufferGLES30(cache, format, 0, width, height);
    // Only the draw binding changes here, so the caller's read framebuffer stays the source of the
    // blit.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch->name);
    const GLenum first = GL_COLOR_ATTACHMENT0;
    gl.glDrawBuffers(1, &first);
    // Equal rectangles are required when the source is multisampled, and ES 3.0 also wants equal
    // formats there, which is why callers pass the source's own format.
    gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // This replaces the read binding too, so callers must bind their own framebuffers again
    // afterwards.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scratch->name);
    gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
}
// What BindCurrentFramebuffer binds for the current target.
GLuint BoundFramebufferNameGLES30(const DeviceStateGLES30& state)
{
    if (state.currentFramebuffer)
        return state.currentFramebuffer->name;
    return state.displayFramebuffer ? state.displayFramebuffer->name : 0;
}

// The default framebuffer has no colour attachments: it reads GL_BACK.
void SetReadBufferOfFramebufferGLES30(GLuint framebuffer)
{
    Gl().glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
}

} // namespace

// Copies the source's colour into the destination through two framebuffers, one bound for reading
// and one for drawing, then puts the current target back. A missing surface, or the same one
// twice, makes it do nothing.
void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES30* from = SurfaceGLES30(source);
    RenderSurfaceGLES30* to = SurfaceGLES30(destination);
    if (!from || !to || from == to)
        return;
    DeviceStateGLES30& state = *m_State;
    FramebufferCacheGLES30& cache = GetFramebufferCache();
    // The current framebuffer when it holds the source, else one of the
    // source alone.
    const FramebufferGLES30* read = state.currentFramebuffer;
    int index = -1;
    // Looks for the source among the current colour attachments. If it is colour 2, index becomes
    // 2 and the blit reads GL_COLOR_ATTACHMENT2; with no current framebuffer the loop does not run
    // and index stays -1.
    for (int i = 0; read && i < read->description.colourCount && i < 4; ++i)
        if (read->description.colour[i] == from)
            index = i;
    if (index < 0)
    {
        read = SurfaceFramebufferGLES30(cache, from);
        index = 0;
    }
    const FramebufferGLES30* draw = SurfaceFramebufferGLES30(cache, to);
    GlesFunctions& gl = Gl();
    // Asked before any rebinding, because the read buffer is state of the framebuffer bound for
    // reading. It is set again at the end, once the current framebuffer is back.
    const GLint readBuffer = GetIntegerGLES30(GL_READ_BUFFER);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, read->name);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw->name);
    gl.glReadBuffer(GL_COLOR_ATTACHMENT0 + index);
    // Both rectangles have the destination's size, so nothing is scaled and the source is read
    // from its lower left corner.
    gl.glBlitFramebuffer(0, 0, to->width, to->height, 0, 0, to->width, to->height, GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
    BindCurrentFramebuffer(state.currentFramebuffer);
    gl.glReadBuffer(GLenum(readBuffer));
}

// Copies depth from the current framebuffer into the given depth surface. The display is no source
// here: without a current framebuffer nothing happens.
void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderSurfaceGLES30* depthSurface = SurfaceGLES30(depth);
    DeviceStateGLES30& state = *m_State;
    if (!depthSurface || !state.currentFramebuffer)
        return;
    RenderTargetSetGLES30 description;
    // The colour surface is optional; with an empty handle the target is described as depth only.
    description.colourCount = SurfaceGLES30(color) ? 1 : 0;
    description.colour[0] = SurfaceGLES30(color);
    description.depth = depthSurface;
    const FramebufferGLES30* target = GetFramebufferGLES30(GetFramebufferCache(), description);
    GlesFunctions& gl = Gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target->name);
    // The read buffer belongs to the framebuffer bound for reading, so this changes the target's
    // setting and must come before the read binding moves to the source.
    gl.glReadBuffer(GL_NONE);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, state.currentFramebuffer->name);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    // GL accepts only GL_NEAREST for depth, and the two depth formats must match or the blit
    // fails.
    gl.glBlitFramebuffer(0, 0, depthSurface->width, depthSurface->height, 0, 0, depthSurface->width,
                         depthSurface->height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    BindCurrentFramebuffer(state.currentFramebuffer);
}

// Writes width * height * 4 bytes of RGBA to destination, rows without padding. It returns false
// before reading when the arguments or the target's format do not allow it, and resolves
// multisampled targets first, since glReadPixels cannot read them.
bool GfxDeviceGLES30::ReadbackPixels(int x, int y, int width, int height, uint8_t* destination)
{
    if (!destination || width <= 0 || height <= 0 || x < 0 || y < 0)
        return false;
    DeviceStateGLES30& state = *m_State;
    GlesFunctions& gl = Gl();
    bool rebind = false;
    if (const FramebufferGLES30* current = state.currentFramebuffer)
    {
        // Only colour 0 is read back; a target without it is refused below.
        const RenderSurfaceGLES30* colour = current->description.colourCount > 0 ? current->GetColor(0) : nullptr;
        if (!colour || !IsReadableFormatGLES30(colour->internalFormat))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        if (colour->samples > 1)
        {
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, current->name);
            gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
            // The whole surface is resolved, so x and y mean the same in the scratch framebuffer
            // as in the source.
            BlitIntoScratchGLES30(GetFramebufferCache(), colour->internalFormat, colour->width, colour->height);
            rebind = true;
        }
        else
            gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    else if (IsDisplayMultisampledGLES30())
    {
        BindCurrentFramebuffer(nullptr);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, state.displayFramebuffer ? state.displayFramebuffer->name : 0);
        // The scratch only has to reach the far corner of the rectangle: x = 10 and width = 100
        // give 110 columns, and the read below can keep its x and y.
        BlitIntoScratchGLES30(GetFramebufferCache(), DisplayColorInternalFormatGLES30(), x + width, y + height);
        rebind = true;
    }
    // With an alignment of 8, a row of three pixels (12 bytes) would be padded to 16 and overrun a
    // tightly sized destination.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    if (rebind)
    {
        // The scratch framebuffer is still bound, so the current target and its read buffer are
        // put back before returning.
        BindCurrentFramebuffer(state.currentFramebuffer);
        SetReadBufferOfFramebufferGLES30(BoundFramebufferNameGLES30(state));
    }
    return true;
}

// Reads a rectangle into part of an image of any format that ConvertPixelsGLES20 can write. The
// rectangle must fit the image entirely; it is not clipped.
bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                                    int destinationY)
{
    if (image.IsEmpty() || width <= 0 || height <= 0 || destinationX < 0 || destinationY < 0 ||
        destinationX + width > image.width || destinationY + height > image.height || !image.RowsHoldTheirPixels())
        return false;
    PixelFormat rgba;
    TexturePixelFormatGLES20(4, rgba);
    uint8_t* row = image.pixels + size_t(destinationY) * size_t(image.rowBytes);
    // The image can be filled directly only if its rows are laid out as ReadbackPixels writes
    // them: RGBA, starting at column 0, and no gap between rows. For width 64 that means rowBytes
    // is 256.
    if (PixelFormatEquals(image.format, rgba) && destinationX == 0 && image.rowBytes == 4 * width)
        return ReadbackPixels(x, y, width, height, row);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    if (!ReadbackPixels(x, y, width, height, pixels.data()))
        return false;
    // The temporary rows are width * 4 bytes apart while the image keeps its own rowBytes, so
    // pixels outside the rectangle are left alone.
    ConvertPixelsGLES20(pixels.data(), width * 4, rgba, row + size_t(destinationX) * image.format.GetBytesPerPixel(),
                        image.rowBytes, image.format, width, height);
    return true;
}

// Copies a rectangle of the current colour target, or of the display, to the lower left corner of
// a single-sample surface. The second handle is ignored, so no depth is copied.
void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                            int height)
{
    RenderSurfaceGLES30* destination = SurfaceGLES30(color);
    if (!destination || width <= 0 || height <= 0)
        return;
    if (destination->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    DeviceStateGLES30& state = *m_State;
    const FramebufferGLES30* current = state.currentFramebuffer;
    const RenderSurfaceGLES30* source =
        current && current->description.colourCount > 0 ? current->GetColor(0) : nullptr;
    if (current && !source)
        return; // a depth-only target has no colour to grab
    // Without a source surface the pixels come from the display, whose format and sample count
    // have to be asked for separately.
    const uint32_t sourceFormat = source ? source->internalFormat : DisplayColorInternalFormatGLES30();
    const bool multisampled = source ? source->samples > 1 : IsDisplayMultisampledGLES30();
    if (IsIntegerFormatGLES30(sourceFormat) != IsIntegerFormatGLES30(destination->internalFormat))
    {
        ErrorString("GrabIntoRenderTexture(): Conversion between integer and non-integer RenderSurfaces is not "
                    "supported");
        return;
    }
    GlesFunctions& gl = Gl();
    const int sourceChannels = CopyChannelsGLES30(sourceFormat);
    const int destinationChannels = CopyChannelsGLES30(destination->internalFormat);
    // The direct copy is kept to a single-sampled display source and a 2D texture whose channels
    // the source can all supply. Every other combination goes on to the blit.
    if (destination->kind == kSurfaceTexture2DGLES30 && !source && !multisampled && sourceChannels > 0 &&
        destinationChannels > 0 && sourceChannels >= destinationChannels)
    {
        if (state.activeTextureUnit != 0)
        {
            gl.glActiveTexture(GL_TEXTURE0);
            state.activeTextureUnit = 0;
        }
        const GLuint name = GLuint(FindNativeTexture(destination->textureID));
        gl.glBindTexture(GL_TEXTURE_2D, name);
        // The binding bypasses SetTexture, so its record is updated by hand. Otherwise SetTexture
        // could take the earlier texture for still bound and skip a bind that is needed.
        state.textureUnits[0].boundTextures[kTextureSlot2DGLES] = int32_t(name);
        gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }

    FramebufferCacheGLES30& cache = GetFramebufferCache();
    const FramebufferGLES30* target = SurfaceFramebufferGLES30(cache, destination);
    const GLuint sourceName = current ? current->name : state.displayFramebuffer ? state.displayFramebuffer->name : 0;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceName);
    SetReadBufferOfFramebufferGLES30(sourceName);
    if (multisampled && (sourceFormat != destination->internalFormat || x != 0 || y != 0))
    {
        // A multisampled source resolves only whole and into its own format.
        const int scratchWidth = source ? source->width : x + width;
        // A display source has no surface to take a size from, so the scratch reaches just to the
        // far corner of the rectangle.
        const int scratchHeight = source ? source->height : y + height;
        BlitIntoScratchGLES30(cache, sourceFormat, scratchWidth, scratchHeight);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GetScratchFramebufferGLES30(cache, sourceFormat, 0, scratchWidth,
                                                                              scratchHeight)->name);
    }
    // Bound only now because BlitIntoScratchGLES30 leaves its scratch framebuffer bound for
    // drawing.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    const GLenum first = GL_COLOR_ATTACHMENT0;
    gl.glDrawBuffers(1, &first);
    // Source and destination rectangles have the same size, so pixels are moved from (x, y) to (0,
    // 0) without scaling.
    gl.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindCurrentFramebuffer(state.currentFramebuffer);
    SetReadBufferOfFramebufferGLES30(BoundFramebufferNameGLES30(state));
}

// Does nothing: a surface keeps the flags it was created with.
void GfxDeviceGLES30::SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) {}
