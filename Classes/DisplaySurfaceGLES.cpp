/*
 * Builds, tears down and presents the GL ES buffers of one display, keeping all state in its
 * surface record, where a GL name of 0 means the object is absent. Creation has to follow the
 * order system surface, rendering surface, depth buffer, engine buffers, since each step reads
 * formats or names stored by the ones before. The engine draws into the multisample framebuffer if
 * there is one, else the target, else the system one. PreparePresentGLES then carries the picture
 * from there to the system framebuffer, and PresentGLES shows the renderbuffer behind it.
 */
#include "Classes/DisplaySurfaceGLES.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Gles/GlesLayer.h"

#include <cstdio>

namespace
{
// A record without a context is treated as ES 2, so the helpers below then choose the extension
// entry points over the ES 3 ones.
int ContextApi(const KeltoDisplaySurfaceGLES* surface)
{
    return surface->context ? surface->context->GetApi() : 2;
}

// Works on whichever renderbuffer is bound, so the caller binds first. The core function is used
// on ES 3 and the APPLE extension otherwise, also when the core pointer is missing. If neither
// exists no storage is allocated, and the caller's later completeness check turns that into a
// failed create.
void StorageMultisample(int api, int samples, GLenum format, int width, int height)
{
    GlesFunctions& gl = Gl();
    if (api >= 3 && gl.glRenderbufferStorageMultisample)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else if (gl.glRenderbufferStorageMultisampleAPPLE)
        gl.glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, samples, format, width, height);
    KELTO_CHECK_GLES_ERROR();
}

// Tells GL that the listed attachments of the framebuffer bound to target need not be kept. This
// saves memory traffic and never changes what is shown, so having neither entry point is no error.
// The contents are undefined afterwards, so call it only once nothing will read them.
void DiscardAttachments(int api, GLenum target, GLsizei count, const GLenum* attachments)
{
    GlesFunctions& gl = Gl();
    if (api >= 3 && gl.glInvalidateFramebuffer)
        gl.glInvalidateFramebuffer(target, count, attachments);
    else if (gl.glDiscardFramebufferEXT)
        gl.glDiscardFramebufferEXT(target == GL_READ_FRAMEBUFFER ? GL_READ_FRAMEBUFFER_APPLE : target, count,
                                   attachments);
    KELTO_CHECK_GLES_ERROR();
}

// A framebuffer the engine would render into must be complete: an
// incomplete one draws nothing, silently.
bool CheckFramebufferComplete(unsigned framebuffer, const char* what)
{
    GlesFunctions& gl = Gl();
    // The framebuffer stays bound after the check, whatever the result.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    KELTO_CHECK_GLES_ERROR();
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    char line[160];
    // The status is printed as the raw GL enum: 0x8CD6, for example, is
    // GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT.
    std::snprintf(line, sizeof(line), "Display surface: the %s framebuffer is incomplete (0x%04X)\n", what, status);
    KeltoPrintLine(line);
    return false;
}

// Takes the record's field by reference and zeroes it, so a second call does nothing and later
// code sees the object as absent. The context that owns the name must be current.
void DeleteFramebuffer(unsigned& name)
{
    if (name)
        Gl().glDeleteFramebuffers(1, &name);
    name = 0;
}

void DeleteRenderbuffer(unsigned& name)
{
    if (name)
        Gl().glDeleteRenderbuffers(1, &name);
    name = 0;
}

// Clears the handle after the engine has destroyed it, so repeated teardown does not hand the same
// surface over twice.
void DestroyColorSurface(int api, KeltoRenderBuffer& buffer)
{
    if (buffer)
        EngineDestroyColorSurfaceGLES(api, buffer);
    buffer = nullptr;
}

void DestroyDepthSurface(int api, KeltoRenderBuffer& buffer)
{
    if (buffer)
        EngineDestroyDepthSurfaceGLES(api, buffer);
    buffer = nullptr;
}
} // namespace

// Constructor and destructor are defined here rather than in the header because the unique_ptr
// member needs the complete GlesContext type, which the header only forward-declares.
KeltoDisplaySurfaceGLES::KeltoDisplaySurfaceGLES() = default;

KeltoDisplaySurfaceGLES::~KeltoDisplaySurfaceGLES() = default;

