// Framebuffers of the OpenGL ES 2.0 device: the cache of one framebuffer per
// set of targets, deferred binding with the pending discards and clears,
// frame start and end, resolves and copies into render textures.

#include "RenderSurfaceGLES20.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20_Local.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <tuple>

namespace
{
// The state shared by all functions here. "active" is the set last asked for, "bound" the one last
// bound by BindPendingTargetsGLES20, and targetsBound tells whether the two have been brought
// together. Discards act on "bound", since they concern what was drawn; the getters answer from
// "active".
RenderSurfaceModuleGLES20 s_Module;

GLint GetFramebufferBinding()
{
    GLint binding = 0;
    Gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

bool IsDisplayRecord(const RenderSurfaceGLES20* surface)
{
    return surface && surface->isBackBuffer;
}

// Clamps the face, so -1 (no face given) attaches the first one and 7 attaches the last.
GLenum CubeFaceTarget(int face)
{
    if (face < 0)
        face = 0;
    if (face > 5)
        face = 5;
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face);
}

// Only exact matches count. Any other layout, such as 8-8-8-0, falls back to 0, the same code as
// 8-8-8-8.
int FormatFromBits(int red, int green, int blue, int alpha)
{
    if (red == 8 && green == 8 && blue == 8 && alpha == 8)
        return 0;
    if (red == 4 && green == 4 && blue == 4 && alpha == 4)
        return 5;
    if (red == 5 && green == 5 && blue == 5 && alpha == 1)
        return 6;
    if (red == 5 && green == 6 && blue == 5 && alpha == 0)
        return 4;
    return 0;
}

int FormatOfBoundFramebuffer()
{
    GlesFunctions& gl = Gl();
    GLint bits[4] = {0, 0, 0, 0};
    gl.glGetIntegerv(GL_RED_BITS, &bits[0]);
    gl.glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    gl.glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    gl.glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    return FormatFromBits(bits[0], bits[1], bits[2], bits[3]);
}

// Does nothing unless the capability asks for cleared surfaces, so clearOnBind marks have no
// effect on other GPUs. Clears to opaque black, depth 1 and stencil 0.
void ClearSurfaces(bool colour, bool depth)
{
    if (!g_GraphicsCaps.clearDiscardedSurfaces || !s_Module.device)
        return;
    const uint32_t flags = (colour ? uint32_t(kGfxClearColor) : 0u) | (depth ? uint32_t(kGfxClearDepthStencil) : 0u);
    s_Module.device->Clear(flags, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
}

// Before a target change: the bound set's flagged surfaces are discarded.
void ApplyPendingDiscards()
{
    RenderSurfaceGLES20* colour = s_Module.bound.colour[0];
    RenderSurfaceGLES20* depth = s_Module.bound.depth;
    const bool discardColour = colour && colour->discardPending;
    const bool discardDepth = depth && depth->discardPending;
    // The flags are dropped even when the discard turns out to be unsupported, so a stale request
    // cannot hit contents drawn later.
    if (colour)
        colour->discardPending = false;
    if (depth)
        depth->discardPending = false;
    if (discardColour || discardDepth)
        DiscardSurfacesGLES20(discardColour, discardDepth, GL_FRAMEBUFFER);
}

// After a binding: the bound set's surfaces marked for it are cleared.
void ApplyPendingClears()
{
    RenderSurfaceGLES20* colour = s_Module.bound.colour[0];
    RenderSurfaceGLES20* depth = s_Module.bound.depth;
    const bool clearColour = colour && colour->clearOnBind;
    const bool clearDepth = depth && depth->clearOnBind;
    if (clearColour || clearDepth)
        ClearSurfaces(clearColour, clearDepth);
}

// A single-sample 2D surface with the size and format of the given one, for resolving into.
// ReleaseTempSurface destroys it.
RenderSurfaceGLES20* MakeTempSurface(const RenderSurfaceGLES20& like)
{
    TextureID texture = s_Module.device ? s_Module.device->CreateTextureID() : TextureID();
    return CreateColorSurfaceGLES20(texture, 0, like.width, like.height, kTexDim2D, 0, like.format, 1);
}

// Resolves from whatever framebuffer is bound on entry and leaves the draw and read bindings
// changed, so a caller that goes on using the framebuffer has to bind it again.
void ResolveIntoSurface(RenderSurfaceGLES20* destination)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    GlesEntryPoints* entry = g_GlesEntryPoints;
    if (!caps.hasMultisampleResolveAPPLE || !entry || !entry->resolveMultisampleFramebuffer)
        return;
    GlesFunctions& gl = Gl();
    RenderSurfaceGLES20* depth = s_Module.bound.depth;
    // The resolve takes colour only, so depth already marked for discard can go first. Its flag is
    // cleared so that the next target change does not discard it again.
    if (depth && depth->discardPending)
    {
        DiscardSurfacesGLES20(false, true, GL_FRAMEBUFFER);
        depth->discardPending = false;
    }
    // Read before the target is looked up, because creating a framebuffer binds the new one and
    // the source would be lost.
    const GLint source = GetFramebufferBinding();
    const uint32_t target = GetOrCreateFramebufferGLES20(SingleTargetSetGLES20(destination, nullptr));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, target);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, GLuint(source));
    entry->resolveMultisampleFramebuffer();
    DiscardSurfacesGLES20(true, false, GL_FRAMEBUFFER);
    if (s_Module.bound.colour[0])
        s_Module.bound.colour[0]->discardPending = false;
}

