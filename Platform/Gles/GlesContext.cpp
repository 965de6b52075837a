/*
 * Creates OpenGL ES 2 and 3 contexts on EGL without a window and presents their renderbuffers by
 * copying the pixels into a layer's frame. The EGL display is probed once, on first use, and its
 * result serves every context. Making a context current also installs the function table for its
 * API and deletes the vertex arrays queued for it by other threads. Contexts in one share group
 * see the same objects, and the group also records which layer each renderbuffer feeds. A
 * renderbuffer therefore has to get its storage from a layer before it can be presented.
 */
#include "Platform/Gles/GlesContext.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Gles/GlesLayer.h"
#include "Runtime/Core/Log/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each context holds its group through a shared_ptr, and callers may hold it too. The context
// destructor reads the use count to learn whether someone still wants the objects.
class GlesShareGroup
{
public:
    int api = 0;
    // Guards contexts and the anchor: a group's contexts may come and go on
    // several threads.
    std::mutex mutex;
    // Live contexts of the group: a new context shares with any of them.
    std::vector<EGLContext> contexts;
    // Made only when the last context goes while the group is still held,
    // so that its objects outlive it; a group in use has none (each context
    // is a whole llvmpipe context: start-up pays for every one).
    EGLContext anchor = EGL_NO_CONTEXT;
    // Renderbuffer names are common to the group, so one context can present what another
    // attached. The layers are not owned: an entry stays until it is detached or replaced, and its
    // layer has to live that long.
    std::map<GLuint, GlesLayer*> drawables; // renderbuffer -> layer

    ~GlesShareGroup();
};

namespace
{
// The result of the one probe, good or bad. ok is set only once a display, a config and the ES API
// are all in place; otherwise error says which step failed.
struct EglDisplay
{
    bool tried = false;
    bool ok = false;
    // True when a context can be made current with no surface at all, in which case no pbuffers
    // are made.
    bool surfaceless = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    std::string error;
};

// The alpha byte of an RGBA pixel read as a 32-bit word (little-endian).
constexpr uint32_t kOpaqueAlpha = 0xFF000000u;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGBA pixels are read as little-endian words");

// Held for the whole probe, so a second thread waits for its result. After that s_Egl is only
// read.
std::mutex s_DisplayMutex;
EglDisplay s_Egl;
std::string s_LastError;
// EGL keeps a current context for each thread, and this follows it.
thread_local GlesContext* s_Current = nullptr;

// Live contexts by serial, so that a context's own objects can be handed
// back to it from elsewhere. Never destroyed: contexts held by statics go
// at exit, after this file's statics.
struct LiveContexts
{
    // Guards the map and also the m_PendingVertexArrays list of each context in it.
    std::mutex mutex;
    std::map<uint64_t, GlesContext*> bySerial;
};
LiveContexts& Live()
{
    static LiveContexts* live = new LiveContexts();
    return *live;
}

struct ApiTable
{
    bool loaded = false;
    GlesFunctions functions{};
    std::string extensions;
};
ApiTable s_Tables[2]; // ES 2, ES 3

// eglGetError also resets the error, so this has to run before any other EGL call that follows the
// failure.
std::string EglErrorText(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what, unsigned(eglGetError()));
    return text;
}

// Matches whole words in a space-separated list: "EGL_KHR_image" is not found in
// "EGL_KHR_image_base", because the character after the match is neither a space nor the end. A
// null list, which eglQueryString gives on failure, holds no words.
bool HasWord(const char* list, const char* word)
{
    if (!list)
        return false;
    const size_t length = std::strlen(word);
    for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0))
            return true;
    return false;
}

bool ChooseConfig(EglDisplay& egl, bool pbuffer)
{
    // A surface type of 0 asks for none. It has to be spelled out, because EGL's default for a
    // missing entry is a window surface.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be tested as well.
    return eglChooseConfig(egl.display, attributes, &egl.config, 1, &count) && count > 0;
}

