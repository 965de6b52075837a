/*
 * Ties one screen to its window, view and surface record, and keeps the record in step with the
 * requested rendering parameters. CreateView makes the window and view, InitRendering makes a
 * Metal or GL ES record on the view's layer, and RecreateSurface compares the new parameters with
 * those in the record to rebuild just the affected groups. The view should exist before the
 * record, because the record takes its layer from the view once, when it is made. A new rendering
 * size is only noted at first; Present applies it after the frame has been shown.
 */
#include "Classes/DisplayConnection.h"

#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/KeltoAppController.h"
#include "Classes/KeltoView.h"
#include "Classes/ShellConsole.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesLayer.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/ShellKit/Layer.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

namespace
{
// A size side requested by the connection: the requested one when above 0,
// else the fallback.
uint32_t SideOr(int requested, uint32_t fallback) { return requested > 0 ? uint32_t(requested) : fallback; }
} // namespace

double GetScreenScale(ShellKit::Screen* screen)
{
    if (!screen)
        return 1;
    return screen->HasNativeScale() ? screen->GetNativeScale() : screen->GetScale();
}

DisplayConnection::DisplayConnection(ShellKit::Screen* screen) : m_Screen(screen)
{
    // The mode is set before the size is read, so m_ScreenSize starts as the preferred mode's
    // size. Once there is a view, UpdateScreenSize replaces it with the layer's size.
    m_Screen->SetCurrentMode(m_Screen->GetPreferredMode());
    m_Screen->SetOverscanCompensation(2);
    m_ScreenSize = m_Screen->GetCurrentMode().size;
}

DisplayConnection::~DisplayConnection()
{
    // Teardown runs from the inside out: the groups need the record, and the record refers to the
    // view's layer, so both go before the view and window.
    if (m_Surface)
    {
        DestroySurfaceGroups();
        m_Surface.reset();
    }
    // The view is shared, and dropping this pointer need not end it, so it is also taken out of
    // its superview.
    if (m_View)
        m_View->RemoveFromSuperview();
    m_View.reset();
    if (m_Window)
        m_Window->SetScreen(nullptr);
    m_Window.reset();
}

void DisplayConnection::DestroySurfaceGroups()
{
    DestroySystemRenderingSurface(m_Surface.get());
    DestroyRenderingSurface(m_Surface.get());
    DestroySharedDepthbuffer(m_Surface.get());
    DestroyEngineRenderBuffers(m_Surface.get());
}

DisplayConnection* DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    if (m_View)
        return this;
    m_Window = std::make_shared<ShellKit::Window>(m_Screen->GetBounds());
    m_Window->SetScreen(m_Screen);
    if (m_Screen == ShellKit::Screen::Main())
    {
        // The main screen's view comes from the app controller, which may supply its own subclass.
        // If it supplies none and the assert lets the code go on, a KeltoView is made here, so
        // m_View is set on each path.
        KeltoAppController* controller = KeltoGetAppController();
        m_View = controller ? std::shared_ptr<ShellKit::View>(controller->InitKeltoView()) : nullptr;
        KELTO_SHELL_ASSERT(m_View != nullptr, "You MUST use KeltoView subclass as kelto view");
        if (!m_View)
            m_View = std::make_shared<KeltoView>(m_Screen->GetBounds(), GetScreenScale(m_Screen));
    }
    else if (useForRendering)
        m_View = std::make_shared<KeltoRenderingView>(m_Screen->GetBounds());
    else
        m_View = std::make_shared<ShellKit::View>(m_Screen->GetBounds());
    // The scale is set before the size is measured. A layer of 1024 x 768 points on a screen of
    // scale 2 gives an m_ScreenSize of 2048 x 1536.
    m_View->SetContentScaleFactor(GetScreenScale(m_Screen));
    UpdateScreenSize();
    if (showRightAway)
    {
        m_Window->AddSubview(m_View);
        // Touches go to the key window here: an external screen, which has
        // no touches, is shown without taking that from the main window.
        if (m_Screen == ShellKit::Screen::Main())
            m_Window->MakeKeyAndVisible();
        else
            m_Window->SetHidden(false);
    }
    return this;
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (!m_Window)
        return;
    // Hiding also detaches the window from its screen, and showing attaches it again; the view and
    // surface are kept throughout.
    m_Window->SetHidden(!show);
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

void DisplayConnection::UpdateScreenSize()
{
    // Without a view the size taken from the screen mode stays in force.
    if (!m_View)
        return;
    const ShellKit::Rect bounds = m_View->GetLayer().GetBounds();
    const double scale = GetScreenScale(m_Screen);
    m_ScreenSize = ShellKit::Size{bounds.size.width * scale, bounds.size.height * scale};
}

KeltoDisplaySurfaceGLES* DisplayConnection::GetSurfaceGLES() const
{
    if (!m_Surface)
        return nullptr;
    KELTO_SHELL_ASSERT(m_Surface->api != kKeltoApiMetal, "_surface->api != apiMetal");
    return m_Surface->api != kKeltoApiMetal ? static_cast<KeltoDisplaySurfaceGLES*>(m_Surface.get()) : nullptr;
}