// Returns null when there is nothing to resolve: no active colour, a single sample, or no resolve
// support. Otherwise the temporary's framebuffer is left bound, ready to be read from, and the
// caller releases it.
RenderSurfaceGLES20* ResolveActiveIntoTemp()
{
    RenderSurfaceGLES20* active = s_Module.active.colour[0];
    if (!active || active->samples < 2 || !g_GraphicsCaps.hasMultisampleResolveAPPLE)
        return nullptr;
    RenderSurfaceGLES20* temp = MakeTempSurface(*active);
    if (!temp)
        return nullptr;
    ResolveIntoSurface(temp);
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, GetOrCreateFramebufferGLES20(SingleTargetSetGLES20(temp, nullptr)));
    return temp;
}

void ReleaseTempSurface(GLint savedFramebuffer, RenderSurfaceGLES20* temp)
{
    if (!temp)
        return;
    // Rebinds first, so the temporary's framebuffer is no longer the current one when its surface
    // is destroyed. Without a temporary the binding was not changed and nothing needs restoring.
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    DestroySurfaceGLES20(temp);
}
} // namespace

// Mip level and cube face are part of the key because they are fixed at attachment: rendering to
// faces 0 and 3 of one cube map takes two framebuffers.
bool RenderTargetSetOrderGLES20::operator()(const RenderTargetSetGLES20& a, const RenderTargetSetGLES20& b) const
{
    auto key = [](const RenderTargetSetGLES20& s) {
        return std::make_tuple(s.colour[0], s.colour[1], s.colour[2], s.colour[3], s.depth, s.colourCount,
                               s.mipLevel, s.cubeFace);
    };
    return key(a) < key(b);
}

RenderSurfaceModuleGLES20& SurfacesGLES20()
{
    return s_Module;
}

// Missing surfaces are replaced by the module's null records, so the same pair always gives the
// same key. SetDisplayFramebufferGLES20 and SetBackBufferSurfacesGLES20 find each other's entry
// this way.
RenderTargetSetGLES20 SingleTargetSetGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth)
{
    RenderTargetSetGLES20 set;
    set.colour[0] = colour ? colour : &s_Module.nullColour;
    set.depth = depth ? depth : &s_Module.nullDepth;
    return set;
}

bool SetHoldsSurfaceGLES20(const RenderTargetSetGLES20& set, const RenderSurfaceGLES20* surface)
{
    if (set.depth == surface)
        return true;
    for (int i = 0; i < set.colourCount && i < 4; ++i)
    {
        if (set.colour[i] == surface)
            return true;
    }
    return false;
}

uint32_t GetGLTextureGLES20(TextureID texture)
{
    return texture.IsValid() ? uint32_t(FindNativeTexture(texture)) : 0;
}

bool IsDepthFormatGLES20(int format)
{
    return format == 1 || format == 3;
}