// Surfaceless Mesa first (no window system at all), then the default
// display with pbuffers.
EglDisplay& GetDisplay()
{
    std::lock_guard<std::mutex> lock(s_DisplayMutex);
    EglDisplay& egl = s_Egl;
    if (egl.tried)
        return egl;
    // Set before the work starts, so a failed probe is remembered and not repeated.
    egl.tried = true;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasWord(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay display = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                                : EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor))
        {
            egl.display = display;
            egl.surfaceless = HasWord(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
            if (egl.surfaceless && ChooseConfig(egl, false))
            {
                egl.ok = eglBindAPI(EGL_OPENGL_ES_API);
                if (egl.ok)
                    return egl;
            }
            // The display opened but cannot serve, so it is closed before the default display is
            // tried.
            eglTerminate(display);
            egl.display = EGL_NO_DISPLAY;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        egl.error = EglErrorText("eglInitialize");
        return egl;
    }
    egl.display = display;
    egl.surfaceless = false;
    if (!ChooseConfig(egl, true))
    {
        egl.error = EglErrorText("eglChooseConfig (GL ES 2 pbuffer)");
        return egl;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        egl.error = EglErrorText("eglBindAPI");
        return egl;
    }
    egl.ok = true;
    return egl;
}

EGLSurface MakePbuffer(EglDisplay& egl)
{
    if (egl.surfaceless)
        return EGL_NO_SURFACE;
    // EGL needs some surface to make a context current here. One pixel is enough, since presented
    // frames are read from renderbuffers.
    const EGLint attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    return eglCreatePbufferSurface(egl.display, egl.config, attributes);
}

// Passing EGL_NO_CONTEXT as share starts a new set of objects.
EGLContext MakeContext(EglDisplay& egl, int api, EGLContext share)
{
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE};
    return eglCreateContext(egl.display, egl.config, share, attributes);
}

// Swaps two rows of RGBA pixels (a row with itself: rewrites it in place),
// OR-ing alpha (0xFF000000 sets every alpha to 255, 0 keeps it) into every
// pixel on the way: one load and one store per pixel.
void SwapRows(uint8_t* a, uint8_t* b, size_t bytes, uint32_t alpha)
{
    // bytes has to be a multiple of 4. A row of 5 pixels is 20 bytes: with SSE2, one step of 16
    // and then one pixel in the second loop.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(int(alpha));
    for (; i + 16 <= bytes; i += 16)
    {
        // Both rows are loaded before either is stored, which is what lets a and b be the same
        // row.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), _mm_or_si128(y, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), _mm_or_si128(x, mask));
    }
#endif
    for (; i < bytes; i += 4)
    {
        uint32_t x, y;
        std::memcpy(&x, a + i, 4);
        std::memcpy(&y, b + i, 4);
        x |= alpha;
        y |= alpha;
        std::memcpy(a + i, &y, 4);
        std::memcpy(b + i, &x, 4);
    }
}

// GL's rows go bottom-up and frames top-down: swaps the rows in place,
// setting alpha on the way, so each pixel is moved once.
void FlipRowsInPlace(uint8_t* pixels, size_t width, size_t height, bool opaque)
{
    const size_t row = width * 4;
    const uint32_t alpha = opaque ? kOpaqueAlpha : 0;
    // Five rows swap 0 with 4 and 1 with 3. The height has to be at least 1, as height - 1 is
    // unsigned; PresentRenderbuffer turns away anything smaller.
    for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        SwapRows(pixels + top * row, pixels + bottom * row, row, alpha);
    // The loop stops short of the middle row of an odd height. That row is already in place, but
    // its alpha still has to be set.
    if (opaque && height % 2 == 1)
    {
        uint8_t* middle = pixels + (height / 2) * row;
        SwapRows(middle, middle, row, alpha);
    }
}

bool MakeCurrent(EGLSurface surface, EGLContext context)
{
    EglDisplay& egl = GetDisplay();
    return eglMakeCurrent(egl.display, surface, surface, context);
}

