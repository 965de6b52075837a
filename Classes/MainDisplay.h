#pragma once
// The main screen's display, as far as the application controller needs it:
// its window, the main view (a view whose layer GL ES renders into) and one
// GL ES colour surface on the main context, prepared before each frame and
// presented to the screen's output (PNG files headless, a window otherwise).
// Without a GL ES context (no rendering API) the display has no surface and
// presents nothing.
//
// Threads: main thread only.

#include <cstdint>
#include <memory>

class GlesContext;

namespace ShellKit
{
class View;
class Window;
} // namespace ShellKit

class MainDisplay
{
public:
    MainDisplay();
    ~MainDisplay();
    MainDisplay(const MainDisplay&) = delete;
    MainDisplay& operator=(const MainDisplay&) = delete;

    // A window on the main screen and the main view sized to it; the
    // controller puts the view into the window.
    void CreateView();
    ShellKit::Window* GetWindow() const { return m_Window.get(); }
    const std::shared_ptr<ShellKit::View>& GetView() const { return m_View; }

    // (Re)builds the colour surface at the view's pixel size on context
    // (borrowed; null: no surface) and tells the engine the surface size.
    void RecreateSurface(GlesContext* context);
    bool HasSurface() const { return m_Framebuffer != 0; }

    // Frame start: the context is current and the surface is the target.
    void PrepareFrameRendering();
    // Shows the surface on the screen; false when there is nothing to show.
    bool Present();
    // Frames shown so far.
    uint64_t GetPresentedFrameCount() const;

private:
    void ReleaseSurface();

    std::shared_ptr<ShellKit::Window> m_Window;
    std::shared_ptr<ShellKit::View> m_View;
    GlesContext* m_Context = nullptr;
    unsigned m_Framebuffer = 0;
    unsigned m_Renderbuffer = 0;
};