void DiscardSurfacesGLES20(bool colour, bool depth, uint32_t target)
{
    GlesEntryPoints* entry = g_GlesEntryPoints;
    if (!g_GraphicsCaps.hasDiscardFramebuffer || !entry || !entry->discardFramebuffer || (!colour && !depth))
        return;
    GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    // Framebuffer 0 takes the EXT names, a framebuffer object the attachment names. The binding is
    // checked as well because the display may be drawn through a framebuffer object with a name
    // other than 0.
    if (IsDisplayRecord(s_Module.active.colour[0]) && GetFramebufferBinding() == 0)
    {
        attachments[0] = GL_COLOR_EXT;
        attachments[1] = GL_DEPTH_EXT;
        attachments[2] = GL_STENCIL_EXT;
    }
    // The array is ordered colour, depth, stencil, so each request is one contiguous run: depth
    // alone starts at entry 1 with count 2, colour alone is entry 0 with count 1, both are all
    // three.
    const GLenum* first = colour ? attachments : attachments + 1;
    const GLsizei count = (colour ? 1 : 0) + (depth ? 2 : 0);
    entry->discardFramebuffer(target, count, first);
}

// A hit touches no GL state, while a miss leaves the new framebuffer bound. Callers can't rely on
// either and bind the returned name themselves.
uint32_t GetOrCreateFramebufferGLES20(const RenderTargetSetGLES20& set)
{
    auto found = s_Module.framebuffers.find(set);
    if (found != s_Module.framebuffers.end())
        return found->second;
    GlesFunctions& gl = Gl();
    const GraphicsCaps& caps = g_GraphicsCaps;
    GlesEntryPoints* entry = g_GlesEntryPoints;
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    bool multisampledColour = false;
    for (int i = 0; i < set.colourCount && i < 4; ++i)
    {
        const RenderSurfaceGLES20* colour = set.colour[i];
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        // Entry i may name only attachment i or GL_NONE, so a gap in the set becomes GL_NONE and
        // the later entries keep their places.
        drawBuffers[i] = attachment;
        if (!colour)
        {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        const GLuint texture = GetGLTextureGLES20(colour->textureID);
        // Surfaces without a texture and depth formats in a colour slot take the renderbuffer
        // path. With renderbuffer 0 nothing is attached, and the draw buffer is switched off to
        // match.
        if (texture == 0 || IsDepthFormatGLES20(colour->format))
        {
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, colour->renderbuffer);
            if (colour->renderbuffer == 0)
                drawBuffers[i] = GL_NONE;
            if (colour->samples > 1 && !caps.hasMultisampledRenderTextures)
                multisampledColour = true;
        }
        else if (colour->dimension == kTexDimCube)
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, CubeFaceTarget(set.cubeFace), texture,
                                      set.mipLevel);
        else if (colour->samples >= 2 && caps.hasMultisampledRenderToTexture && entry &&
                 entry->framebufferTexture2DMultisample)
        {
            // Renders multisampled into a single-sample texture. The flag set below keeps a depth
            // texture, which has one sample, from being attached beside it.
            entry->framebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, set.mipLevel,
                                                   colour->samples);
            multisampledColour = true;
        }
        else
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, set.mipLevel);
    }
    // Needed only where several draw buffers exist; plain OpenGL ES 2.0 writes to attachment 0.
    if (caps.hasDrawBuffers && entry && entry->drawBuffers)
        entry->drawBuffers(set.colourCount, drawBuffers);

    const RenderSurfaceGLES20* depth = set.depth;
    const GLuint depthTexture = depth ? GetGLTextureGLES20(depth->textureID) : 0;
    const GLuint depthRenderbuffer = depth ? depth->renderbuffer : 0;
    const bool stencil = caps.hasPackedDepthStencil && depth && depth->hasStencil;
    // A depth texture is used only beside single-sampled colour, since the attachments of a
    // framebuffer must agree in their sample count. Otherwise the surface's renderbuffer takes its
    // place.
    if (depthTexture != 0 && !multisampledColour)
    {
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
        // Stencil shares the depth object, as both live in one packed format. Passing 0 leaves the
        // stencil attachment empty.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                  caps.hasDepthStencilTexture && stencil ? depthTexture : 0, 0);
    }
    else
    {
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     stencil ? depthRenderbuffer : 0);
    }

    // Kept and used as it is, but an incomplete framebuffer draws nothing:
    // say so once, when it is made.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(FormatString("OpenGLES: framebuffer %u is incomplete (status 0x%04X)", framebuffer, status));
    s_Module.framebuffers.emplace(set, framebuffer);
    return framebuffer;
}