// Returns early without a current context, as glGetError means nothing then. One call fetches and
// clears one error flag, and the error may stem from any GL call since the last check, not just
// the one above the reported line.
void CheckGLESError(const char* file, int line)
{
    if (!GlesContext::GetCurrent())
        return;
    const GLenum error = Gl().glGetError();
    if (error == GL_NO_ERROR)
        return;
    char text[512];
    std::snprintf(text, sizeof(text), "OpenGLES error 0x%04X in %s:%i\n", error, file, line);
    KeltoPrintLine(text);
}

// Nothing is switched when the context is already current, which keeps nested scopes cheap: a
// create function opens one, and the destroy function it calls opens another on the same context.
// Both pointers are borrowed, so the previous context must outlive the scope.
EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(GlesContext* context)
    : m_Old(GlesContext::GetCurrent()), m_New(context)
{
    if (m_Old != m_New)
        GlesContext::SetCurrent(m_New);
}

// Restores only if the constructor switched. When old and new were the same, a context change made
// inside the scope stays in effect.
EAGLContextSetCurrentAutoRestore::~EAGLContextSetCurrentAutoRestore()
{
    if (m_Old != m_New)
        GlesContext::SetCurrent(m_Old);
}

// With a shared context there is no fallback: its API and share group are used as they are, and
// failure gives null. Without one, the loop tries 3 and then 2 when osVersion7Plus is set, so an
// ES 3 context that is supported but cannot be made still leads to an ES 2 attempt. When
// osVersion7Plus is not set, only 2 is tried.
std::unique_ptr<GlesContext> CreateEAGLContext(GlesContext* shared)
{
    if (shared)
        return GlesContext::Create(shared->GetApi(), shared->GetShareGroup());
    for (int api = osVersion7Plus ? 3 : 2; api >= 2; --api)
        if (EngineIsRenderingAPISupported(api))
            if (std::unique_ptr<GlesContext> context = GlesContext::Create(api))
                return context;
    return nullptr;
}

bool AllocateRenderBufferStorageFromEAGLLayer(GlesContext* context, GlesLayer* layer)
{
    return context && layer && context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, layer);
}

// A null layer is the request to give the storage back. It acts on the bound renderbuffer, so this
// has to come before that renderbuffer is unbound or deleted.
void DeallocateRenderBufferStorageFromEAGLLayer(GlesContext* context)
{
    if (context)
        context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, nullptr);
}

void InitRenderingGLES()
{
    const int api = KeltoSelectedRenderingAPI();
    KELTO_SHELL_ASSERT(api == kKeltoApiOpenGLES2 || api == kKeltoApiOpenGLES3,
                       "api == apiOpenGLES2 || api == apiOpenGLES3");
    // Invalidating framebuffers, multisampled renderbuffers and packed depth-stencil are all core
    // in ES 3.0, so no extension needs to be looked up. ES 2 has each only as an extension, and
    // any of the three may be absent.
    if (api == kKeltoApiOpenGLES3)
    {
        discardSupported = msaaSupported = packedDepthStencilSupported = true;
        return;
    }
    discardSupported = EngineHasGLExtension("GL_EXT_discard_framebuffer");
    msaaSupported = EngineHasGLExtension("GL_APPLE_framebuffer_multisample");
    packedDepthStencilSupported = EngineHasGLExtension("GL_OES_packed_depth_stencil");
}

bool CreateSystemRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface)
{
    // Declared first so that it is destroyed last: the cleanup on the failure paths below still
    // runs with the record's context current.
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    // Runs before the check for context and layer, so a record lacking either still goes through
    // teardown of its old surface before the answer is false.
    DestroySystemRenderingSurface(surface);
    if (!surface->context || !surface->layer)
        return false;
    GlesFunctions& gl = Gl();
    // The layer is configured before its storage is requested, because the renderbuffer takes its
    // storage from the layer's drawable.
    surface->layer->SetOpaque(true);
    surface->layer->retainedBacking = false;
    surface->layer->colorFormat =
        surface->use32bitColor ? GlesDrawableColorFormat::RGBA8 : GlesDrawableColorFormat::RGB565;
    // This is the renderbuffer counterpart of the layer format. CreateRenderingSurfaceGLES later
    // uses it for the multisample buffer and, on ES 3, for the target texture, so that a resolve
    // finds matching formats.
    surface->colorFormat = surface->use32bitColor ? GL_RGBA8_OES : GL_RGB565;

    gl.glGenRenderbuffers(1, &surface->systemColorRB);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    KELTO_CHECK_GLES_ERROR();
    // A renderbuffer without storage makes a framebuffer that renders
    // nothing: refuse the surface instead.
    if (!AllocateRenderBufferStorageFromEAGLLayer(surface->context.get(), surface->layer))
    {
        char line[160];
        std::snprintf(line, sizeof(line), "Display surface: the layer's drawable storage was refused (%dx%d)\n",
                      surface->layer->GetPixelWidth(), surface->layer->GetPixelHeight());
        KeltoPrintLine(line);
        // The renderbuffer name already exists although it got no storage, so the destroy call is
        // needed to free it. systemFB is still 0 here and is skipped.
        DestroySystemRenderingSurface(surface);
        return false;
    }
    gl.glGenFramebuffers(1, &surface->systemFB);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB);
    KELTO_CHECK_GLES_ERROR();
    if (!CheckFramebufferComplete(surface->systemFB, "system"))
    {
        DestroySystemRenderingSurface(surface);
        return false;
    }
    return true;
}

