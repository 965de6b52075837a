#pragma once
// DisplayConnection: one screen the game is shown on. It owns the screen's
// window, its rendering view (the main view on the main screen, a
// KeltoRenderingView elsewhere) and the display's surface record, and
// decides from the requested rendering parameters which groups of the
// surface are rebuilt.
//
// Threads: main thread only.

#include "Platform/ShellKit/Geometry.h"

#include <memory>

struct KeltoDisplaySurfaceBase;
struct KeltoDisplaySurfaceGLES;
struct RenderingSurfaceParams;

namespace ShellKit
{
class Screen;
class View;
class Window;
} // namespace ShellKit

class DisplayConnection
{
public:
    // Takes the screen's preferred mode and overscan compensation 2.
    explicit DisplayConnection(ShellKit::Screen* screen);
    // Destroys the surface's four groups, then the record, view and window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Makes the window and view once (later calls do nothing); show puts the
    // view into the window and makes the window visible (and key on the main
    // screen).
    DisplayConnection* CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    // The view's layer size in pixels.
    void UpdateScreenSize();
    // Makes the surface record for the selected API when there is none.
    void InitRendering();
    // Rebuilds what changed (see the source); false when a step failed, in
    // which case the surface is left without buffers and a log says why.
    bool RecreateSurface(const RenderingSurfaceParams& params);
    // Prepares and presents this display, then applies a pending rendering
    // size.
    void Present();
    // A rendering size (pixels; 0 or less: the screen's) applied after the
    // next present.
    void RequestRenderingResolution(ShellKit::Size size);

    ShellKit::Screen* GetScreen() const { return m_Screen; }
    ShellKit::Window* GetWindow() const { return m_Window.get(); }
    const std::shared_ptr<ShellKit::View>& GetView() const { return m_View; }
    ShellKit::Size GetScreenSize() const { return m_ScreenSize; }
    ShellKit::Size GetRequestedRenderingSize() const { return m_RequestedRenderingSize; }
    KeltoDisplaySurfaceBase* GetSurface() const { return m_Surface.get(); }
    // The record as the GL ES kind; asserts that it is one (null without).
    KeltoDisplaySurfaceGLES* GetSurfaceGLES() const;

private:
    void DestroySurfaceGroups();

    bool m_NeedRecreateSurface = false;
    ShellKit::Size m_RequestedRenderingSize{-1, -1};
    ShellKit::Screen* m_Screen;
    std::shared_ptr<ShellKit::Window> m_Window;
    std::shared_ptr<ShellKit::View> m_View;
    ShellKit::Size m_ScreenSize;
    std::unique_ptr<KeltoDisplaySurfaceBase> m_Surface;
};

// The screen's native scale when it has one, else its scale.
double GetScreenScale(ShellKit::Screen* screen);