// Runs after eglMakeCurrent, so the first context of an API is current while the functions are
// loaded. Later contexts of that API use the same table.
void InstallTable(GlesContext* context)
{
    if (!context)
    {
        SetCurrentRealGlesFunctions(nullptr, nullptr);
        return;
    }
    ApiTable& table = s_Tables[context->GetApi() == 3 ? 1 : 0];
    if (!table.loaded)
    {
        LoadGlesFunctions(context->GetApi(), table.functions, table.extensions);
        table.loaded = true;
    }
    SetCurrentRealGlesFunctions(&table.functions, &table.extensions);
}
} // namespace

// An anchor is left here only if the group's last holder let go while the group had no contexts.
GlesShareGroup::~GlesShareGroup()
{
    EglDisplay& egl = GetDisplay();
    if (anchor != EGL_NO_CONTEXT)
        eglDestroyContext(egl.display, anchor);
}

bool IsGlesAvailable(std::string* reason)
{
    // What EGL can do does not change during the process: probe once.
    static std::once_flag s_Once;
    static bool s_Available = false;
    static std::string s_Reason;
    std::call_once(s_Once, [] {
        EglDisplay& egl = GetDisplay();
        if (!egl.ok)
        {
            s_Reason = egl.error;
            return;
        }
        // A display alone proves little, so a real ES 2 context is made as well. It is never made
        // current and goes when this block ends.
        std::unique_ptr<GlesContext> probe = GlesContext::Create(2);
        s_Available = probe != nullptr;
        if (!probe)
            s_Reason = GetGlesContextError();
    });
    // reason is written only on failure.
    if (!s_Available && reason)
        *reason = s_Reason;
    return s_Available;
}

// Lets a caller choose when the cost of the probe is paid. A failure is kept and reported by the
// next Create.
void PrepareGlesDisplay()
{
    GetDisplay();
}

const std::string& GetGlesContextError()
{
    return s_LastError;
}

// Returns null on failure, with the text in GetGlesContextError. The new context is not made
// current. Without a group it starts one of its own.
std::unique_ptr<GlesContext> GlesContext::Create(int api, std::shared_ptr<GlesShareGroup> group)
{
    EglDisplay& egl = GetDisplay();
    if (!egl.ok)
    {
        s_LastError = egl.error;
        return nullptr;
    }
    if (api != 2 && api != 3)
    {
        s_LastError = "GL ES " + std::to_string(api) + " is not a context API (2 or 3)";
        return nullptr;
    }
    if (group && group->api != api)
    {
        s_LastError = "a share group of GL ES " + std::to_string(group->api) + " takes no GL ES " + std::to_string(api) + " context";
        return nullptr;
    }
    if (!group)
    {
        group = std::make_shared<GlesShareGroup>();
        group->api = api;
    }
    static std::atomic<uint64_t> s_Serials{0};
    std::unique_ptr<GlesContext> context(new GlesContext());
    context->m_Api = api;
    // Serials start at 1 and are not reused, so an old serial cannot match a newer context the way
    // an old pointer could.
    context->m_Serial = ++s_Serials;
    context->m_Group = group;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        // Any live context will do, as they all share the same objects. With none left the anchor
        // stands in, and in a new group that is EGL_NO_CONTEXT. The lock is held until the new
        // context is listed, so the one shared with cannot be destroyed meanwhile.
        const EGLContext share = !group->contexts.empty() ? group->contexts.front() : group->anchor;
        context->m_Context = MakeContext(egl, api, share);
        if (context->m_Context == EGL_NO_CONTEXT)
        {
            s_LastError = EglErrorText("eglCreateContext");
            return nullptr;
        }
        group->contexts.push_back(context->m_Context);
        // A live context now holds the objects: the anchor is no longer needed.
        if (group->anchor != EGL_NO_CONTEXT)
        {
            eglDestroyContext(egl.display, group->anchor);
            group->anchor = EGL_NO_CONTEXT;
        }
    }
    if (!egl.surfaceless)
    {
        context->m_Surface = MakePbuffer(egl);
        if (context->m_Surface == EGL_NO_SURFACE)
        {
            s_LastError = EglErrorText("eglCreatePbufferSurface");
            return nullptr; // the destructor leaves the group as it found it
        }
    }
    // Only a finished context is listed, so DeleteVertexArray never finds one that failed
    // half-way.
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().bySerial[context->m_Serial] = context.get();
    return context;
}