// Also drops the depth buffer when the record has no target or multisample framebuffer, so
// rebuilding the system surface in that case means creating the depth buffer and engine buffers
// again as well. The decision reads targetFB and msaaFB as they are now: if
// DestroyRenderingSurfaceGLES ran earlier, both are 0 and depthRB is deleted here.
void DestroySystemRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    // GL names can only be deleted through a current context. Without one the function leaves the
    // record's names untouched.
    if (!GlesContext::GetCurrent())
        return;
    GlesFunctions& gl = Gl();
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (surface->systemColorRB)
    {
        // Bound again only so that the layer storage can be released from it, then unbound before
        // the name is deleted.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
        DeallocateRenderBufferStorageFromEAGLLayer(surface->context.get());
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface->systemColorRB);
    }
    // Without a target or MSAA framebuffer the depth buffer hangs on the
    // system framebuffer and goes with it.
    if (!surface->targetFB && !surface->msaaFB)
        DeleteRenderbuffer(surface->depthRB);
    DeleteFramebuffer(surface->systemFB);
    KELTO_CHECK_GLES_ERROR();
}

// Needs targetW, targetH, systemW and systemH filled in beforehand, and colorFormat as left by the
// system surface step. A record that needs neither a target nor multisampling succeeds without
// creating anything, and the engine then draws straight into the system framebuffer.
bool CreateRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    DestroyRenderingSurfaceGLES(surface);
    if (!GlesContext::GetCurrent())
        return false;
    GlesFunctions& gl = Gl();
    // A target of 1024x768 on a 2048x1536 display needs its own texture, which PreparePresentGLES
    // scales up later. With equal sizes it is made only if useCVTextureCache is set.
    const bool needTarget = surface->targetW != surface->systemW || surface->targetH != surface->systemH ||
                            surface->useCVTextureCache;
    if (needTarget)
    {
        // No video texture cache on this platform yet: the target is a plain
        // GL texture, as where a cache cannot be made.
        gl.glGenTextures(1, &surface->targetColorRT);
        gl.glBindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The default minifying filter expects mipmaps. This texture has only level 0, so without
        // this line it would be incomplete and sample as black.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // ES 2 allows textures whose sides are not powers of two only with clamped edges, and a
        // render size such as 1136x640 is not.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Format and type must be a legal pair: RGBA with one byte per channel, or RGB packed into
        // 16 bits as 5-6-5.
        const GLenum format = surface->use32bitColor ? GL_RGBA : GL_RGB;
        const GLenum type = surface->use32bitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
        // ES 3.0 resolves a multisample buffer only into the same sized
        // format, which an unsized texture does not name.
        const GLenum internalFormat = ContextApi(surface) < 3 ? format : surface->colorFormat;
        // The null pointer reserves storage without uploading pixels, so the contents are
        // undefined until the engine draws or a resolve fills them.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), GLsizei(surface->targetW),
                        GLsizei(surface->targetH), 0, format, type, nullptr);
        KELTO_CHECK_GLES_ERROR();
        gl.glGenFramebuffers(1, &surface->targetFB);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        KELTO_CHECK_GLES_ERROR();
        if (!CheckFramebufferComplete(surface->targetFB, "target"))
        {
            DestroyRenderingSurfaceGLES(surface);
            return false;
        }
    }
    // Sample counts of 0 and 1 both mean no multisample buffer. CreateSharedDepthbufferGLES
    // repeats this exact condition, and the two must stay the same: colour and depth with
    // different sample counts make the framebuffer incomplete.
    if (msaaSupported && surface->msaaSamples > 1)
    {
        gl.glGenRenderbuffers(1, &surface->msaaColorRB);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB);
        gl.glGenFramebuffers(1, &surface->msaaFB);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB);
        // Sized like the target and not like the display, since the resolve copies pixel for
        // pixel. Without a target the two sizes are equal, so resolving straight into the system
        // framebuffer fits as well.
        StorageMultisample(ContextApi(surface), surface->msaaSamples, surface->colorFormat, int(surface->targetW),
                           int(surface->targetH));
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB);
        KELTO_CHECK_GLES_ERROR();
        if (!CheckFramebufferComplete(surface->msaaFB, "multisample"))
        {
            // Also removes the target made above, so the caller never sees a target without the
            // multisample buffer that was asked for.
            DestroyRenderingSurfaceGLES(surface);
            return false;
        }
    }
    return true;
}