// Viewport and scissor are sent again with each bind, because SetViewportGLES20 and
// SetScissorGLES20 only store their values while a target change is pending.
void BindSetFramebufferGLES20(const RenderTargetSetGLES20& set)
{
    GlesFunctions& gl = Gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, GetOrCreateFramebufferGLES20(set));
    gl.glViewport(s_Module.viewport[0], s_Module.viewport[1], s_Module.viewport[2], s_Module.viewport[3]);
    gl.glScissor(s_Module.scissor[0], s_Module.scissor[1], s_Module.scissor[2], s_Module.scissor[3]);
}

void InitRenderSurfacesGLES20(GfxDeviceGLES20* device, RenderSurfaceGLES20*& displayColour,
                              RenderSurfaceGLES20*& displayDepth)
{
    RenderSurfaceModuleGLES20& m = s_Module;
    // Starts from a fresh module, so whatever an earlier device left behind is gone. The null
    // records are flagged next, before the display records are copied from them.
    m = RenderSurfaceModuleGLES20();
    m.device = device;
    m.nullColour.isColor = true;
    m.nullColour.isBackBuffer = true;
    m.nullDepth.isBackBuffer = true;
    m.displayColour = m.nullColour;
    m.displayDepth = m.nullDepth;
    m.defaultSet = RenderTargetSetGLES20();
    m.defaultSet.colour[0] = &m.displayColour;
    m.defaultSet.depth = &m.displayDepth;
    m.active = m.bound = m.defaultSet;
    // A provisional entry: QueryFramebufferInfoGLES20 replaces the 0 with the framebuffer that is
    // really bound when it first runs.
    m.framebuffers[m.defaultSet] = 0;
    // The caller receives pointers into the static module. SetBackBufferSurfacesGLES20 later
    // overwrites the records in place, so these pointers stay valid.
    displayColour = &m.displayColour;
    displayDepth = &m.displayDepth;
}

void ShutdownRenderSurfacesGLES20()
{
    s_Module.framebuffers.clear();
    // A null device makes the binding, query and copy functions return early from here on.
    s_Module.device = nullptr;
}

// Only records the request; the GL bind waits for BindPendingTargetsGLES20, so targets that are
// set and replaced before a draw cost no bind. Returns false when the set is already active.
bool SetRenderTargetsGLES20(int count, RenderSurfaceGLES20* const* colours, RenderSurfaceGLES20* depth,
                            int mipLevel, int cubeFace)
{
    RenderTargetSetGLES20 set;
    // Clamped to 1 to 4: a count of 0 still reads the first element, so a non-null array needs at
    // least one entry.
    set.colourCount = count < 1 ? 1 : count > 4 ? 4 : count;
    for (int i = 0; i < set.colourCount; ++i)
        set.colour[i] = colours ? colours[i] : nullptr;
    set.depth = depth;
    set.mipLevel = mipLevel;
    set.cubeFace = cubeFace;
    if (set == s_Module.active)
        return false;
    if (s_Module.device)
        ++s_Module.device->GetFrameStats().draw.renderTargetSwitches;
    // The order counts. The display's framebuffer is recorded before another can be bound, and the
    // discards run while "active" still describes the old targets, because DiscardSurfacesGLES20
    // picks its attachment names from it.
    QueryFramebufferInfoGLES20();
    ApplyPendingDiscards();
    s_Module.active = set;
    s_Module.targetsBound = false;
    return true;
}