GlesContext::~GlesContext()
{
    {
        // Leaving the map first stops other threads from queueing more names here. Names still
        // queued need no call, since vertex arrays are not shared and go with their context.
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().bySerial.erase(m_Serial);
    }
    EglDisplay& egl = GetDisplay();
    if (m_ReadFramebuffer && m_Context)
    {
        // The read-back framebuffer belongs to this context only.
        GlesContext* previous = s_Current;
        // Framebuffers are not shared, so only this context can delete its own. The previous
        // context is put back afterwards, unless it is the one being destroyed.
        if (SetCurrent(this))
        {
            Gl().glDeleteFramebuffers(1, &m_ReadFramebuffer);
            SetCurrent(previous == this ? nullptr : previous);
        }
    }
    if (s_Current == this)
        SetCurrent(nullptr);
    if (m_Context)
    {
        std::lock_guard<std::mutex> lock(m_Group->mutex);
        std::vector<EGLContext>& contexts = m_Group->contexts;
        contexts.erase(std::remove(contexts.begin(), contexts.end(), m_Context), contexts.end());
        // The last context of a group someone still holds: an anchor keeps
        // the group's objects for its next context.
        if (contexts.empty() && m_Group.use_count() > 1 && m_Group->anchor == EGL_NO_CONTEXT)
        {
            // The anchor has to be made while m_Context exists, as EGL can share only with a live
            // context.
            m_Group->anchor = MakeContext(egl, m_Api, m_Context);
            if (m_Group->anchor == EGL_NO_CONTEXT)
                WarningString("GL ES share group: " + EglErrorText("eglCreateContext") +
                              "; its objects go with its last context");
        }
        eglDestroyContext(egl.display, m_Context);
    }
    if (m_Surface)
        eglDestroySurface(egl.display, m_Surface);
}

bool GlesContext::SetCurrent(GlesContext* context)
{
    // Without a display no context can exist, so clearing the current one counts as done and
    // anything else fails.
    if (!GetDisplay().ok)
        return context == nullptr;
    const bool ok = context ? MakeCurrent(context->m_Surface, context->m_Context) : MakeCurrent(EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!ok)
    {
        // On failure s_Current and the installed table stay as they were.
        s_LastError = EglErrorText("eglMakeCurrent");
        return false;
    }
    s_Current = context;
    InstallTable(context);
    if (context)
    {
        std::vector<unsigned> pending;
        {
            std::lock_guard<std::mutex> lock(Live().mutex);
            // The names are taken out under the lock and deleted after it is released, so other
            // threads do not wait for GL.
            pending.swap(context->m_PendingVertexArrays);
        }
        // Core ES 2 has no vertex array objects, so the function may be null.
        if (!pending.empty() && Gl().glDeleteVertexArrays)
            Gl().glDeleteVertexArrays(GLsizei(pending.size()), pending.data());
    }
    return true;
}

// A vertex array can be deleted only in the context that made it. If that context is current on
// this thread, the name goes at once; otherwise it waits for the next SetCurrent. A serial no
// longer listed needs nothing, as its arrays went with the context.
void GlesContext::DeleteVertexArray(uint64_t contextSerial, unsigned name)
{
    if (name == 0)
        return;
    if (s_Current && s_Current->m_Serial == contextSerial)
    {
        if (Gl().glDeleteVertexArrays)
            Gl().glDeleteVertexArrays(1, &name);
        return;
    }
    std::lock_guard<std::mutex> lock(Live().mutex);
    auto found = Live().bySerial.find(contextSerial);
    if (found != Live().bySerial.end())
        found->second->m_PendingVertexArrays.push_back(name);
}