// Leaves depthRB alone, even if it was attached to one of the framebuffers deleted here. The depth
// buffer has its own destroy function, and the system surface teardown can drop it too.
void DestroyRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    if (!GlesContext::GetCurrent())
        return;
    GlesFunctions& gl = Gl();
    // A texture that came with a cache is not deleted through GL. Its name is only forgotten,
    // along with the cache pointers.
    if (surface->targetColorRT && !surface->cvTextureCache)
        gl.glDeleteTextures(1, &surface->targetColorRT);
    surface->targetColorRT = 0;
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFB);
    DeleteRenderbuffer(surface->msaaColorRB);
    DeleteFramebuffer(surface->msaaFB);
    KELTO_CHECK_GLES_ERROR();
}

// Run this after the rendering surface step, because it attaches to the framebuffer that step may
// have created and takes its size from the target.
bool CreateSharedDepthbufferGLES(KeltoDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    DestroySharedDepthbufferGLES(surface);
    if (!GlesContext::GetCurrent())
        return false;
    GlesFunctions& gl = Gl();
    // Stencil exists only in the packed format. With use24bitDepth set but no packed support the
    // result is 24-bit depth without stencil, and with use24bitDepth clear it is 16-bit depth,
    // also without stencil.
    const bool packed = surface->use24bitDepth && packedDepthStencilSupported;
    surface->depthFormat = packed                  ? GL_DEPTH24_STENCIL8_OES
                           : surface->use24bitDepth ? GL_DEPTH_COMPONENT24_OES
                                                    : GL_DEPTH_COMPONENT16;
    gl.glGenRenderbuffers(1, &surface->depthRB);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB);
    if (msaaSupported && surface->msaaSamples > 1)
        StorageMultisample(ContextApi(surface), surface->msaaSamples, surface->depthFormat, int(surface->targetW),
                           int(surface->targetH));
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetW),
                                 GLsizei(surface->targetH));
    KELTO_CHECK_GLES_ERROR();
    // Picks the framebuffer the engine renders into, in the same order as
    // CreateEngineRenderBuffersGLES. With 4 samples and a target, depth goes on the multisample
    // framebuffer only; the target just receives resolved colour.
    const unsigned framebuffer = surface->msaaFB ? surface->msaaFB : surface->targetFB ? surface->targetFB
                                                                                      : surface->systemFB;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    // ES 2 has no combined attachment point, so the one packed renderbuffer is attached twice,
    // once for depth and once for stencil.
    if (packed)
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    KELTO_CHECK_GLES_ERROR();
    // A framebuffer name of 0 means no surface was built before this step. That fails at once,
    // without asking GL for completeness.
    if (!framebuffer || !CheckFramebufferComplete(framebuffer, "depth"))
    {
        DestroySharedDepthbufferGLES(surface);
        return false;
    }
    return true;
}

