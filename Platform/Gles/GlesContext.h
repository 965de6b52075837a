#pragma once
// GlesContext: a GL ES 2.0 or 3.0 rendering context over Mesa EGL (a
// surfaceless display, or a pbuffer when surfaceless is missing). Like the
// platform's contexts it has no default framebuffer: everything renders into
// framebuffer objects, and a renderbuffer that takes its storage from a
// GlesLayer is shown by PresentRenderbuffer.
//
// Contexts made in one share group see each other's textures, buffers,
// renderbuffers and programs. A share group is kept alive by its contexts
// and by anyone holding it.
//
// Threads: a context is current on one thread at a time (SetCurrent is per
// thread); GL calls go through Gl() on that thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GlesLayer;
class GlesShareGroup;

class GlesContext
{
public:
    // api: 2 or 3. group: share objects with its contexts (null: a new
    // group). Null on failure, with the reason in GetGlesContextError(); a
    // group made for the other API refuses the context.
    static std::unique_ptr<GlesContext> Create(int api, std::shared_ptr<GlesShareGroup> group = nullptr);
    ~GlesContext();
    GlesContext(const GlesContext&) = delete;
    GlesContext& operator=(const GlesContext&) = delete;

    int GetApi() const { return m_Api; }
    // Unique over the process's contexts (never 0, never reused): tells
    // objects that only one context sees (vertex arrays, framebuffers) from
    // another context's with the same name.
    uint64_t GetSerial() const { return m_Serial; }
    const std::shared_ptr<GlesShareGroup>& GetShareGroup() const { return m_Group; }

    // Makes context current on this thread (null: none) and installs its
    // entry points in the GL table. false when EGL refuses.
    static bool SetCurrent(GlesContext* context);
    static GlesContext* GetCurrent();

    // Deletes a vertex array of the context with this serial: at once when
    // that context is current on this thread, otherwise the next time it
    // becomes current (vertex arrays are not shared, so no other context can
    // delete it). Nothing when the context is gone: its objects went with it.
    // Any thread.
    static void DeleteVertexArray(uint64_t contextSerial, unsigned name);

    // The renderbuffer bound to target (GL_RENDERBUFFER) gets storage of the
    // layer's drawable size and colour format; null layer releases it. The
    // context must be current. false when the layer has no pixels or GL
    // refused the storage.
    bool RenderbufferStorageFromLayer(unsigned target, GlesLayer* layer);
    // Shows the renderbuffer bound to target on its layer's screen (read
    // back into the layer's frame, flipped to top-down) when the screen's
    // output wants the frame; otherwise only counts it. false when it has no
    // layer or cannot be read. The context must be current; its bindings are
    // restored.
    bool PresentRenderbuffer(unsigned target);

private:
    GlesContext() = default;

    int m_Api = 0;
    uint64_t m_Serial = 0;
    std::shared_ptr<GlesShareGroup> m_Group;
    void* m_Context = nullptr; // EGLContext
    void* m_Surface = nullptr; // EGLSurface (pbuffer fallback only)
    unsigned m_ReadFramebuffer = 0;
    // Vertex arrays dropped while another context was current; guarded by
    // the live-context registry's lock.
    std::vector<unsigned> m_PendingVertexArrays;
};

// Whether EGL can make a GL ES context here (probed once per process); why
// not in reason.
bool IsGlesAvailable(std::string* reason = nullptr);
const std::string& GetGlesContextError();
// Opens the EGL display (loading the driver) once per process, so a start-up
// can pay for it on another thread while it does other work; contexts made
// later wait for it. Any thread.
void PrepareGlesDisplay();