GlesContext* GlesContext::GetCurrent()
{
    return s_Current;
}

// Works on the renderbuffer bound at the time, and fails if there is none or this context is not
// current. A null layer detaches it and shrinks its storage to nothing.
bool GlesContext::RenderbufferStorageFromLayer(unsigned target, GlesLayer* layer)
{
    if (s_Current != this)
        return false;
    GlesFunctions& gl = Gl();
    GLint renderbuffer = 0;
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (renderbuffer == 0)
        return false;
    if (!layer)
    {
        m_Group->drawables.erase(GLuint(renderbuffer));
        gl.glRenderbufferStorage(target, GL_RGBA8_OES, 0, 0);
        return true;
    }
    const int width = layer->GetPixelWidth();
    const int height = layer->GetPixelHeight();
    GLint maxSize = 0;
    gl.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
        return false;
    const GLenum format = layer->colorFormat == GlesDrawableColorFormat::RGBA8 ? GL_RGBA8_OES : GL_RGB565;
    gl.glRenderbufferStorage(target, format, width, height);
    // The size is read back to see whether the storage was really made. glGetError would tell too,
    // but would also take errors the application has yet to read. The layer is recorded only after
    // this check.
    GLint storedWidth = 0, storedHeight = 0;
    gl.glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_WIDTH, &storedWidth);
    gl.glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_HEIGHT, &storedHeight);
    if (storedWidth != width || storedHeight != height)
        return false;
    m_Group->drawables[GLuint(renderbuffer)] = layer;
    return true;
}

// Returns false unless the bound renderbuffer got its storage from a layer. A skipped frame still
// counts as presented.
bool GlesContext::PresentRenderbuffer(unsigned target)
{
    if (s_Current != this)
        return false;
    GlesFunctions& gl = Gl();
    GLint renderbuffer = 0;
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    auto it = m_Group->drawables.find(GLuint(renderbuffer));
    if (renderbuffer == 0 || it == m_Group->drawables.end())
        return false;
    GLint width = 0, height = 0;
    gl.glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_WIDTH, &width);
    gl.glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_HEIGHT, &height);
    if (width <= 0 || height <= 0)
        return false;

    GlesLayer& layer = *it->second;
    if (!layer.WantsNextFrame())
    {
        // Nothing shows these pixels: no read back, but the frame's commands
        // go to the rasterizer as a present hands them to the GPU.
        gl.glFlush();
        layer.SkipFrame();
        return true;
    }

    // Read through a framebuffer of our own and put every binding back.
    GLint readBinding = 0, drawBinding = 0, packAlignment = 4;
    // ES 3 binds framebuffers for reading and drawing separately. ES 2 has one binding, so both
    // queries then give the same name.
    const bool es3 = m_Api >= 3;
    gl.glGetIntegerv(es3 ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &readBinding);
    gl.glGetIntegerv(es3 ? GL_DRAW_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &drawBinding);
    gl.glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Made at the first frame that is read back, then reused until the destructor deletes it.
    if (!m_ReadFramebuffer)
        gl.glGenFramebuffers(1, &m_ReadFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_ReadFramebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(renderbuffer));
    const bool ok = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok)
    {
        // Straight into the layer's own frame, whose memory every frame reuses.
        ShellKit::FrameImage& frame = layer.GetFrameBuffer(width, height);
        // Rows of width * 4 bytes then have no padding. With an alignment of 8, a row of 3 pixels
        // would take 16 bytes instead of 12 and no longer match the row size used by the flip.
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        FlipRowsInPlace(frame.rgba.data(), size_t(width), size_t(height), layer.IsOpaque());
    }
    // An attachment would keep the renderbuffer's storage alive after the application deletes it.
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (es3)
    {
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
    }
    else
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawBinding));
    // Tested only now, so that the bindings are put back on failure too.
    if (!ok)
        return false;
    layer.PresentFrameBuffer();
    return true;
}