void DestroySharedDepthbufferGLES(KeltoDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    if (!GlesContext::GetCurrent() || !surface->depthRB)
        return;
    // Deleting a renderbuffer detaches it only from the bound framebuffer; a
    // stencil attachment left on another one would make it incomplete when
    // the next depth buffer has no stencil.
    GlesFunctions& gl = Gl();
    // All three are visited because the record does not note which framebuffer carries the depth
    // buffer. Attaching renderbuffer 0 detaches, and is harmless where nothing was attached.
    for (unsigned framebuffer : {surface->msaaFB, surface->targetFB, surface->systemFB})
    {
        if (!framebuffer)
            continue;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DeleteRenderbuffer(surface->depthRB);
    KELTO_CHECK_GLES_ERROR();
}

// Wraps the GL objects for the engine: one colour and depth pair for what it draws into, and a
// second pair for the display when the two differ. The old handles go in and the fields take
// whatever comes back, so run this again after any GL object has been recreated.
void CreateEngineRenderBuffersGLES(KeltoDisplaySurfaceGLES* surface)
{
    const int api = ContextApi(surface);
    // Starts from the plain case and is overridden below. The colour source is either a texture or
    // a renderbuffer, with the other passed as 0; a multisample buffer wins over a target.
    unsigned framebuffer = surface->systemFB, texture = 0, renderbuffer = surface->systemColorRB;
    if (surface->msaaFB)
    {
        framebuffer = surface->msaaFB;
        renderbuffer = surface->msaaColorRB;
    }
    else if (surface->targetFB)
    {
        framebuffer = surface->targetFB;
        texture = surface->targetColorRT;
        renderbuffer = 0;
    }
    const int width = int(surface->targetW), height = int(surface->targetH);
    surface->engineColorBuffer = EngineCreateColorSurfaceGLES(api, surface->engineColorBuffer, texture, renderbuffer,
                                                              width, height, surface->use32bitColor,
                                                              surface->msaaSamples, true);
    // Depth is always a renderbuffer, so the texture argument is 0. depthRB belongs to the
    // framebuffer chosen above, as both follow the same order of preference.
    surface->engineDepthBuffer = EngineCreateDepthSurfaceGLES(api, surface->engineDepthBuffer, 0, surface->depthRB,
                                                              width, height, surface->use24bitDepth,
                                                              surface->msaaSamples, true);
    EngineSetSurfaceFramebufferGLES(api, surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);
    if (surface->msaaFB || surface->targetFB)
    {
        const int systemW = int(surface->systemW), systemH = int(surface->systemH);
        surface->systemColorBuffer = EngineCreateColorSurfaceGLES(api, surface->systemColorBuffer, 0,
                                                                  surface->systemColorRB, systemW, systemH,
                                                                  surface->use32bitColor, 1, true);
        // Texture and renderbuffer are both 0 because no depth buffer is attached to the system
        // framebuffer in this case. The surface still has to exist, as the final blit sets its
        // render target with a colour and depth pair.
        surface->systemDepthBuffer = EngineCreateDepthSurfaceGLES(api, surface->systemDepthBuffer, 0, 0, systemW,
                                                                  systemH, surface->use24bitDepth, 1, true);
        EngineSetSurfaceFramebufferGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer,
                                        surface->systemFB);
    }
    else
    {
        // The engine pair already wraps the system framebuffer here. A system pair left from an
        // earlier setup with a target or multisampling is dropped and its handles become null.
        DestroyColorSurface(api, surface->systemColorBuffer);
        DestroyDepthSurface(api, surface->systemDepthBuffer);
    }
}

void DestroyEngineRenderBuffersGLES(KeltoDisplaySurfaceGLES* surface)
{
    const int api = ContextApi(surface);
    DestroyColorSurface(api, surface->engineColorBuffer);
    DestroyDepthSurface(api, surface->engineDepthBuffer);
    DestroyColorSurface(api, surface->systemColorBuffer);
    DestroyDepthSurface(api, surface->systemDepthBuffer);
}

// A missing main display or a Metal record is skipped. The api check also has to come before the
// static_cast, which does no checking of its own.
void StartFrameRenderingGLES()
{
    KeltoDisplaySurfaceBase* main = KeltoMainDisplaySurface();
    if (!main || main->api == kKeltoApiMetal)
        return;
    auto* surface = static_cast<KeltoDisplaySurfaceGLES*>(main);
    EngineSetRenderTargetGLES(ContextApi(surface), surface->engineColorBuffer, surface->engineDepthBuffer);
}

