/*
 * Keeps the main view, the engine and the main display's surface in agreement about size,
 * orientation and buffer settings. A layout that finds a new size reports it to the engine and
 * raises a flag; the rebuild itself waits for the end of a rotation or the next repaint.
 * Rebuilding collects the engine's wanted settings, lets the render plug-in see them, recreates
 * the surface and hands the new buffers to the engine. A frame is then run without being shown, so
 * that the buffers are not empty. Touches go straight to the engine as opaque handles.
 */
#include "Classes/KeltoView.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/KeltoAppController.h"
#include "Classes/OrientationSupport.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellState.h"

#include "Platform/Gles/GlesLayer.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/Screen.h"

const char kKeltoViewWillRotate[] = "kKeltoViewWillRotate";
const char kKeltoViewDidRotate[] = "kKeltoViewDidRotate";

namespace
{
const uint64_t kAccessibilityTraitAllowsDirectInteraction = 1u << 13;

// Read when a view makes its layer, so it has to be set before the first rendering view is
// created; changing it does not alter existing layers.
int s_LayerApi = kKeltoApiNone;

KeltoTouchSet ToEngine(const ShellKit::TouchSet& touches)
{
    // Hands over the address of the caller's object without a copy, so the handle is good only
    // while that object lives.
    return reinterpret_cast<KeltoTouchSet>(&touches);
}

KeltoTouchEvent ToEngine(const ShellKit::Event& event)
{
    return reinterpret_cast<KeltoTouchEvent>(&event);
}

// The state the main surface should have now.
struct WantedSurface
{
    unsigned renderW = 0, renderH = 0;
    unsigned screenW = 0, screenH = 0;
    int antiAliasing = 0;
};

// Asks the engine anew on each call. The comparison and the rebuild both use it, so they work from
// the same set of values.
WantedSurface GetWantedSurface()
{
    WantedSurface wanted;
    EngineGetRequestedRenderingSize(&wanted.renderW, &wanted.renderH);
    EngineGetScreenPixelSize(&wanted.screenW, &wanted.screenH);
    wanted.antiAliasing = EngineGetQualityAntiAliasing(0);
    return wanted;
}

// One frame run to refill new buffers, not shown.
void RepaintUnpresented()
{
    // Before the game view is shown there is nothing to refill for, and suppressPresent is left as
    // it was.
    if (!gameViewShown)
        return;
    suppressPresent = true;
    if (!EngineIsPaused())
        KeltoRepaint();
    suppressPresent = false;
}
} // namespace

void KeltoRenderingView::InitializeForAPI(int api) { s_LayerApi = api; }

int KeltoRenderingView::GetLayerApi() { return s_LayerApi; }

std::unique_ptr<ShellKit::Layer> KeltoRenderingView::MakeLayer()
{
    // Both GL ES versions share one layer class; an API that is not listed gets the plain layer of
    // the base class.
    if (s_LayerApi == kKeltoApiOpenGLES2 || s_LayerApi == kKeltoApiOpenGLES3)
        return std::make_unique<GlesLayer>(*this);
    if (s_LayerApi == kKeltoApiMetal)
        return std::make_unique<Mtl::MetalLayer>(*this);
    return View::MakeLayer();
}

std::shared_ptr<KeltoView> KeltoView::InitFromMainScreen()
{
    ShellKit::Screen* screen = ShellKit::Screen::Main();
    return std::make_shared<KeltoView>(screen->GetBounds(), GetScreenScale(screen));
}

KeltoView::KeltoView(const ShellKit::Rect& frame, double scaleFactor) : KeltoRenderingView(frame)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // The scale must be set before OnUpdateSurfaceSize below, which multiplies the size in points
    // by it.
    SetContentScaleFactor(scaleFactor);
    SetIsAccessibilityElement(true);
    SetAccessibilityTraits(kAccessibilityTraitAllowsDirectInteraction);
    OnUpdateSurfaceSize(frame.size);
}

void KeltoView::LayoutSubviews()
{
    const ShellKit::Size size = GetBounds().size;
    // Compared before OnUpdateSurfaceSize overwrites the stored size. The layout just raises the
    // flag; DidRotate or RecreateGLESSurfaceIfNeeded acts on it.
    if (m_SurfaceSize.width != size.width || m_SurfaceSize.height != size.height)
        m_RecreateView = true;
    OnUpdateSurfaceSize(size);
    KeltoRenderingView::LayoutSubviews();
}

