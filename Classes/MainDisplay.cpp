/*
 * Carries the engine's picture to the main window through a GL framebuffer. CreateView has to come
 * first, then RecreateSurface builds a renderbuffer on the view's layer and attaches it to the
 * framebuffer. For each frame, PrepareFrameRendering binds the framebuffer and Present hands over
 * the renderbuffer. A nonzero m_Framebuffer means that a surface exists, and m_Context is the
 * context its names belong to.
 */
#include "Classes/MainDisplay.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Gles/GlesLayer.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/SystemLog.h"
#include "Platform/ShellKit/Window.h"

namespace
{
class GlesView : public ShellKit::View
{
public:
    using View::View;

protected:
    std::unique_ptr<ShellKit::Layer> MakeLayer() override
    {
        // RecreateSurface casts the view's layer to GlesLayer without a check, so this type has to
        // stay in step with it.
        auto layer = std::make_unique<GlesLayer>(*this);
        layer->SetOpaque(true);
        return layer;
    }
};
} // namespace

MainDisplay::MainDisplay() = default;

MainDisplay::~MainDisplay() { ReleaseSurface(); }

void MainDisplay::CreateView()
{
    ShellKit::Screen* screen = ShellKit::Screen::Main();
    const ShellKit::Rect bounds = screen->GetBounds();
    m_Window = std::make_shared<ShellKit::Window>(bounds);
    m_View = std::make_shared<GlesView>(m_Window->GetBounds());
    // Gives the layer the screen's pixel density: 320x480 points at scale 2 make 640x960 pixels.
    m_View->SetContentScaleFactor(screen->GetScale());
    m_View->SetAutoresizingMask(ShellKit::kAutoresizingFlexibleWidth | ShellKit::kAutoresizingFlexibleHeight);
}

void MainDisplay::ReleaseSurface()
{
    if (!m_Framebuffer)
        return;
    // GL names can be deleted only with their context current, so it is switched in and the
    // caller's context put back afterwards.
    GlesContext* previous = GlesContext::GetCurrent();
    if (GlesContext::SetCurrent(m_Context))
    {
        Gl().glDeleteFramebuffers(1, &m_Framebuffer);
        Gl().glDeleteRenderbuffers(1, &m_Renderbuffer);
    }
    GlesContext::SetCurrent(previous);
    m_Framebuffer = 0;
    m_Renderbuffer = 0;
    m_Context = nullptr;
}

void MainDisplay::RecreateSurface(GlesContext* context)
{
    ReleaseSurface();
    if (!m_View)
        return;
    auto& layer = static_cast<GlesLayer&>(m_View->GetLayer());
    // Comes before the context check, so the engine learns the size even when no surface can be
    // made.
    EngineUpdateSurfaceSize(unsigned(layer.GetPixelWidth()), unsigned(layer.GetPixelHeight()), kKeltoPortrait);
    if (!context || !GlesContext::SetCurrent(context))
        return;
    GlesFunctions& gl = Gl();
    gl.glGenRenderbuffers(1, &m_Renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    gl.glGenFramebuffers(1, &m_Framebuffer);
    // Set before the steps that can fail, because ReleaseSurface needs it to delete the new names.
    m_Context = context;
    if (!context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, &layer))
    {
        ShellKit::SystemLog("The main view's surface could not be made (%dx%d)", layer.GetPixelWidth(),
                            layer.GetPixelHeight());
        ReleaseSurface();
        return;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ShellKit::SystemLog("The main view's framebuffer is incomplete (0x%04X)", status);
        ReleaseSurface();
        return;
    }
    // A new surface shows black until the engine draws into it.
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

void MainDisplay::PrepareFrameRendering()
{
    if (!m_Framebuffer || !GlesContext::SetCurrent(m_Context))
        return;
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
}

bool MainDisplay::Present()
{
    if (!m_Framebuffer || !GlesContext::SetCurrent(m_Context))
        return false;
    // The engine may have bound another renderbuffer while drawing, and presenting works on the
    // bound one.
    Gl().glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    return m_Context->PresentRenderbuffer(GL_RENDERBUFFER);
}

uint64_t MainDisplay::GetPresentedFrameCount() const
{
    return m_View ? m_View->GetLayer().GetPresentedFrameCount() : 0;
}