// The order of the stages matters: resolve, screenshot, plugin callback, blit, discard. Each reads
// what an earlier one produced, and the discards come last because they make their contents
// undefined. With 4 samples and a target the picture goes from msaaFB to targetFB to systemFB;
// with multisampling alone it goes from msaaFB straight to systemFB.
void PreparePresentGLES(KeltoDisplaySurfaceGLES* surface)
{
    const int api = ContextApi(surface);
    {
        // The scope ends before the plugin callback, so OnFrameResolved runs with the caller's
        // context current again, not necessarily this display's.
        EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
        if (!GlesContext::GetCurrent())
            return;
        GlesFunctions& gl = Gl();
        if (surface->msaaSamples > 1 && msaaSupported && surface->msaaFB)
        {
            const unsigned resolveFB = surface->targetFB ? surface->targetFB : surface->systemFB;
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB);
            gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFB);
            KELTO_CHECK_GLES_ERROR();
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // Only colour is resolved, so depth and stencil samples can be dropped before the
            // resolve. ES 3 has this in core, hence the api test beside the flag.
            if (api >= 3 || discardSupported)
                DiscardAttachments(api, GL_READ_FRAMEBUFFER, 2, depthStencil);
            const GLint w = GLint(surface->targetW), h = GLint(surface->targetH);
            // ES 3 resolves a multisample buffer only when source and destination rectangles are
            // identical, so any scaling is left to the texture blit below. The APPLE resolve takes
            // no rectangle and works on the read and draw framebuffers bound above.
            if (api >= 3 && gl.glBlitFramebuffer)
                gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else if (gl.glResolveMultisampleFramebufferAPPLE)
                gl.glResolveMultisampleFramebufferAPPLE();
            KELTO_CHECK_GLES_ERROR();
        }
        if (surface->allowScreenshot && EngineIsCaptureScreenshotRequested())
        {
            // Capture reads from the single-sample framebuffer, as pixels cannot be read back from
            // a multisampled one. Binding GL_FRAMEBUFFER also replaces the read binding that the
            // resolve left on msaaFB.
            gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB ? surface->targetFB : surface->systemFB);
            EngineCaptureScreenshot();
        }
    }

    CallRenderPluginMethod(&RenderPluginDelegate::OnFrameResolved);

    if (surface->targetColorRT)
    {
        KeltoDisplaySurfaceBase* main = KeltoMainDisplaySurface();
        // The blit runs in the main display's context even for another display. The target texture
        // is reachable there because the display contexts share objects. Without a GL ES main
        // display the record's own context is used.
        GlesContext* mainContext = main && main->api != kKeltoApiMetal
                                       ? static_cast<KeltoDisplaySurfaceGLES*>(main)->context.get()
                                       : surface->context.get();
        EAGLContextSetCurrentAutoRestore autoRestore(mainContext);
        KELTO_SHELL_ASSERT(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0,
                           "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // Tested again besides the assertion, so that the blit is left out when either handle is
        // null.
        if (surface->systemColorBuffer && surface->systemDepthBuffer)
        {
            EngineSetRenderTargetGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer);
            // Draws the target texture over the whole display, scaling from the target size to the
            // system size, for example from 1024x768 to 2048x1536.
            EngineBlitTextureGLES(surface->targetColorRT, int(surface->targetW), int(surface->targetH),
                                  int(surface->systemW), int(surface->systemH));
        }
    }

    // The picture is now in the system buffer, so everything else can be thrown away. Doing this
    // before the blit would lose the target texture it reads from.
    if (discardSupported)
    {
        EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
        if (!GlesContext::GetCurrent())
            return;
        GlesFunctions& gl = Gl();
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB)
        {
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB);
            DiscardAttachments(api, GL_READ_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFB)
        {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB);
            DiscardAttachments(api, GL_FRAMEBUFFER, 3, all);
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
        // Starting at the second entry with a count of 2 names depth and stencil only. The system
        // colour must survive, since PresentGLES is about to show it.
        DiscardAttachments(api, GL_FRAMEBUFFER, 2, all + 1);
    }
}

// Call it after PreparePresentGLES, which puts the finished picture into systemColorRB. The
// present call shows the renderbuffer that is bound, so the bind just before it decides what
// appears. A record without a context or drawable is skipped.
void PresentGLES(KeltoDisplaySurfaceGLES* surface)
{
    if (!surface->context || !surface->systemColorRB)
        return;
    EAGLContextSetCurrentAutoRestore autoRestore(surface->context.get());
    Gl().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
    KELTO_CHECK_GLES_ERROR();
}