void KeltoView::OnUpdateSurfaceSize(ShellKit::Size size)
{
    m_SurfaceSize = size;
    const double scale = GetContentScaleFactor();
    // The fraction is cut off, not rounded: 414 points at a scale of 2.608 make 1079.7 and so 1079
    // pixels.
    const unsigned width = unsigned(float(size.width * scale));
    const unsigned height = unsigned(float(size.height * scale));
    EngineUpdateSurfaceSize(width, height, ConvertToScreenOrientation(m_CurOrientation));
}

void KeltoView::WillRotateTo(int orientation)
{
    // Stored before the plug-in and the observers are told, so that they read the new orientation
    // if they ask the view.
    m_CurOrientation = orientation;
    CallRenderPluginMethod(&RenderPluginDelegate::OnOrientationChange, orientation);
    ShellKit::NotificationCenter::Default().Post(kKeltoViewWillRotate, this);
}

void KeltoView::DidRotate()
{
    if (m_RecreateView)
    {
        // The rebuild runs its own frame unseen; the repaint that follows is the one that can be
        // presented at the new size.
        RecreateGLESSurface();
        if (gameViewShown && !EngineIsPaused())
            KeltoRepaint();
    }
    ShellKit::NotificationCenter::Default().Post(kKeltoViewDidRotate, this);
}

void KeltoView::RecreateGLESSurfaceIfNeeded()
{
    const WantedSurface wanted = GetWantedSurface();
    const KeltoDisplaySurfaceBase* r = KeltoMainDisplaySurface();
    // A missing surface counts as different. The sample count is compared only when multisampling
    // is supported; otherwise a request the surface can't meet would cause a rebuild on every
    // frame. A pending resize forces a rebuild even if all the settings match.
    const bool same = r && (r->use32bitColor != 0) == EngineGetUse32BitDisplayBuffer() &&
                      (r->use24bitDepth != 0) == EngineGetUse24BitDepthBuffer() && r->targetW == wanted.renderW &&
                      r->targetH == wanted.renderH && r->systemW == wanted.screenW &&
                      r->systemH == wanted.screenH && (!msaaSupported || r->msaaSamples == wanted.antiAliasing) &&
                      !m_RecreateView;
    if (!same)
        RecreateGLESSurface();
}

void KeltoView::RecreateGLESSurface()
{
    DisplayConnection* display = KeltoMainDisplay();
    if (graphicsReady && display)
    {
        const WantedSurface wanted = GetWantedSurface();
        RenderingSurfaceParams params;
        params.msaaSampleCount = wanted.antiAliasing;
        params.renderW = int(wanted.renderW);
        params.renderH = int(wanted.renderH);
        params.use32bitColor = EngineGetUse32BitDisplayBuffer();
        params.use24bitDepth = EngineGetUse24BitDepthBuffer();
        params.useCVTextureCache = false;
        // The plug-in gets a pointer to the parameters before they are used, so any change it
        // makes goes into the new surface.
        CallRenderPluginMethod(&RenderPluginDelegate::OnBeforeMainDisplaySurfaceRecreate, &params);
        display->RecreateSurface(params);
        const KeltoDisplaySurfaceBase* r = display->GetSurface();
        // The engine must have the new buffers before RepaintUnpresented draws. With no surface it
        // is given null for both.
        EngineSetMainRenderBuffers(r ? r->engineColorBuffer : nullptr, r ? r->engineDepthBuffer : nullptr);
        CallRenderPluginMethod(&RenderPluginDelegate::OnAfterMainDisplaySurfaceRecreate);
        RepaintUnpresented();
    }
    // Cleared even when nothing could be built yet; CallbackGfxInited does a full rebuild once
    // graphics are ready.
    m_RecreateView = false;
}

void KeltoView::TouchesBegan(const ShellKit::TouchSet& touches, const ShellKit::Event& event)
{
    EngineTouchesBegan(ToEngine(touches), ToEngine(event));
}

void KeltoView::TouchesMoved(const ShellKit::TouchSet& touches, const ShellKit::Event& event)
{
    EngineTouchesMoved(ToEngine(touches), ToEngine(event));
}

void KeltoView::TouchesEnded(const ShellKit::TouchSet& touches, const ShellKit::Event& event)
{
    EngineTouchesEnded(ToEngine(touches), ToEngine(event));
}

void KeltoView::TouchesCancelled(const ShellKit::TouchSet& touches, const ShellKit::Event& event)
{
    EngineTouchesCancelled(ToEngine(touches), ToEngine(event));
}