void BindPendingTargetsGLES20()
{
    RenderSurfaceModuleGLES20& m = s_Module;
    if (m.targetsBound || !m.device)
        return;
    // Set before the work starts, so a nested call returns at once, and so that viewport changes
    // go straight to GL.
    m.targetsBound = true;
    // Taken before "bound" is overwritten; the mipmap step at the end needs the colour surface
    // being left.
    RenderSurfaceGLES20* previous = m.bound.colour[0];
    m.bound = m.active;
    QueryFramebufferInfoGLES20();
    BindSetFramebufferGLES20(m.active);
    // Runs after the bind and reads the marks in "bound", which by now equals "active". The marks
    // are reset only afterwards, so each one clears once.
    ApplyPendingClears();
    if (m.active.colour[0])
        m.active.colour[0]->clearOnBind = false;
    if (m.active.depth)
        m.active.depth->clearOnBind = false;
    const uint32_t regenerate = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
    // Mipmaps are rebuilt when the rendering into a texture is over, that is when another colour
    // surface takes its place. Both flags must be set; a change of depth alone does not count.
    if (previous && previous != m.active.colour[0] && (previous->flags & regenerate) == regenerate)
    {
        // glGenerateMipmap works on the texture bound to the active unit, hence the binding first.
        m.device->SetTexture(kShaderFragment, 0, 0, previous->textureID, TextureDimension(previous->dimension), 0);
        Gl().glGenerateMipmap(previous->dimension == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }
}

// The discard is put off until the targets change, as drawing may still go on. A surface that is
// not active gets no pending discard, because ApplyPendingDiscards looks only at the bound set; it
// can still be marked for a clear at its next bind.
void MarkDiscardContentsGLES20(RenderSurfaceGLES20* surface)
{
    if (!surface)
        return;
    const bool active = surface->isColor ? surface == s_Module.active.colour[0] : surface == s_Module.active.depth;
    surface->discardPending = active && g_GraphicsCaps.hasDiscardFramebuffer;
    surface->clearOnBind = g_GraphicsCaps.clearDiscardedSurfaces;
}

void ResolveColorSurfaceGLES20(RenderSurfaceGLES20* source, RenderSurfaceGLES20* destination)
{
    if (!source || !destination || !source->isColor || !destination->isColor)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The source must have a renderbuffer, where the samples are kept, and the destination a
    // texture to receive them.
    if (!source->renderbuffer || GetGLTextureGLES20(destination->textureID) == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ResolveIntoSurface(destination);
}

void CopyIntoRenderTextureGLES20(RenderSurfaceGLES20* destination, int x, int y, int width, int height)
{
    if (!destination || destination->isBackBuffer || !s_Module.device)
        return;
    GlesFunctions& gl = Gl();
    const GLint saved = GetFramebufferBinding();
    RenderSurfaceGLES20* active = s_Module.active.colour[0];
    RenderSurfaceGLES20* temp = nullptr;
    if (active && active->samples >= 2 && g_GraphicsCaps.hasMultisampleResolveAPPLE)
    {
        // A copy of the whole surface can resolve straight into the destination. With a 1024x512
        // target, a request for 1024x512 at 0,0 ends here, while 512x512 goes through the
        // temporary, since the resolve takes no rectangle.
        if (x == 0 && y == 0 && width == active->width && height == active->height)
        {
            ResolveIntoSurface(destination);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved));
            return;
        }
        // glCopyTexSubImage2D can't read a multisampled framebuffer. If no temporary is needed,
        // the copy reads the current binding.
        temp = ResolveActiveIntoTemp();
    }
    // Binds the destination texture, which is where the copy below writes.
    s_Module.device->SetTexture(kShaderFragment, 0, 0, destination->textureID, kTexDim2D, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    ReleaseTempSurface(saved, temp);
}

RenderSurfaceGLES20* GetActiveRenderColorSurfaceGLES20()
{
    return s_Module.active.colour[0];
}

RenderSurfaceGLES20* GetActiveRenderDepthSurfaceGLES20()
{
    return s_Module.active.depth;
}

// Null and back buffer records both report the display's format, which is read from GL or set by
// MakeDisplaySurfacesCurrentGLES20.
int GetSurfaceFormatGLES20(const RenderSurfaceGLES20* surface)
{
    return !surface || IsDisplayRecord(surface) ? s_Module.displayColourFormat : surface->format;
}

int GetCurrentTargetFormatGLES20()
{
    const RenderSurfaceGLES20* colour = s_Module.active.colour[0];
    if (!colour)
        return FormatOfBoundFramebuffer();
    // A depth-only target has no colour format: a default-format texture
    // made while it is active would come out depth-only, its colour writes
    // lost. The display's colour format stands in.
    return IsDepthFormatGLES20(colour->format) ? s_Module.displayColourFormat : colour->format;
}

// A missing colour surface counts as having colour, and so does the display whatever its record's
// format says. Only a depth format in slot 0 gives false.
bool HasColorTargetGLES20()
{
    const RenderSurfaceGLES20* colour = s_Module.active.colour[0];
    return !colour || IsDisplayRecord(colour) || !IsDepthFormatGLES20(colour->format);
}

bool IsActiveMultisampledGLES20()
{
    const RenderSurfaceGLES20* colour = s_Module.active.colour[0];
    return colour && colour->samples > 1;
}

void SetViewportGLES20(int x, int y, int width, int height)
{
    int* v = s_Module.viewport;
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
    // With a target change pending, GL still has the old framebuffer bound; the stored values are
    // applied when the new one is.
    if (s_Module.targetsBound)
        Gl().glViewport(x, y, width, height);
}

void SetScissorGLES20(int x, int y, int width, int height)
{
    int* s = s_Module.scissor;
    s[0] = x, s[1] = y, s[2] = width, s[3] = height;
    if (s_Module.targetsBound)
        Gl().glScissor(x, y, width, height);
}

// Runs once per device, and must do so while the display's framebuffer is still bound, as the
// binding and its channel bits are taken to be the display's. The functions that change targets
// call it first for that reason.
void QueryFramebufferInfoGLES20()
{
    RenderSurfaceModuleGLES20& m = s_Module;
    if (m.framebufferInfo || !m.device)
        return;
    m.framebuffers[m.defaultSet] = uint32_t(GetFramebufferBinding());
    m.displayColourFormat = FormatOfBoundFramebuffer();
    m.device->ReadBackBufferDepthFormat();
    m.framebufferInfo = true;
}

// Only marks the clear; it happens when the display is next bound, so a frame that sets other
// targets first does not bind the display for nothing.
void BeginFrameSurfacesGLES20(bool clear)
{
    RenderSurfaceModuleGLES20& m = s_Module;
    m.displayColour.clearOnBind = clear;
    m.displayDepth.clearOnBind = clear;
    m.active = m.defaultSet;
    m.targetsBound = false;
}

void EndFrameSurfacesGLES20()
{
    // Depth and stencil are not needed once the frame is shown, so the GPU need not store them.
    // Colour is kept because it is what gets presented. When another set is bound, its depth is
    // left alone.
    if (s_Module.bound.depth == &s_Module.displayDepth)
        DiscardSurfacesGLES20(false, true, GL_FRAMEBUFFER);
}

void ForgetFramebuffersGLES20()
{
    s_Module.framebuffers.clear();
}

// The default set's entry is counted too, so the result is 1 right after initialisation.
size_t GetFramebufferCountGLES20()
{
    return s_Module.framebuffers.size();
}

// Enters a framebuffer made elsewhere under this pair. Called before SetBackBufferSurfacesGLES20
// with the same surfaces, it makes the lookup there return this name instead of creating a
// framebuffer.
void SetDisplayFramebufferGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth, uint32_t glFramebuffer)
{
    s_Module.framebuffers[SingleTargetSetGLES20(colour, depth)] = glFramebuffer;
}

void SetBackBufferSurfacesGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth)
{
    RenderSurfaceModuleGLES20& m = s_Module;
    if (colour)
        m.displayColour = *colour;
    if (depth)
        m.displayDepth = *depth;
    // Set after the copies, which overwrite the flag with that of the given surfaces.
    m.displayColour.isBackBuffer = m.displayDepth.isBackBuffer = true;
    // Two keys lead to one framebuffer: the caller's surfaces and the default set, which points to
    // the module's own copies.
    const uint32_t framebuffer = GetOrCreateFramebufferGLES20(SingleTargetSetGLES20(colour, depth));
    m.framebuffers[m.defaultSet] = framebuffer;
}

void MakeDisplaySurfacesCurrentGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth)
{
    RenderSurfaceModuleGLES20& m = s_Module;
    SetBackBufferSurfacesGLES20(colour, depth);
    // Marks the query as done; otherwise QueryFramebufferInfoGLES20 would replace the default
    // set's framebuffer with whatever is bound at that moment.
    m.framebufferInfo = true;
    // Read from the record that was just copied, so this has to follow
    // SetBackBufferSurfacesGLES20.
    m.displayColourFormat = m.displayColour.format;
    m.displayColour.clearOnBind = true;
    m.displayDepth.clearOnBind = true;
    m.active = m.defaultSet;
    m.targetsBound = false;
}