void DisplayConnection::InitRendering()
{
    // An existing record is kept, so the API chosen at the first call holds for the record's whole
    // life.
    if (m_Surface)
        return;
    const int api = KeltoSelectedRenderingAPI();
    if (api == kKeltoApiMetal)
    {
        auto surface = std::make_unique<KeltoDisplaySurfaceMTL>();
        // The layer is null when there is no view or when its layer is not of the Metal kind; the
        // GL ES branch does the same with its own layer type.
        surface->layer = m_View ? dynamic_cast<Mtl::MetalLayer*>(&m_View->GetLayer()) : nullptr;
        surface->device = Mtl::Strong<Mtl::Device>(static_cast<Mtl::Device*>(KeltoMetalDevice()));
        if (surface->device)
            surface->commandQueue = Mtl::Strong<Mtl::CommandQueue>::Adopt(surface->device->NewCommandQueue());
        m_Surface = std::move(surface);
    }
    else
    {
        auto surface = std::make_unique<KeltoDisplaySurfaceGLES>();
        surface->layer = m_View ? dynamic_cast<GlesLayer*>(&m_View->GetLayer()) : nullptr;
        // The context is created from the main one, which lets displays share GL objects; this is
        // why DisplayManager destroys the main display last.
        surface->context = CreateEAGLContext(reinterpret_cast<GlesContext*>(KeltoMainEAGLContext()));
        m_Surface = std::move(surface);
    }
    m_Surface->api = api;
}

bool DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    InitRendering();
    UpdateScreenSize();
    KeltoDisplaySurfaceBase& r = *m_Surface;
    const uint32_t screenW = uint32_t(m_ScreenSize.width), screenH = uint32_t(m_ScreenSize.height);

    // These comparisons need the record's old values, so they must stay above the assignments that
    // overwrite them.
    const bool systemChanged = r.systemW != screenW || r.systemH != screenH;
    const bool samplesChanged = msaaSupported && r.msaaSamples != params.msaaSampleCount;
    const bool depthChanged = (r.use24bitDepth != 0) != params.use24bitDepth;
    const bool cacheChanged = (r.useCVTextureCache != 0) != params.useCVTextureCache;
    // A side of 0 or less means the screen's side. With a target of 1280 on a screen 1920 wide,
    // asking for 0 counts as a change and the target becomes 1920. The old systemW is good enough
    // here, since a changed screen size forces the rebuild by itself.
    const bool sizeChanged = (params.renderW > 0 ? r.targetW != uint32_t(params.renderW) : r.targetW != r.systemW) ||
                             (params.renderH > 0 ? r.targetH != uint32_t(params.renderH) : r.targetH != r.systemH);

    r.use32bitColor = params.use32bitColor;
    r.use24bitDepth = params.use24bitDepth;
    r.useCVTextureCache = params.useCVTextureCache;
    r.systemW = screenW;
    r.systemH = screenH;
    r.targetW = SideOr(params.renderW, r.systemW);
    r.targetH = SideOr(params.renderH, r.systemH);
    // Without multisampling support the count is held at 0, and samplesChanged stays false
    // whatever was asked for.
    r.msaaSamples = msaaSupported ? params.msaaSampleCount : 0;

    // A missing system surface is made even when no parameter differs, which covers the first call
    // and a call after the groups were destroyed.
    const bool needSystem = systemChanged || !HasSystemRenderingSurface(&r);
    const bool needRendering = systemChanged || sizeChanged || samplesChanged || cacheChanged;
    // Colour and depth must agree in size and sample count, so those changes rebuild both. A new
    // depth format leaves the colour surface alone, and a texture cache change leaves the depth
    // buffer alone.
    const bool needDepth = systemChanged || sizeChanged || samplesChanged || depthChanged;

    // The steps run from the system surface outwards, and the first failure skips the rest.
    bool made = true;
    if (needSystem)
        made = CreateSystemRenderingSurface(&r);
    if (made && needRendering)
        made = CreateRenderingSurface(&r);
    if (made && needDepth)
        made = CreateSharedDepthbuffer(&r);
    if (made && (needSystem || needRendering))
        CreateEngineRenderBuffers(&r);
    // A failed Metal record keeps its groups; only the GL ES one is dropped here.
    if (!made && r.api != kKeltoApiMetal)
    {
        // Half a surface would render into nothing: drop all of it, so the
        // next request builds it anew.
        DestroySurfaceGroups();
        KeltoPrintLine("Display surface could not be made; the display shows nothing until it is rebuilt\n");
    }
    return made;
}

void DisplayConnection::Present()
{
    if (!m_Surface)
        return;
    // The global functions do the work; the :: is needed because the plain name would find this
    // method.
    PreparePresent(m_Surface.get());
    ::Present(m_Surface.get());
    // A pending size waits until the frame is on screen, so buffers are not replaced under a frame
    // drawn at the old size.
    if (!m_NeedRecreateSurface)
        return;
    const KeltoDisplaySurfaceBase& r = *m_Surface;
    RenderingSurfaceParams params;
    // Apart from the size, the parameters are read back from the record, so a resize keeps the
    // current sample count, colour and depth settings.
    params.msaaSampleCount = r.msaaSamples;
    params.renderW = int(m_RequestedRenderingSize.width);
    params.renderH = int(m_RequestedRenderingSize.height);
    params.use32bitColor = r.use32bitColor != 0;
    params.use24bitDepth = r.use24bitDepth != 0;
    params.useCVTextureCache = r.cvTextureCache != nullptr;
    RecreateSurface(params);
    m_NeedRecreateSurface = false;
    // The request is replaced by the size really in use: a request of -1 x -1 on a 1920 x 1080
    // screen reads back as 1920 x 1080.
    m_RequestedRenderingSize = ShellKit::Size{double(m_Surface->targetW), double(m_Surface->targetH)};
}

void DisplayConnection::RequestRenderingResolution(ShellKit::Size size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}
